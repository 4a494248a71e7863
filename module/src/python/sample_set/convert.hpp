#pragma once
// Conversions between Python values and the classic sample-set values: sequences, dicts, NumPy
// arrays and the per-field readers shared by the constructors, the setters and the dict readers.
// Each returns false with a Python exception set; a TypeError is the caller's to prefix.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A dict or dict-subclass instance ("... cannot be converted to 'PyDict'" otherwise).
bool check_dict(PyObject* obj);
// A plain lookup of a str key (a subclass's __missing__ is not called): a new reference, null when
// absent; `failed` when the lookup raised.
Ref dict_lookup(PyObject* dict, const char* key, bool& failed);

bool extract_double_list(PyObject* obj, std::vector<double>& out);
bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out);
bool extract_named_values(PyObject* obj, model::NamedValues& out);
bool extract_index_tuples(PyObject* obj, model::IndexTuples& out);
bool extract_forall(PyObject* obj, std::map<std::string, model::IndexTuples>& out);
bool extract_named_values_list(PyObject* obj, std::vector<model::NamedValues>& out);
// None or a number (float conversion).
bool extract_optional_time(PyObject* obj, model::OptionalTime& out);

// A solution: the sparse reading, then the dense one; TypeError with the one solution message when
// both fail. With `nested_lists`, a third reading takes samples written as nested lists of numbers
// (how JSON text holds arrays) as dense arrays.
bool extract_solution(PyObject* obj, model::Solution& out, bool nested_lists = false);

// New Python objects.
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
