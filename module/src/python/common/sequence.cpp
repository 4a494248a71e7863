#include "python/common/sequence.hpp"

#include <algorithm>

#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"

namespace quenlith::py {

bool accepts_sequence(PyObject* obj, SequenceRefusal refusal) {
    const bool is_str = PyUnicode_Check(obj);
    if (!is_str && PySequence_Check(obj)) return true;
    if (!refusal.str_text) return false;
    if (is_str) PyErr_SetString(PyExc_TypeError, refusal.str_text);
    else raise_downcast(obj, "Sequence");
    return false;
}

namespace {

// The snapshot as the interpreter takes it (room for the length the sequence reports, then the items
// one at a time), with its two failures told apart: `no_room` when the reported length cannot be held,
// which fails before any item is read and before any code of the sequence but its length runs.
Ref snapshot_items(PyObject* obj, bool& no_room) {
    no_room = false;
    if (PyTuple_CheckExact(obj) || PyList_CheckExact(obj)) return Ref(PySequence_Tuple(obj));
    Ref it(PyObject_GetIter(obj));
    if (!it) return Ref();
    const Py_ssize_t room = PyObject_LengthHint(obj, 10);
    if (room < 0) return Ref();
    // The slots not yet filled hold null, which a list tolerates until it is cut to the items read.
    Ref list(PyList_New(room));
    if (!list) {
        no_room = true;
        return Ref();
    }
    Py_ssize_t n = 0;
    while (Ref item{PyIter_Next(it.get())}) {
        if (n < room) PyList_SET_ITEM(list.get(), n, item.release());
        else if (PyList_Append(list.get(), item.get()) < 0) return Ref();
        ++n;
    }
    if (PyErr_Occurred()) return Ref();
    if (n < room && PyList_SetSlice(list.get(), n, room, nullptr) < 0) return Ref();
    return Ref(PyList_AsTuple(list.get()));
}

}  // namespace

bool sequence_snapshot(PyObject* obj, SequenceRefusal refusal, Ref& items) {
    if (!accepts_sequence(obj, refusal)) return false;
    if (refusal.str_text) {
        items = Ref(PySequence_Tuple(obj));
        return static_cast<bool>(items);
    }
    bool no_room = false;
    items = snapshot_items(obj, no_room);
    if (items) return true;
    // A length that cannot be held is the sequence's own shape, refused like any other; an exception
    // raised by the sequence's code is dropped by the one rule for failed readings.
    if (no_room) PyErr_Clear();
    else drop_pending_error();
    return false;
}

bool reservation_for(PyObject* obj, std::size_t& n) {
    n = 0;
    const Py_ssize_t len = PyUnicode_Check(obj) || !PySequence_Check(obj) ? -1 : PySequence_Size(obj);
    if (len >= 0) {
        n = std::min<std::size_t>(static_cast<std::size_t>(len), kMaxReservation);
        return true;
    }
    return !PyErr_Occurred() || drop_pending_error();
}

}  // namespace quenlith::py
