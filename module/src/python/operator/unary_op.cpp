// The six unary operator classes (absolute value, ceiling, floor and the three logarithms) and the
// module functions that build them. Every unary node is built through check_unary_operand, so its
// operand never holds a decision variable.
#include "model/expression/builders.hpp"
#include "python/common/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// All six classes store a UnaryOp, so this one getter serves each of them; the record's kind, not
// this getter, tells abs from ln.
PyObject* unary_operand(PyObject* self, void*) {
    return expression_into_py(expr_of(self).get<UnaryOp>().operand);
}

// Shared class factory: it adds the expression members plus the operand getter, and the six make_
// functions below pass only a name and docstring.
ClassDef make_unary_class(const char* name, const char* doc) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_expression_members(d);
    d.getter("operand", QL_ENTRY(&unary_operand));
    return d;
}

// Factory registered below as AbsOp; ql.abs builds these nodes through build_unary with
// UnaryOpKind::Abs.
ClassDef make_abs_op() {
    return make_unary_class("AbsOp",
                            "A class for representing the absolute value\n"
                            "\n"
                            "The `AbsOp` class is used to represent the absolute value.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "- `operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `AbsOp` class does not have a constructor.");
}

// Factory for CeilOp, the class of nodes ql.ceil builds with UnaryOpKind::Ceil.
ClassDef make_ceil_op() {
    return make_unary_class("CeilOp",
                            "A class for representing the ceil operator\n"
                            "\n"
                            "The `CeilOp` class is used to represent the ceil operator.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "- `operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `CeilOp` class does not have a constructor.\n");
}

// Factory for FloorOp, the class of nodes ql.floor builds with UnaryOpKind::Floor.
ClassDef make_floor_op() {
    return make_unary_class("FloorOp",
                            "A class for representing the floor operator\n"
                            "\n"
                            "The `FloorOp` class is used to represent the floor operator.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "- `operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `FloorOp` class does not have a constructor.");
}

// Factory for LnOp; ql.ln builds the natural-logarithm node with UnaryOpKind::Ln.
ClassDef make_ln_op() {
    return make_unary_class("LnOp",
                            "A class for representing the natural logarithm\n"
                            "\n"
                            "The `LnOp` class is used to represent the natural logarithm.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "`operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `LnOp` class does not have a constructor.\n");
}

// Factory for Log10Op; ql.log10 builds its node with UnaryOpKind::Log10.
ClassDef make_log10_op() {
    return make_unary_class("Log10Op",
                            "A class for representing the base 10 logarithm\n"
                            "\n"
                            "The `Log10Op` class is used to represent the base 10 logarithm.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "- `operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `Log10Op` class does not have a constructor.");
}

// Factory for Log2Op; ql.log2 builds its node with UnaryOpKind::Log2.
ClassDef make_log2_op() {
    return make_unary_class("Log2Op",
                            "A class for representing the base 2 logarithm\n"
                            "\n"
                            "The `Log2Op` class is used to represent the base 2 logarithm.\n"
                            "The number of dimensions of the operand is zero.\n"
                            "\n"
                            "Attributes\n"
                            "-----------\n"
                            "`operand`: The operand.\n"
                            "\n"
                            "Note\n"
                            "-----\n"
                            "The `Log2Op` class does not have a constructor.");
}

// The shared body of the six module functions; only the kind (and the function's name in the
// binding layer's argument errors) differ.
PyObject* build_unary(const char* fname, UnaryOpKind kind, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
    // One slot, because operand is the only parameter; parse_fastcall either fills it or returns
    // false.
    PyObject* arg[1];
    if (!parse_fastcall(fname, {req("operand")}, args, nargs, kwnames, arg)) return nullptr;
    // First check: whether the argument is a model expression at all. Only a conversion failure
    // from this step gets the operand prefix below.
    auto operand = extract_expression(arg[0]);
    if (!operand.ok()) {
        // The error is raised before it is prefixed, so the prefix is applied to a pending
        // exception and names the operand argument.
        raise_error(operand.error());
        prefix_argument_error("operand");
        return nullptr;
    }
    // Second check, on the converted expression together with the kind. This step rejects an
    // operand containing a decision variable, raising the ModelingError the docstring lists, and
    // its error carries no argument prefix. For example, ql.ln(x) with x a BinaryVar passes the
    // conversion above and fails here, while a placeholder a, as in ql.floor(a), passes both.
    auto node = check_unary_operand(kind, std::move(operand).value());
    // The value of raise_error is returned directly as this function's failure result.
    if (!node.ok()) return raise_error(node.error());
    // Only a checked node reaches this point; Expression::make wraps it, and expression_into_py
    // returns the Python object.
    return expression_into_py(Expression::make(std::move(node).value()));
}

// The six entries differ only in the name and kind they forward; the module self argument is
// unused.
PyObject* fn_abs(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("abs", UnaryOpKind::Abs, a, n, k);
}
PyObject* fn_ceil(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("ceil", UnaryOpKind::Ceil, a, n, k);
}
PyObject* fn_floor(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("floor", UnaryOpKind::Floor, a, n, k);
}
PyObject* fn_log2(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("log2", UnaryOpKind::Log2, a, n, k);
}
PyObject* fn_log10(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("log10", UnaryOpKind::Log10, a, n, k);
}
PyObject* fn_ln(PyObject*, PyObject* const* a, Py_ssize_t n, PyObject* k) {
    return build_unary("ln", UnaryOpKind::Ln, a, n, k);
}

// Docstring template. ARGS_LINE is spliced in by literal concatenation right after the Args
// heading. The first line, FN(operand) followed by --, is CPython's text-signature form, which
// gives inspect the signature (operand).
#define QL_UNARY_DOC(FN, CLS, ARGS_LINE)                                         \
    FN "(operand)\n--\n\n"                                                       \
    "Create the `" CLS "` object from the expression.\n"                         \
    "\n"                                                                         \
    "Args\n"                                                                     \
    "-----\n" ARGS_LINE "\n"                                                     \
    "\n"                                                                         \
    "Returns\n"                                                                  \
    "--------\n"                                                                 \
    "`obj`: The `" CLS "` object whose operand is the input.\n"                  \
    "\n"                                                                         \
    "Examples\n"                                                                 \
    "---------\n"                                                                \
    "Create the `" CLS "` object whose operand is a placeholder.\n"              \
    "\n"                                                                         \
    "```python\n"                                                                \
    ">>> import quenlith as ql\n"                                                \
    ">>> a = ql.Placeholder(\"a\")\n"                                            \
    ">>> ql." FN "(a)\n"                                                         \
    "\n"                                                                         \
    "```\n"                                                                      \
    "\n"                                                                         \
    "Raises\n"                                                                   \
    "-------\n"                                                                  \
    "`ModelingError`: Raises if the input contains a decision variable.\n"

// These have static storage because QL_REGISTER_FUNCTION below receives their addresses, and
// CPython function objects refer back to their PyMethodDef.
PyMethodDef abs_def = function_def("abs", QL_ENTRY(&fn_abs),
                                   QL_UNARY_DOC("abs", "AbsOp", "`operand`: An operand of the abs operator."));
PyMethodDef ceil_def = function_def("ceil", QL_ENTRY(&fn_ceil),
                                    QL_UNARY_DOC("ceil", "CeilOp", "- `operand`: An operand of the ceil operator."));
PyMethodDef floor_def = function_def("floor", QL_ENTRY(&fn_floor),
                                     QL_UNARY_DOC("floor", "FloorOp", "- `operand`: An operand of the floor operator."));
PyMethodDef log2_def = function_def("log2", QL_ENTRY(&fn_log2),
                                    QL_UNARY_DOC("log2", "Log2Op", "- `operand`: An operand of the log2 operator."));
PyMethodDef log10_def = function_def("log10", QL_ENTRY(&fn_log10),
                                     QL_UNARY_DOC("log10", "Log10Op", "- `operand`: An operand of the log10 operator."));
PyMethodDef ln_def = function_def("ln", QL_ENTRY(&fn_ln),
                                  QL_UNARY_DOC("ln", "LnOp", "`operand`: An operand of the natural logarithm."));

#undef QL_UNARY_DOC

}  // namespace

// The six classes; since the factories sit in an anonymous namespace, these registrations are the
// only places outside the factories' own file section that reference them.
QL_REGISTER_CLASS(AbsOp, make_abs_op);
QL_REGISTER_CLASS(CeilOp, make_ceil_op);
QL_REGISTER_CLASS(FloorOp, make_floor_op);
QL_REGISTER_CLASS(LnOp, make_ln_op);
QL_REGISTER_CLASS(Log10Op, make_log10_op);
QL_REGISTER_CLASS(Log2Op, make_log2_op);

// Module functions, each bound to its static definition; ql.abs is reached through the module and
// is separate from Python's builtin abs.
QL_REGISTER_FUNCTION(abs, &abs_def);
QL_REGISTER_FUNCTION(ceil, &ceil_def);
QL_REGISTER_FUNCTION(floor, &floor_def);
QL_REGISTER_FUNCTION(log2, &log2_def);
QL_REGISTER_FUNCTION(log10, &log10_def);
QL_REGISTER_FUNCTION(ln, &ln_def);

}  // namespace quenlith::py
