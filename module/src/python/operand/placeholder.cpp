// The Python class Placeholder: a named symbol for instance data, a number or an array of numbers.
#include "model/expression/array_length.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/subscript.hpp"
#include "python/common/members.hpp"
#include "python/operand/operand.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Returns a reference into the Placeholder node held by self; it is valid only while that node is
// alive.
const Placeholder& record(PyObject* self) { return expr_of(self).get<Placeholder>(); }

PyObject* placeholder_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[4];
    if (!parse_tuple_dict("Placeholder", {req("name"), kw_opt("ndim"), kw_opt("latex"), kw_opt("description")},
                          args, kwargs, a))
        return nullptr;
    std::string name;
    std::uint64_t ndim = 0;
    OptText latex, description;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    // ndim is converted only when it is given. Otherwise it stays 0 and the placeholder is a
    // scalar.
    if (a[1] && !convert_arg("ndim", [&] { return extract_u64(a[1], ndim); })) return nullptr;
    // The conversions run in the order name, ndim, latex, description, so the first bad argument
    // in that order is the one reported.
    if (!convert_arg("latex", [&] { return extract_optional_string(a[2], latex); })) return nullptr;
    if (!convert_arg("description", [&] { return extract_optional_string(a[3], description); })) return nullptr;
    // The stored value is an Expression, which is what expr_of and record read back.
    return wrap_value<Expression>(
        ClassId::Placeholder,
        Expression::make(new_placeholder(std::move(name), ndim, std::move(description), std::move(latex))));
}

PyObject* get_name(PyObject* self, void*) { return new_str(record(self).name); }
// ndim is returned exactly as the record stores it, as an unsigned value.
PyObject* get_ndim(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(record(self).ndim); }
PyObject* get_description(PyObject* self, void*) { return new_optional_str(record(self).description); }

// Adapts placeholder_len_at to the LenAtFn shape. Through len_at the axis comes from the user, so
// an axis at or beyond ndim can fail, and that error is raised.
Result<ArrayLength> len_at_of(const Expression& e, std::uint64_t axis) {
    return placeholder_len_at(Box<Placeholder>(e), axis);
}

PyObject* get_shape(PyObject* self, void*) {
    // For example, ndim 2 gives a tuple of two ArrayLength objects for axes 0 and 1, and ndim 0
    // gives an empty tuple. Passing expr_of(self) by value keeps the node alive during the
    // allocations.
    return array_lengths_tuple(record(self).ndim, &len_at_of, expr_of(self));
}


PyObject* getitem(PyObject* self, PyObject* index) {
    // A scalar placeholder is refused here and raised as TypeError. Only a count above ndim is
    // rejected, so a[123] on a placeholder with ndim 2 gives a Subscript with one subscript.
    return subscript_variable(placeholder_to_subscripted_variable(expr_of(self)), index);
}

constexpr const char* kDoc =
    "A class for creating a placeholder\n"
    "\n"
    "The `Placeholder` class is used to create a placeholder.\n"
    "It is a symbol to be replaced by a numerical value when you solve an optimization problem.\n"
    "\n"
    "The index operator (`[]`) of a placeholder with `ndim >= 1` returns a `Subscript` object.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `name` (`str`): A name of the placeholder.\n"
    "- `ndim` (`int`): The number of dimensions of the placeholder.\n"
    "- `description` (`str`, optional): A description of the placeholder.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `name` (`str`): A name of the placeholder.\n"
    "- `ndim` (`int`): The number of dimensions of the placeholder. Defaults to `0`. "
    "The `ndim` must be set to a non-negative value.\n"
    "- `latex` (`str`, optional): A string used to represent the placeholder in LaTeX. "
    "It is set to `name` by default.\n"
    "- `description` (`str`, optional): A description of the placeholder.\n"
    "\n"
    "Raises\n"
    "-------\n"
    "- `TypeError`: Raises if set a float value to `ndim`.\n"
    "- `OverflowError`: Raises if set a negative value to `ndim`.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Create a scalar (or zero-dimensional) placeholder whose name is \"a\".\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\")\n"
    "\n"
    "```\n"
    "\n"
    "Create a 2-dimensional placeholder whose name is \"m\".\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> m = ql.Placeholder(\"m\", ndim=2)\n"
    "\n"
    "```\n"
    "\n"
    "Create a 2-dimensional placeholder whose name is \"a\" and subscript it.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\", ndim=2)\n"
    ">>> a[123]\n"
    "Placeholder(name='a', ndim=2)[NumberLit(value=123)]\n"
    "\n"
    "```\n";

ClassDef make_placeholder() {
    ClassDef d;
    d.name = "Placeholder";
    d.doc = kDoc;
    d.text_signature = "(name, *, ndim=0, latex=None, description=None)";
    // add_expression_members supplies the shared expression members. Unlike Element, no belong_to
    // getter follows.
    add_expression_members(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&placeholder_new)));
    // Py_mp_subscript makes the [] operator call getitem.
    d.slot(Py_mp_subscript, reinterpret_cast<void*>(QL_ENTRY(&getitem)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("ndim", QL_ENTRY(&get_ndim));
    d.getter("description", QL_ENTRY(&get_description));
    d.getter("shape", QL_ENTRY(&get_shape));
    add_len_at_method<&len_at_of>(d);
    return d;
}

}  // namespace
QL_REGISTER_CLASS(Placeholder, make_placeholder);
}  // namespace quenlith::py
