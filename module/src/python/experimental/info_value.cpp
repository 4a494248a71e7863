/*
 * Converts between Python objects and m::InfoValue trees, which hold null, string, long long
 * integer, float, list or string-keyed map values. extract_info_value takes call arguments
 * leniently: it tries each variant in turn and drops failed tries, except fatal errors and
 * RecursionError. read_info_value takes a dict form strictly: check_plain_value checks the whole
 * value, then match_info_value picks the variant by type. info_value_into_py goes the other way
 * and builds new Python objects recursively. Every map built here keeps one entry per key, holding
 * the last value met.
 */
#include "python/experimental/info_value.hpp"

#include <unordered_set>

#include "python/common/sequence.hpp"
#include "python/experimental/depth_guard.hpp"
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/list_of.hpp"

namespace quenlith::py::exp {

namespace {

using m::InfoValue;

bool fail_unsupported(PyObject* obj) {
    const char* name = Py_TYPE(obj)->tp_name;
    PyErr_Format(PyExc_TypeError, "Unsupported type: %s", name ? name : "unknown type");
    return false;
}

// A failed try is dropped, except what must reach the caller whatever was being tried.
bool error_must_pass() { return PyErr_ExceptionMatches(PyExc_RecursionError) || pending_is_fatal(); }

// Keeps the last value of a key met twice (keys of distinct str subclasses may hold the same text).
void dedupe_map_payload(InfoValue& v) {
    // The set only detects a repeat. When there is none, the payload is left as it is and nothing
    // is copied.
    std::unordered_set<std::string> seen;
    bool dup = false;
    for (const auto& k : v.keys) dup |= !seen.insert(k).second;
    if (!dup) return;
    m::InfoMap tmp;
    // keys and values are parallel vectors, so the pairs move into an InfoMap. Its
    // dedupe_keep_last leaves one entry per key, with the last value, and the pairs are then
    // copied back.
    for (std::size_t i = 0; i < v.keys.size(); ++i) tmp.append(std::move(v.keys[i]), std::move(v.values[i]));
    tmp.dedupe_keep_last();
    v.keys.clear();
    v.values.clear();
    for (std::size_t i = 0; i < tmp.size(); ++i) {
        v.keys.push_back(tmp.key(i));
        v.values.push_back(std::move(tmp.value(i)));
    }
}

bool extract_map_payload(PyObject* obj, InfoValue& out) {
    out = InfoValue();
    out.kind = InfoValue::Kind::Map;
    // PyDict_Items gives a list that holds its own references to every pair, so this walk goes
    // over a fixed snapshot even when a conversion runs Python code.
    Ref items(PyDict_Items(obj));
    if (!items) return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* pair = PyList_GET_ITEM(items.get(), i);
        std::string key;
        if (!extract_string(PyTuple_GET_ITEM(pair, 0), key)) return false;
        InfoValue value;
        if (!extract_info_value(PyTuple_GET_ITEM(pair, 1), value)) return false;
        out.keys.push_back(std::move(key));
        out.values.push_back(std::move(value));
    }
    dedupe_map_payload(out);
    return true;
}

}  // namespace

// The tries go None, str, integer, float, then sequence or dict. A bool passes PyNumber_Index, so
// True becomes the Int 1 here.
bool extract_info_value(PyObject* obj, InfoValue& out) {
    if (obj == Py_None) {
        out = InfoValue::null();
        return true;
    }
    if (PyUnicode_Check(obj)) {
        Py_ssize_t n = 0;
        const char* s = PyUnicode_AsUTF8AndSize(obj, &n);
        if (s) {
            out = InfoValue::string(std::string(s, static_cast<std::size_t>(n)));
            return true;
        }
        // drop_pending_error decides whether the encoding error is dropped, as for a str holding a
        // lone surrogate. When it is dropped, the value is reported as an unsupported type.
        if (!drop_pending_error()) return false;
        return fail_unsupported(obj);
    }
    // An integer outside the long long range leaves OverflowError pending and falls to the float
    // try. For example, 2**70 becomes a Float, while an int too large for a double ends as
    // Unsupported type.
    if (Ref index{PyNumber_Index(obj)}) {
        long long x = PyLong_AsLongLong(index.get());
        if (!(x == -1 && PyErr_Occurred())) {
            out = InfoValue::integer(x);
            return true;
        }
    }
    // Only RecursionError and fatal errors stop the tries; any other failure of the previous try
    // is cleared.
    if (error_must_pass()) return false;
    PyErr_Clear();
    // Objects that are not integers but convert to float through PyFloat_AsDouble become a Float
    // here.
    double d = PyFloat_AsDouble(obj);
    if (!(d == -1.0 && PyErr_Occurred())) {
        out = InfoValue::floating(d);
        return true;
    }
    if (error_must_pass()) return false;
    PyErr_Clear();
    if (PySequence_Check(obj) || PyDict_Check(obj)) {
        // The guard limits how deeply lists and dicts nest. Its RecursionError passes
        // error_must_pass below, so deep nesting is not reported as Unsupported type.
        DepthGuard depth(" while converting an info value");
        if (!depth.ok()) return false;
        bool ok;
        if (PySequence_Check(obj)) {
            InfoValue list;
            list.kind = InfoValue::Kind::List;
            ok = for_each_sequence_item(obj, kRefuseStrAsVec, [&](PyObject* item) {
                InfoValue v;
                if (!extract_info_value(item, v)) return false;
                list.list.push_back(std::move(v));
                return true;
            });
            if (ok) out = std::move(list);
        } else {
            ok = extract_map_payload(obj, out);
        }
        // A failed element makes the whole container unsupported, and the container's type is the
        // one named. For example, [1, object()] fails with "Unsupported type: list".
        if (ok) return true;
        if (error_must_pass()) return false;
        PyErr_Clear();
    }
    return fail_unsupported(obj);
}

