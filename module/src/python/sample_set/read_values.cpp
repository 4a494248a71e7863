/*
 * Implements the value readers. 1-d float64 NumPy arrays are copied in bulk, other sequences are
 * snapshotted and converted item by item, and the nested readers are built by composing list_of
 * and map_of over these. The list and map readers clear their output before reading, so a failure
 * leaves no stale items from an earlier value.
 */
#include "python/sample_set/read_values.hpp"

#include <cstring>

namespace quenlith::py {

using namespace quenlith::model;

bool is_float64_array(PyObject* obj) {
    if (!PyArray_Check(obj)) return false;
    // PyArray_DescrFromType returns a new reference, which is released once the comparison is
    // done.
    PyArray_Descr* f8 = PyArray_DescrFromType(NPY_DOUBLE);
    const bool eq = PyArray_EquivTypes(PyArray_DESCR(reinterpret_cast<PyArrayObject*>(obj)), f8);
    Py_DECREF(f8);
    return eq;
}

// out must have room for PyArray_SIZE(a) doubles. A contiguous, aligned array is copied with one
// memcpy; any other is first copied in C order. An array with no elements returns at once.
bool copy_float64(PyArrayObject* a, double* out) {
    const npy_intp n = PyArray_SIZE(a);
    if (n == 0) return true;
    if (PyArray_IS_C_CONTIGUOUS(a) && PyArray_ISALIGNED(a)) {
        std::memcpy(out, PyArray_DATA(a), static_cast<std::size_t>(n) * sizeof(double));
        return true;
    }
    Ref copy(PyArray_NewCopy(a, NPY_CORDER));
    if (!copy) return false;
    std::memcpy(out, PyArray_DATA(reinterpret_cast<PyArrayObject*>(copy.get())),
                static_cast<std::size_t>(n) * sizeof(double));
    return true;
}

bool extract_double_list(PyObject* obj, std::vector<double>& out) {
    out.clear();
    if (!ensure_numpy()) return false;
    // Only a 1-d float64 array takes the bulk copy. Any other value, including arrays of other
    // types or ranks, goes through the sequence path with float conversion of each item.
    if (is_float64_array(obj) && PyArray_NDIM(reinterpret_cast<PyArrayObject*>(obj)) == 1) {
        PyArrayObject* a = reinterpret_cast<PyArrayObject*>(obj);
        out.resize(static_cast<std::size_t>(PyArray_SIZE(a)));
        return copy_float64(a, out.data());
    }
    Ref items;
    if (!sequence_snapshot(obj, kRefuseStrAsList, items)) return false;
    const Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    out.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        const double v = PyFloat_AsDouble(PyTuple_GET_ITEM(items.get(), i));
        // -1.0 can be a real value, so only a pending exception marks a failed conversion.
        if (v == -1.0 && PyErr_Occurred()) return false;
        out[static_cast<std::size_t>(i)] = v;
    }
    return true;
}

bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out) {
    return list_of(obj, out, [](PyObject* item, std::uint64_t& v) { return extract_u64(item, v); });
}

bool extract_named_values(PyObject* obj, NamedValues& out) {
    return map_of(obj, out, &extract_double_list);
}

bool extract_index_tuples(PyObject* obj, IndexTuples& out) { return list_of(obj, out, &extract_u64_list); }

bool extract_forall(PyObject* obj, std::map<std::string, IndexTuples>& out) {
    return map_of(obj, out, &extract_index_tuples);
}

bool extract_named_values_list(PyObject* obj, std::vector<NamedValues>& out) {
    return list_of(obj, out, &extract_named_values);
}

bool extract_optional_time(PyObject* obj, OptionalTime& out) {
    // Both a missing argument (null) and None mean no time.
    if (!obj || obj == Py_None) {
        out.reset();
        return true;
    }
    const double v = PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) return false;
    out = v;
    return true;
}

}  // namespace quenlith::py
