#pragma once
// The symbolic model of an MPS instance. It holds no number of the instance: every number stays in
// the instance data, whose dict keys are the names of the placeholders declared here. The model
// depends only on which variable kinds exist and which have objective coefficients.
#include "dataset/mps/instance_data.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::dataset::mps {

// The problem, or the error of the first model-building operation that failed (none fails for the
// declarations made here).
model::Result<model::Problem> mps_to_problem(const MpsInstanceData& data);

}  // namespace quenlith::dataset::mps
