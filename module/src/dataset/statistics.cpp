#include "dataset/statistics.hpp"

namespace quenlith::dataset {

std::span<const StatRow> instance_statistics(Collection c) {
    if (c == Collection::Miplib) return kMiplibStatistics;
    return kQplibStatistics;
}

const std::array<const char*, 6>& statistics_field_names(Collection c) {
    static constexpr std::array<const char*, 6> kMiplib = {"variable", "constraint", "binary",
                                                           "integer", "continuous", "non_zero"};
    static constexpr std::array<const char*, 6> kQplib = {"variables", "constraints", "binary",
                                                          "integer", "continuous", "non_zero"};
    return c == Collection::Miplib ? kMiplib : kQplib;
}

}  // namespace quenlith::dataset
