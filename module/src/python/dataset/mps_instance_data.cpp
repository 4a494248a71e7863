#include "python/dataset/mps_instance_data.hpp"

#include <cstring>

#include "python/runtime/numpy_api.hpp"

namespace quenlith::py {

using dataset::mps::KindRows;
using dataset::mps::MpsInstanceData;

namespace {

bool set(PyObject* dict, const char* key, PyObject* value /* owned */) {
    if (!value) return false;
    const int rc = PyDict_SetItemString(dict, key, value);
    Py_DECREF(value);
    return rc == 0;
}

PyObject* float_list(const double* v, std::size_t n) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(n));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* f = PyFloat_FromDouble(v[i]);
        if (!f) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), f);
    }
    return list;
}

PyObject* int_list(const std::uint64_t* v, std::size_t n) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(n));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* o = PyLong_FromUnsignedLongLong(v[i]);
        if (!o) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), o);
    }
    return list;
}

// One inner list per row, of the coefficients or of the column positions.
template <class T, class Make>
PyObject* jagged_list(const KindRows& k, const std::vector<T>& values, Make make) {
    const std::size_t rows = k.rows();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(rows));
    if (!list) return nullptr;
    for (std::size_t r = 0; r < rows; ++r) {
        PyObject* row = make(values.data() + k.offsets[r], k.offsets[r + 1] - k.offsets[r]);
        if (!row) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(r), row);
    }
    return list;
}

// A float64 array holding a copy of the values; an empty array sets nothing.
bool set_array_item(PyObject* dict, const char* key, const std::vector<double>& values) {
    if (values.empty()) return true;
    npy_intp dims[1] = {static_cast<npy_intp>(values.size())};
    PyObject* array = PyArray_SimpleNew(1, dims, NPY_FLOAT64);
    if (!array) return false;
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array)), values.data(), values.size() * sizeof(double));
    return set(dict, key, array);
}

bool set_kind(PyObject* dict, const KindRows& k, const char* coefficients_key, const char* columns_key) {
    return set(dict, coefficients_key, jagged_list(k, k.coefficients, float_list)) &&
           set(dict, columns_key, jagged_list(k, k.columns, int_list));
}

}  // namespace

PyObject* mps_instance_data_to_dict(const MpsInstanceData& d) {
    if (!ensure_numpy()) return nullptr;
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    PyObject* o = dict.get();
    const bool ok =
        set(o, "ni", PyLong_FromUnsignedLongLong(d.ni)) && set(o, "nb", PyLong_FromUnsignedLongLong(d.nb)) &&
        set(o, "nr", PyLong_FromUnsignedLongLong(d.nr)) && set(o, "b", float_list(d.b.data(), d.b.size())) &&
        (d.ni == 0 || (set_array_item(o, "ui", d.ui) && set_array_item(o, "li", d.li) &&
                       set_array_item(o, "ci", d.ci) && set_kind(o, d.integer, "ei", "coli"))) &&
        (d.nb == 0 || (set_array_item(o, "cb", d.cb) && set_kind(o, d.binary, "eb", "colb"))) &&
        (d.nr == 0 || (set_array_item(o, "ur", d.ur) && set_array_item(o, "lr", d.lr) &&
                       set_array_item(o, "cr", d.cr) && set_kind(o, d.real, "er", "colr"))) &&
        set(o, "eq_idx", int_list(d.eq_idx.data(), d.eq_idx.size())) &&
        set(o, "lte_idx", int_list(d.lte_idx.data(), d.lte_idx.size())) &&
        set(o, "gte_idx", int_list(d.gte_idx.data(), d.gte_idx.size()));
    if (!ok) return nullptr;
    return dict.release();
}

}  // namespace quenlith::py
