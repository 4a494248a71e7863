#pragma once
// The classic record: for every variable one value per sample (a dense n-dimensional array or its
// coordinate form), and for every sample how often it was observed. The layout (field order,
// Sparse before Dense, maps ordered by the names' bytes) is read by other modules as it is.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "model/core/result.hpp"

namespace quenlith::model {

// An owned n-dimensional array of doubles in row-major order; no axes holds one element.
struct DenseArray {
    std::vector<std::uint64_t> shape;
    std::vector<double> data;
};

// One sample of one variable in coordinate form: non_zero_indices[a][e] is the coordinate along
// axis a of stored element e, whose value is non_zero_values[e]. Nothing ties the three together.
struct COOFormat {
    std::vector<std::vector<std::uint64_t>> non_zero_indices;
    std::vector<double> non_zero_values;
    std::vector<std::uint64_t> shape;
};

// std::map<std::string, ...> orders by the names' bytes (char_traits<char> compares unsigned).
using SparseSolution = std::map<std::string, std::vector<COOFormat>>;
using DenseSolution = std::map<std::string, std::vector<DenseArray>>;
using Solution = std::variant<SparseSolution, DenseSolution>;
inline constexpr std::size_t kSparse = 0;
inline constexpr std::size_t kDense = 1;

struct Record {
    Solution solution;
    std::vector<std::uint64_t> num_occurrences;
};

inline bool is_dense(const Record& r) { return r.solution.index() == kDense; }
inline bool is_sparse(const Record& r) { return r.solution.index() == kSparse; }

// Field-wise equality; doubles by IEEE comparison (NaN unequal to itself); dense never equals sparse.
bool eq_dense_array(const DenseArray& a, const DenseArray& b);
bool eq_coo_format(const COOFormat& a, const COOFormat& b);
bool eq_record(const Record& a, const Record& b);

// "Record(solution={...}, num_occurrences=[...])", dense samples laid out like NumPy's arrays.
void fmt_record(std::string& out, const Record& r);
std::string record_to_string(const Record& r);
// One dense array's text (elided when it has 500 elements or more).
void fmt_dense_array(std::string& out, const DenseArray& a);

// The number of elements of a shape, or an error when the product does not fit in memory sizes.
Result<std::size_t> element_count(const std::vector<std::uint64_t>& shape);

// JSON form: {"solution":{"Sparse"|"Dense":{name:[sample,...]}},"num_occurrences":[...]}.
std::string record_to_json(const Record& r);
Result<Record> record_from_json(std::string_view text);

}  // namespace quenlith::model
