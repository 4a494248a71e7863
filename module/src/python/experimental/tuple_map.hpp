#pragma once
// Tuple-keyed maps between Python and the model: from a constructor's dict {tuple of ints: number},
// into a new dict, and the association list [(index tuple, value), ...] of the dict forms.
#include "model/experimental/tuple_map.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

// TypeError "failed to extract field TupleMap.0" whose cause names the fault (no argument prefix).
bool extract_tuple_map(PyObject* obj, ::quenlith::model::exp::TupleMap& out);
PyObject* tuple_map_to_dict(const ::quenlith::model::exp::TupleMap& map);
PyObject* write_tuple_map(const ::quenlith::model::exp::TupleMap& map);
bool read_tuple_map(PyObject* v, ::quenlith::model::exp::TupleMap& out);
// A new tuple of ints.
PyObject* u64_tuple(::quenlith::model::exp::TupleKeyView key);

}  // namespace quenlith::py::exp
