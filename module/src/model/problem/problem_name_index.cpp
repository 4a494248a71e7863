/*
 * Keeps, for each operand name, a record of which problem parts hold it, so a duplicated-name
 * check need not walk the problem again. In compact mode each name keeps only a count and one
 * operand, which is enough while every holder shares that operand. If two parts hold different
 * operands, or some penalty term's name differs from its key, the index rebuilds itself in ordered
 * mode, which keeps every holding part with its operand. first_operands then answers, for given
 * names, with the operand held by a part other than the left-out one.
 */
#include "model/problem/problem_name_index.hpp"

namespace quenlith::model {

namespace {

bool left_out(const Problem& problem, const LeftOutPart& skip, const ProblemPart& part) {
    switch (part.kind) {
    case ProblemPart::Kind::Objective: return skip.objective;
    // A constraint is matched by key, since constraints are filed under their names.
    case ProblemPart::Kind::Constraint: return skip.constraint_key && part.key == *skip.constraint_key;
    case ProblemPart::Kind::PenaltyTerm: {
        if (!skip.penalty_name) return false;
        // A penalty term is matched by its name field rather than its key, so the stored term is
        // looked up to compare.
        auto it = problem.custom_penalty_terms.find(part.key);
        return it != problem.custom_penalty_terms.end() && it->second.name == *skip.penalty_name;
    }
    }
    return false;
}

}  // namespace

ProblemNameIndex::ProblemNameIndex(const Problem& problem, bool ordered) : ordered_(ordered) {
    // Any term stored under a key other than its own name forces ordered mode from the start.
    for (const auto& [key, t] : problem.custom_penalty_terms) ordered_ = ordered_ || t.name != key;
    bool fits = index_part({ProblemPart::Kind::Objective, {}}, operand_refs(problem.objective));
    for (auto c = problem.constraints.begin(); fits && c != problem.constraints.end(); ++c)
        fits = index_part({ProblemPart::Kind::Constraint, c->first}, operand_refs(c->second.left, &c->second.right));
    for (auto t = problem.custom_penalty_terms.begin(); fits && t != problem.custom_penalty_terms.end(); ++t)
        fits = index_part({ProblemPart::Kind::PenaltyTerm, t->first}, operand_refs(t->second.expression));
    // A conflicting operand stops the indexing, and the index is rebuilt from scratch in ordered
    // mode, where index_part never returns false.
    if (!fits) *this = ProblemNameIndex(problem, true);
}

bool ProblemNameIndex::index_part(const ProblemPart& part, const OperandRefs& operands) {
    for (const auto& [name, operand] : operands) {
        Holders& h = holders_[std::string(name)];
        if (ordered_) {
            // Parts are indexed in walk order when a whole problem is: the end is then the right place.
            h.ordered.insert_or_assign(h.ordered.end(), part, operand);
        } else if (h.count == 0) {
            h.record = operand;
        } else if (operand != h.record) {
            return false;
        }
        // count also rises in ordered mode, so remove can drop the name once its last holder goes.
        ++h.count;
    }
    return true;
}

void ProblemNameIndex::add(const Problem& problem, const ProblemPart& part, const OperandRefs& operands) {
    // add may switch the index to ordered mode, and the rebuild walks the problem, so the problem
    // must already hold the new part.
    if (!index_part(part, operands)) *this = ProblemNameIndex(problem, true);
}

void ProblemNameIndex::remove(const ProblemPart& part, const Expression& first, const Expression* second) {
    for (const auto& entry : operand_refs(first, second)) {
        auto held = holders_.find(std::string(entry.first));
        // Names that were never indexed are skipped.
        if (held == holders_.end()) continue;
        if (ordered_) held->second.ordered.erase(part);
        // In compact mode the record stays after a decrement; the holders that remain all shared
        // that operand.
        if (--held->second.count == 0) holders_.erase(held);
    }
}

OperandsByName ProblemNameIndex::first_operands(const Problem& problem, const LeftOutPart& skip,
                                                const OperandRefs& names) const {
    OperandsByName known;
    auto take = [&](const std::string& name, OperandRef operand) {
        // emplace keeps the first operand taken for a name; later ones for the same name are
        // ignored.
        known.emplace(name, std::visit([](const auto* o) { return NamedOperand(*o); }, operand));
    };
    if (ordered_) {
        for (const auto& entry : names) {
            auto held = holders_.find(std::string(entry.first));
            if (held == holders_.end()) continue;
            // The first part in order that is not left out supplies the operand, so the earliest
            // holder wins.
            for (const auto& [part, operand] : held->second.ordered) {
                if (left_out(problem, skip, part)) continue;
                take(held->first, operand);
                break;
            }
        }
        return known;
    }
    // In no order, every penalty term is filed under its own name: at most one part is left out, and
    // a name is found when some other part holds it too.
    OperandRefs in_left_out;
    // In compact mode the left-out part's own operands are collected, so that its share of each
    // count can be subtracted.
    if (skip.objective) {
        in_left_out = operand_refs(problem.objective);
    } else if (skip.constraint_key) {
        if (auto c = problem.constraints.find(*skip.constraint_key); c != problem.constraints.end())
            in_left_out = operand_refs(c->second.left, &c->second.right);
    } else if (skip.penalty_name) {
        if (auto t = problem.custom_penalty_terms.find(*skip.penalty_name); t != problem.custom_penalty_terms.end())
            in_left_out = operand_refs(t->second.expression);
    }
    for (const auto& entry : names) {
        auto held = holders_.find(std::string(entry.first));
        if (held == holders_.end()) continue;
        // A name counts as held elsewhere when its count exceeds what the left-out part adds. For
        // example, a count of 2 with 1 in the left-out part leaves one other holder, and the
        // shared record is returned.
        if (held->second.count > in_left_out.count(entry.first)) take(held->first, held->second.record);
    }
    return known;
}

}  // namespace quenlith::model
