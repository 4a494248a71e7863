/*
 * Creates problems and adds objectives, constraints and penalty terms to them under a
 * duplicated-name rule. add_to_problem takes the item's operands once and asks name_clashes
 * whether any name would meet a different variable in the parts that stay. Only after that does it
 * write the item and keep the ProblemNameIndex in step: it removes the replaced part's operands,
 * stores the item, then adds the new operands. find_problem_name_clashes runs the same check
 * against a freshly built index and changes nothing.
 */
#include "model/problem/problem.hpp"

#include "model/problem/problem_messages.hpp"
#include "model/problem/problem_name_index.hpp"

namespace quenlith::model {

Problem new_problem(std::string name, ProblemSense sense) {
    Problem p;
    p.name = std::move(name);
    p.sense = sense;
    return p;
}

namespace {

// The item's own operands by name: what the recording looks up, and what the index takes once the
// item is stored.
OperandRefs item_operands(const ProblemItem& item) {
    if (const auto* objective = std::get_if<Expression>(&item)) return operand_refs(*objective);
    // A constraint's two sides are gathered together, the right side passed as the second
    // expression.
    if (const auto* c = std::get_if<Constraint>(&item)) return operand_refs(c->left, &c->right);
    return operand_refs(std::get<CustomPenaltyTerm>(item).expression);
}

std::optional<std::vector<std::string>> name_clashes(const Problem& problem, const ProblemItem& item,
                                                     const ProblemNameIndex& index, const OperandRefs& operands) {
    // A new objective replaces the old one, so the objective is left out of the lookup.
    if (const auto* objective = std::get_if<Expression>(&item))
        return find_duplicated_names(index.first_operands(problem, LeftOutPart{true, nullptr, nullptr}, operands),
                                     *objective);
    if (const auto* c = std::get_if<Constraint>(&item)) {
        // Leaving out the constraint of the item's own name lets a constraint c replace an older c
        // without clashing with the old one's variables.
        OperandCollector check =
            new_operand_collector(index.first_operands(problem, LeftOutPart{false, &c->name, nullptr}, operands));
        collect_operands(check, c->left);
        // A clash on the left side is reported alone.
        if (check.duplicated_names.empty()) collect_operands(check, c->right);
        if (check.duplicated_names.empty()) return std::nullopt;
        return std::move(check.duplicated_names);
    }
    const auto& t = std::get<CustomPenaltyTerm>(item);
    // The penalty term is left out by its name field; left_out compares that against each stored
    // term's name.
    return find_duplicated_names(index.first_operands(problem, LeftOutPart{false, nullptr, &t.name}, operands),
                                 t.expression);
}

}  // namespace

std::optional<std::vector<std::string>> find_problem_name_clashes(const Problem& problem, const ProblemItem& item) {
    return name_clashes(problem, item, ProblemNameIndex(problem), item_operands(item));
}

Status add_to_problem(Problem& problem, ProblemItem item, ProblemNameIndex* index) {
    std::optional<ProblemNameIndex> made;
    // With no index given, one is built from the whole problem and lives only in made, for this
    // call.
    if (!index) index = &made.emplace(problem);
    // Pointers into the item's nodes, which stay the same when the item is moved into the problem.
    const OperandRefs operands = item_operands(item);
    // The check comes before any write, so on a clash neither the problem nor the index is
    // touched.
    if (auto clashes = name_clashes(problem, item, *index, operands)) return duplicated_name_error(*clashes);
    // The index lets go of a replaced part while it is still stored.
    if (auto* objective = std::get_if<Expression>(&item)) {
        const ProblemPart part{ProblemPart::Kind::Objective, {}};
        // remove runs while the old objective is still stored; add then uses the operand pointers
        // taken before the move.
        index->remove(part, problem.objective);
        problem.objective = std::move(*objective);
        index->add(problem, part, operands);
    } else if (auto* c = std::get_if<Constraint>(&item)) {
        const ProblemPart part{ProblemPart::Kind::Constraint, c->name};
        // try_emplace leaves a default Constraint under a new key, so remove runs only when a
        // predecessor really existed.
        auto [it, inserted] = problem.constraints.try_emplace(c->name);
        if (!inserted) index->remove(part, it->second.left, &it->second.right);
        it->second = std::move(*c);
        index->add(problem, part, operands);
    } else {
        auto& t = std::get<CustomPenaltyTerm>(item);
        const ProblemPart part{ProblemPart::Kind::PenaltyTerm, t.name};
        auto [it, inserted] = problem.custom_penalty_terms.try_emplace(t.name);
        if (!inserted) index->remove(part, it->second.expression);
        it->second = std::move(t);
        index->add(problem, part, operands);
    }
    return ok_status();
}

}  // namespace quenlith::model
