#include "python/common/conversions.hpp"

#include <cmath>
#include <string>

#include "model/expression/dimensions.hpp"
#include "python/runtime/list_of.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

constexpr ClassId kDecisionVarClasses[] = {ClassId::BinaryVar, ClassId::IntegerVar, ClassId::ContinuousVar,
                                           ClassId::SemiIntegerVar, ClassId::SemiContinuousVar};
constexpr ClassId kUnaryClasses[] = {ClassId::AbsOp, ClassId::CeilOp, ClassId::FloorOp,
                                     ClassId::LnOp, ClassId::Log10Op, ClassId::Log2Op};
constexpr ClassId kBinaryClasses[] = {ClassId::PowOp, ClassId::ModOp};
constexpr ClassId kCommutativeClasses[] = {ClassId::AddOp, ClassId::MulOp, ClassId::MinOp, ClassId::MaxOp};
constexpr ClassId kReductionClasses[] = {ClassId::SumOp, ClassId::ProdOp};
constexpr ClassId kComparisonClasses[] = {ClassId::EqualOp, ClassId::NotEqualOp, ClassId::LessThanOp,
                                          ClassId::LessThanEqualOp, ClassId::GreaterThanOp,
                                          ClassId::GreaterThanEqualOp};
constexpr ClassId kLogicalClasses[] = {ClassId::AndOp, ClassId::OrOp, ClassId::XorOp};

}  // namespace

ClassId expression_class(Expression::Variant variant, std::uint8_t kind) {
    switch (variant) {
    case Expression::NumberLit: return ClassId::NumberLit;
    case Expression::Placeholder: return ClassId::Placeholder;
    case Expression::Element: return ClassId::Element;
    case Expression::DecisionVar: return kDecisionVarClasses[kind];
    case Expression::Subscript: return ClassId::Subscript;
    case Expression::ArrayLength: return ClassId::ArrayLength;
    case Expression::UnaryOp: return kUnaryClasses[kind];
    case Expression::BinaryOp: return kBinaryClasses[kind];
    case Expression::CommutativeOp: return kCommutativeClasses[kind];
    case Expression::ReductionOp: return kReductionClasses[kind];
    }
    return ClassId::NumberLit;
}

ClassId expression_class(const Expression& e) {
    auto code = [](auto kind) { return static_cast<std::uint8_t>(kind); };
    switch (e.variant()) {
    case Expression::DecisionVar: return expression_class(e.variant(), code(e.get<DecisionVar>().kind));
    case Expression::UnaryOp: return expression_class(e.variant(), code(e.get<UnaryOp>().kind));
    case Expression::BinaryOp: return expression_class(e.variant(), code(e.get<BinaryOp>().kind));
    case Expression::CommutativeOp: return expression_class(e.variant(), code(e.get<CommutativeOp>().kind));
    case Expression::ReductionOp: return expression_class(e.variant(), code(e.get<ReductionOp>().kind));
    default: return expression_class(e.variant(), 0);
    }
}

ClassId condition_class(ConditionalExpr::Variant variant, std::uint8_t kind) {
    return variant == ConditionalExpr::Comparison ? kComparisonClasses[kind] : kLogicalClasses[kind];
}

ClassId condition_class(const ConditionalExpr& c) {
    if (auto* cmp = c.get_if<CompareOp>()) return condition_class(c.variant(), static_cast<std::uint8_t>(cmp->kind));
    return condition_class(c.variant(), static_cast<std::uint8_t>(c.get<LogicalOp>().kind));
}

// Every expression class's instances own an Expression and every condition class's a ConditionalExpr;
// the deallocator that the layout installs therefore tells the two families apart in one comparison
// (no subclasses exist, so the exact type decides).
bool is_expression_object(PyObject* obj) {
    return Py_TYPE(obj)->tp_dealloc == &value_dealloc<Expression>;
}
bool is_condition_object(PyObject* obj) {
    return Py_TYPE(obj)->tp_dealloc == &value_dealloc<ConditionalExpr>;
}
bool is_decision_var_object(PyObject* obj) {
    return is_expression_object(obj) && expr_of(obj).variant() == Expression::DecisionVar;
}

PyObject* expression_into_py(Expression e) {
    ClassId id = expression_class(e);
    return wrap_value<Expression>(id, std::move(e));
}

PyObject* condition_into_py(ConditionalExpr c) {
    ClassId id = condition_class(c);
    return wrap_value<ConditionalExpr>(id, std::move(c));
}

PyObject* condition_option_into_py(const std::optional<ConditionalExpr>& c) {
    if (!c) return none();
    return condition_into_py(*c);
}

