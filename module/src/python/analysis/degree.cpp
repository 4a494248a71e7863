// The module functions is_linear, is_quadratic, is_higher_order and is_dynamic_degree: one degree walk,
// four tests of its result.
#include "model/analysis/degree.hpp"
#include "python/common/conversions.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// Shared body of the four module functions. It parses one required argument expr, converts it to
// an expression, runs the degree analysis once and returns Test applied to the result as a Python
// bool. The template parameter fixes each function's test at compile time.
template <bool (*Test)(const Degree&)>
PyObject* degree_test(const char* fname, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* arg[1];
    if (!parse_fastcall(fname, {req("expr")}, args, nargs, kwnames, arg)) return nullptr;
    auto expr = extract_expression(arg[0]);
    // On a failed conversion, the error is raised and then prefixed with the argument name expr.
    // The null return signals the pending exception.
    if (!expr.ok()) {
        raise_error(expr.error());
        prefix_argument_error("expr");
        return nullptr;
    }
    // PyBool_FromLong returns a new reference to True or False.
    return PyBool_FromLong(Test(analyse_degree(expr.value())));
}

PyObject* fn_is_linear(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return degree_test<is_linear>("is_linear", a, n, k);
}
PyObject* fn_is_quadratic(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return degree_test<is_quadratic>("is_quadratic", a, n, k);
}
PyObject* fn_is_higher_order(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return degree_test<is_higher_order>("is_higher_order", a, n, k);
}
PyObject* fn_is_dynamic_degree(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return degree_test<is_dynamic_degree>("is_dynamic_degree", a, n, k);
}

// Builds each docstring from one template. The signature line followed by "--" and a blank line
// lets Python derive the text signature; the summary and the Args and Returns sections follow.
#define QL_DEGREE_DOC(FN, SUMMARY, RETURNS)                         \
    FN "(expr)\n--\n\n" SUMMARY "\n"                                \
    "\n"                                                            \
    "Args\n"                                                        \
    "-----\n"                                                       \
    "`expr`: A math expression to be checked.\n"                    \
    "\n"                                                            \
    "Returns\n"                                                     \
    "--------\n"                                                    \
    "`bool`: " RETURNS

PyMethodDef is_linear_def = function_def(
    "is_linear", QL_ENTRY(&fn_is_linear),
    QL_DEGREE_DOC("is_linear", "Return true if the given expression is linear.",
                  "True if the given expression is linear."));
PyMethodDef is_quadratic_def = function_def(
    "is_quadratic", QL_ENTRY(&fn_is_quadratic),
    QL_DEGREE_DOC("is_quadratic", "Return true if the given expression is quadratic.",
                  "True if the given expression is quadratic."));
PyMethodDef is_higher_order_def = function_def(
    "is_higher_order", QL_ENTRY(&fn_is_higher_order),
    QL_DEGREE_DOC("is_higher_order", "Return true if the degree of the given expression is higher than 2.",
                  "True if the degree of the given expression is higher than 2."));
// Only this docstring carries an example: the number of factors in the product depends on the
// length of placeholder a, which is known only once its value is given.
PyMethodDef is_dynamic_degree_def = function_def(
    "is_dynamic_degree", QL_ENTRY(&fn_is_dynamic_degree),
    QL_DEGREE_DOC("is_dynamic_degree", "Return true if degree of the expression is not determined statically.",
                  "True if degree of the expression is determined dynamically.\n"
                  "\n"
                  "Examples\n"
                  "---------\n"
                  "Check if the degree of the following expression is determined dynamically.\n"
                  "\n"
                  "```python\n"
                  ">>> import quenlith as ql\n"
                  ">>> a = ql.Placeholder(\"a\", ndim=1)\n"
                  ">>> i = ql.Element(\"i\", belong_to=a)\n"
                  ">>> x = ql.BinaryVar(\"x\", shape=(a.len_at(0),))\n"
                  ">>> # The number of multiplication is not determined until the value of a is given.\n"
                  ">>> expr = ql.prod(i, x[i])\n"
                  ">>> assert ql.is_dynamic_degree(expr)\n"
                  "\n"
                  "```\n"));

#undef QL_DEGREE_DOC

}  // namespace

// Each definition is registered under the same name its docstring signature shows.
QL_REGISTER_FUNCTION(is_linear, &is_linear_def);
QL_REGISTER_FUNCTION(is_quadratic, &is_quadratic_def);
QL_REGISTER_FUNCTION(is_higher_order, &is_higher_order_def);
QL_REGISTER_FUNCTION(is_dynamic_degree, &is_dynamic_degree_def);

}  // namespace quenlith::py
