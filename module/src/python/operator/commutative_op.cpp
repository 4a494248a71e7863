// AddOp, MulOp, MinOp and MaxOp: the Python faces of the nodes over a list of terms, with the module
// functions min and max. The terms of a minimum or maximum are the operands exactly as given: nothing
// is folded, flattened or removed, and no term may hold a decision variable.
#include <string>
#include <vector>

#include "model/expression/builders.hpp"
#include "python/common/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// The local root handle keeps the CommutativeOp alive while terms_into_py_list allocates. The
// resulting list holds one Python object per term.
PyObject* commutative_terms(PyObject* self, void*) {
    const Expression root = expr_of(self);  // kept alive whatever the allocations below run
    return terms_into_py_list(root.get<CommutativeOp>().terms);
}

// Four classes share this factory and differ only in name and docstring. The terms getter reads a
// CommutativeOp whatever its kind, so sums, products, minima and maxima all use the same getter.
ClassDef commutative_op_class(const char* name, const char* doc) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_expression_members(d);
    d.getter("terms", QL_ENTRY(&commutative_terms));
    return d;
}

constexpr const char* kAddDoc =
    "A class for representing addition\n"
    "\n"
    "The `AddOp` class is used to represent addition (`+`) of an arbitrary number of operands.\n"
    "For example `a + b + c + d` would be one `AddOp` object.\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "`terms`: A sequence of operands to be added.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `AddOp` class does not have a constructor. Its intended\n"
    "instantiation method is by calling the addition operation on other\n"
    "expressions.";

constexpr const char* kMulDoc =
    "A class for representing multiplication\n"
    "\n"
    "The `MulOp` class is used to represent multiplication (`*`) of an arbitrary number of operands.\n"
    "For example `a * b * c * d` would be one MulOp object.\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "`terms`: A sequence of operands to be multiplied.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `MulOp` class does not have a constructor. Its intended\n"
    "instantiation method is by calling the multiplication operation on other\n"
    "expressions.";

constexpr const char* kMinDoc =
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

constexpr const char* kMaxDoc =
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

// Holds the shared body of min and max. fname is used only in the keyword error, and kind picks
// the node kind. The function rejects keywords, converts every positional argument, refuses any
// term that holds a decision variable, and finally wraps all the terms in a single CommutativeOp.
PyObject* build_min_max(const char* fname, CommutativeOpKind kind, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
    // Only the first keyword name is reported. For example, min(a, key=f) raises TypeError "min()
    // got an unexpected keyword argument 'key'".
    if (kwnames && PyTuple_GET_SIZE(kwnames) > 0) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fname,
                     PyTuple_GET_ITEM(kwnames, 0));
        return nullptr;
    }
    // PyVectorcall_NARGS strips the offset flag from nargs and leaves the plain positional count.
    // With zero operands both loops are skipped and an empty vector reaches TermList.
    Py_ssize_t n = PyVectorcall_NARGS(nargs);
    // Every operand is converted before any is tested, so a value that is no expression wins over
    // an earlier operand holding a decision variable.
    std::vector<Expression> terms;
    terms.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t k = 0; k < n; ++k) {
        auto term = extract_expression(args[k]);
        // raise_error sets the Python exception from the conversion error. prefix_argument_error
        // is then called with the parameter name operands, and nothing is built.
        if (!term.ok()) {
            raise_error(term.error());
            prefix_argument_error("operands");
            return nullptr;
        }
        terms.push_back(std::move(term).value());
    }
    // The index in the message is zero-based. For ql.min(a, x, b), where x holds a decision
    // variable, the message reads "the 1-th term contains a decision variable".
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (contains_decision_var(terms[k]))
            return raise_modeling("the " + std::to_string(k) + "-th term contains a decision variable");
    }
    // The terms are moved in as converted, with the second field left empty, so the node keeps the
    // operands in the order and count they were given.
    return expression_into_py(Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, kind}));
}

// The signature is the fast-call form with keyword names: the unused module pointer, the argument
// array, the count and the keyword-name tuple.
PyObject* fn_min(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_min_max("min", CommutativeOpKind::Min, a, n, k);
}
PyObject* fn_max(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_min_max("max", CommutativeOpKind::Max, a, n, k);
}

// The first line, "min(*operands)\n--\n\n", is the signature header that CPython turns into
// __text_signature__, so introspection shows min(*operands).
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

// The definitions have static storage because QL_REGISTER_FUNCTION below receives their addresses.
PyMethodDef min_def = function_def("min", QL_ENTRY(&fn_min), QL_MIN_MAX_DOC("min", "MinOp"));
PyMethodDef max_def = function_def("max", QL_ENTRY(&fn_max), QL_MIN_MAX_DOC("max", "MaxOp"));

#undef QL_MIN_MAX_DOC

}  // namespace

// Each registration supplies a lambda that returns the ClassDef built by commutative_op_class.
QL_REGISTER_CLASS(AddOp, [] { return commutative_op_class("AddOp", kAddDoc); });
QL_REGISTER_CLASS(MulOp, [] { return commutative_op_class("MulOp", kMulDoc); });
QL_REGISTER_CLASS(MinOp, [] { return commutative_op_class("MinOp", kMinDoc); });
QL_REGISTER_CLASS(MaxOp, [] { return commutative_op_class("MaxOp", kMaxDoc); });
// min and max become module functions that construct MinOp and MaxOp nodes.
QL_REGISTER_FUNCTION(min, &min_def);
QL_REGISTER_FUNCTION(max, &max_def);

}  // namespace quenlith::py
