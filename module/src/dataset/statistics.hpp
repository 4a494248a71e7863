#pragma once
// The published problem sizes of each benchmark collection, embedded in the program.
#include <array>
#include <cstdint>
#include <span>

#include "dataset/collection.hpp"

namespace quenlith::dataset {

// Counts in field order: variables, constraints, binary, integer, continuous, non-zeros.
struct StatRow {
    const char* name;
    std::uint64_t values[6];
};

extern const std::array<StatRow, 240> kMiplibStatistics;
extern const std::array<StatRow, 453> kQplibStatistics;

// The collection's rows and the names of its six fields (the two collections name the first two apart).
std::span<const StatRow> instance_statistics(Collection c);
const std::array<const char*, 6>& statistics_field_names(Collection c);

}  // namespace quenlith::dataset
