#pragma once
// The values behind the classic sample-set classes (Record, Evaluation, SolvingTime, SystemTime,
// MeasuringTime, SampleSet). Other subsystems read a sample set and make objects of every class
// through these functions; the objects' layout belongs to this folder.
#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/sample_set.hpp"
#include "model/sample_set/timing.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

// The value of obj when it is a SampleSet, else null (no exception set).
const model::SampleSet* sample_set_value(PyObject* obj);
// The metadata dict a sample set holds (borrowed), or null when obj is no classic sample set.
PyObject* sample_set_metadata(PyObject* obj);

// New objects of the classes themselves.
PyObject* record_into_py(model::Record v);
PyObject* evaluation_into_py(model::Evaluation v);
PyObject* solving_time_into_py(model::SolvingTime v);
PyObject* system_time_into_py(model::SystemTime v);
PyObject* measuring_time_into_py(model::MeasuringTime v);
// metadata: a dict (borrowed; the new set holds a reference to that very object).
PyObject* sample_set_into_py(model::SampleSet v, PyObject* metadata);

}  // namespace quenlith::py
