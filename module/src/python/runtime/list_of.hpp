#pragma once
// New Python lists and tuples of one object per item of a C++ range, in order.
#include <iterator>

#include "python/runtime/ref.hpp"

namespace quenlith::py {

// `each(item)` gives a new reference, or null with an exception set, which ends the building (the
// slots not yet filled hold null, which the container's release tolerates). Null on failure.
template <bool Tuple, class Range, class Each>
PyObject* sequence_of(const Range& items, Each&& each) {
    const auto n = static_cast<Py_ssize_t>(std::size(items));
    Ref out(Tuple ? PyTuple_New(n) : PyList_New(n));
    if (!out) return nullptr;
    Py_ssize_t k = 0;
    for (const auto& item : items) {
        PyObject* x = each(item);
        if (!x) return nullptr;
        if constexpr (Tuple) PyTuple_SET_ITEM(out.get(), k++, x);
        else PyList_SET_ITEM(out.get(), k++, x);
    }
    return out.release();
}

template <class Range, class Each>
PyObject* list_of(const Range& items, Each&& each) { return sequence_of<false>(items, each); }

template <class Range, class Each>
PyObject* tuple_of(const Range& items, Each&& each) { return sequence_of<true>(items, each); }

}  // namespace quenlith::py
