#pragma once
// The classic sample set without its metadata (a Python dict that the Python class holds): the
// record, the evaluation and the measured times, each a plain value.
#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"

namespace quenlith::model {

struct SampleSet {
    Record record;
    Evaluation evaluation;
    MeasuringTime measuring_time;
};

}  // namespace quenlith::model
