// SumOp and ProdOp with the module functions sum and prod. A list index stands for a chain of
// single-index nodes, the first item outermost.
#include "model/expression/reduction.hpp"
#include "python/common/index_argument.hpp"
#include "python/common/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// Returns the node of the stored index. For a chain built from a list index such as [i, j], the
// outer node reports i, and the node over j is reached through operand.
PyObject* reduction_index(PyObject* self, void*) {
    return expression_into_py(expr_of(self).get<ReductionOp>().index.node());
}
// The condition is optional in the record, and the optional itself is passed on, so
// condition_option_into_py decides the Python value for an index given without a condition.
PyObject* reduction_condition(PyObject* self, void*) {
    return condition_option_into_py(expr_of(self).get<ReductionOp>().condition);
}
// In a chain from a list index this is the next, inner reduction node; only the innermost node
// holds the expression being summed or multiplied.
PyObject* reduction_operand(PyObject* self, void*) {
    return expression_into_py(expr_of(self).get<ReductionOp>().operand);
}

// SumOp and ProdOp share one record type, ReductionOp, so one set of getters serves both classes
// and only the name and docstring differ.
ClassDef make_reduction_class(const char* name, const char* doc) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_expression_members(d);
    d.getter("index", QL_ENTRY(&reduction_index));
    d.getter("condition", QL_ENTRY(&reduction_condition));
    d.getter("operand", QL_ENTRY(&reduction_operand));
    return d;
}

// Class factory handed to QL_REGISTER_CLASS below; it matches make_prod_op except for the name and
// docstring.
ClassDef make_sum_op() {
    return make_reduction_class("SumOp",
                                "A class for representing summation\n"
                                "\n"
                                "The `SumOp` class is used to represent summation.\n"
                                "The number of dimensions of the opreand is zero.\n"
                                "\n"
                                "Attributes\n"
                                "-----------\n"
                                "- `index`: The index of summation.\n"
                                "- `condition`: The condition for the summation index.\n"
                                "- `operand`: The opreand.\n"
                                "\n"
                                "Note\n"
                                "-----\n"
                                "The `SumOp` class does not have a constructor.");
}

ClassDef make_prod_op() {
    return make_reduction_class("ProdOp",
                                "A class for representing product\n"
                                "\n"
                                "The `ProdOp` class is used to represent product.\n"
                                "The number of dimensions of the opreand is zero.\n"
                                "\n"
                                "Attributes\n"
                                "-----------\n"
                                "- `index`: The index of product.\n"
                                "- `condition`: The condition for the product index.\n"
                                "- `operand`: The opreand.\n"
                                "\n"
                                "Note\n"
                                "-----\n"
                                "The `ProdOp` class does not have a constructor.");
}

// Shared body of sum and prod: it parses the two arguments, converts each, and builds the node of
// the given kind. fname is used only for the function's name in parse_fastcall's argument errors.
// Every failure returns null at once, so later steps never see a half-converted argument.
PyObject* build_reduction(const char* fname, ReductionOpKind kind, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
    PyObject* arg[2];
    // arg receives the values in the order of the listed names, index first, so arg[0] and arg[1]
    // below match them.
    if (!parse_fastcall(fname, {req("index"), req("operand")}, args, nargs, kwnames, arg)) return nullptr;
    std::optional<Index> index;  // an index holds its elements: it has no empty state
    // The index is converted before the operand, so when both are bad the error reported is the
    // index's.
    if (!extract_index(arg[0], "index", index)) return nullptr;
    auto operand = extract_expression(arg[1]);
    if (!operand.ok()) {
        // The error is raised first and only then prefixed with the argument name, so the prefix
        // has a raised error to apply to.
        raise_error(operand.error());
        prefix_argument_error("operand");
        return nullptr;
    }
    // Both converted values are moved into new_reduction_op. Its Result may still hold an error,
    // so it goes through result_into_py rather than straight to a Python object.
    return result_into_py(new_reduction_op(kind, std::move(*index), std::move(operand).value()));
}

// Fastcall entry for ql.sum; the module self is ignored, and the name string is the one argument
// errors report.
PyObject* fn_sum(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_reduction("sum", ReductionOpKind::Sum, a, n, k);
}
// Same as fn_sum with kind Prod and the name prod in errors.
PyObject* fn_prod(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_reduction("prod", ReductionOpKind::Prod, a, n, k);
}

