#include "python/common/variable_index.hpp"

#include "python/common/conversions.hpp"
#include "python/common/sequence.hpp"

namespace quenlith::py {

namespace {

// One element of a sequence index: an exact slice, else whatever extract_expression accepts.
bool extract_one(PyObject* obj, std::vector<Item>& out) {
    if (Py_TYPE(obj) == &PySlice_Type) {
        out.emplace_back(std::in_place_type<Ref>, Ref::borrow(obj));
        return true;
    }
    auto e = extract_expression(obj);
    if (!e.ok()) return false;
    out.emplace_back(std::in_place_type<model::Expression>, std::move(e).value());
    return true;
}

// A sequence of slices and expressions, in order. A sequence of expressions alone gives the same
// list, so the two sequence readings share this one pass.
bool extract_sequence(PyObject* obj, std::vector<Item>& out) {
    // An index that is no sequence, or whose snapshot fails, is refused like any other that fits no
    // reading.
    Ref elems;
    if (!sequence_snapshot(obj, kRefuseQuietly, elems)) return false;
    Py_ssize_t n = PyTuple_GET_SIZE(elems.get());
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (!extract_one(PyTuple_GET_ITEM(elems.get(), i), out)) return false;
    }
    return true;
}

}  // namespace

bool extract_item(PyObject* index, std::vector<Item>& out) {
    out.clear();
    auto e = extract_expression(index);
    if (e.ok()) {
        out.emplace_back(std::in_place_type<model::Expression>, std::move(e).value());
        return true;
    }
    if (is_pending_exception(e.error())) return false;
    if (Py_TYPE(index) == &PySlice_Type) {
        out.emplace_back(std::in_place_type<Ref>, Ref::borrow(index));
        return true;
    }
    if (extract_sequence(index, out)) return true;
    out.clear();
    // A failed reading leaves no exception pending unless it must reach the caller.
    if (PyErr_Occurred()) return false;
    // The reasons of the failed readings are dropped; the message quotes the whole index.
    Ref text(PyObject_Str(index));
    if (!text) return false;
    PyErr_Format(PyExc_IndexError, "Invalid index: %U", text.get());
    return false;
}

bool items_hold_slice(const std::vector<Item>& items) {
    for (const auto& it : items)
        if (std::holds_alternative<Ref>(it)) return true;
    return false;
}

}  // namespace quenlith::py
