#include "model/problem/problem.hpp"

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

const OperandsByName& OperandNameCache::of(const Expression& e) {
    auto [it, inserted] = entries_.try_emplace(e.ptr().get());
    if (inserted) {
        it->second.first = e;
        collect_operands_by_name(it->second.second, e);
    }
    return it->second.second;
}

void OperandNameCache::forget(const Expression& e) { entries_.erase(e.ptr().get()); }

namespace {

// Which stored part the item leaves out of the recording: the objective it replaces, the constraint
// under its key, or the penalty terms of its own name.
struct Skip {
    bool objective = false;
    const std::string* constraint_key = nullptr;
    const std::string* penalty_name = nullptr;
};

// What the problem holds under the names that the item uses: for each name, the first placeholder or
// decision variable met in a walk over the objective, the constraints in map order (left side, then
// right side) and the penalty terms in map order. Only the item's names can clash, so only they are
// looked up, part by part, until each is found.
OperandsByName record_problem(const Problem& p, Skip skip, const OperandsByName& item_names, OperandNameCache* cache) {
    OperandsByName known;
    OperandNameCache local;
    OperandNameCache& parts = cache ? *cache : local;
    auto take = [&](const Expression& e) {
        if (known.size() == item_names.size()) return;
        const OperandsByName& in_part = parts.of(e);
        for (const auto& entry : item_names) {
            if (known.count(entry.first)) continue;
            if (auto it = in_part.find(entry.first); it != in_part.end()) known.emplace(it->first, it->second);
        }
        if (!cache) local.forget(e);
    };
    if (!skip.objective) take(p.objective);
    for (const auto& [key, c] : p.constraints) {
        if (skip.constraint_key && key == *skip.constraint_key) continue;
        take(c.left);
        take(c.right);
    }
    // Penalty terms are left out by their own name (a decoded problem may file a term under a key
    // that differs from it).
    for (const auto& [key, t] : p.custom_penalty_terms) {
        if (skip.penalty_name && t.name == *skip.penalty_name) continue;
        take(t.expression);
    }
    return known;
}

}  // namespace

std::optional<std::vector<std::string>> find_problem_name_clashes(const Problem& problem, const ProblemItem& item,
                                                                  OperandNameCache* cache) {
    OperandsByName item_names;
    if (const auto* objective = std::get_if<Expression>(&item)) {
        collect_operands_by_name(item_names, *objective);
        return find_duplicated_names(record_problem(problem, Skip{true, nullptr, nullptr}, item_names, cache),
                                     *objective);
    }
    if (const auto* c = std::get_if<Constraint>(&item)) {
        collect_operands_by_name(item_names, c->left);
        collect_operands_by_name(item_names, c->right);
        OperandCollector check =
            new_operand_collector(record_problem(problem, Skip{false, &c->name, nullptr}, item_names, cache));
        collect_operands(check, c->left);
        // A clash on the left side is reported alone.
        if (check.duplicated_names.empty()) collect_operands(check, c->right);
        if (check.duplicated_names.empty()) return std::nullopt;
        return std::move(check.duplicated_names);
    }
    const auto& t = std::get<CustomPenaltyTerm>(item);
    collect_operands_by_name(item_names, t.expression);
    return find_duplicated_names(record_problem(problem, Skip{false, nullptr, &t.name}, item_names, cache),
                                 t.expression);
}

Status add_to_problem(Problem& problem, ProblemItem item, OperandNameCache* cache) {
    if (auto clashes = find_problem_name_clashes(problem, item, cache)) return duplicated_name_error(*clashes);
    if (auto* objective = std::get_if<Expression>(&item)) {
        if (cache) cache->forget(problem.objective);
        problem.objective = std::move(*objective);
    } else if (auto* c = std::get_if<Constraint>(&item)) {
        if (auto old = problem.constraints.find(c->name); cache && old != problem.constraints.end()) {
            cache->forget(old->second.left);
            cache->forget(old->second.right);
        }
        std::string key = c->name;
        problem.constraints.insert_or_assign(std::move(key), std::move(*c));
    } else {
        auto& t = std::get<CustomPenaltyTerm>(item);
        if (auto old = problem.custom_penalty_terms.find(t.name); cache && old != problem.custom_penalty_terms.end())
            cache->forget(old->second.expression);
        std::string key = t.name;
        problem.custom_penalty_terms.insert_or_assign(std::move(key), std::move(t));
    }
    return ok_status();
}

}  // namespace quenlith::model
