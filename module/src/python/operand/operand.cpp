/*
 * Implements the operand helpers shared by Placeholder, Element and Subscript. subscript_variable
 * checks a Python index against the variable's dimension count before building a Subscript.
 * len_at_method converts the arguments of len_at, builds the length and labels it.
 * array_lengths_tuple fills the shape tuple one axis at a time. Modelling errors are raised either
 * with an explicit exception type through raise_as or through raise_error's own mapping.
 */
#include "python/operand/operand.hpp"

#include <limits>

#include "model/expression/dimensions.hpp"
#include "model/expression/subscript.hpp"
#include "model/print/error_text.hpp"
#include "python/common/subscript_index.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// One ArrayLength object per axis is built; beyond this the shape of an array is refused rather than
// allocated (no real array has nearly as many dimensions).
constexpr std::uint64_t kMaxShapeEntries = std::uint64_t{1} << 16;

// Sets an exception of the given type carrying the printed text of e. It always returns nullptr,
// so a caller can return its result directly.
PyObject* raise_as(PyObject* type, const Error& e) {
    set_error(type, error_to_string(e));
    return nullptr;
}

}  // namespace

PyObject* subscript_variable(Result<SubscriptedVariable> variable, PyObject* index) {
    if (!variable.ok()) return raise_as(PyExc_TypeError, variable.error());
    // The max check keeps d + 1 from wrapping to 0. For example, with d = 2, keep is 3, so an
    // index of five entries stores three subscripts but still reports a count of 5.
    std::uint64_t d = subscripted_variable_ndim(variable.value());
    // Storing more than d + 1 subscripts never changes the outcome: the list is refused for its length.
    std::uint64_t keep = d == std::numeric_limits<std::uint64_t>::max() ? d : d + 1;
    SubscriptList list;
    // On false a Python error is already set by extract_subscripts, so the caller only returns
    // nullptr.
    if (!extract_subscripts(index, list, keep)) return nullptr;
    if (list.count > d) {
        // The same refusal new_subscript gives, with the full count of what was given.
        return raise_as(PyExc_IndexError,
                        too_many_subscripts_error(list.count, variable.value(), d));
    }
    // new_subscript can still refuse the list. Its TooManySubscripts refusal is mapped to
    // IndexError so it matches the check above, and any other refusal goes through raise_error.
    auto built = new_subscript(std::move(variable).value(), std::move(list.subscripts));
    if (!built.ok()) {
        if (built.error().detail == ErrorDetail::TooManySubscripts) return raise_as(PyExc_IndexError, built.error());
        return raise_error(built.error());
    }
    return subscript_into_py(std::move(built).value());
}

// axis is read as an unsigned 64-bit value, so a negative axis fails during conversion, before
// len_at runs.
PyObject* len_at_method(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                        Result<ArrayLength> (*len_at)(const Expression&, std::uint64_t), Expression self) {
    PyObject* a[3];
    if (!parse_fastcall("len_at", {req("axis"), kw_opt("latex"), kw_opt("description")}, args, nargs, kwnames, a))
        return nullptr;
    std::uint64_t axis = 0;
    OptText latex, description;
    if (!convert_arg("axis", [&] { return extract_u64(a[0], axis); })) return nullptr;
    if (!convert_arg("latex", [&] { return extract_optional_string(a[1], latex); })) return nullptr;
    if (!convert_arg("description", [&] { return extract_optional_string(a[2], description); })) return nullptr;
    auto r = len_at(self, axis);
    if (!r.ok()) return raise_error(r.error());
    ArrayLength length = std::move(r).value();
    // Both texts are assigned unconditionally, so an omitted argument leaves the length with no
    // latex or description, whatever len_at put there.
    length.latex = std::move(latex);
    length.description = std::move(description);
    return array_length_into_py(std::move(length));
}

PyObject* array_lengths_tuple(std::uint64_t ndim, Result<ArrayLength> (*len_at)(const Expression&, std::uint64_t),
                              Expression self) {
    // The size check runs before PyTuple_New so that an absurd ndim never reaches the allocator.
    // For example, ndim = 65537 raises MemoryError.
    if (ndim > kMaxShapeEntries) {
        PyErr_Format(PyExc_MemoryError, "the shape of an array with %llu dimensions is too large to build",
                     static_cast<unsigned long long>(ndim));
        return nullptr;
    }
    Ref tuple(PyTuple_New(static_cast<Py_ssize_t>(ndim)));
    if (!tuple) return nullptr;
    for (std::uint64_t axis = 0; axis < ndim; ++axis) {
        auto r = len_at(self, axis);
        // On an early return, Ref releases the partly filled tuple, and CPython's tuple
        // deallocation tolerates the slots that are still NULL.
        if (!r.ok()) return raise_error(r.error());
        PyObject* o = array_length_into_py(std::move(r).value());
        if (!o) return nullptr;
        // PyTuple_SET_ITEM steals the reference to o, so o must not be released here.
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(axis), o);
    }
    // release hands the tuple's single reference to the caller.
    return tuple.release();
}

}  // namespace quenlith::py
