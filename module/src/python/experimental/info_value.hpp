#pragma once
// Info values between Python and the model: from call arguments, into new Python objects (which is
// also their dict form), and from a dict form.
#include "model/experimental/info_value.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

// TypeError "Unsupported type: <type>" when no variant fits; RecursionError when nested too deep.
bool extract_info_value(PyObject* obj, ::quenlith::model::exp::InfoValue& out);
// A dict of str keys; None is not accepted here (callers that take None handle it first).
bool extract_info_map(PyObject* obj, ::quenlith::model::exp::InfoMap& out);
PyObject* info_value_into_py(const ::quenlith::model::exp::InfoValue& v);
PyObject* info_map_into_py(const ::quenlith::model::exp::InfoMap& m);
bool read_info_value(PyObject* v, ::quenlith::model::exp::InfoValue& out);
bool read_info_map(PyObject* v, ::quenlith::model::exp::InfoMap& out);

}  // namespace quenlith::py::exp
