#pragma once
// The parts of the SampleSet class kept apart from the class itself (sample_set.cpp): its dict and
// JSON forms (sample_set_forms.cpp) and its feasibility filters (sample_set_filters.cpp).
#include "model/sample_set/sample_set.hpp"
#include "python/runtime/ref.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

// What a SampleSet object holds.
struct SampleSetHeld {
    model::SampleSet value;
    Ref metadata;  // a dict; null only after the collector cleared a cycle through it
};

// The held metadata dict; a set whose cycle the collector cleared (seen only from finalizers) gives a
// new empty one. Null only when that dict cannot be made.
Ref held_metadata(const SampleSetHeld& h);

// to_dict, from_dict, to_json and from_json.
void add_sample_set_forms(ClassDef& d);
// feasible, infeasible and lowest.
void add_sample_set_filters(ClassDef& d);

}  // namespace quenlith::py
