#pragma once
// Fetching a dataset archive over HTTPS into memory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataset/download_error.hpp"
#include "dataset/expected.hpp"

namespace quenlith::dataset {

// Asked between reads (and while a transfer stalls) whether the user interrupted the download; returns
// the text of the interruption when so.
using InterruptCheck = std::function<std::optional<std::string>()>;

// Parses a Content-Length value: an optional "+", then decimal digits only, at most 2^64 - 1.
Expected<std::uint64_t, IntegerParseFailure> parse_content_length(std::string_view text);

struct DownloadRequest {
    std::string url;
    bool verbose = false;          // write the progress line to standard output
    InterruptCheck interrupted;    // may be empty: never interrupted
    std::string ca_file;           // trusted certificate authorities; empty: the system's own
};

// One GET of the URL (HTTPS only, redirects to HTTPS only, at most 5), the body collected in memory.
Expected<std::vector<std::uint8_t>, DownloadError> dataset_download(const DownloadRequest& request);

}  // namespace quenlith::dataset
