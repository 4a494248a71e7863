#pragma once
// The dimensionality rules of the values that may carry dimensions (placeholders, elements, decision
// variables, subscripts) and their messages, written once: the Python classes and the decoders that
// rebuild nodes both call them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// ---- messages -------------------------------------------------------------------------------------

// How messages quote a named record: "Placeholder { name: p }".
std::string named_record(std::string_view class_name, std::string_view name);
// "the dimensionality of the Placeholder { name: p } must be zero, but is actually 2"
Error nonzero_ndim_error(std::string_view class_name, std::string_view name, std::uint64_t ndim);
// The same rule for a subscript that leaves dimensions open.
Error nonzero_ndim_error(const Subscript& s);
// "the scalar `<quoted>` is not subscriptable"
Error not_subscriptable_error(std::string_view quoted);
Error not_subscriptable_error(const Subscript& s);
// "the number of subscripts is zero"
Error no_subscripts_error();
// "a subscript contains a decision variable"
Error decision_var_subscript_error();
// More subscripts than the variable has dimensions; carries ErrorDetail::TooManySubscripts so that
// the subscript operator can raise it as IndexError.
Error too_many_subscripts_error(std::uint64_t count, std::string_view variable_name, std::uint64_t ndim);
// The same, naming the variable as a subscript names it (a nested subscript is quoted whole).
Error too_many_subscripts_error(std::uint64_t count, const SubscriptedVariable& variable, std::uint64_t ndim);

// ---- scalar checks --------------------------------------------------------------------------------

// Whether the value is a scalar expression (no dimensions left); every other node is.
bool is_scalar(const Expression& e);
// The value itself when it is scalar, else its class's dimensionality error.
Result<Expression> scalar_expression(const Expression& e);
Result<Expression> placeholder_to_expression(const Placeholder& p);
Result<Expression> element_to_expression(const Element& e);
Result<Expression> decision_var_to_expression(const DecisionVar& v);
Result<Expression> subscript_to_expression(const Subscript& s);

}  // namespace quenlith::model
