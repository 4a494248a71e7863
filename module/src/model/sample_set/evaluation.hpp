#pragma once
// The classic evaluation: per-sample energies, objectives, constraint violations and values, and
// penalties. The fields are independent: no length or name is compared with another field.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/core/result.hpp"

namespace quenlith::model {

using NamedValues = std::map<std::string, std::vector<double>>;               // ordered by the names' bytes
using IndexTuples = std::vector<std::vector<std::uint64_t>>;

struct Evaluation {
    std::vector<double> energy;
    std::vector<double> objective;
    NamedValues constraint_violations;
    std::map<std::string, IndexTuples> constraint_forall;
    std::vector<NamedValues> constraint_values;  // one map per sample
    NamedValues penalty;
};

bool eq_evaluation(const Evaluation& a, const Evaluation& b);

// The text forms: repr shows all six fields, str leaves out constraint_forall and constraint_values.
std::string evaluation_repr(const Evaluation& e);
std::string evaluation_str(const Evaluation& e);

// The column count of a constraint's index tuples (those of the first tuple); TypeError
// "invalid length: n, but expected m" when a later tuple differs.
Result<std::size_t> forall_columns(const IndexTuples& tuples);

std::string evaluation_to_json(const Evaluation& e);
Result<Evaluation> evaluation_from_json(std::string_view text);

}  // namespace quenlith::model
