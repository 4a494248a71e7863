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

bool sequence_snapshot(PyObject* obj, SequenceRefusal refusal, Ref& items) {
    if (!accepts_sequence(obj, refusal)) return false;
    items = Ref(PySequence_Tuple(obj));
    if (items) return true;
    if (!refusal.str_text && PyErr_ExceptionMatches(PyExc_Exception)) PyErr_Clear();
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
