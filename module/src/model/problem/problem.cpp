#include "model/problem/problem.hpp"

#include "model/analysis/operand_collector.hpp"
#include "model/problem/problem_messages.hpp"

namespace quenlith::model {

const char* problem_sense_member_name(ProblemSense s) {
    return s == ProblemSense::Maximize ? "MAXIMIZE" : "MINIMIZE";
}

Problem new_problem(std::string name, ProblemSense sense) {
    Problem p;
    p.name = std::move(name);
    p.sense = sense;
    return p;
}

namespace {

// Which stored part the item leaves out of the recording: the objective it replaces, the constraint
// under its key, or the penalty terms of its own name.
struct Skip {
    bool objective = false;
    const std::string* constraint_key = nullptr;
    const std::string* penalty_name = nullptr;
};

OperandsByName record_problem(const Problem& p, Skip skip) {
    OperandsByName known;
    if (!skip.objective) collect_operands_by_name(known, p.objective);
    for (const auto& [key, c] : p.constraints) {
        if (skip.constraint_key && key == *skip.constraint_key) continue;
        collect_operands_by_name(known, c.left);
        collect_operands_by_name(known, c.right);
    }
    // Penalty terms are left out by their own name (a decoded problem may file a term under a key
    // that differs from it).
    for (const auto& [key, t] : p.custom_penalty_terms) {
        if (skip.penalty_name && t.name == *skip.penalty_name) continue;
        collect_operands_by_name(known, t.expression);
    }
    return known;
}

}  // namespace

std::optional<std::vector<std::string>> find_problem_name_clashes(const Problem& problem, const ProblemItem& item) {
    if (const auto* objective = std::get_if<Expression>(&item)) {
        return find_duplicated_names(record_problem(problem, Skip{true, nullptr, nullptr}), *objective);
    }
    if (const auto* c = std::get_if<Constraint>(&item)) {
        OperandCollector check = new_operand_collector(record_problem(problem, Skip{false, &c->name, nullptr}));
        collect_operands(check, c->left);
        // A clash on the left side is reported alone.
        if (check.duplicated_names.empty()) collect_operands(check, c->right);
        if (check.duplicated_names.empty()) return std::nullopt;
        return std::move(check.duplicated_names);
    }
    const auto& t = std::get<CustomPenaltyTerm>(item);
    return find_duplicated_names(record_problem(problem, Skip{false, nullptr, &t.name}), t.expression);
}

Status add_to_problem(Problem& problem, ProblemItem item) {
    if (auto clashes = find_problem_name_clashes(problem, item)) return duplicated_name_error(*clashes);
    if (auto* objective = std::get_if<Expression>(&item)) {
        problem.objective = std::move(*objective);
    } else if (auto* c = std::get_if<Constraint>(&item)) {
        std::string key = c->name;
        problem.constraints.insert_or_assign(std::move(key), std::move(*c));
    } else {
        auto& t = std::get<CustomPenaltyTerm>(item);
        std::string key = t.name;
        problem.custom_penalty_terms.insert_or_assign(std::move(key), std::move(t));
    }
    return ok_status();
}

}  // namespace quenlith::model
