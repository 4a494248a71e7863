#pragma once
// A QPLIB instance regrouped by variable kind: each variable is addressed by its position among the
// variables of its kind, every term is filed under the kinds of its variables, and every list is in
// a fixed, sorted order. This is the shape the symbolic model and its instance-data dict share.
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/qplib/instance.hpp"
#include "dataset/qplib/term_groups.hpp"

namespace quenlith::dataset {

struct QplibInstanceData {
    std::vector<double> ui;  // integer variables' upper bounds, by position
    std::vector<double> ur;  // continuous variables' upper bounds
    std::vector<double> li;
    std::vector<double> lr;
    QuadraticTerms objective_quadratic_terms;
    std::vector<double> b0_b;  // dense linear objective coefficients of each kind, by position
    std::vector<double> b0_i;
    std::vector<double> b0_r;
    std::vector<QuadraticTerms> constraint_quadratic_terms;  // one per constraint for codes D, C, Q
    std::vector<LinearTerms> constraint_linear_terms;        // one per constraint for codes L, D, C, Q
    std::vector<double> constr_c_l;
    std::vector<std::uint64_t> gte_idx;  // constraint numbers with a finite lower bound, ascending
    std::vector<double> constr_c_u;
    std::vector<std::uint64_t> lte_idx;
    std::string name;
    std::uint64_t nb = 0;
    std::uint64_t ni = 0;
    std::uint64_t nr = 0;
    std::uint64_t num_constraints = 0;
    double objective_constant = 0.0;
    ObjectiveSense sense = ObjectiveSense::Minimize;
};

// Every term index of the instance must name one of its variables (the reader guarantees it).
QplibInstanceData build_qplib_instance_data(const QplibInstance& instance);

}  // namespace quenlith::dataset
