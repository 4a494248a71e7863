#include "python/dataset/mps_instance_data.hpp"

#include <cstring>
#include <ranges>
#include <span>

#include "python/runtime/list_of.hpp"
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

PyObject* to_py(double v) { return PyFloat_FromDouble(v); }
PyObject* to_py(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }

// A new list of the values, in order.
template <class T>
PyObject* values_list(std::span<const T> values) {
    return list_of(values, [](const T& v) { return to_py(v); });
}
template <class T>
PyObject* values_list(const std::vector<T>& values) { return values_list(std::span<const T>(values)); }

// One inner list per row, of the coefficients or of the column positions.
template <class T>
PyObject* jagged_list(const KindRows& k, const std::vector<T>& values) {
    return list_of(std::views::iota(std::size_t{0}, k.rows()), [&](std::size_t r) {
        return values_list(std::span<const T>(values).subspan(k.offsets[r], k.offsets[r + 1] - k.offsets[r]));
    });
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
    return set(dict, coefficients_key, jagged_list(k, k.coefficients)) &&
           set(dict, columns_key, jagged_list(k, k.columns));
}

// Pauses the cyclic garbage collector while a large acyclic structure of new objects is built: the
// collections that its hundreds of thousands of lists would trigger find nothing to free and cost
// more than building it. The previous state is restored however the building ends.
class GcPause {
public:
    GcPause() : was_enabled_(PyGC_Disable() == 1) {}
    ~GcPause() {
        if (was_enabled_) PyGC_Enable();
    }
    GcPause(const GcPause&) = delete;
    GcPause& operator=(const GcPause&) = delete;

private:
    bool was_enabled_;
};

}  // namespace

PyObject* mps_instance_data_to_dict(const MpsInstanceData& d) {
    if (!ensure_numpy()) return nullptr;
    GcPause pause;
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    PyObject* o = dict.get();
    const bool ok =
        set(o, "ni", to_py(d.ni)) && set(o, "nb", to_py(d.nb)) && set(o, "nr", to_py(d.nr)) &&
        set(o, "b", values_list(d.b)) &&
        (d.ni == 0 || (set_array_item(o, "ui", d.ui) && set_array_item(o, "li", d.li) &&
                       set_array_item(o, "ci", d.ci) && set_kind(o, d.integer, "ei", "coli"))) &&
        (d.nb == 0 || (set_array_item(o, "cb", d.cb) && set_kind(o, d.binary, "eb", "colb"))) &&
        (d.nr == 0 || (set_array_item(o, "ur", d.ur) && set_array_item(o, "lr", d.lr) &&
                       set_array_item(o, "cr", d.cr) && set_kind(o, d.real, "er", "colr"))) &&
        set(o, "eq_idx", values_list(d.eq_idx)) && set(o, "lte_idx", values_list(d.lte_idx)) &&
        set(o, "gte_idx", values_list(d.gte_idx));
    if (!ok) return nullptr;
    return dict.release();
}

}  // namespace quenlith::py
