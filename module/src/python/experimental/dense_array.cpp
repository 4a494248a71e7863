/*
 * Converts between float64 NumPy arrays and the model's variable value records. is_float64_array
 * checks an object's element type. var_value_from_array makes sure the data is C-contiguous and
 * aligned, then hands the raw buffer and shape to var_value_from_dense. var_value_to_array
 * allocates a zeroed array of the record's shape and lets fill_dense write into it. Each function
 * first calls ensure_numpy, because the PyArray_ calls need the NumPy C API to be loaded.
 */
#include "python/experimental/dense_array.hpp"

#include <vector>

#include "python/runtime/errors.hpp"
#include "python/runtime/numpy_api.hpp"

namespace quenlith::py::exp {

namespace m = ::quenlith::model::exp;

// The result has three states: 1 for an equivalent dtype, 0 for a non-array or another dtype, and
// -1 with an exception set.
int is_float64_array(PyObject* obj) {
    if (!ensure_numpy()) return -1;
    if (!PyArray_Check(obj)) return 0;
    // The descriptor is a new reference, released once the comparison is done.
    PyArray_Descr* f64 = PyArray_DescrFromType(NPY_FLOAT64);
    if (!f64) return -1;
    const bool equivalent = PyArray_EquivTypes(PyArray_DESCR(reinterpret_cast<PyArrayObject*>(obj)), f64);
    Py_DECREF(f64);
    return equivalent ? 1 : 0;
}

// The caller must pass an array that is_float64_array accepted, because the contiguous branch
// reads the buffer as doubles without converting it.
bool var_value_from_array(PyObject* array, std::string name, m::VarType t, m::VarValue& out) {
    if (!ensure_numpy()) return false;
    // A C-contiguous aligned array: the array itself when it already is one, else a copy.
    Ref contiguous;
    auto* given = reinterpret_cast<PyArrayObject*>(array);
    if (PyArray_IS_C_CONTIGUOUS(given) && PyArray_ISALIGNED(given)) {
        contiguous = Ref::borrow(array);
    } else {
        PyArray_Descr* f64 = PyArray_DescrFromType(NPY_FLOAT64);  // stolen by the call below
        if (!f64) return false;
        // The copy is laid out in row-major order, so a transposed 2x3 view becomes a 2x3 buffer
        // read row by row.
        contiguous = Ref(PyArray_FromAny(array, f64, 0, 0, NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED, nullptr));
        if (!contiguous) return false;
    }
    auto* a = reinterpret_cast<PyArrayObject*>(contiguous.get());
    const int ndim = PyArray_NDIM(a);
    // A 0-d array gives an empty shape.
    std::vector<std::uint64_t> shape(static_cast<std::size_t>(ndim));
    for (int d = 0; d < ndim; ++d) shape[static_cast<std::size_t>(d)] = static_cast<std::uint64_t>(PyArray_DIM(a, d));
    // contiguous keeps the buffer alive while var_value_from_dense reads it.
    out = m::var_value_from_dense(std::move(name), static_cast<const double*>(PyArray_DATA(a)), std::move(shape), t);
    return true;
}

PyObject* var_value_to_array(const m::VarValue& v) {
    if (!ensure_numpy()) return nullptr;
    // The shape's element count is checked first, and a failure is raised as the error the model
    // reports.
    auto count = m::dense_element_count(v.shape);
    if (!count) return raise_error(count.error());
    std::vector<npy_intp> dims(v.shape.begin(), v.shape.end());
    // Positions that fill_dense does not write stay 0.0.
    Ref array(PyArray_ZEROS(static_cast<int>(dims.size()), dims.data(), NPY_FLOAT64, 0));
    if (!array) return nullptr;
    auto status = m::fill_dense(v, static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array.get()))));
    // On failure the Ref drops the new array.
    if (!status) return raise_error(status.error());
    return array.release();
}

}  // namespace quenlith::py::exp