// Builds each function's docstring at compile time by literal concatenation. The first line,
// FN(index, operand) followed by --, is the CPython text-signature form, so inspect reports
// (index, operand) as the signature while help shows the rest.
#define QL_REDUCTION_DOC(FN, CLS, WORD)                                                                       \
    FN "(index, operand)\n--\n\n"                                                                             \
    "Create the `" CLS "` object.\n"                                                                          \
    "\n"                                                                                                      \
    "Args\n"                                                                                                  \
    "-----\n"                                                                                                 \
    "- `index`: An index of " WORD ".\n"                                                                      \
    "- `operand`: The operand of " WORD ".\n"                                                                 \
    "\n"                                                                                                      \
    "Returns\n"                                                                                               \
    "--------\n"                                                                                              \
    "`obj`: The `" CLS "` object.\n"                                                                          \
    "\n"                                                                                                      \
    "Examples\n"                                                                                              \
    "---------\n"                                                                                             \
    "Create the `" CLS "` object over a one-dimensional placeholder indexed by an element of a range.\n"      \
    "\n"                                                                                                      \
    "```python\n"                                                                                             \
    ">>> import quenlith as ql\n"                                                                             \
    ">>> N = ql.Placeholder(\"N\")\n"                                                                         \
    ">>> a = ql.Placeholder(\"a\", ndim=1)\n"                                                                 \
    ">>> i = ql.Element(\"i\", belong_to=(0, N))\n"                                                           \
    ">>> ql." FN "(i, a[i])\n"                                                                                \
    "\n"                                                                                                      \
    "```\n"                                                                                                   \
    "\n"                                                                                                      \
    "Create the `" CLS "` object over a binary variable indexed by an element of a placeholder.\n"            \
    "\n"                                                                                                      \
    "```python\n"                                                                                             \
    ">>> import quenlith as ql\n"                                                                             \
    ">>> E = ql.Placeholder(\"E\", ndim=1)\n"                                                                 \
    ">>> e = ql.Element(\"e\", belong_to=E)\n"                                                                \
    ">>> x = ql.BinaryVar(\"x\", shape=[E.len_at(0)])\n"                                                      \
    ">>> ql." FN "(e, x[e])\n"                                                                                \
    "\n"                                                                                                      \
    "```\n"                                                                                                   \
    "\n"                                                                                                      \
    "By passing a tuple containing two elements to the index of " WORD ", a conditional index can be "        \
    "constructed.\n"                                                                                          \
    "The left element of the tuple should be an instance of the `Element` class, while the right element "   \
    "should be the conditional expression for that index.\n"                                                  \
    "\n"                                                                                                      \
    "```python\n"                                                                                             \
    ">>> import quenlith as ql\n"                                                                             \
    ">>> a = ql.Placeholder(\"a\", ndim=1)\n"                                                                 \
    ">>> i = ql.Element(\"i\", belong_to=(0, 10))\n"                                                          \
    ">>> ql." FN "((i, i != 2), a[i])\n"                                                                      \
    "\n"                                                                                                      \
    "```\n"

// These have static storage because their addresses are handed to QL_REGISTER_FUNCTION below, and
// CPython function objects keep pointing at their PyMethodDef.
PyMethodDef sum_def = function_def("sum", QL_ENTRY(&fn_sum), QL_REDUCTION_DOC("sum", "SumOp", "summation"));
PyMethodDef prod_def = function_def("prod", QL_ENTRY(&fn_prod), QL_REDUCTION_DOC("prod", "ProdOp", "product"));

#undef QL_REDUCTION_DOC

}  // namespace

// Each class is registered with its factory and each function with its method definition. sum is
// also a Python builtin name; the examples reach these as ql.sum and ql.prod.
QL_REGISTER_CLASS(SumOp, make_sum_op);
QL_REGISTER_CLASS(ProdOp, make_prod_op);
QL_REGISTER_FUNCTION(sum, &sum_def);
QL_REGISTER_FUNCTION(prod, &prod_def);

}  // namespace quenlith::py
