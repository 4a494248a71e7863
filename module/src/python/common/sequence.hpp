#pragma once
// Sequence arguments: any sequence but a str, read item by item. The bindings differ only in what a
// refused argument raises and in whether the items are taken as a snapshot before the first is read;
// both are parameters here.
#include <cstddef>

#include "python/runtime/ref.hpp"

namespace quenlith::py {

// What a str, or an object that is no sequence, gives.
struct SequenceRefusal {
    // The TypeError text for a str; a non-str non-sequence then raises TypeError "'<type>' object
    // cannot be converted to 'Sequence'". Null: a quiet refusal (false with no exception pending), for
    // a caller that goes on to another reading.
    const char* str_text;
};
inline constexpr SequenceRefusal kRefuseQuietly{nullptr};
inline constexpr SequenceRefusal kRefuseStrAsVec{"Can't extract `str` to `Vec`"};
inline constexpr SequenceRefusal kRefuseStrAsList{"a str is not accepted where a list is expected"};
inline constexpr SequenceRefusal kRefuseStrAsItems{"a str is not accepted as a sequence of items"};

// Whether the object is a sequence other than a str; a refusal as `refusal` says.
bool accepts_sequence(PyObject* obj, SequenceRefusal refusal);

// The items as a tuple taken before any is read: converting an item may run user code (__index__,
// __float__, ...) that changes a list given as the argument, and the items must stay alive and in
// place meanwhile. The interpreter materialises the sequence, refusing an absurd length in an orderly
// way. With a quiet refusal, a lazy sequence whose reported length cannot be held is refused quietly
// too, and so is an error that its code raises unless drop_pending_error keeps it pending (memory
// exhaustion, an interrupt).
bool sequence_snapshot(PyObject* obj, SequenceRefusal refusal, Ref& items);

// The items one by one in iteration order, each given to `each` as the sequence yields it (a failure
// of the iteration after item k comes after the conversion of the first k). False when `each`
// returns false or an exception is pending.
template <class Each>
bool for_each_sequence_item(PyObject* obj, SequenceRefusal refusal, Each&& each) {
    if (!accepts_sequence(obj, refusal)) return false;
    Ref it(PyObject_GetIter(obj));
    if (!it) return false;
    while (Ref item{PyIter_Next(it.get())}) {
        if (!each(item.get())) return false;
    }
    return !PyErr_Occurred();
}

// The most entries reserved ahead from a length that a Python object reports.
inline constexpr std::size_t kMaxReservation = std::size_t{1} << 16;

// How many entries to reserve for the items of the object: the length it reports (no promise of
// memory, so bounded by kMaxReservation), or 0 when it reports none. False only when asking raised
// an exception that must reach the caller; any other failure of the question is dropped.
bool reservation_for(PyObject* obj, std::size_t& n);

}  // namespace quenlith::py
