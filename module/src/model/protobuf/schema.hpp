#pragma once
// Field numbers and enumeration numbers of the model's Protocol Buffers format (proto/quenlith.proto
// is the same schema for other languages). The writer and the reader both use these names, so a number
// lives in one place.
#include <cstdint>

namespace quenlith::model::protobuf {

// The one schema version this build writes and reads.
inline constexpr std::uint64_t kSchemaVersion = 1;

enum class WireType : std::uint8_t { Varint = 0, Fixed64 = 1, Length = 2, StartGroup = 3, EndGroup = 4, Fixed32 = 5 };

namespace header {
inline constexpr std::uint32_t id = 1, version = 2, problem = 3, constraint = 4, custom_penalty_term = 5, expr = 6;
}
namespace problem {
inline constexpr std::uint32_t id = 1, name = 2, sense = 3, objective_function = 4, constraints = 5,
                               custom_penalty_terms = 6;
inline constexpr std::uint64_t sense_minimize = 1, sense_maximize = 2;
}  // namespace problem
namespace constraint {
inline constexpr std::uint32_t id = 1, name = 2, sense = 3, left = 4, right = 5, forall_list = 6;
// The wire number is the ConstraintSense number plus one.
inline constexpr std::uint64_t sense_offset = 1;
}  // namespace constraint
namespace custom_penalty_term {
inline constexpr std::uint32_t id = 1, name = 2, term = 3, forall_list = 4;
}
namespace map_entry {
inline constexpr std::uint32_t key = 1, value = 2;
}
namespace expr {
inline constexpr std::uint32_t id = 1, root_id = 2, expr_nodes = 3;
}
namespace forall_list {
inline constexpr std::uint32_t indices = 1, expr_nodes = 2;
}
namespace index {
inline constexpr std::uint32_t element_id = 1, condition_id = 2;
}
// The members of ExprNode's oneof `kind`.
namespace expr_node {
inline constexpr std::uint32_t number_lit = 1, placeholder = 2, decision_var = 3, array_length = 4, unary_op = 5,
                               binary_op = 6, commutative_op = 7, element = 8, subscript = 9, reduction_op = 10;
}
namespace number_lit {
inline constexpr std::uint32_t type = 1, value = 2;
inline constexpr std::uint64_t type_float = 1, type_integer = 2;
}  // namespace number_lit
namespace placeholder {
inline constexpr std::uint32_t name = 1, ndim = 2;
}
namespace decision_var {
inline constexpr std::uint32_t type = 1, name = 2, shape_ids = 3, lower_bound = 4, upper_bound = 5;
// The wire type is the DecisionVarKind number plus one.
inline constexpr std::uint64_t type_offset = 1;
inline constexpr std::uint64_t type_binary = 1;
}  // namespace decision_var
// Both `Bound` messages (of a decision variable and of an element's set).
namespace bound {
inline constexpr std::uint32_t type = 1, bound_id = 2;
inline constexpr std::uint64_t var_expression = 1, var_placeholder = 2, var_subscript = 3;
inline constexpr std::uint64_t set_placeholder = 1, set_element = 2, set_subscripted_placeholder = 3,
                               set_subscripted_element = 4;
}  // namespace bound
namespace array_length {
inline constexpr std::uint32_t type = 1, array_id = 2, axis = 3;
inline constexpr std::uint64_t type_placeholder = 1, type_element = 2, type_subscripted_placeholder = 3,
                               type_subscripted_element = 4;
}  // namespace array_length
namespace unary_op {
inline constexpr std::uint32_t kind = 1, operand_id = 2;
inline constexpr std::uint64_t abs = 1, ceil = 2, floor = 3, log2 = 4, log10 = 5, ln = 6;
}  // namespace unary_op
namespace binary_op {
inline constexpr std::uint32_t kind = 1, left_id = 2, right_id = 3;
inline constexpr std::uint64_t pow = 1, mod = 2;
// Comparison kinds are the ComparisonOpKind number plus this offset (3 equal ... 8 greater or equal).
inline constexpr std::uint64_t comparison_offset = 3, comparison_last = 8;
}  // namespace binary_op
namespace commutative_op {
inline constexpr std::uint32_t kind = 1, term_ids = 2;
inline constexpr std::uint64_t add = 1, mul = 2, min = 3, max = 4;
// Logical kinds are the LogicalOpKind number plus this offset (5 and, 6 or, 7 exclusive or).
inline constexpr std::uint64_t logical_offset = 5, logical_last = 7;
}  // namespace commutative_op
namespace element {
inline constexpr std::uint32_t name = 1, ndim = 2, bound = 3, range = 4;
}
namespace range {
inline constexpr std::uint32_t start_id = 1, end_id = 2;
}
namespace subscript {
inline constexpr std::uint32_t ndim = 1, type = 2, variable_id = 3, subscript_ids = 4;
inline constexpr std::uint64_t type_placeholder = 1, type_element = 2, type_decision_var = 3;
}  // namespace subscript
namespace reduction_op {
inline constexpr std::uint32_t kind = 1, index = 2, operand_id = 3;
inline constexpr std::uint64_t sum = 1, prod = 2;
}  // namespace reduction_op

}  // namespace quenlith::model::protobuf
