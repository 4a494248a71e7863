#pragma once
// The symbolic problem of a QPLIB instance. It holds none of the instance's numbers: every count,
// bound, coefficient, column position, right-hand side and constraint number is a placeholder, filled
// by the instance-data dict under the same name. Its shape depends only on which variable kinds and
// term groups the instance has.
#include "dataset/qplib/instance_data.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::dataset {

model::Result<model::Problem> qplib_to_problem(const QplibInstanceData& data);

}  // namespace quenlith::dataset
