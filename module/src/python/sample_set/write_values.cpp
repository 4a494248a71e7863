/*
 * Turns model values into new Python objects: float64 and uint64 NumPy arrays, lists, tuples, and
 * dicts keyed by name. Each function returns a new reference, or null with a Python error set.
 * Intermediate objects are held in Ref, so an early return on failure releases them. Functions
 * that build arrays call ensure_numpy before any PyArray_ call, because the NumPy C API cannot be
 * used until it is loaded.
 */
#include "python/sample_set/write_values.hpp"

#include <cstring>

#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/list_of.hpp"
#include "python/runtime/numpy_api.hpp"

namespace quenlith::py {

using namespace quenlith::model;

PyObject* double_array_into_py(const double* data, std::size_t n) {
    if (!ensure_numpy()) return nullptr;
    npy_intp dims[1] = {static_cast<npy_intp>(n)};
    PyObject* a = PyArray_SimpleNew(1, dims, NPY_DOUBLE);
    // An empty vector may have no buffer, so the copy is skipped when n is zero. A failed
    // PyArray_SimpleNew returns null with its error set, and that null is passed straight back.
    if (a && n) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(a)), data, n * sizeof(double));
    return a;
}

PyObject* dense_array_into_py(const DenseArray& a) {
    if (!ensure_numpy()) return nullptr;
    // The shape becomes npy_intp dimensions, and NumPy computes the element count as their
    // product.
    std::vector<npy_intp> dims(a.shape.begin(), a.shape.end());
    PyObject* o = PyArray_SimpleNew(static_cast<int>(dims.size()), dims.data(), NPY_DOUBLE);
    if (!o) return nullptr;
    const std::size_t n = static_cast<std::size_t>(PyArray_SIZE(reinterpret_cast<PyArrayObject*>(o)));
    // The array is sized from shape and the data from its own vector, so the two are compared
    // before copying. For example, shape {2, 3} with 5 values is reported as an internal error
    // instead of reading past the data.
    if (n != a.data.size()) {
        Py_DECREF(o);
        return raise_internal("a dense array holds another number of elements than its shape");
    }
    if (n) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(o)), a.data.data(), n * sizeof(double));
    return o;
}

PyObject* u64_list_into_py(const std::vector<std::uint64_t>& v) { return list_of(v, PyLong_FromUnsignedLongLong); }

PyObject* double_list_into_py(const std::vector<double>& v) { return list_of(v, PyFloat_FromDouble); }

PyObject* coo_format_into_py(const COOFormat& c) {
    // The result is a 3-tuple (indices, values, shape); indices is a tuple holding one list of
    // ints per entry of non_zero_indices.
    Ref indices(tuple_of(c.non_zero_indices, u64_list_into_py));
    if (!indices) return nullptr;
    Ref values(double_list_into_py(c.non_zero_values));
    if (!values) return nullptr;
    Ref shape(tuple_of(c.shape, PyLong_FromUnsignedLongLong));
    if (!shape) return nullptr;
    // PyTuple_Pack takes its own references to the three parts, and the Refs drop theirs on
    // return.
    return PyTuple_Pack(3, indices.get(), values.get(), shape.get());
}

PyObject* solution_into_py(const Solution& s) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    auto fill = [&](const auto& map, auto&& sample) -> bool {
        for (const auto& [name, samples] : map) {
            Ref list(list_of(samples, sample));
            if (!list) return false;
            Ref key(new_str(name));
            if (!key || PyDict_SetItem(dict.get(), key.get(), list.get()) < 0) return false;
        }
        return true;
    };
    // The variant decides the form for every name: sparse solutions become COO tuples, dense ones
    // become arrays. Each name maps to a list with one item per sample.
    const bool ok = s.index() == kSparse ? fill(std::get<kSparse>(s), &coo_format_into_py)
                                         : fill(std::get<kDense>(s), &dense_array_into_py);
    return ok ? dict.release() : nullptr;
}

PyObject* optional_time_into_py(const OptionalTime& v) { return v ? PyFloat_FromDouble(*v) : none(); }

PyObject* named_arrays_into_py(const NamedValues& m) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, values] : m) {
        Ref key(new_str(name));
        Ref arr(double_array_into_py(values));
        if (!key || !arr || PyDict_SetItem(dict.get(), key.get(), arr.get()) < 0) return nullptr;
    }
    return dict.release();
}

PyObject* forall_into_py(const std::map<std::string, IndexTuples>& m) {
    if (!ensure_numpy()) return nullptr;
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, tuples] : m) {
        auto cols = forall_columns(tuples);
        if (!cols) return raise_error(cols.error());
        // The array has one row per index tuple and a column count shared by all tuples. For
        // example, three tuples of two indices give a 3×2 array; tuples of unequal length make
        // forall_columns fail before anything is allocated.
        npy_intp dims[2] = {static_cast<npy_intp>(tuples.size()), static_cast<npy_intp>(*cols)};
        Ref arr(PyArray_SimpleNew(2, dims, NPY_UINT64));
        if (!arr) return nullptr;
        auto* out = static_cast<std::uint64_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr.get())));
        // A constraint without forall has empty tuples: nothing to copy, and no buffer to copy from.
        for (const auto& t : tuples) {
            if (t.empty()) continue;
            std::memcpy(out, t.data(), t.size() * sizeof(std::uint64_t));
            // Rows are written back to back into the contiguous buffer, so out moves forward by
            // one row's length.
            out += t.size();
        }
        Ref key(new_str(name));
        if (!key || PyDict_SetItem(dict.get(), key.get(), arr.get()) < 0) return nullptr;
    }
    return dict.release();
}

}  // namespace quenlith::py
