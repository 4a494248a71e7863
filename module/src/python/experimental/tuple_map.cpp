/*
 * Converts tuple-keyed maps between Python objects and the model's TupleMap, in two forms.
 * extract_tuple_map reads a constructor's dict and tuple_map_to_dict builds such a dict back.
 * write_tuple_map and read_tuple_map handle the list of (key tuple, value) pairs. Both readers
 * reset the output, append entries in the order the Python object yields them, and then drop
 * earlier duplicates so the last value for a key wins. Failures leave a Python exception set and
 * return false or null.
 */
#include "python/experimental/tuple_map.hpp"

#include "python/common/sequence.hpp"
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/runtime/list_of.hpp"

namespace quenlith::py::exp {

namespace {

// These texts are chained as TypeError causes, so the outermost message always names the map
// field.
constexpr const char* kMapFailure = "failed to extract field TupleMap.0";
constexpr const char* kKeyFailure = "failed to extract field TupleKey.0";

// Clears out and then appends each element as a u64; a str key is refused rather than read as a
// sequence of characters. It stops at the first non-integer element, leaving out holding the
// elements read before it.
bool extract_key(PyObject* key, std::vector<std::uint64_t>& out) {
    out.clear();
    return for_each_sequence_item(key, kRefuseStrAsVec, [&](PyObject* item) {
        std::uint64_t e;
        if (!extract_u64(item, e)) return false;
        out.push_back(e);
        return true;
    });
}

}  // namespace

bool extract_tuple_map(PyObject* obj, m::TupleMap& out) {
    // The reset drops any entries from an earlier use, but entries appended before a later failure
    // stay in out.
    out = m::TupleMap();
    if (!PyDict_Check(obj)) {
        raise_downcast(obj, "PyDict");
        chain_type_error(kMapFailure);
        return false;
    }
    // Storage is sized from the dict's entry count; the second figure is twice that, so a dict of
    // 10 entries gives 10 and 20.
    out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(obj)), static_cast<std::size_t>(PyDict_GET_SIZE(obj)) * 2);
    // One key buffer serves every item; extract_key clears it before filling.
    std::vector<std::uint64_t> key;
    const bool walked = for_each_dict_item(obj, [&](PyObject* k, PyObject* v) {
        if (!extract_key(k, key)) {
            // A bad key gets two causes, the key's field and then the map's, while a bad value
            // gets only the map's.
            chain_type_error(kKeyFailure);
            chain_type_error(kMapFailure);
            return false;
        }
        double value;
        if (!extract_f64(v, value)) {
            chain_type_error(kMapFailure);
            return false;
        }
        out.append(key, value);
        return true;
    });
    if (!walked) return false;
    // Distinct Python keys can still give the same element vector; only the last appended entry
    // for it is kept.
    out.dedupe_keep_last();
    return true;
}

PyObject* u64_tuple(m::TupleKeyView key) { return tuple_of(key, PyLong_FromUnsignedLongLong); }

PyObject* tuple_map_to_dict(const m::TupleMap& map) {
    // Each Ref drops its object on the early returns, so a failed build leaks neither the dict nor
    // a half-made key.
    Ref d(PyDict_New());
    if (!d) return nullptr;
    for (std::size_t i = 0; i < map.size(); ++i) {
        Ref k(u64_tuple(map.key(i)));
        Ref v(PyFloat_FromDouble(map.value(i)));
        // A null key or value, or a failed insertion, returns null with the Python error still
        // pending.
        if (!k || !v || PyDict_SetItem(d.get(), k.get(), v.get()) < 0) return nullptr;
    }
    return d.release();
}

PyObject* write_tuple_map(const m::TupleMap& map) {
    // The list is presized and each slot is set exactly once by index.
    Ref list(PyList_New(static_cast<Py_ssize_t>(map.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < map.size(); ++i) {
        Ref k(u64_tuple(map.key(i)));
        if (!k) return nullptr;
        // "(Od)" makes a 2-tuple holding its own reference to the key; k's Ref still drops the
        // original.
        PyObject* pair = Py_BuildValue("(Od)", k.get(), map.value(i));
        if (!pair) return nullptr;
        // PyList_SET_ITEM steals pair, so pair is not released here.
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), pair);
    }
    return list.release();
}

bool read_tuple_map(PyObject* v, m::TupleMap& out) {
    out = m::TupleMap();
    // Both the outer container and each pair may be a list or a tuple.
    if (!PyList_Check(v) && !PyTuple_Check(v)) return fail_invalid_type(v, m::kTupleMapExpected);
    bool ok = read_sequence(v, [&](PyObject* pair) {
        if (!PyList_Check(pair) && !PyTuple_Check(pair)) return fail_invalid_type(pair, "a tuple of size 2");
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(pair);
        // The count passed is the length found: 0 here, and 1 at the second check.
        if (n < 1) return fail_reading(m::invalid_length_message(0, "a tuple of size 2"));
        // The borrowed Ref takes no ownership of the pair's item.
        Ref key = Ref::borrow(PySequence_Fast_GET_ITEM(pair, 0));
        std::vector<std::uint64_t> elements;
        if (!read_sequence(key.get(), [&](PyObject* item) {
                std::uint64_t e;
                // "usize" is the type name that a read failure reports.
                if (!read_u64(item, e, "usize")) return false;
                elements.push_back(e);
                return true;
            }))
            return false;
        // The length-2 check comes after the key is read, so a one-item pair with a bad key
        // reports the key error first; items past the second are not looked at.
        if (PySequence_Fast_GET_SIZE(pair) < 2) return fail_reading(m::invalid_length_message(1, "a tuple of size 2"));
        Ref value = Ref::borrow(PySequence_Fast_GET_ITEM(pair, 1));
        double d;
        if (!read_f64(value.get(), d)) return false;
        out.append(elements, d);
        return true;
    });
    if (!ok) return false;
    out.dedupe_keep_last();
    return true;
}

}  // namespace quenlith::py::exp
