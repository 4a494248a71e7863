#pragma once
// The dict forms of the classic values, shared by their classes and by the sample set's dict form.
// Readers take a dict (already checked) and raise their conversion errors without an argument name.
#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

PyObject* record_to_dict(const model::Record& r);
// With `nested_lists`, dense samples may be nested lists of numbers (a dict read from JSON text).
bool record_from_dict(PyObject* dict, model::Record& out, bool nested_lists = false);
PyObject* evaluation_to_dict(const model::Evaluation& e);
bool evaluation_from_dict(PyObject* dict, model::Evaluation& out);
PyObject* measuring_time_to_dict(const model::MeasuringTime& t);
bool measuring_time_from_dict(PyObject* dict, model::MeasuringTime& out);

}  // namespace quenlith::py
