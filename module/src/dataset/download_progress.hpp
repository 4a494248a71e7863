#pragma once
// The one-line progress display of an archive download.
#include <cstdint>
#include <string>

namespace quenlith::dataset {

// A size in whole units: 0 -> "0B", 1536 -> "1KB", the largest 64-bit value -> "15EB".
std::string format_byte_size(std::uint64_t bytes);

struct DownloadProgress {
    std::uint64_t downloaded = 0;  // body bytes received so far
    std::uint64_t total = 0;       // the response's Content-Length

    // "  1MB /  50MB (3.0%)": both sizes right-aligned in 5 characters, the share with one decimal.
    std::string text() const;
};

}  // namespace quenlith::dataset
