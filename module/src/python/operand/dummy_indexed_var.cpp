// DummyIndexedVar: what slicing a decision variable gives. It is no expression: it only turns into a
// sum or a product over its dummy elements.
#include "model/expression/decision_var.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/reduction.hpp"
#include "python/common/conversions.hpp"
#include "python/operand/decision_var.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// Returns a reference into the record stored inside the Python object, so it is valid only while
// self is alive.
const DummyIndexedVar& dummy_of(PyObject* self) { return value_of<DummyIndexedVar>(self); }

// The variable subscripted with its dummy elements, reduced over them: the first dummy outermost.
// The object itself is left as it was, so it can be reduced again.
PyObject* reduce(PyObject* self, ReductionOpKind kind) {
    const DummyIndexedVar& d = dummy_of(self);
    auto s = dummy_indexed_var_to_subscript(d);
    // A failed conversion is raised from its Error, and the object itself is left unchanged.
    if (!s.ok()) return raise_error(s.error());
    auto operand = subscript_to_expression(s.value());
    if (!operand.ok()) return raise_error(operand.error());
    // The reduction index is built from the dummy elements in their stored order.
    Index index = index_from_elements(d.elements);
    // Only Sum and Prod reach this point, and any kind other than Sum builds a product.
    auto r = kind == ReductionOpKind::Sum ? new_sum_op(std::move(index), std::move(operand).value())
                                          : new_prod_op(std::move(index), std::move(operand).value());
    // The op builder can still refuse the index or the operand, and result_into_py hands either
    // outcome to Python.
    return result_into_py(std::move(r));
}

// Both entries are METH_NOARGS, so CPython passes NULL as the second argument and it is ignored.
PyObject* dummy_sum(PyObject* self, PyObject*) { return reduce(self, ReductionOpKind::Sum); }
PyObject* dummy_prod(PyObject* self, PyObject*) { return reduce(self, ReductionOpKind::Prod); }

// This must stay a bare string-literal fragment, because it is joined to the docstrings by
// adjacent-literal concatenation at compile time.
#define QL_DUMMY_RULES                                                                                  \
    "Each slice is replaced by a dummy index, an `Element` object:\n"                                   \
    "- its name is of the form `__dummy_{decision_var.name}_{axis}`,\n"                                 \
    "- its range starts at the start of the slice (`0` by default) and ends at the end of the slice "   \
    "(the length of the axis by default),\n"                                                           \
    "- its description is of the form `dummy index at {axis} for {decision_var.name}`,\n"              \
    "- its LaTeX string is of the form `\\\\ast_{axis}`.\n"

// FN must be a string literal for the same reason. The example names the dummy element __dummy_x_0
// so that it follows the naming rule above, which makes x[:, j].sum() the same expression as sum
// over i of x[i, j].
#define QL_DUMMY_EXAMPLE(FN)                                                                            \
    "\nExamples\n---------\n"                                                                          \
    "The " FN " over the first axis of a 2-dimensional binary variable.\n\n"                          \
    "```python\n"                                                                                     \
    ">>> import quenlith as ql\n"                                                                      \
    ">>> n = ql.Placeholder(\"n\")\n"                                                                  \
    ">>> x = ql.BinaryVar(\"x\", shape=(n, n))\n"                                                      \
    ">>> i = ql.Element(\"__dummy_x_0\", belong_to=n)\n"                                               \
    ">>> j = ql.Element(\"j\", belong_to=n)\n"                                                         \
    ">>> assert ql.is_same(x[:, j]." FN "(), ql." FN "(i, x[i, j]))\n"                                \
    "\n```"

// The "sum($self)\n--\n\n" prefix follows CPython's convention: the part before "--" becomes
// __text_signature__ and the rest becomes the docstring.
constexpr const char* kSumDoc = "sum($self)\n--\n\n"
                                "Create a `SumOp` object over the dummy indices of this variable.\n\n" QL_DUMMY_RULES
                                    QL_DUMMY_EXAMPLE("sum");
constexpr const char* kProdDoc = "prod($self)\n--\n\n"
                                 "Create a `ProdOp` object over the dummy indices of this variable.\n\n" QL_DUMMY_RULES
                                     QL_DUMMY_EXAMPLE("prod");

// No Py_tp_new slot is set, unlike Element and Placeholder, so objects of this class come only
// from dummy_indexed_var_into_py.
ClassDef make_dummy_indexed_var() {
    ClassDef d;
    d.name = "DummyIndexedVar";
    d.doc =
        "A class for representing a subscripted variable with dummy indices\n"
        "\n"
        "The `DummyIndexedVar` class is an intermediate representation to support syntactic sugar of "
        "sum/prod with slices.\n"
        "\n"
        "Note\n"
        "-----\n"
        "The `DummyIndexedVar` class does not have a constructor.";
    // The stored type must agree with value_of<DummyIndexedVar> in dummy_of and with
    // wrap_value<DummyIndexedVar> below.
    set_value_layout<DummyIndexedVar>(d);
    d.method({"sum", QL_ENTRY(&dummy_sum), METH_NOARGS, kSumDoc});
    d.method({"prod", QL_ENTRY(&dummy_prod), METH_NOARGS, kProdDoc});
    return d;
}

}  // namespace

PyObject* dummy_indexed_var_into_py(DummyIndexedVar d) {
    // d is taken by value and moved into the new object, so the caller's record is consumed.
    return wrap_value<DummyIndexedVar>(ClassId::DummyIndexedVar, std::move(d));
}

QL_REGISTER_CLASS(DummyIndexedVar, make_dummy_indexed_var);

}  // namespace quenlith::py
