#pragma once
// The instance data of an MPS model: the index-based arrays behind the fixed symbolic model (binary,
// integer and real variable vectors, an objective of three weighted sums, and equality, less-than and
// greater-than constraint families over row indices). Variables are numbered per kind by their
// position in the reader's column sets, rows by their position in its row map (the objective row, the
// other N rows and the RANGES rows included).
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/mps/instance.hpp"

namespace quenlith::dataset::mps {

// The coefficients of one variable kind, one list per row, held as one flat array with row offsets:
// row r's entries are [offsets[r], offsets[r + 1]).
struct KindRows {
    std::vector<std::uint64_t> offsets{0};
    std::vector<double> coefficients;   // eb / ei / er
    std::vector<std::uint64_t> columns;  // colb / coli / colr: positions among the kind's variables
    std::size_t rows() const { return offsets.size() - 1; }
};

struct MpsInstanceData {
    KindRows binary, integer, real;
    std::vector<double> b;  // per row; 0 where the row has no right-hand side
    std::vector<std::uint64_t> eq_idx, lte_idx, gte_idx;
    std::string name;
    std::vector<double> ui, ur, li, lr;  // bounds of the integer and real variables
    std::vector<double> cb, ci, cr;      // objective coefficients: empty when no variable of the kind has one
    std::uint64_t nb = 0, ni = 0, nr = 0;
    ObjectiveSense sense = ObjectiveSense::Minimize;
};

MpsInstanceData build_mps_instance_data(const MpsInstance& inst);

// The (lower, upper) arrays of a column set: defaults 0 and +infinity; a column with only an upper
// bound keeps the lower bound 0 unless that upper bound is negative or NaN, which gives -infinity
// (so a lone zero upper bound fixes the column at 0).
void column_bounds(const IdSet& columns, const IdMap<double>& lower_bounds, const IdMap<double>& upper_bounds,
                   std::vector<double>& lower, std::vector<double>& upper);
// The objective coefficients of a column set: empty when none of its columns has an entry, else one
// value per column (0 for those without an entry).
std::vector<double> objective_coefficients(const IdSet& columns, const IdMap<double>& objective);

}  // namespace quenlith::dataset::mps
