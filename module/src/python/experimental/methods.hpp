#pragma once
// Methods of Sample and SampleSet that live in files of their own (dense arrays, selections), for the
// class definitions to list.
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

// Sample.from_dense_arrays(dict, num_occurrences=1, var_types=None, run_id=None, meta_info=None)
PyObject* sample_from_dense_arrays(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Sample.to_dense()
PyObject* sample_to_dense(PyObject* self, PyObject*);
// SampleSet.from_array(samples)
PyObject* sample_set_from_array(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// SampleSet.feasibles(epsilon=1e-8), .lowest(epsilon=1e-8), .separate(), SampleSet.concat(family)
PyObject* sample_set_feasibles(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* sample_set_lowest(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* sample_set_separate(PyObject* self, PyObject*);
PyObject* sample_set_concat(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace quenlith::py::exp
