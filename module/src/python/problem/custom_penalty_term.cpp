// The Python class CustomPenaltyTerm: a named penalty expression, optionally quantified by a forall
// list. Immutable; every getter hands out new objects.
#include "model/problem/problem_layout.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"
#include "python/problem/quantified.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Reference into the CustomPenaltyTerm held by a Python object; it is valid only while self is
// alive and only after the class is checked.
const CustomPenaltyTerm& record(PyObject* self) { return value_of<CustomPenaltyTerm>(self); }

// Same parsing path as Constraint, but the expression is converted by extract_expression, so any
// expression is taken, not just a comparison like x[i] <= 1.
PyObject* custom_penalty_term_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    std::string name;
    Expression expression;
    ForallList forall;
    if (!parse_quantified_args("CustomPenaltyTerm", args, kwargs, &extract_expression, name, expression, forall))
        return nullptr;
    // name, expression and forall are all moved in; new_custom_penalty_term checks the term, and
    // its Result decides between a Python error and a new object.
    auto t = new_custom_penalty_term(std::move(name), std::move(expression), std::move(forall));
    if (!t.ok()) return raise_error(t.error());
    return custom_penalty_term_into_py(std::move(t).value());
}

// The expression is kept whole, with no sense or sides, so this is the only getter added beyond
// the shared quantified ones.
PyObject* get_expression(PyObject* self, void*) { return expression_into_py(record(self).expression); }

constexpr const char* kDoc =
    "A class for creating a custom penalty term\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `name` (`str`): A name of the custom penalty term.\n"
    "- `expression` (`Expression`): The expression of the custom penalty term.\n"
    "- `forall` (`list`): A list of the elements, each with its condition or None, that the custom penalty term is quantified over.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `name` (`str`): A name of the custom penalty term.\n"
    "- `expression` (`Expression`): The expression of the custom penalty term.\n"
    "- `forall` (`Element | tuple | list`, optional): The elements, each optionally with a condition, that the custom penalty term is quantified over. Defaults to None.\n"
    "\n"
    "Raises\n"
    "-------\n"
    "`ModelingError`: Raises if `expression` does not contain any decision variable.\n"
    "\n"
    "Expression\n"
    "-----------\n"
    "A penalty on the square of a sum minus one.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N])\n"
    ">>> ql.CustomPenaltyTerm(\"penalty\", (ql.sum(i, x[i]) - 1) ** 2)\n"
    "CustomPenaltyTerm(name=\"penalty\", expression=((sum(i in [0..N), x[i]) - 1) ** 2))\n"
    "\n"
    "```\n"
    "\n"
    "The same penalty for every element of another set.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> M = ql.Placeholder(\"M\")\n"
    ">>> j = ql.Element(\"j\", belong_to=M)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N, M])\n"
    ">>> ql.CustomPenaltyTerm(\"penalty\", (ql.sum(i, x[i, j]) - 1) ** 2, forall=j)\n"
    "CustomPenaltyTerm(name=\"penalty\", expression=((sum(i in [0..N), x[i, j]) - 1) ** 2), forall=[j])\n"
    "\n"
    "```\n"
    "\n"
    "A penalty quantified with a condition.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> j = ql.Element(\"j\", belong_to=N)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[N, N])\n"
    ">>> ql.CustomPenaltyTerm(\"penalty\", (x[i, j] - 1) ** 2, forall=[i, (j, j != i)])\n"
    "CustomPenaltyTerm(name=\"penalty\", expression=((x[i, j] - 1) ** 2), forall=[i, (j, j != i)])\n"
    "\n"
    "```\n";

// Built like Constraint's class, with this record's own text and LaTeX renderers; only the
// expression getter is added.
ClassDef make_custom_penalty_term() {
    ClassDef d = quantified_class_def<CustomPenaltyTerm, &custom_penalty_term_text, &custom_penalty_term_latex>(
        "CustomPenaltyTerm", kDoc, QL_ENTRY(&custom_penalty_term_new));
    d.getter("expression", QL_ENTRY(&get_expression));
    return d;
}

}  // namespace

// Moves the term into a new Python object of class CustomPenaltyTerm.
PyObject* custom_penalty_term_into_py(CustomPenaltyTerm t) {
    return wrap_value<CustomPenaltyTerm>(ClassId::CustomPenaltyTerm, std::move(t));
}

// Refuses any object of another class before reading the record, then copies the record into the
// Result. A Constraint passed here is refused too, even though both classes are built by
// quantified_class_def.
Result<CustomPenaltyTerm> extract_custom_penalty_term(PyObject* obj) {
    if (!is_instance(obj, ClassId::CustomPenaltyTerm)) return downcast_error(obj, "CustomPenaltyTerm");
    return record(obj);
}

// Registers the class under the name CustomPenaltyTerm with its factory.
QL_REGISTER_CLASS(CustomPenaltyTerm, make_custom_penalty_term);

}  // namespace quenlith::py
