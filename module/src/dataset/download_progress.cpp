#include "dataset/download_progress.hpp"

#include <charconv>

namespace quenlith::dataset {

std::string format_byte_size(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes >>= 10;
        ++unit;
    }
    return std::to_string(bytes) + kUnits[unit];
}

namespace {
std::string right_aligned(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}
}  // namespace

std::string DownloadProgress::text() const {
    // Zero of zero is NaN, shown as such.
    double share = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
    // to_chars ignores the process locale, which would turn the point into a comma under printf.
    char buffer[64];
    const std::string percent =
        share != share ? std::string("NaN")
                       : std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, share,
                                                           std::chars_format::fixed, 1).ptr);
    return right_aligned(format_byte_size(downloaded), 5) + " / " + right_aligned(format_byte_size(total), 5) +
           " (" + percent + "%)";
}

}  // namespace quenlith::dataset
