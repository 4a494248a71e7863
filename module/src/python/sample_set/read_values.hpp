#pragma once
// Python values read into the classic sample-set values: lists, str-keyed dicts and float64 NumPy
// arrays, and the per-field readers shared by the constructors, the setters and the dict readers.
// Each returns false with a Python exception set; a TypeError is the caller's to prefix.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"
#include "python/common/dict_lookup.hpp"
#include "python/common/sequence.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/numpy_api.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A float64 NumPy array in native byte order (the only element type the solutions take).
bool is_float64_array(PyObject* obj);
// Copies the elements of a float64 array in logical row-major order.
bool copy_float64(PyArrayObject* a, double* out);

// A list from a sequence (not a str), each item through read_item.
template <class T, class ReadItem>
bool list_of(PyObject* obj, std::vector<T>& out, ReadItem&& read_item) {
    out.clear();
    Ref items;
    if (!sequence_snapshot(obj, kRefuseStrAsList, items)) return false;
    const Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    out.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!read_item(PyTuple_GET_ITEM(items.get(), i), out[static_cast<std::size_t>(i)])) return false;
    return true;
}

// A map from a dict (or dict subclass) with str keys, each value through read_value. The items are
// taken as a snapshot, so Python code run by the conversions cannot pull them away.
template <class T, class ReadValue>
bool map_of(PyObject* obj, std::map<std::string, T>& out, ReadValue&& read_value) {
    out.clear();
    if (!check_dict(obj)) return false;
    Ref items(PyDict_Items(obj));
    if (!items) return false;
    for (Py_ssize_t it = 0; it < PyList_GET_SIZE(items.get()); ++it) {
        PyObject* item = PyList_GET_ITEM(items.get(), it);
        std::string name;
        if (!extract_string(PyTuple_GET_ITEM(item, 0), name)) return false;
        T value;
        if (!read_value(PyTuple_GET_ITEM(item, 1), value)) return false;
        out[std::move(name)] = std::move(value);
    }
    return true;
}

bool extract_double_list(PyObject* obj, std::vector<double>& out);
bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out);
bool extract_named_values(PyObject* obj, model::NamedValues& out);
bool extract_index_tuples(PyObject* obj, model::IndexTuples& out);
bool extract_forall(PyObject* obj, std::map<std::string, model::IndexTuples>& out);
bool extract_named_values_list(PyObject* obj, std::vector<model::NamedValues>& out);
// None or a number (float conversion).
bool extract_optional_time(PyObject* obj, model::OptionalTime& out);

}  // namespace quenlith::py
