#pragma once
// A classic (column-wise) sample set turned into the result model's row-wise form: one sample per
// entry of the classic objective list, each with its variables, constraints and penalties.
#include "model/core/result.hpp"
#include "model/experimental/sample_set.hpp"
#include "model/sample_set/sample_set.hpp"

namespace quenlith::model::exp {

// set_info becomes the new set's; every sample and the set get fresh identifiers. A classic set whose
// columns do not cover every row (a list shorter than the objective list, a constraint without its
// index tuples or values, a sparse solution with fewer indices than values) is refused with
// ValueError naming the field.
Result<SampleSet> convert_classic_sample_set(const ::quenlith::model::SampleSet& classic, InfoMap set_info);

}  // namespace quenlith::model::exp
