#pragma once
// One QPLIB file as read: the problem type, the objective, the constraints, bounds, variable types,
// starting points and names, with every index 0-based (the file's index minus one).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quenlith::dataset {

// The three letters of the problem-type token, as codes.
enum class QplibObjectiveCode : std::uint8_t { L = 0, D = 1, C = 2, Q = 3 };
enum class QplibVariablesCode : std::uint8_t { C = 0, B = 1, M = 2, I = 3, G = 4 };
enum class QplibConstraintsCode : std::uint8_t { N = 0, B = 1, L = 2, D = 3, C = 4, Q = 5 };

struct QplibProblemType {
    QplibObjectiveCode objective = QplibObjectiveCode::L;
    QplibVariablesCode variables = QplibVariablesCode::C;
    QplibConstraintsCode constraints = QplibConstraintsCode::N;

    bool has_objective_quadratic() const { return objective != QplibObjectiveCode::L; }
    // Constraint codes L, D, C and Q: a constraint count and constraint sections.
    bool has_constraints() const { return constraints >= QplibConstraintsCode::L; }
    // Constraint codes D, C and Q: quadratic constraint terms before the linear ones.
    bool has_constraint_quadratic() const { return constraints >= QplibConstraintsCode::D; }
};

enum class ObjectiveSense : std::uint8_t { Minimize = 0, Maximize = 1 };

// The file's own type codes "0", "1" and "2".
enum class QplibVarType : std::uint8_t { Continuous = 0, Integer = 1, Binary = 2 };

// Maps keyed by indices are kept as entry lists sorted by key, each key once (a repeated index keeps
// the value of its last line). That is a map in every respect a consumer can see, and the conversion,
// which needs the terms in key order anyway, takes them as they are.
struct QplibQuadraticEntry {
    std::uint64_t i;
    std::uint64_t j;
    double value;
};
struct QplibLinearEntry {
    std::uint64_t index;
    double value;
};
using QplibQuadraticMap = std::vector<QplibQuadraticEntry>;
using QplibLinearMap = std::vector<QplibLinearEntry>;
using QplibNameMap = std::vector<std::pair<std::uint64_t, std::string>>;

struct QplibInstance {
    std::string name;
    QplibProblemType problem_type;
    ObjectiveSense sense = ObjectiveSense::Minimize;
    std::uint64_t num_vars = 0;
    std::uint64_t num_constraints = 0;  // 0 for constraint codes N and B
    QplibQuadraticMap objective_quadratic;  // as listed: (i, j) and (j, i) are different keys
    double objective_linear_default = 0.0;
    QplibLinearMap objective_linear;
    double objective_constant = 0.0;
    std::vector<QplibQuadraticMap> constraint_quadratic;  // m maps for codes D, C, Q; none otherwise
    std::vector<QplibLinearMap> constraint_linear;        // m maps for codes L, D, C, Q; none otherwise
    double infinity = 0.0;
    // The constraint bounds whose magnitude differs from `infinity`, in ascending constraint order.
    std::vector<std::uint64_t> constraint_lower_indices;
    std::vector<double> constraint_lower_values;
    std::vector<std::uint64_t> constraint_upper_indices;
    std::vector<double> constraint_upper_values;
    std::vector<double> var_lower;  // n entries, as read
    std::vector<double> var_upper;
    std::vector<QplibVarType> var_types;
    double default_starting_x = 0.0;
    QplibLinearMap starting_x;
    double default_starting_y = 0.0;  // 0.0 and empty without constraints
    QplibLinearMap starting_y;
    double default_starting_z = 0.0;
    QplibLinearMap starting_z;
    QplibNameMap var_names;
    QplibNameMap constr_names;
};

}  // namespace quenlith::dataset
