#pragma once
// The classic sample set without its metadata (a Python dict that the Python class holds): the
// record, the evaluation and the measured times, each a plain value; and the operations that pick
// and join samples. Sample j is the j-th entry of every per-sample list.
#include <cstddef>
#include <vector>

#include "model/core/result.hpp"
#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "model/sample_set/timing.hpp"

namespace quenlith::model {

struct SampleSet {
    Record record;
    Evaluation evaluation;
    MeasuringTime measuring_time;
};

// A sample is feasible when its total violation t (summed over the constraints in name order) is
// finite and satisfies |t| <= atol + |t| * rtol; without constraint violations every sample is.

// The feasible samples as a new sample set (with `infeasible`, the others): without constraint
// violations the whole set, or none of it. A ValueError when the constraints' lists differ in length
// (no regrouping of the values into other samples).
Result<SampleSet> feasible_samples(const SampleSet& s, double rtol, double atol, bool infeasible = false);
// Of the feasible positions, those whose objective equals the smallest one (NaN never); the error of
// `feasible_samples`, and an IndexError when the objective list ends before a feasible position.
Result<std::vector<std::size_t>> lowest_samples(const Evaluation& e, double rtol, double atol);
// A new sample set holding the given samples in order. A per-sample list that ends before some
// position becomes empty (the record as a whole becomes the empty sparse record).
SampleSet select_samples(const SampleSet& s, const std::vector<std::size_t>& positions);

// The start of a concatenation: an empty sparse record, an empty evaluation, no times.
SampleSet empty_sample_set();
// Appends next's samples to acc (sparse records only; forall replaced by next's; times dropped).
Status extend_sample_set(SampleSet& acc, const SampleSet& next);

}  // namespace quenlith::model
