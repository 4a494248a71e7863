#pragma once
// Pieces shared by the operand classes: the subscripting road of placeholders, elements and
// subscripts, and the array-length members len_at and shape.
#include <cstdint>

#include "model/expression/expression.hpp"
#include "python/common/conversions.hpp"

namespace quenlith::py {

// Subscripts a variable that has already been checked to have dimensions. A refused variable (the
// scalar refusal) and too many subscripts are raised as TypeError and IndexError carrying the text of
// the modelling error; the index's own failures are raised unchanged.
PyObject* subscript_variable(model::Result<model::SubscriptedVariable> variable, PyObject* index);

// len_at(axis, *, latex=None, description=None): converts the arguments, builds the length with
// `len_at` and sets the two texts on it.
PyObject* len_at_method(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                        model::Result<model::ArrayLength> (*len_at)(const model::Expression&, std::uint64_t),
                        model::Expression self);

// A tuple of `ndim` ArrayLength objects, one per axis, built by `len_at` (which cannot fail for an
// axis below ndim). An ndim far beyond any real array is refused instead of allocated. Both take
// `self` by value: the handle keeps the node alive while the arguments' conversions and the
// allocations run user code (which may call set_latex on the object and replace its root).
PyObject* array_lengths_tuple(std::uint64_t ndim,
                              model::Result<model::ArrayLength> (*len_at)(const model::Expression&, std::uint64_t),
                              model::Expression self);

// The docstring of len_at: the signature block only.
inline constexpr const char* kLenAtDoc = "len_at($self, axis, *, latex=None, description=None)\n--\n\n";

using LenAtFn = model::Result<model::ArrayLength> (*)(const model::Expression&, std::uint64_t);

template <LenAtFn F>
PyObject* len_at_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return len_at_method(args, nargs, kwnames, F, expr_of(self));
}

// Adds the len_at method of a class whose lengths `F` builds.
template <LenAtFn F>
void add_len_at_method(ClassDef& d) {
    d.fastcall_method("len_at", QL_ENTRY(&len_at_entry<F>), kLenAtDoc);
}

}  // namespace quenlith::py
