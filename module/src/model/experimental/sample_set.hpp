#pragma once
// A set of samples with its identifier, free-form information about the set and each run, and timing
// records for the set and each run; and the selections and combinations that derive new sets.
#include <string>
#include <vector>

#include "model/experimental/info_value.hpp"
#include "model/experimental/sample.hpp"
#include "model/experimental/timing.hpp"

namespace quenlith::model::exp {

struct SampleSet {
    std::vector<Sample> data;
    std::string set_id;
    InfoMap set_info;
    InfoMap run_info;
    MeasuringTime measuring_time;
    NameMap<MeasuringTime> run_times;
};

bool sample_sets_equal(const SampleSet& a, const SampleSet& b);
void append_sample_set_text(std::string& out, const SampleSet& s, bool repr);

// No samples, a fresh identifier, empty maps and the default timing.
SampleSet new_empty_sample_set();

// The feasible samples with everything else of the set.
SampleSet feasible_samples(const SampleSet& s, double epsilon);
// Positions of the feasible samples whose objective is within epsilon of the smallest non-NaN one.
std::vector<std::size_t> lowest_samples(const SampleSet& s, double epsilon);
// One set per run identifier, in the order each identifier first occurs.
NameMap<SampleSet> separate_by_run(const SampleSet& s);
// All samples in order, the run information (later inputs win) and run times (added up) of all sets.
SampleSet concat_sample_sets(std::vector<SampleSet> family);

}  // namespace quenlith::model::exp
