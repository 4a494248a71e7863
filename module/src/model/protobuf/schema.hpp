#pragma once
// The model's Protocol Buffers format, described once: every field of every message with its number,
// name and type, the messages' shapes, and the numbers of the enumerations. The writer names fields
// and values through it, the reader checks bytes against the shapes, and a test compares it all with
// proto/quenlith.proto (the same schema for other languages), so the three cannot drift apart.
//
// A field is a constant object that converts to its number, so code reads `problem::name` where it
// needs the number. Messages are types (`MessageDef`) listing their fields, built bottom up; a message
// field names the message it holds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quenlith::model::protobuf {

// The one schema version this build writes and reads.
inline constexpr std::uint64_t kSchemaVersion = 1;

enum class WireType : std::uint8_t { Varint = 0, Fixed64 = 1, Length = 2, StartGroup = 3, EndGroup = 4, Fixed32 = 5 };

// ---- the vocabulary of the description --------------------------------------------------------------

// The value types of the fields: enumerations are varints on the wire like uint64, but named apart
// for the comparison with the schema file.
enum class FieldType : std::uint8_t { Uint64, Enum, String, Message };
// Optional: explicit presence (`optional`, a member of a oneof). Repeated: packed for uint64.
enum class Label : std::uint8_t { Single, Optional, Repeated };

