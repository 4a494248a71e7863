// The member set of the expression and condition classes. Every class shares the same slot functions;
// a slot tells its forward form from its reflected form by asking whether the left operand's type
// carries this very slot function, which is exactly "the left operand is an object of a class that has
// this member" (and so also excludes the decision-variable classes from the shared `%` and `/`).
#include "python/common/members.hpp"

#include <cstring>

#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/decision_var_division.hpp"
#include "model/print/printer.hpp"

namespace quenlith::py {

namespace {

using namespace quenlith::model;

// ---- helpers ----------------------------------------------------------------------------------------

template <binaryfunc PyNumberMethods::*Field>
bool has_number_slot(PyObject* o, binaryfunc fn) {
    // Reads the number-table field that `Field` names on the operand's type and compares it with
    // `fn`; a type with no number table never matches.
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    return nb && nb->*Field == fn;
}

// The class's own name: tp_name is "quenlith.Name".
const char* short_type_name(PyObject* o) {
    // Returns the text after the last dot, so "quenlith.Name" gives "Name"; a name without a dot
    // is returned whole.
    const char* n = Py_TYPE(o)->tp_name;
    const char* dot = std::strrchr(n, '.');
    return dot ? dot + 1 : n;
}

// A failed print is raised through raise_error; otherwise its text becomes a new str.
PyObject* text_into_py(Result<std::string> r) {
    if (!r.ok()) return raise_error(r.error());
    return new_str(r.value());
}

// 18 is the exact length of the frame: "$$\displaystyle " is 16 characters and the closing "$$" is
// 2, so "x" becomes the 19-character "$$\displaystyle x$$".
PyObject* framed(Result<std::string> r) {
    if (!r.ok()) return raise_error(r.error());
    std::string s;
    s.reserve(r.value().size() + 18);
    s += "$$\\displaystyle ";
    s += r.value();
    s += "$$";
    return new_str(s);
}

// ---- number slots -----------------------------------------------------------------------------------

enum class Arith { Add, Sub, Mul, Div, Mod };

// The operation's result as a new object of its class.
template <Arith Op>
PyObject* apply_into_py(Expression l, Expression r) {
    // Add, Sub and Mul build a plain Expression; Div and Mod return a Result whose error
    // result_into_py raises.
    if constexpr (Op == Arith::Add) return expression_into_py(add(std::move(l), std::move(r)));
    else if constexpr (Op == Arith::Sub) return expression_into_py(subtract(std::move(l), std::move(r)));
    else if constexpr (Op == Arith::Mul) return expression_into_py(multiply(std::move(l), std::move(r)));
    else if constexpr (Op == Arith::Div) return result_into_py(divide(std::move(l), std::move(r)));
    else return result_into_py(modulo(std::move(l), std::move(r)));
}

// One instance per operator and slot field. When both operands are ours, the left one takes the
// forward branch, and the operand order is kept in both branches.
template <Arith Op, binaryfunc PyNumberMethods::*Field>
PyObject* arith_slot(PyObject* a, PyObject* b) {
    // The slot as installed (inside the entry guard) identifies our own classes.
    constexpr binaryfunc self_fn = QL_ENTRY(&arith_slot<Op, Field>);
    Expression other;
    if (has_number_slot<Field>(a, self_fn)) {
        const Expression* receiver = scalar_receiver(a);
        if (!receiver) return nullptr;
        // Taken before the other operand's conversion, which may run Python code that changes `a`.
        Expression self = *receiver;
        if (!convert_operand(b, other)) return nullptr;
        return apply_into_py<Op>(std::move(self), std::move(other));
    }
    // Reflected form: Python calls the right operand's slot when the left gave NotImplemented or
    // has none, so for 2 - x the converted 2 stays on the left and the result is subtract(2, x).
    if (has_number_slot<Field>(b, self_fn)) {
        if (!convert_operand(a, other)) return nullptr;
        const Expression* receiver = scalar_receiver(b);
        if (!receiver) return nullptr;
        return apply_into_py<Op>(std::move(other), *receiver);
    }
    // Neither operand carries this slot, so Python goes on to its other operand or raises its own
    // TypeError.
    Py_RETURN_NOTIMPLEMENTED;
}

// `/` of the decision-variable classes: the divisor is converted before the variable is checked, and
// a variable is never a divisor.
PyObject* decision_var_true_divide(PyObject* a, PyObject* b) {
    constexpr binaryfunc self_fn = QL_ENTRY(&decision_var_true_divide);
    Expression other;
    if (has_number_slot<&PyNumberMethods::nb_true_divide>(a, self_fn)) {
        if (!convert_operand(b, other)) return nullptr;
        // Forward form: the divisor is converted first, then divide_decision_var applies the
        // variable's own checks to the DecisionVar held by the receiver.
        return result_into_py(divide_decision_var(expr_of(a).get<DecisionVar>(), std::move(other)));
    }
    if (has_number_slot<&PyNumberMethods::nb_true_divide>(b, self_fn)) {
        if (!convert_operand(a, other)) return nullptr;
        // Reflected form, as in 3 / v: the dividend is still converted, so its conversion errors
        // come first; the result is always the raised refusal.
        return raise_error(reject_decision_var_divisor(expr_of(b).get<DecisionVar>(), other));
    }
    Py_RETURN_NOTIMPLEMENTED;
}

// a ** b, pow(a, b) and pow(a, b, m), forward (the receiver is the base) and reflected (the exponent).
PyObject* power_slot(PyObject* a, PyObject* b, PyObject* m) {
    // The same test as has_number_slot, written out because nb_power is a ternary function and
    // does not fit that helper's binaryfunc field.
    auto owns = [](PyObject* o) {
        PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
        return nb && nb->nb_power == QL_ENTRY(&power_slot);
    };
    Expression base, exponent;
    if (owns(a)) {
        const Expression* receiver = scalar_receiver(a);
        if (!receiver) return nullptr;
        base = *receiver;
        if (!convert_operand(b, exponent)) return nullptr;
    } else if (owns(b)) {
        if (!convert_operand(a, base)) return nullptr;
        const Expression* receiver = scalar_receiver(b);
        if (!receiver) return nullptr;
        exponent = *receiver;
    } else {
        Py_RETURN_NOTIMPLEMENTED;
    }
    // Python passes None as `m` for a ** b and pow(a, b), so only pow(a, b, m) with a non-None
    // modulus gets a divisor.
    std::optional<Expression> divisor;
    if (m && m != Py_None) {
        Expression d;
        if (!convert_operand(m, d)) return nullptr;
        divisor = std::move(d);
    }
    auto p = power(std::move(base), std::move(exponent));
    // An error from power is passed on as it is, and without a divisor the power itself is the
    // result.
    if (!p.ok() || !divisor) return result_into_py(std::move(p));
    // pow(x, 2, 5) becomes modulo(x ** 2, 5), the same node that (x ** 2) % 5 builds.
    return result_into_py(modulo(std::move(p).value(), std::move(*divisor)));
}

PyObject* negative_slot(PyObject* self) {
    const Expression* e = scalar_receiver(self);
    if (!e) return nullptr;
    return expression_into_py(negate(*e));
}

PyObject* richcompare_slot(PyObject* self, PyObject* other, int op) {
    // Python swaps the operator for reflected comparisons (2 < x arrives here as x > 2), so self
    // is always the left side. The type check and the Py_LT..Py_GE range check refuse anything
    // else.
    if (Py_TYPE(self)->tp_richcompare != QL_ENTRY(&richcompare_slot) || op < Py_LT || op > Py_GE) Py_RETURN_NOTIMPLEMENTED;
    const Expression* receiver = scalar_receiver(self);
    if (!receiver) return nullptr;
    Expression left = *receiver;  // taken before the other operand's conversion, as in arith_slot
    Expression right;
    if (!convert_operand(other, right)) return nullptr;
    ComparisonOpKind kind = ComparisonOpKind::Equal;
    switch (op) {
    case Py_LT: kind = ComparisonOpKind::LessThan; break;
    case Py_LE: kind = ComparisonOpKind::LessThanEqual; break;
    case Py_EQ: kind = ComparisonOpKind::Equal; break;
    case Py_NE: kind = ComparisonOpKind::NotEqual; break;
    case Py_GT: kind = ComparisonOpKind::GreaterThan; break;
    // Only Py_GE is left once the range check has passed.
    default: kind = ComparisonOpKind::GreaterThanEqual; break;
    }
    return condition_into_py(new_condition(kind, std::move(left), std::move(right)));
}

// Always raises. This refuses `if x == 2:` and chained comparisons such as a < b < c, which call
// bool on the first condition.
int bool_slot(PyObject* self) {
    PyErr_Format(PyExc_TypeError,
                 "Converting %s to boolean is unsupported to avoid ambiguity and unexpected behavior.",
                 short_type_name(self));
    return -1;
}

// ---- texts ------------------------------------------------------------------------------------------

PyObject* expression_str(PyObject* self) { return text_into_py(try_print_entry(expr_of(self), PrintMode::Plain)); }
PyObject* expression_repr(PyObject* self) { return text_into_py(try_print_entry(expr_of(self), PrintMode::Repr)); }
PyObject* expression_repr_latex_framed(PyObject* self, PyObject*) {
    return framed(try_print_entry(expr_of(self), PrintMode::Latex));
}
// Non-numeric expressions and most numbers give bare LaTeX text. Only a number for which
// number_latex_needs_math holds is framed in display math.
PyObject* expression_repr_latex_bare(PyObject* self, PyObject*) {
    const Expression& e = expr_of(self);
    const NumericValue* number = e.get_if<NumericValue>();
    if (number && number_latex_needs_math(*number)) return framed(try_print_entry(e, PrintMode::Latex));
    return text_into_py(try_print_entry(e, PrintMode::Latex));
}

PyObject* condition_str(PyObject* self) {
    return text_into_py(try_print_condition_entry(cond_of(self), PrintMode::Plain));
}
PyObject* condition_repr(PyObject* self) {
    return text_into_py(try_print_condition_entry(cond_of(self), PrintMode::Repr));
}
PyObject* condition_repr_latex(PyObject* self, PyObject*) {
    return framed(try_print_condition_entry(cond_of(self), PrintMode::Latex));
}

// The `latex` argument of set_latex: a str, or None / absent to clear.
bool parse_latex_argument(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, OptText& text) {
    // The single optional argument `latex` can be given by position or by keyword; when it is
    // absent, `latex` stays null.
    PyObject* latex = nullptr;
    if (!parse_fastcall("set_latex", {opt("latex")}, args, nargs, kwnames, &latex)) return false;
    // Per the set_latex contract, a str sets the text, and None or an absent argument clears it.
    return convert_arg("latex", [&] { return extract_optional_string(latex, text); });
}

PyObject* expression_set_latex(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    OptText text;
    if (!parse_latex_argument(args, nargs, kwnames, text)) return nullptr;
    // Nodes are shared and immutable: the object gets a new root carrying the text; expressions built
    // from it earlier keep the old root.
    expr_of(self) = with_latex(expr_of(self), std::move(text));
    Py_RETURN_NONE;
}

PyObject* condition_set_latex(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    OptText text;
    if (!parse_latex_argument(args, nargs, kwnames, text)) return nullptr;
    // Same as for expressions: a new root replaces the object's condition, and conditions built
    // from it earlier keep the old one.
    cond_of(self) = with_latex(cond_of(self), std::move(text));
    Py_RETURN_NONE;
}

// The signature line followed by "--\n\n" follows CPython's docstring convention, from which
// __text_signature__ is taken.
constexpr const char* kSetLatexDoc =
    "set_latex($self, latex=None)\n--\n\n"
    "Set the LaTeX representation of the object.\n"
    "If the LaTeX representation is not set, the default representation is set.\n"
    "\n"
    "Args\n"
    "-----\n"
    "`latex` (`str`, optional): LaTeX representation of the object. Defaults to None.";

// Only the signature, with no description.
constexpr const char* kReprLatexDoc = "_repr_latex_($self)\n--\n\n";

// ---- logical slots of the condition classes ---------------------------------------------------------

template <LogicalOpKind Kind, binaryfunc PyNumberMethods::*Field>
PyObject* logical_slot(PyObject* a, PyObject* b) {
    // The left condition is copied before the right operand is extracted, so both forms keep the
    // written operand order.
    constexpr binaryfunc self_fn = QL_ENTRY(&logical_slot<Kind, Field>);
    if (has_number_slot<Field>(a, self_fn)) {
        ConditionalExpr left = cond_of(a);
        auto right = extract_conditional_expr(b);
        if (!right.ok()) return raise_error(right.error());
        return condition_into_py(new_logical_condition(Kind, std::move(left), std::move(right).value()));
    }
    // Reflected form: the left operand is converted with extract_conditional_expr, and its failure
    // is raised as that function's error.
    if (has_number_slot<Field>(b, self_fn)) {
        auto left = extract_conditional_expr(a);
        if (!left.ok()) return raise_error(left.error());
        ConditionalExpr right = cond_of(b);
        return condition_into_py(new_logical_condition(Kind, std::move(left).value(), std::move(right)));
    }
    Py_RETURN_NOTIMPLEMENTED;
}

// A PyType_Slot holds its function as void*, so every slot function is cast through this helper.
template <class F>
void* fn_ptr(F f) {
    return reinterpret_cast<void*>(f);
}

}  // namespace

// Every function is wrapped in QL_ENTRY both here and in the slots' self_fn, so the comparisons
// inside the slots match the installed pointers.
void add_expression_members(ClassDef& d, ExpressionMemberOptions opts) {
    set_value_layout<model::Expression>(d);
    d.slot(Py_nb_add, fn_ptr(QL_ENTRY(&arith_slot<Arith::Add, &PyNumberMethods::nb_add>)));
    d.slot(Py_nb_subtract, fn_ptr(QL_ENTRY(&arith_slot<Arith::Sub, &PyNumberMethods::nb_subtract>)));
    d.slot(Py_nb_multiply, fn_ptr(QL_ENTRY(&arith_slot<Arith::Mul, &PyNumberMethods::nb_multiply>)));
    // The decision-variable classes get their own `/` and no `%` slot, so they never take the
    // forward branch of the shared arith_slot for `%`.
    if (opts.decision_var) {
        d.slot(Py_nb_true_divide, fn_ptr(QL_ENTRY(&decision_var_true_divide)));
    } else {
        d.slot(Py_nb_true_divide, fn_ptr(QL_ENTRY(&arith_slot<Arith::Div, &PyNumberMethods::nb_true_divide>)));
        d.slot(Py_nb_remainder, fn_ptr(QL_ENTRY(&arith_slot<Arith::Mod, &PyNumberMethods::nb_remainder>)));
    }
    d.slot(Py_nb_power, fn_ptr(QL_ENTRY(&power_slot)));
    d.slot(Py_nb_negative, fn_ptr(QL_ENTRY(&negative_slot)));
    d.slot(Py_nb_bool, fn_ptr(QL_ENTRY(&bool_slot)));
    d.slot(Py_tp_richcompare, fn_ptr(QL_ENTRY(&richcompare_slot)));
    // Rich comparison builds conditions, so equality says nothing about identity: no hashing.
    d.slot(Py_tp_hash, fn_ptr(&PyObject_HashNotImplemented));
    d.slot(Py_tp_str, fn_ptr(QL_ENTRY(&expression_str)));
    d.slot(Py_tp_repr, fn_ptr(QL_ENTRY(&expression_repr)));
    // NumberLit is the class registered without set_latex.
    if (opts.has_set_latex) {
        d.fastcall_method("set_latex", QL_ENTRY(&expression_set_latex), kSetLatexDoc);
    }
    // _repr_latex_ is METH_NOARGS, which is why its functions take an unused second parameter.
    d.method({"_repr_latex_",
              opts.framed_repr_latex ? QL_ENTRY(&expression_repr_latex_framed) : QL_ENTRY(&expression_repr_latex_bare), METH_NOARGS,
              kReprLatexDoc});
}

// Conditions get only the logical operators, the texts, set_latex and the bool refusal, with no
// arithmetic or comparison slots.
void add_condition_members(ClassDef& d) {
    set_value_layout<model::ConditionalExpr>(d);
    d.slot(Py_nb_and, fn_ptr(QL_ENTRY(&logical_slot<LogicalOpKind::And, &PyNumberMethods::nb_and>)));
    d.slot(Py_nb_or, fn_ptr(QL_ENTRY(&logical_slot<LogicalOpKind::Or, &PyNumberMethods::nb_or>)));
    d.slot(Py_nb_xor, fn_ptr(QL_ENTRY(&logical_slot<LogicalOpKind::Xor, &PyNumberMethods::nb_xor>)));
    d.slot(Py_nb_bool, fn_ptr(QL_ENTRY(&bool_slot)));
    d.slot(Py_tp_str, fn_ptr(QL_ENTRY(&condition_str)));
    d.slot(Py_tp_repr, fn_ptr(QL_ENTRY(&condition_repr)));
    d.fastcall_method("set_latex", QL_ENTRY(&condition_set_latex), kSetLatexDoc);
    d.method({"_repr_latex_", QL_ENTRY(&condition_repr_latex), METH_NOARGS, kReprLatexDoc});
}

}  // namespace quenlith::py