PyObject* decision_var_into_py(DecisionVar v) { return expression_into_py(Expression::make(std::move(v))); }
PyObject* placeholder_into_py(Placeholder p) { return expression_into_py(Expression::make(std::move(p))); }
PyObject* element_into_py(Element e) { return expression_into_py(Expression::make(std::move(e))); }
PyObject* subscript_into_py(Subscript s) { return expression_into_py(Expression::make(std::move(s))); }
PyObject* array_length_into_py(ArrayLength a) { return expression_into_py(Expression::make(std::move(a))); }

PyObject* expressions_into_py_list(std::span<const Expression> v) { return list_of(v, expression_into_py); }
PyObject* terms_into_py_list(const TermList& v) { return list_of(v, expression_into_py); }

const Expression* scalar_receiver(PyObject* self) {
    const Expression& e = expr_of(self);
    if (is_scalar(e)) return &e;
    raise_error(scalar_expression(e).error());
    return nullptr;
}

bool convert_operand(PyObject* obj, Expression& out) {
    // The commonest operands first, as extract_expression takes them: an int within 64 bits and a
    // scalar expression object.
    if (PyLong_CheckExact(obj)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
        if (overflow == 0) {
            out = integer_lit(v);
            return true;
        }
    } else if (is_expression_object(obj) && is_scalar(expr_of(obj))) {
        out = expr_of(obj);
        return true;
    }
    auto r = extract_expression(obj);
    if (!r.ok()) {
        raise_error(r.error());
        return false;
    }
    out = std::move(r).value();
    return true;
}

// ---- extract_expression ---------------------------------------------------------------------------

namespace {

const Error& failed_to_convert() {
    static const Error e = type_error("failed to convert into expression.");
    return e;
}

}  // namespace

Result<Expression> extract_expression(PyObject* obj) {
    // The attempts in their fixed order are: the interpreter's integer conversion, its float
    // conversion, the module's own expression classes (scalar ones only), the refusal of a
    // dummy-indexed variable, and last the TypeError. None of the module's classes has __index__ or
    // __float__, so testing them before the number protocols gives the same answers; plain ints and
    // floats are tested before them only because they are the commonest operands.
    if (PyLong_CheckExact(obj)) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
        if (overflow == 0) return integer_lit(v);
        // Beyond 64 bits: the nearest double, or nothing when even a double cannot hold it.
        double d = PyLong_AsDouble(obj);
        if (d == -1.0 && PyErr_Occurred()) {
            if (!drop_pending_error()) return pending_exception();
            return failed_to_convert();
        }
        return float_lit(d);
    }
    if (PyFloat_CheckExact(obj)) return float_lit(PyFloat_AS_DOUBLE(obj));
    if (is_expression_object(obj)) {
        const Expression& e = expr_of(obj);
        if (is_scalar(e)) return e;
        return failed_to_convert();
    }
    // Integer, through the interpreter's long conversion (int subclasses, bool, __index__).
    PyNumberMethods* nb = Py_TYPE(obj)->tp_as_number;
    if (PyLong_Check(obj) || (nb && nb->nb_index)) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
        if (!(v == -1 && PyErr_Occurred()) && overflow == 0) return integer_lit(v);
        if (PyErr_Occurred() && !drop_pending_error()) return pending_exception();
    }
    // Float: float subclasses, __float__, then __index__ again (an int beyond 64 bits).
    if (PyFloat_Check(obj) || (nb && (nb->nb_float || nb->nb_index))) {
        double d = PyFloat_AsDouble(obj);
        if (!(d == -1.0 && PyErr_Occurred())) return float_lit(d);
        if (!drop_pending_error()) return pending_exception();
    }
    // A dummy-indexed variable must be summed or multiplied first.
    if (is_instance(obj, ClassId::DummyIndexedVar)) {
        const auto& d = value_of<DummyIndexedVar>(obj);
        return modeling_error("dummy indexed " + decision_var_class_name(d.decision_var.kind) +
                              " with name '" + d.decision_var.name +
                              "' must be called the `sum` or `prod` method to be converted into an expression.");
    }
    return failed_to_convert();
}

Result<std::optional<Expression>> extract_optional_expression(PyObject* obj) {
    if (obj == Py_None) return std::optional<Expression>();
    auto r = extract_expression(obj);
    if (!r.ok()) return std::move(r).error();
    return std::optional<Expression>(std::move(r).value());
}

Result<ConditionalExpr> extract_conditional_expr(PyObject* obj) {
    if (is_condition_object(obj)) return cond_of(obj);
    return type_error("failed to convert into a conditional expression.");
}

Result<DecisionVar> extract_decision_var(PyObject* obj) {
    if (is_decision_var_object(obj)) return expr_of(obj).get<DecisionVar>();
    return type_error("failed to convert into decision var");
}

}  // namespace quenlith::py
