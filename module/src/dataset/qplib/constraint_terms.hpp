#pragma once
// The left-hand side of the QPLIB constraints for one row expression (a constraint number): for each
// group of terms that occurs in any constraint, the sum of that row's terms of the group, with the
// coefficients and column positions reached through placeholders.
#include "dataset/qplib/instance_data.hpp"
#include "dataset/qplib/term_groups.hpp"
#include "model/expression/expression.hpp"

namespace quenlith::dataset {

model::Result<model::Expression> build_qplib_constraint_terms(model::Expression row, const QplibInstanceData& data,
                                                              const VariablesByKind& vars);

}  // namespace quenlith::dataset
