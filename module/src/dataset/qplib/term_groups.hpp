#pragma once
// The vocabulary of the QPLIB conversion: three variable kinds (binary, integer, continuous) and the
// groups of terms by the kinds of their variables, six quadratic and three linear, in fixed orders.
// Term records keep one coefficient list and one column list per group, indexed by the group's place
// in its order; a group is looked up by its key through these tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::dataset {

// Kind codes equal the file's variable-type codes.
enum class VarKind : std::uint8_t { Continuous = 0, Integer = 1, Binary = 2 };

struct KindInfo {
    VarKind kind;
    const char* letter;     // "b", "i", "r"
    const char* long_name;  // "binary", "integer", "continuous"
};
// In the order b, i, r: also the order of the linear groups.
extern const std::array<KindInfo, 3> kKinds;
const KindInfo& kind_info(VarKind kind);

struct QuadraticGroup {
    const char* key;        // "bb", "ii", "rr", "bi", "br", "ir"
    const char* long_name;  // "binary * binary", ...
    VarKind first;
    VarKind second;
};
extern const std::array<QuadraticGroup, 6> kQuadraticGroups;
constexpr std::size_t kLinearGroupCount = 3;  // the groups of kKinds, keys "b", "i", "r"

// The place of a key in its group order.
std::size_t quadratic_group_index(std::string_view key);
std::size_t linear_group_index(std::string_view key);
// The key with its letters upper-cased ("br" -> "BR"), as LaTeX texts show it.
std::string upper_key(std::string_view key);

// Positions of a term's two variables within their kinds, first and second in the group's sense.
using ColumnPair = std::pair<std::uint64_t, std::uint64_t>;

// The quadratic terms of one quadratic form; the k-th coefficient and the k-th column pair of a group
// describe the same term.
struct QuadraticTerms {
    std::array<std::vector<double>, 6> values;
    std::array<std::vector<ColumnPair>, 6> columns;
};

// The linear terms of one constraint, by the kind of their variable.
struct LinearTerms {
    std::array<std::vector<double>, kLinearGroupCount> values;
    std::array<std::vector<std::uint64_t>, kLinearGroupCount> columns;
};

// The decision variable of each kind that has variables, with its count placeholder.
struct VariablesByKind {
    std::array<std::optional<std::pair<model::DecisionVar, model::Placeholder>>, 3> entries;  // by code

    void set(VarKind kind, model::DecisionVar var, model::Placeholder count) {
        entries[static_cast<std::size_t>(kind)] = std::pair(std::move(var), std::move(count));
    }
    const std::optional<std::pair<model::DecisionVar, model::Placeholder>>& at(VarKind kind) const {
        return entries[static_cast<std::size_t>(kind)];
    }
};

std::optional<model::DecisionVar> variable_of_kind(const VariablesByKind& vars, VarKind kind);
// The variables of the key's first and second letters, or none when either kind has none.
std::optional<std::pair<model::DecisionVar, model::DecisionVar>> group_variables(const VariablesByKind& vars,
                                                                                std::string_view key);

}  // namespace quenlith::dataset
