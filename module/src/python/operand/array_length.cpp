// The Python class ArrayLength: the symbolic number of entries of an array along one axis.
#include <optional>

#include "model/expression/array_length.hpp"
#include "python/common/members.hpp"
#include "python/operand/operand.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Assumes self wraps an ArrayLength expression, and returns a reference into it.
const ArrayLength& record(PyObject* self) { return expr_of(self).get<ArrayLength>(); }

// The measured array: a placeholder, element or subscript that the target checks accept. Any refusal
// is the same TypeError, whatever the reason.
bool extract_array_target(PyObject* obj, std::optional<ArrayLengthTarget>& out) {
    // The three kinds are tried in order: placeholder, element, subscript. When a kind matches but
    // its conversion fails, that error result is discarded and the next kind is tried.
    if (is_instance(obj, ClassId::Placeholder)) {
        auto r = placeholder_to_array_target(Box<Placeholder>(expr_of(obj)));
        if (r.ok()) {
            out = std::move(r).value();
            return true;
        }
    }
    if (is_instance(obj, ClassId::Element)) {
        auto r = element_to_array_target(Box<Element>(expr_of(obj)));
        if (r.ok()) {
            out = std::move(r).value();
            return true;
        }
    }
    if (is_instance(obj, ClassId::Subscript)) {
        // A subscript is passed as the stored record rather than boxed from the expression, as the
        // other two are.
        auto r = subscript_to_array_target(expr_of(obj).get<Subscript>());
        if (r.ok()) {
            out = std::move(r).value();
            return true;
        }
    }
    // Every refusal, including a matching type whose check failed, ends in this one TypeError.
    PyErr_SetString(PyExc_TypeError, "unsupported type");
    return false;
}

PyObject* array_length_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[4];
    // array and axis are required, while latex and description are keyword-only and may be
    // omitted, leaving their slots null.
    if (!parse_tuple_dict("ArrayLength", {req("array"), req("axis"), kw_opt("latex"), kw_opt("description")}, args,
                          kwargs, a))
        return nullptr;
    std::optional<ArrayLengthTarget> target;  // a target holds a record: it has no empty state
    std::uint64_t axis = 0;
    OptText latex, description;
    // The array is converted first, so a bad array is reported even if axis is also bad; each
    // failure comes through convert_arg under that argument's name.
    if (!convert_arg("array", [&] { return extract_array_target(a[0], target); })) return nullptr;
    // axis must fit an unsigned 64-bit integer; any limit against the array's dimensions is left
    // to new_array_length.
    if (!convert_arg("axis", [&] { return extract_u64(a[1], axis); })) return nullptr;
    if (!convert_arg("latex", [&] { return extract_optional_string(a[2], latex); })) return nullptr;
    if (!convert_arg("description", [&] { return extract_optional_string(a[3], description); })) return nullptr;
    // Dereferencing target is valid only because a successful extract_array_target always sets it.
    auto r = new_array_length(std::move(*target), axis, std::move(latex), std::move(description));
    // Any error from new_array_length is raised through raise_error.
    if (!r.ok()) return raise_error(r.error());
    return wrap_value<Expression>(ClassId::ArrayLength, Expression::make(std::move(r).value()));
}

PyObject* get_array(PyObject* self, void*) {
    // The variant index picks which target kind to hand back as its own expression object.
    const ArrayLengthTarget& t = record(self).array;
    switch (t.index()) {
    case kArrayPlaceholder: return expression_into_py(std::get<kArrayPlaceholder>(t).node());
    case kArrayElement: return expression_into_py(std::get<kArrayElement>(t).node());
    // The default case covers kArraySubscript.
    default: return expression_into_py(std::get<kArraySubscript>(t).node());
    }
}

PyObject* get_axis(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(record(self).axis); }
// A missing description gives None.
PyObject* get_description(PyObject* self, void*) { return new_optional_str(record(self).description); }

constexpr const char* kDoc =
    "A class for referring to the length of an array at a given axis.\n"
    "\n"
    "The `ArrayLength` class is used to refer to the number of elements of an axis in an array.\n"
    "This class is not intended to be constructed directly. Instead, we\n"
    "recommend using the `len_at` method of `Placeholder`, `Element` or\n"
    "`Subscript`.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `array`: A variable with `ndim >= 1`.\n"
    "- `axis` (`int`): An axis index. The axis 0 is the outermost axis, and the axis n-1 is the innermost "
    "axis of an n-dimensional variable.\n"
    "- `description` (`str`, optional): A description of the array length.\n"
    "\n"
    "Raises\n"
    "-------\n"
    "`ModelingError`: Raises if `axis` >= `array.ndim`.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Create the length of the axis 0 of a 2-dimensional placeholder \"a\".\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\", ndim=2)\n"
    ">>> n = a.len_at(0, latex=\"N\")\n"
    "\n"
    "```\n";

ClassDef make_array_length() {
    ClassDef d;
    d.name = "ArrayLength";
    d.doc = kDoc;
    d.text_signature = "(array, axis, *, latex=None, description=None)";
    // Supplies the Expression value layout that record and expr_of read.
    add_expression_members(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&array_length_new)));
    d.getter("array", QL_ENTRY(&get_array));
    d.getter("axis", QL_ENTRY(&get_axis));
    d.getter("description", QL_ENTRY(&get_description));
    return d;
}

}  // namespace
// Registers the builder under ClassId::ArrayLength so start-up can create and add the class.
QL_REGISTER_CLASS(ArrayLength, make_array_length);
}  // namespace quenlith::py
