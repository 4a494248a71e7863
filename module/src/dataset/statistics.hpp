#pragma once
// The published problem sizes of each benchmark collection, embedded in the program as JSON text and
// read on every request.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/collection.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

// One instance's counts in field order: variables, constraints, binary, integer, continuous, non-zeros.
struct Stat {
    std::string name;
    std::array<std::uint64_t, 6> values{};
};

// The names of the six fields (the two collections name the first two apart).
const std::array<const char*, 6>& statistics_field_names(Collection c);

// Reads a table: one JSON object from instance name to a record, either an object with the six
// fields by name (other members skipped) or an array of the six values. A later row of the same name
// replaces an earlier one. Failures are the JSON reader's texts, the record called "struct Stat".
model::Result<std::vector<Stat>> read_statistics_table(std::string_view json,
                                                       const std::array<const char*, 6>& fields);

// The collection's own table.
model::Result<std::vector<Stat>> instance_statistics(Collection c);

}  // namespace quenlith::dataset
