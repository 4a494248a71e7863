// The Python class Constraint: a named equality or non-strict inequality, optionally quantified by a
// forall list. Immutable; every getter hands out new objects.
#include "model/problem/problem_layout.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"
#include "python/problem/quantified.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Reference into the Constraint held by a Python object. Callers must check the class first, as
// extract_constraint does, and the reference lives only as long as self.
const Constraint& record(PyObject* self) { return value_of<Constraint>(self); }

// Shared quantified-argument parsing fills name, the comparison (converted by
// extract_conditional_expr) and the optional forall list. new_constraint then validates the whole,
// and either failure ends the call with null.
PyObject* constraint_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    std::string name;
    ConditionalExpr condition;
    ForallList forall;
    if (!parse_quantified_args("Constraint", args, kwargs, &extract_conditional_expr, name, condition, forall))
        return nullptr;
    // The Result is unwrapped here, so constraint_into_py receives only a record that
    // new_constraint accepted.
    auto c = new_constraint(std::move(name), condition, std::move(forall));
    if (!c.ok()) return raise_error(c.error());
    return constraint_into_py(std::move(c).value());
}

// The record keeps sense, left and right apart, and these three getters read them directly.
PyObject* get_sense(PyObject* self, void*) { return constraint_sense_into_py(record(self).sense); }
PyObject* get_left(PyObject* self, void*) { return expression_into_py(record(self).left); }
PyObject* get_right(PyObject* self, void*) { return expression_into_py(record(self).right); }
// The expression is rebuilt from those three parts on each call. For example, sense
// LESS_THAN_EQUAL with left x[i, j] and right 1 gives back x[i, j] <= 1.
PyObject* get_expression(PyObject* self, void*) { return condition_into_py(rebuild_comparison(record(self))); }

PyObject* is_equality(PyObject* self, PyObject*) { return PyBool_FromLong(record(self).sense == ConstraintSense::Equal); }
// Any sense other than Equal counts, so both LESS_THAN_EQUAL and GREATER_THAN_EQUAL return True;
// is_equality and is_inequality always give opposite answers.
PyObject* is_inequality(PyObject* self, PyObject*) {
    return PyBool_FromLong(record(self).sense != ConstraintSense::Equal);
}

constexpr const char* kDoc =
    "A class for creating a constraint\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `name` (`str`): A name of the constraint.\n"
    "- `sense` (`ConstraintSense`): The equal sign or an inequality sign of the expression.\n"
    "- `expression` (`EqualOp | LessThanEqualOp | GreaterThanEqualOp`): The comparison of the constraint.\n"
    "- `forall` (`list`): A list of the elements, each with its condition or None, that the constraint is quantified over.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `name` (`str`): A name of the constraint.\n"
    "- `expression` (`EqualOp | LessThanEqualOp | GreaterThanEqualOp`): The comparison of the constraint.\n"
    "- `forall` (`Element | tuple | list`, optional): The elements, each optionally with a condition, that the constraint is quantified over. Defaults to None.\n"
    "\n"
    "Raises\n"
    "-------\n"
    "`ModelingError`: Raises if `expression` does not contain any decision variable.\n"
    "\n"
    "Expression\n"
    "-----------\n"
    "An equality constraint over a sum.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N])\n"
    ">>> ql.Constraint(\"constraint\", ql.sum(i, x[i]) == 1)\n"
    "Constraint(name=\"constraint\", expression=sum(i in [0..N), x[i]) == 1)\n"
    "\n"
    "```\n"
    "\n"
    "The same constraint for every element of another set.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> M = ql.Placeholder(\"M\")\n"
    ">>> j = ql.Element(\"j\", belong_to=M)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N, M])\n"
    ">>> ql.Constraint(\"constraint\", ql.sum(i, x[i, j]) == 1, forall=j)\n"
    "Constraint(name=\"constraint\", expression=sum(i in [0..N), x[i, j]) == 1, forall=[j])\n"
    "\n"
    "```\n"
    "\n"
    "An inequality constraint quantified with a condition.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> j = ql.Element(\"j\", belong_to=N)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N, N])\n"
    ">>> ql.Constraint(\"constraint\", x[i, j] <= 1, forall=[i, (j, j != i)])\n"
    "Constraint(name=\"constraint\", expression=x[i, j] <= 1, forall=[i, (j, j != i)])\n"
    "\n"
    "```\n";

// quantified_class_def, given the record type, its text and LaTeX renderers and the constructor,
// builds the class parts shared with CustomPenaltyTerm; everything added after it belongs to
// Constraint alone.
ClassDef make_constraint() {
    ClassDef d = quantified_class_def<Constraint, &constraint_text, &constraint_latex>(
        "Constraint", kDoc, QL_ENTRY(&constraint_new));
    d.getter("sense", QL_ENTRY(&get_sense));
    d.getter("left", QL_ENTRY(&get_left));
    d.getter("right", QL_ENTRY(&get_right));
    d.getter("expression", QL_ENTRY(&get_expression));
    // With METH_NOARGS, CPython passes a null second argument, which both methods ignore.
    d.method({"is_equality", QL_ENTRY(&is_equality), METH_NOARGS,
              "is_equality($self)\n--\n\nReturns true if the constraint is an equality constraint."});
    d.method({"is_inequality", QL_ENTRY(&is_inequality), METH_NOARGS,
              "is_inequality($self)\n--\n\nReturns true if the constraint is an inequality constraint."});
    return d;
}

}  // namespace

// The Constraint is moved into the new Python object, so that object owns its own record.
PyObject* constraint_into_py(Constraint c) { return wrap_value<Constraint>(ClassId::Constraint, std::move(c)); }

// The class check must come first, because record would otherwise reinterpret an object of another
// type. The record is then copied into the Result, so the caller's value is independent of the
// Python object.
Result<Constraint> extract_constraint(PyObject* obj) {
    if (!is_instance(obj, ClassId::Constraint)) return downcast_error(obj, "Constraint");
    return record(obj);
}

QL_REGISTER_CLASS(Constraint, make_constraint);

}  // namespace quenlith::py
