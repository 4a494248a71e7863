#pragma once
// Fetching a dataset archive over HTTPS into memory.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataset/download_error.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

// Asked between reads (and while a transfer stalls) whether the user interrupted the download; returns
// the text of the interruption when so. An interruption that must reach the caller as itself may stay
// pending where it was raised, with an empty text: the download only stops, and its caller raises it.
using InterruptCheck = std::function<std::optional<std::string>()>;

// The caller's own lock, which the transfer lets go while it waits on the network, so that the caller's
// other threads run meanwhile. It is held again to ask `interrupted` and once the transfer has ended;
// nothing else the transfer does needs it. Both empty: the lock, if any, stays held throughout. Once the
// process is ending (transfers_at_exit.hpp), a thread other than the one that ends it never takes the
// lock back: a download it was running does not return, and the thread waits for the end; one it would
// start fails at once, with the lock never let go.
struct CallerLock {
    std::function<void()> release;  // called by the thread that holds the lock
    std::function<void()> acquire;  // called by the same thread, after its release
};

// Parses a Content-Length value: an optional "+", then decimal digits only, at most 2^64 - 1.
model::Result<std::uint64_t, IntParseError> parse_content_length(std::string_view text);

// How long a transfer may go without receiving a byte before it fails.
constexpr std::chrono::seconds kStallLimit{60};
// How many bytes per second a transfer must receive on average, over the low-speed time, not to fail.
constexpr std::uint64_t kLowSpeedLimit = 1024;
constexpr std::chrono::seconds kLowSpeedTime{60};

struct DownloadRequest {
    std::string url;
    bool verbose = false;          // write the progress line to standard output
    InterruptCheck interrupted;    // may be empty: never interrupted
    CallerLock lock;               // may be empty: nothing to let go
    std::string ca_file;           // trusted certificate authorities; empty: the system's own
    std::chrono::seconds stall_limit = kStallLimit;
    std::chrono::seconds low_speed_time = kLowSpeedTime;
};

// One GET of the URL (HTTPS only, redirects to HTTPS only, at most 5), the body collected in memory as
// sent: no transfer encoding is asked for or decoded, and the body may not outrun its Content-Length.
model::Result<std::vector<std::uint8_t>, DownloadError> dataset_download(const DownloadRequest& request);

}  // namespace quenlith::dataset
