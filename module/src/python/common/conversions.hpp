#pragma once
// The Python faces of expression and condition values: every expression class's instance owns one
// Expression (even a placeholder, element, variable or subscript that still has dimensions), every
// condition class's instance one ConditionalExpr.
#include <optional>
#include <span>
#include <vector>

#include "model/expression/expression.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

using ExprObject = ValueObject<model::Expression>;
using CondObject = ValueObject<model::ConditionalExpr>;

inline model::Expression& expr_of(PyObject* o) { return value_of<model::Expression>(o); }
inline model::ConditionalExpr& cond_of(PyObject* o) { return value_of<model::ConditionalExpr>(o); }

// The class that a value of this variant and kind becomes in Python.
ClassId expression_class(const model::Expression& e);
// The same by variant and kind code (the kind of a decision variable or an operator; 0 otherwise).
ClassId expression_class(model::Expression::Variant variant, std::uint8_t kind);
ClassId condition_class(model::ConditionalExpr::Variant variant, std::uint8_t kind);
ClassId condition_class(const model::ConditionalExpr& c);

// Whether obj is an instance of any expression class / condition class.
bool is_expression_object(PyObject* obj);
bool is_condition_object(PyObject* obj);
bool is_decision_var_object(PyObject* obj);

// New Python objects (null with an exception set on failure).
PyObject* expression_into_py(model::Expression e);
PyObject* condition_into_py(model::ConditionalExpr c);
PyObject* condition_option_into_py(const std::optional<model::ConditionalExpr>& c);
PyObject* decision_var_into_py(model::DecisionVar v);
PyObject* placeholder_into_py(model::Placeholder p);
PyObject* element_into_py(model::Element e);
PyObject* subscript_into_py(model::Subscript s);
PyObject* array_length_into_py(model::ArrayLength a);
// A new Python list holding each expression as an object of its class, in order.
PyObject* expressions_into_py_list(std::span<const model::Expression> v);
PyObject* terms_into_py_list(const model::TermList& v);

// Any Python value into an Expression, in the fixed order of attempts (numbers first, then the
// module's own classes); a non-scalar operand is refused like any unsupported value.
model::Result<model::Expression> extract_expression(PyObject* obj);
// None gives an absent value; anything else goes through extract_expression.
model::Result<std::optional<model::Expression>> extract_optional_expression(PyObject* obj);
model::Result<model::ConditionalExpr> extract_conditional_expr(PyObject* obj);
// A copy of the record of any decision-variable object, whatever its dimensions.
model::Result<model::DecisionVar> extract_decision_var(PyObject* obj);

// The conversions of the operator slots (which run on every arithmetic operation and comparison),
// without a Result in between. The receiver: its own expression (not a copy) when it is scalar, else
// null with its class's dimensionality ModelingError raised. The other operand: as extract_expression
// converts it, false with its exception raised when it does not convert.
const model::Expression* scalar_receiver(PyObject* self);
bool convert_operand(PyObject* obj, model::Expression& out);

// Raise-or-wrap helpers for methods returning expressions.
inline PyObject* result_into_py(model::Result<model::Expression> r) {
    if (!r.ok()) return raise_error(r.error());
    return expression_into_py(std::move(r).value());
}
inline PyObject* result_into_py(model::Result<model::ConditionalExpr> r) {
    if (!r.ok()) return raise_error(r.error());
    return condition_into_py(std::move(r).value());
}

}  // namespace quenlith::py
