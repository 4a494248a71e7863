#pragma once
// The classic sample-set values as new Python objects: lists, float64 and uint64 NumPy arrays,
// solutions and dicts of them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

PyObject* double_array_into_py(const double* data, std::size_t n);  // 1-D float64 array
inline PyObject* double_array_into_py(const std::vector<double>& v) { return double_array_into_py(v.data(), v.size()); }
PyObject* dense_array_into_py(const model::DenseArray& a);
PyObject* coo_format_into_py(const model::COOFormat& c);
PyObject* solution_into_py(const model::Solution& s);
PyObject* double_list_into_py(const std::vector<double>& v);     // list of floats
PyObject* u64_list_into_py(const std::vector<std::uint64_t>& v);  // list of ints
PyObject* optional_time_into_py(const model::OptionalTime& v);
// name -> new float64 array
PyObject* named_arrays_into_py(const model::NamedValues& m);
// name -> new 2-D uint64 array (TypeError for index tuples of different lengths)
PyObject* forall_into_py(const std::map<std::string, model::IndexTuples>& m);

}  // namespace quenlith::py
