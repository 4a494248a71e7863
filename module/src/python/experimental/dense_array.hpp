#pragma once
// NumPy arrays of a variable's values: a float64 array of any strides into the sparse record, and the
// record back into a new dense array.
#include <string>

#include "model/experimental/var_value.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

// Whether obj is a NumPy array whose element type is equivalent to the native float64 (big-endian
// and integer arrays are not). Returns -1 with an exception when NumPy cannot be loaded.
int is_float64_array(PyObject* obj);
// The record of such an array, read in logical row-major order whatever its strides.
bool var_value_from_array(PyObject* array, std::string name, ::quenlith::model::exp::VarType t,
                          ::quenlith::model::exp::VarValue& out);
// A new writable row-major float64 array of the record's shape holding its values (IndexError when a
// key does not fit the shape).
PyObject* var_value_to_array(const ::quenlith::model::exp::VarValue& v);

}  // namespace quenlith::py::exp
