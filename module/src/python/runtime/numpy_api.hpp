#pragma once
// Every file that uses the NumPy C API includes this header rather than numpy/arrayobject.h: one
// translation unit (numpy_api.cpp) owns the API table and the others refer to it.
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_22_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL quenlith_numpy_api
#ifndef QUENLITH_NUMPY_API_OWNER
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>

namespace quenlith::py {

// Loads the NumPy C API on first need, importing numpy then (so `import quenlith` stays cheap).
// Returns false with the Python exception set when numpy cannot be loaded.
bool ensure_numpy();

}  // namespace quenlith::py
