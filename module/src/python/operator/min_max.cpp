// MinOp and MaxOp with the module functions min and max. The terms are the operands exactly as given:
// nothing is folded, flattened or removed, and no term may hold a decision variable.
#include <string>
#include <vector>

#include "model/expression/builders.hpp"
#include "python/expression/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// This getter sits in this file's anonymous namespace, so it has internal linkage and does not
// clash with the function of the same name in other translation units. It reads the terms directly
// from expr_of(self) without a local handle.
PyObject* commutative_terms(PyObject* self, void*) {
    return terms_into_py_list(expr_of(self).get<CommutativeOp>().terms);
}

// Builds the MinOp type with the expression members tied to ClassId::MinOp, followed by the terms
// getter.
ClassDef make_min_op() {
    ClassDef d;
    d.name = "MinOp";
    d.doc =
        "A class for representing the minimum value.\n"
        "\n"
        "The `MinOp` class is used to represent the minimum value of operands.\n"
        "The number of dimensions of each operand is zero.\n"
        "\n"
        "Attributes\n"
        "-----------\n"
        "- `terms`: A sequence of operands.\n"
        "\n"
        "Note\n"
        "-----\n"
        "The `MinOp` class does not have a constructor. Its intended\n"
        "instantiation method is by calling the `min` function.\n";
    add_expression_members(d, ClassId::MinOp);
    d.getter("terms", QL_ENTRY(&commutative_terms));
    return d;
}

// Builds the MaxOp type in the same way, with ClassId::MaxOp.
ClassDef make_max_op() {
    ClassDef d;
    d.name = "MaxOp";
    d.doc =
        "A class for representing the maximum value.\n"
        "\n"
        "The MaxOp class is used to represent the maximum value of operands.\n"
        "The number of dimensions of each operand is zero.\n"
        "\n"
        "Attributes\n"
        "-----------\n"
        "- `terms`: A sequence of operands.\n"
        "\n"
        "Note\n"
        "-----\n"
        "The `MaxOp` class does not have a constructor. Its intended\n"
        "instantiation method is by calling the `max` function.\n";
    add_expression_members(d, ClassId::MaxOp);
    d.getter("terms", QL_ENTRY(&commutative_terms));
    return d;
}

// fname appears only in the keyword error, and kind decides whether the node is a minimum or a
// maximum. Conversion of every operand finishes before any decision-variable test runs.
PyObject* build_min_max(const char* fname, CommutativeOpKind kind, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
    // A keyword argument is refused before any operand is looked at. For example, max(a, b, key=f)
    // reports 'key'.
    if (kwnames && PyTuple_GET_SIZE(kwnames) > 0) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fname,
                     PyTuple_GET_ITEM(kwnames, 0));
        return nullptr;
    }
    // This is the positional count with the vectorcall offset flag removed. Zero operands lead to
    // an empty term list.
    Py_ssize_t n = PyVectorcall_NARGS(nargs);
    // Every operand is converted before any is tested, so a value that is no expression wins over
    // an earlier operand holding a decision variable.
    std::vector<Expression> terms;
    // Reserving n slots means the loop grows the vector with at most this one allocation.
    terms.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t k = 0; k < n; ++k) {
        auto term = extract_expression(args[k]);
        // On a failed conversion the Python exception is set from the error, prefix_argument_error
        // is called with the parameter name operands, and the call returns null.
        if (!term.ok()) {
            raise_error(term.error());
            prefix_argument_error("operands");
            return nullptr;
        }
        terms.push_back(std::move(term).value());
    }
    // Positions in the message start at 0. The first offending term found stops the scan.
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (contains_decision_var(terms[k]))
            return raise_modeling("the " + std::to_string(k) + "-th term contains a decision variable");
    }
    // The converted terms are moved into one CommutativeOp with an empty second field, unchanged
    // in order and number.
    return expression_into_py(Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, kind}));
}

// Both wrappers ignore the module pointer and forward to build_min_max with their own name and
// kind.
PyObject* fn_min(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_min_max("min", CommutativeOpKind::Min, a, n, k);
}
PyObject* fn_max(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_min_max("max", CommutativeOpKind::Max, a, n, k);
}

#define QL_MIN_MAX_DOC(FN, CLS)                                               \
    FN "(*operands)\n--\n\n"                                                  \
    "Create the `" CLS "` object from the expression.\n"                      \
    "\n"                                                                      \
    "Args\n"                                                                  \
    "-----\n"                                                                 \
    "- `operands`: A sequence of operands.\n"                                 \
    "\n"                                                                      \
    "Returns\n"                                                               \
    "--------\n"                                                              \
    "`obj`: The `" CLS "` object whose operands are the inputs.\n"            \
    "\n"                                                                      \
    "Examples\n"                                                              \
    "---------\n"                                                             \
    "Create the `" CLS "` object whose operands are three placeholders.\n"    \
    "\n"                                                                      \
    "```python\n"                                                             \
    ">>> import quenlith as ql\n"                                             \
    ">>> a = ql.Placeholder(\"a\")\n"                                         \
    ">>> b = ql.Placeholder(\"b\")\n"                                         \
    ">>> c = ql.Placeholder(\"c\")\n"                                         \
    ">>> ql." FN "(a, b, c)\n"                                                \
    "\n"                                                                      \
    "```\n"                                                                   \
    "\n"                                                                      \
    "Raises\n"                                                                \
    "-------\n"                                                               \
    "`ModelingError`: Raises if the input contains a decision variable.\n"

// The cast through void(*)(void) turns the fast-call function into a PyCFunction. METH_FASTCALL |
// METH_KEYWORDS makes CPython pass the argument array, the count and the keyword-name tuple.
PyMethodDef min_def = {"min", (PyCFunction)(void (*)(void))QL_ENTRY(&fn_min), METH_FASTCALL | METH_KEYWORDS,
                       QL_MIN_MAX_DOC("min", "MinOp")};
PyMethodDef max_def = {"max", (PyCFunction)(void (*)(void))QL_ENTRY(&fn_max), METH_FASTCALL | METH_KEYWORDS,
                       QL_MIN_MAX_DOC("max", "MaxOp")};

#undef QL_MIN_MAX_DOC

}  // namespace

// The classes and the functions that build them are registered together.
QL_REGISTER_CLASS(MinOp, make_min_op);
QL_REGISTER_CLASS(MaxOp, make_max_op);
QL_REGISTER_FUNCTION(min, &min_def);
QL_REGISTER_FUNCTION(max, &max_def);

}  // namespace quenlith::py
