/*
 * Defines the fixed tables of variable kinds and quadratic term groups, and the lookups that turn
 * a key into a table position or into the declared decision variables of its kinds. Positions in
 * these tables are the slots of the per-group arrays in term records, so the table order matters.
 * Unknown keys or kinds make the index lookups throw std::logic_error, while group_variables
 * returns none instead.
 */
#include "dataset/qplib/term_groups.hpp"

#include <stdexcept>

namespace quenlith::dataset {

// The order b, i, r is what linear group indices mean, so linear_group_index("r") is 2; reordering
// these rows shifts every LinearTerms slot.
const std::array<KindInfo, 3> kKinds = {{
    {VarKind::Binary, "b", "binary"},
    {VarKind::Integer, "i", "integer"},
    {VarKind::Continuous, "r", "continuous"},
}};

// A row's position is its slot in QuadraticTerms, e.g. "br" is 4; the first and second kinds
// follow the key's letters.
const std::array<QuadraticGroup, 6> kQuadraticGroups = {{
    {"bb", "binary * binary", VarKind::Binary, VarKind::Binary},
    {"ii", "integer * integer", VarKind::Integer, VarKind::Integer},
    {"rr", "continuous * continuous", VarKind::Continuous, VarKind::Continuous},
    {"bi", "binary * integer", VarKind::Binary, VarKind::Integer},
    {"br", "binary * continuous", VarKind::Binary, VarKind::Continuous},
    {"ir", "integer * continuous", VarKind::Integer, VarKind::Continuous},
}};

const KindInfo& kind_info(VarKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    throw std::logic_error("unknown variable kind");
}

// Matching is exact and case-sensitive, so the upper-cased "BR" throws here.
std::size_t quadratic_group_index(std::string_view key) {
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (key == kQuadraticGroups[g].key) return g;
    throw std::logic_error("no entry found for key");
}

std::size_t linear_group_index(std::string_view key) {
    for (std::size_t g = 0; g < kKinds.size(); ++g)
        if (key == kKinds[g].letter) return g;
    throw std::logic_error("no entry found for key");
}

// Only ASCII a to z change; any other byte passes through as it is.
std::string upper_key(std::string_view key) {
    std::string s(key);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Drops the count placeholder and keeps only the variable; none when no variable of that kind was
// set.
std::optional<model::DecisionVar> variable_of_kind(const VariablesByKind& vars, VarKind kind) {
    const auto& e = vars.at(kind);
    if (!e) return std::nullopt;
    return e->first;
}

std::optional<std::pair<model::DecisionVar, model::DecisionVar>> group_variables(const VariablesByKind& vars,
                                                                                std::string_view key) {
    auto kind_of = [](char letter) -> std::optional<VarKind> {
        switch (letter) {
        case 'b': return VarKind::Binary;
        case 'i': return VarKind::Integer;
        case 'r': return VarKind::Continuous;
        default: return std::nullopt;
        }
    };
    // Only the first two characters are read, so "brx" resolves like "br"; a key shorter than two
    // yields none.
    if (key.size() < 2) return std::nullopt;
    auto first_kind = kind_of(key[0]);
    auto second_kind = kind_of(key[1]);
    // An unknown letter gives none rather than throwing, unlike the index lookups above.
    if (!first_kind || !second_kind) return std::nullopt;
    auto first = variable_of_kind(vars, *first_kind);
    auto second = variable_of_kind(vars, *second_kind);
    if (!first || !second) return std::nullopt;
    return std::pair(std::move(*first), std::move(*second));
}

}  // namespace quenlith::dataset