// A name inside a constant: short enough for every name of the schema.
struct FieldName {
    char text[24] = {};
    template <std::size_t N>
    consteval FieldName(const char (&s)[N]) {
        static_assert(N <= sizeof(text), "a field name longer than FieldName holds");
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// A field of a message. `Child` is the message type a message field holds (void for the others).
template <class Child = void>
struct FieldDef {
    using child = Child;
    std::uint32_t number;
    FieldName name;
    FieldType type;
    Label label = Label::Single;
    constexpr operator std::uint32_t() const { return number; }
};

// What the comparison with the schema file reads of a field.
struct FieldInfo {
    const char* name;
    std::uint32_t number;
    FieldType type;
    Label label;
    const char* message;  // the name of the message a message field holds, else null
};

template <std::size_t N>
struct MessageName {
    char text[N] = {};
    consteval MessageName(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// The message type a field holds (void for a field that holds no message).
template <auto Field>
using child_of = typename std::remove_cvref_t<decltype(Field)>::child;

namespace detail {
template <class Child>
constexpr const char* message_name_of() {
    if constexpr (requires { Child::name; }) return Child::name;
    else return nullptr;
}
}  // namespace detail

// A message: its name (as the schema file writes it, nested ones with their parent's) and its fields.
template <MessageName Name, auto... Fields>
struct MessageDef {
    static constexpr const char* name = Name.text;
    static constexpr std::array<FieldInfo, sizeof...(Fields)> fields = {
        FieldInfo{Fields.name.text, Fields.number, Fields.type, Fields.label,
                  detail::message_name_of<child_of<Fields>>()}...};
    // T<this message, its fields...>: what a reader of the shapes builds from a message.
    template <template <class, auto...> class T>
    using with_fields = T<MessageDef, Fields...>;
};

// ---- the expression nodes -------------------------------------------------------------------------

namespace index {
inline constexpr FieldDef<> element_id{1, "element_id", FieldType::Uint64};
inline constexpr FieldDef<> condition_id{2, "condition_id", FieldType::Uint64, Label::Optional};
}  // namespace index
using IndexMessage = MessageDef<"Index", index::element_id, index::condition_id>;

namespace number_lit {
inline constexpr FieldDef<> type{1, "type", FieldType::Enum};
inline constexpr FieldDef<> value{2, "value", FieldType::Uint64};
inline constexpr std::uint64_t type_float = 1, type_integer = 2;
}  // namespace number_lit
using NumberLitMessage = MessageDef<"NumberLit", number_lit::type, number_lit::value>;

namespace placeholder {
inline constexpr FieldDef<> name{1, "name", FieldType::String};
inline constexpr FieldDef<> ndim{2, "ndim", FieldType::Uint64};
}  // namespace placeholder
using PlaceholderMessage = MessageDef<"Placeholder", placeholder::name, placeholder::ndim>;

// Both bound messages (of a decision variable and of an element's set) have these two fields.
namespace bound {
inline constexpr FieldDef<> type{1, "type", FieldType::Enum};
inline constexpr FieldDef<> bound_id{2, "bound_id", FieldType::Uint64};
inline constexpr std::uint64_t var_expression = 1, var_placeholder = 2, var_subscript = 3;
inline constexpr std::uint64_t set_placeholder = 1, set_element = 2, set_subscripted_placeholder = 3,
                               set_subscripted_element = 4;
}  // namespace bound
using DecisionVarBoundMessage = MessageDef<"DecisionVarBound", bound::type, bound::bound_id>;
using ElementBoundMessage = MessageDef<"ElementBound", bound::type, bound::bound_id>;

namespace decision_var {
inline constexpr FieldDef<> type{1, "type", FieldType::Enum};
inline constexpr FieldDef<> name{2, "name", FieldType::String};
inline constexpr FieldDef<> shape_ids{3, "shape_ids", FieldType::Uint64, Label::Repeated};
inline constexpr FieldDef<DecisionVarBoundMessage> lower_bound{4, "lower_bound", FieldType::Message};
inline constexpr FieldDef<DecisionVarBoundMessage> upper_bound{5, "upper_bound", FieldType::Message};
// The wire type is the DecisionVarKind number plus one.
inline constexpr std::uint64_t type_offset = 1;
inline constexpr std::uint64_t type_binary = 1;
}  // namespace decision_var
using DecisionVarMessage = MessageDef<"DecisionVar", decision_var::type, decision_var::name, decision_var::shape_ids,
                                      decision_var::lower_bound, decision_var::upper_bound>;

namespace array_length {
inline constexpr FieldDef<> type{1, "type", FieldType::Enum};
inline constexpr FieldDef<> array_id{2, "array_id", FieldType::Uint64};
inline constexpr FieldDef<> axis{3, "axis", FieldType::Uint64};
inline constexpr std::uint64_t type_placeholder = 1, type_element = 2, type_subscripted_placeholder = 3,
                               type_subscripted_element = 4;
}  // namespace array_length
using ArrayLengthMessage = MessageDef<"ArrayLength", array_length::type, array_length::array_id, array_length::axis>;

namespace unary_op {
inline constexpr FieldDef<> kind{1, "kind", FieldType::Enum};
inline constexpr FieldDef<> operand_id{2, "operand_id", FieldType::Uint64};
inline constexpr std::uint64_t abs = 1, ceil = 2, floor = 3, log2 = 4, log10 = 5, ln = 6;
}  // namespace unary_op
using UnaryOpMessage = MessageDef<"UnaryOp", unary_op::kind, unary_op::operand_id>;

namespace binary_op {
inline constexpr FieldDef<> kind{1, "kind", FieldType::Enum};
inline constexpr FieldDef<> left_id{2, "left_id", FieldType::Uint64};
inline constexpr FieldDef<> right_id{3, "right_id", FieldType::Uint64};
inline constexpr std::uint64_t pow = 1, mod = 2;
// Comparison kinds are the ComparisonOpKind number plus this offset (3 equal ... 8 greater or equal).
inline constexpr std::uint64_t comparison_offset = 3, comparison_last = 8;
}  // namespace binary_op
using BinaryOpMessage = MessageDef<"BinaryOp", binary_op::kind, binary_op::left_id, binary_op::right_id>;

namespace commutative_op {
inline constexpr FieldDef<> kind{1, "kind", FieldType::Enum};
inline constexpr FieldDef<> term_ids{2, "term_ids", FieldType::Uint64, Label::Repeated};
inline constexpr std::uint64_t add = 1, mul = 2, min = 3, max = 4;
// Logical kinds are the LogicalOpKind number plus this offset (5 and, 6 or, 7 exclusive or).
inline constexpr std::uint64_t logical_offset = 5, logical_last = 7;
}  // namespace commutative_op
using CommutativeOpMessage = MessageDef<"CommutativeOp", commutative_op::kind, commutative_op::term_ids>;

namespace range {
inline constexpr FieldDef<> start_id{1, "start_id", FieldType::Uint64};
inline constexpr FieldDef<> end_id{2, "end_id", FieldType::Uint64};
}  // namespace range
using RangeMessage = MessageDef<"Range", range::start_id, range::end_id>;

namespace element {
inline constexpr FieldDef<> name{1, "name", FieldType::String};
inline constexpr FieldDef<> ndim{2, "ndim", FieldType::Uint64};
// The members of the oneof `belong_to`.
inline constexpr FieldDef<ElementBoundMessage> bound{3, "bound", FieldType::Message, Label::Optional};
inline constexpr FieldDef<RangeMessage> range{4, "range", FieldType::Message, Label::Optional};
}  // namespace element
using ElementMessage = MessageDef<"Element", element::name, element::ndim, element::bound, element::range>;

namespace subscript {
inline constexpr FieldDef<> ndim{1, "ndim", FieldType::Uint64};
inline constexpr FieldDef<> type{2, "type", FieldType::Enum};
inline constexpr FieldDef<> variable_id{3, "variable_id", FieldType::Uint64};
inline constexpr FieldDef<> subscript_ids{4, "subscript_ids", FieldType::Uint64, Label::Repeated};
inline constexpr std::uint64_t type_placeholder = 1, type_element = 2, type_decision_var = 3;
}  // namespace subscript
using SubscriptMessage =
    MessageDef<"Subscript", subscript::ndim, subscript::type, subscript::variable_id, subscript::subscript_ids>;

namespace reduction_op {
inline constexpr FieldDef<> kind{1, "kind", FieldType::Enum};
inline constexpr FieldDef<IndexMessage> index{2, "index", FieldType::Message};
inline constexpr FieldDef<> operand_id{3, "operand_id", FieldType::Uint64};
inline constexpr std::uint64_t sum = 1, prod = 2;
}  // namespace reduction_op
using ReductionOpMessage = MessageDef<"ReductionOp", reduction_op::kind, reduction_op::index, reduction_op::operand_id>;

// The members of ExprNode's oneof `kind`.
namespace expr_node {
inline constexpr FieldDef<NumberLitMessage> number_lit{1, "number_lit", FieldType::Message, Label::Optional};
inline constexpr FieldDef<PlaceholderMessage> placeholder{2, "placeholder", FieldType::Message, Label::Optional};
inline constexpr FieldDef<DecisionVarMessage> decision_var{3, "decision_var", FieldType::Message, Label::Optional};
inline constexpr FieldDef<ArrayLengthMessage> array_length{4, "array_length", FieldType::Message, Label::Optional};
inline constexpr FieldDef<UnaryOpMessage> unary_op{5, "unary_op", FieldType::Message, Label::Optional};
inline constexpr FieldDef<BinaryOpMessage> binary_op{6, "binary_op", FieldType::Message, Label::Optional};
inline constexpr FieldDef<CommutativeOpMessage> commutative_op{7, "commutative_op", FieldType::Message,
                                                               Label::Optional};
inline constexpr FieldDef<ElementMessage> element{8, "element", FieldType::Message, Label::Optional};
inline constexpr FieldDef<SubscriptMessage> subscript{9, "subscript", FieldType::Message, Label::Optional};
inline constexpr FieldDef<ReductionOpMessage> reduction_op{10, "reduction_op", FieldType::Message, Label::Optional};
}  // namespace expr_node
using ExprNodeMessage =
    MessageDef<"ExprNode", expr_node::number_lit, expr_node::placeholder, expr_node::decision_var,
               expr_node::array_length, expr_node::unary_op, expr_node::binary_op, expr_node::commutative_op,
               expr_node::element, expr_node::subscript, expr_node::reduction_op>;

// ---- the messages that hold node tables -------------------------------------------------------------

namespace expr {
inline constexpr FieldDef<> id{1, "id", FieldType::String};
inline constexpr FieldDef<> root_id{2, "root_id", FieldType::Uint64};
inline constexpr FieldDef<ExprNodeMessage> expr_nodes{3, "expr_nodes", FieldType::Message, Label::Repeated};
}  // namespace expr
using ExprMessage = MessageDef<"Expr", expr::id, expr::root_id, expr::expr_nodes>;

namespace forall_list {
inline constexpr FieldDef<IndexMessage> indices{1, "indices", FieldType::Message, Label::Repeated};
inline constexpr FieldDef<ExprNodeMessage> expr_nodes{2, "expr_nodes", FieldType::Message, Label::Repeated};
}  // namespace forall_list
using ForallListMessage = MessageDef<"ForallList", forall_list::indices, forall_list::expr_nodes>;

// ---- problems and their parts -----------------------------------------------------------------------

namespace constraint {
inline constexpr FieldDef<> id{1, "id", FieldType::String};
inline constexpr FieldDef<> name{2, "name", FieldType::String};
inline constexpr FieldDef<> sense{3, "sense", FieldType::Enum};
inline constexpr FieldDef<ExprMessage> left{4, "left", FieldType::Message};
inline constexpr FieldDef<ExprMessage> right{5, "right", FieldType::Message};
inline constexpr FieldDef<ForallListMessage> forall_list{6, "forall_list", FieldType::Message};
// The wire number is the ConstraintSense number plus one.
inline constexpr std::uint64_t sense_offset = 1;
}  // namespace constraint
using ConstraintMessage = MessageDef<"Constraint", constraint::id, constraint::name, constraint::sense,
                                     constraint::left, constraint::right, constraint::forall_list>;

namespace custom_penalty_term {
inline constexpr FieldDef<> id{1, "id", FieldType::String};
inline constexpr FieldDef<> name{2, "name", FieldType::String};
inline constexpr FieldDef<ExprMessage> term{3, "term", FieldType::Message};
inline constexpr FieldDef<ForallListMessage> forall_list{4, "forall_list", FieldType::Message};
}  // namespace custom_penalty_term
using CustomPenaltyTermMessage =
    MessageDef<"CustomPenaltyTerm", custom_penalty_term::id, custom_penalty_term::name, custom_penalty_term::term,
               custom_penalty_term::forall_list>;

// An entry of a map field: a string key and a message value.
namespace map_entry {
inline constexpr FieldDef<> key{1, "key", FieldType::String};
template <class Value = void>
inline constexpr FieldDef<Value> value{2, "value", FieldType::Message};
}  // namespace map_entry
using ConstraintsEntryMessage =
    MessageDef<"Problem.ConstraintsEntry", map_entry::key, map_entry::value<ConstraintMessage>>;
using CustomPenaltyTermsEntryMessage =
    MessageDef<"Problem.CustomPenaltyTermsEntry", map_entry::key, map_entry::value<CustomPenaltyTermMessage>>;

namespace problem {
inline constexpr FieldDef<> id{1, "id", FieldType::String};
inline constexpr FieldDef<> name{2, "name", FieldType::String};
inline constexpr FieldDef<> sense{3, "sense", FieldType::Enum};
inline constexpr FieldDef<ExprMessage> objective_function{4, "objective_function", FieldType::Message};
inline constexpr FieldDef<ConstraintsEntryMessage> constraints{5, "constraints", FieldType::Message, Label::Repeated};
inline constexpr FieldDef<CustomPenaltyTermsEntryMessage> custom_penalty_terms{6, "custom_penalty_terms",
                                                                               FieldType::Message, Label::Repeated};
inline constexpr std::uint64_t sense_minimize = 1, sense_maximize = 2;
}  // namespace problem
using ProblemMessage = MessageDef<"Problem", problem::id, problem::name, problem::sense, problem::objective_function,
                                  problem::constraints, problem::custom_penalty_terms>;

// The message every serialisation is: one body in the oneof `body`.
namespace header {
inline constexpr FieldDef<> id{1, "id", FieldType::String};
inline constexpr FieldDef<> version{2, "version", FieldType::Uint64};
inline constexpr FieldDef<ProblemMessage> problem{3, "problem", FieldType::Message, Label::Optional};
inline constexpr FieldDef<ConstraintMessage> constraint{4, "constraint", FieldType::Message, Label::Optional};
inline constexpr FieldDef<CustomPenaltyTermMessage> custom_penalty_term{5, "custom_penalty_term", FieldType::Message,
                                                                         Label::Optional};
inline constexpr FieldDef<ExprMessage> expr{6, "expr", FieldType::Message, Label::Optional};
}  // namespace header
using HeaderMessage = MessageDef<"Header", header::id, header::version, header::problem, header::constraint,
                                 header::custom_penalty_term, header::expr>;

// ---- the enumerations' numbers, by their names in the schema file -----------------------------------
// The kinds numbered by offset are listed from the offset on, in the order of the model's enumerations.

struct EnumValue {
    const char* enumeration;
    const char* name;
    std::uint64_t number;
};

inline constexpr EnumValue kEnumValues[] = {
    {"Problem.Sense", "MINIMIZE", problem::sense_minimize},
    {"Problem.Sense", "MAXIMIZE", problem::sense_maximize},
    {"Constraint.Sense", "EQUAL", constraint::sense_offset + 0},
    {"Constraint.Sense", "LESS_THAN_EQUAL", constraint::sense_offset + 1},
    {"Constraint.Sense", "GREATER_THAN_EQUAL", constraint::sense_offset + 2},
    {"NumberLit.Type", "FLOAT", number_lit::type_float},
    {"NumberLit.Type", "INTEGER", number_lit::type_integer},
    {"DecisionVarBound.Type", "EXPRESSION", bound::var_expression},
    {"DecisionVarBound.Type", "PLACEHOLDER", bound::var_placeholder},
    {"DecisionVarBound.Type", "SUBSCRIPTED_PLACEHOLDER", bound::var_subscript},
    // BINARY twice: the reader names it by type_binary, the writer reaches it by the offset; the
    // comparison checks that both give the file's number.
    {"DecisionVar.Type", "BINARY", decision_var::type_binary},
    {"DecisionVar.Type", "BINARY", decision_var::type_offset + 0},
    {"DecisionVar.Type", "INTEGER", decision_var::type_offset + 1},
    {"DecisionVar.Type", "CONTINUOUS", decision_var::type_offset + 2},
    {"DecisionVar.Type", "SEMI_INTEGER", decision_var::type_offset + 3},
    {"DecisionVar.Type", "SEMI_CONTINUOUS", decision_var::type_offset + 4},
    {"ArrayLength.Type", "PLACEHOLDER", array_length::type_placeholder},
    {"ArrayLength.Type", "ELEMENT", array_length::type_element},
    {"ArrayLength.Type", "SUBSCRIPTED_PLACEHOLDER", array_length::type_subscripted_placeholder},
    {"ArrayLength.Type", "SUBSCRIPTED_ELEMENT", array_length::type_subscripted_element},
    {"UnaryOp.Kind", "ABS", unary_op::abs},
    {"UnaryOp.Kind", "CEIL", unary_op::ceil},
    {"UnaryOp.Kind", "FLOOR", unary_op::floor},
    {"UnaryOp.Kind", "LOG2", unary_op::log2},
    {"UnaryOp.Kind", "LOG10", unary_op::log10},
    {"UnaryOp.Kind", "LN", unary_op::ln},
    {"BinaryOp.Kind", "POW", binary_op::pow},
    {"BinaryOp.Kind", "MOD", binary_op::mod},
    {"BinaryOp.Kind", "EQUAL", binary_op::comparison_offset + 0},
    {"BinaryOp.Kind", "NOT_EQUAL", binary_op::comparison_offset + 1},
    {"BinaryOp.Kind", "LESS_THAN", binary_op::comparison_offset + 2},
    {"BinaryOp.Kind", "LESS_THAN_EQUAL", binary_op::comparison_offset + 3},
    {"BinaryOp.Kind", "GREATER_THAN", binary_op::comparison_offset + 4},
    {"BinaryOp.Kind", "GREATER_THAN_EQUAL", binary_op::comparison_last},
    {"CommutativeOp.Kind", "ADD", commutative_op::add},
    {"CommutativeOp.Kind", "MUL", commutative_op::mul},
    {"CommutativeOp.Kind", "MIN", commutative_op::min},
    {"CommutativeOp.Kind", "MAX", commutative_op::max},
    {"CommutativeOp.Kind", "AND", commutative_op::logical_offset + 0},
    {"CommutativeOp.Kind", "OR", commutative_op::logical_offset + 1},
    {"CommutativeOp.Kind", "XOR", commutative_op::logical_last},
    {"ElementBound.Type", "PLACEHOLDER", bound::set_placeholder},
    {"ElementBound.Type", "ELEMENT", bound::set_element},
    {"ElementBound.Type", "SUBSCRIPTED_PLACEHOLDER", bound::set_subscripted_placeholder},
    {"ElementBound.Type", "SUBSCRIPTED_ELEMENT", bound::set_subscripted_element},
    {"Subscript.Type", "PLACEHOLDER", subscript::type_placeholder},
    {"Subscript.Type", "ELEMENT", subscript::type_element},
    {"Subscript.Type", "DECISION_VAR", subscript::type_decision_var},
    {"ReductionOp.Kind", "SUM", reduction_op::sum},
    {"ReductionOp.Kind", "PROD", reduction_op::prod},
};

}  // namespace quenlith::model::protobuf