bool extract_info_map(PyObject* obj, m::InfoMap& out) {
    out = m::InfoMap();
    // Capacity is reserved only for a dict; any other object fails in extract_str_dict with a
    // downcast error.
    if (PyDict_Check(obj)) out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(obj)));
    if (!extract_str_dict(obj, [&](std::string key, PyObject* value) {
            InfoValue v;
            if (!extract_info_value(value, v)) return false;
            out.append(std::move(key), std::move(v));
            return true;
        }))
        return false;
    out.dedupe_keep_last();
    return true;
}

PyObject* info_value_into_py(const InfoValue& v) {
    using K = InfoValue::Kind;
    switch (v.kind) {
    case K::Null: Py_RETURN_NONE;
    case K::String: return new_str(v.text);
    case K::Int: return PyLong_FromLongLong(v.i);
    case K::Float: return PyFloat_FromDouble(v.f);
    // list_of converts each element with this same function, so lists nest to any depth the value
    // has.
    case K::List: return list_of(v.list, info_value_into_py);
    case K::Map: {
        Ref d(PyDict_New());
        if (!d) return nullptr;
        for (std::size_t i = 0; i < v.keys.size(); ++i) {
            Ref k(new_str(v.keys[i]));
            Ref item(info_value_into_py(v.values[i]));
            // A failure at any entry returns null with the error pending, and the Ref releases the
            // partly built dict.
            if (!k || !item || PyDict_SetItem(d.get(), k.get(), item.get()) < 0) return nullptr;
        }
        return d.release();
    }
    }
    // Reached only for a kind outside the switch's cases.
    Py_RETURN_NONE;
}

PyObject* info_map_into_py(const m::InfoMap& map) { return name_map_into_dict(map, &info_value_into_py); }

namespace {

// The variants tried in order on a value already known to be plain; false (no error) when none fits.
bool match_info_value(PyObject* v, InfoValue& out) {
    if (v == Py_None) {
        out = InfoValue::null();
        return true;
    }
    if (PyUnicode_Check(v)) {
        Py_ssize_t n = 0;
        const char* s = PyUnicode_AsUTF8AndSize(v, &n);
        if (!s) {
            PyErr_Clear();
            return false;
        }
        out = InfoValue::string(std::string(s, static_cast<std::size_t>(n)));
        return true;
    }
    // A bool is checked before int because bool is an int subclass. Here a bool matches no
    // variant.
    if (PyBool_Check(v)) return false;
    if (PyLong_Check(v)) {
        out = InfoValue::integer(PyLong_AsLongLong(v));
        return true;
    }
    if (PyFloat_Check(v)) {
        out = InfoValue::floating(PyFloat_AS_DOUBLE(v));
        return true;
    }
    // Lists and tuples, subclasses included, are read with the PySequence_Fast macros, which index
    // both types directly.
    if (PyList_Check(v) || PyTuple_Check(v)) {
        InfoValue list;
        list.kind = InfoValue::Kind::List;
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(v); ++i) {
            InfoValue item;
            if (!match_info_value(PySequence_Fast_GET_ITEM(v, i), item)) return false;
            list.list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
    if (PyDict_Check(v)) {
        InfoValue map;
        map.kind = InfoValue::Kind::Map;
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        while (PyDict_Next(v, &pos, &key, &value)) {
            // A non-str key makes the map fail to match, with no exception set.
            if (!PyUnicode_Check(key)) return false;
            Py_ssize_t n = 0;
            const char* s = PyUnicode_AsUTF8AndSize(key, &n);
            InfoValue item;
            if (!s || !match_info_value(value, item)) {
                PyErr_Clear();
                return false;
            }
            map.keys.emplace_back(s, static_cast<std::size_t>(n));
            map.values.push_back(std::move(item));
        }
        dedupe_map_payload(map);
        out = std::move(map);
        return true;
    }
    return false;
}

}  // namespace

bool read_info_value(PyObject* v, InfoValue& out) {
    // The whole value is checked first (ints beyond 64 bits, foreign types, depth), then matched.
    if (!check_plain_value(v)) return false;
    if (match_info_value(v, out)) return true;
    // When no variant fits, no exception is pending, so fail_reading raises the mismatch error.
    return fail_reading(m::kInfoValueMismatch);
}

// Keys come through read_str_map and each value through the strict read_info_value. When a key
// repeats, its last value wins.
bool read_info_map(PyObject* v, m::InfoMap& out) {
    out = m::InfoMap();
    if (!read_str_map(v, [&](std::string key, PyObject* value) {
            InfoValue item;
            if (!read_info_value(value, item)) return false;
            out.append(std::move(key), std::move(item));
            return true;
        }))
        return false;
    out.dedupe_keep_last();
    return true;
}

}  // namespace quenlith::py::exp
