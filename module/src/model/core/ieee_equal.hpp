#pragma once
#include <vector>

namespace quenlith::model {

// Same length and pairwise equal under IEEE comparison (NaN equals nothing, 0.0 equals -0.0).
inline bool eq_doubles(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace quenlith::model
