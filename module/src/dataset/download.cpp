#include "dataset/download.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>

#include "dataset/download_progress.hpp"
#include "dataset/transfers_at_exit.hpp"

namespace quenlith::dataset {

model::Result<std::uint64_t, IntParseError> parse_content_length(std::string_view text) {
    // A lone "+" counts as empty, and a character that is not a digit wins over a value too large.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return IntParseError::Empty;
    if (!std::all_of(text.begin(), text.end(), is_digit)) return IntParseError::InvalidDigit;
    std::uint64_t value = 0;
    if (IntParseError e = parse_u64(text, value); e != IntParseError::None) return e;
    return value;
}

namespace {

constexpr std::size_t kReadSize = 4096;
constexpr std::chrono::milliseconds kCheckInterval{50};
constexpr int kSamplesPerWindow = 64;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string info_string(CURL* h, CURLINFO what) {
    char* s = nullptr;
    if (curl_easy_getinfo(h, what, &s) == CURLE_OK && s) return s;
    return {};
}

using Clock = std::chrono::steady_clock;

// A failure of the network that the transfer itself finds, rather than the client.
DownloadError network_failure(std::string url, std::string detail) {
    HttpError e;
    e.url = std::move(url);
    e.kind = "Network Error";
    e.detail = std::move(detail);
    return DownloadError::http_error(std::move(e));
}

// The caller's lock during one transfer: let go while the client runs, held again only for the
// interruption check.
class LockState {
public:
    explicit LockState(const CallerLock& lock) : lock_(lock) {}
    bool released() const { return released_; }
    void release() {
        if (released_ || !lock_.release || !lock_.acquire) return;
        lock_.release();
        released_ = true;
    }
    void acquire() {
        if (!released_) return;
        lock_.acquire();
        released_ = false;
    }

private:
    const CallerLock& lock_;
    bool released_ = false;
};

// The lock held for a scope, and let go again after it if it was let go before.
class Held {
public:
    explicit Held(LockState& s) : state_(s), was_released_(s.released()) { state_.acquire(); }
    ~Held() {
        if (was_released_) state_.release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    LockState& state_;
    bool was_released_;
};

// State shared by the client's callbacks for one transfer.
struct Transfer {
    explicit Transfer(const DownloadRequest& r) : request(&r), lock(r.lock) {}

    const DownloadRequest* request;
    LockState lock;
    CURL* handle = nullptr;
    std::vector<std::string> headers;  // header lines of the latest response
    bool headers_complete = false;      // its blank line, which ends them, has arrived
    bool body_started = false;
    DownloadProgress progress;
    std::vector<std::uint8_t> body;
    std::optional<DownloadError> failure;  // set by a callback that stopped the transfer
    std::exception_ptr escaped;             // an exception raised inside a callback
    Clock::time_point last_received = Clock::now();
    std::optional<Clock::time_point> last_check;  // of an interruption
    std::uint64_t received = 0;                   // header and body bytes
    // The bytes received by points in time: one sample per slot of arrivals, a slot lasting at most a
    // kSamplesPerWindow-th of the low-speed time, taken at its last arrival so that it counts exactly
    // the bytes received by then. The first is the newest that lies a whole low-speed time back, once
    // one does; the rest are newer, so about kSamplesPerWindow are kept.
    struct Sample {
        Clock::time_point at;
        std::uint64_t received;
    };
    std::deque<Sample> samples;
    Clock::time_point slot_opened;  // the first arrival of the newest sample's slot

    // While the body streams, at most once per kCheckInterval: each check takes the caller's lock
    // back, which waits while another of the caller's threads holds it. The last check always runs.
    bool check_interrupt(bool always = false) {
        if (!request->interrupted) return true;
        Clock::time_point now = Clock::now();
        if (!always && last_check && now - *last_check < kCheckInterval) return true;
        last_check = now;
        std::optional<std::string> text;
        {
            Held held(lock);
            text = request->interrupted();
        }
        if (text) {
            failure = DownloadError::interrupted(std::move(*text));
            return false;
        }
        return true;
    }

    // Through the program's own standard-output stream, not the interpreter's: it needs no caller's lock.
    void show_progress() const {
        if (!request->verbose) return;
        std::string line = progress.text();
        std::fputc('\r', stdout);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }

    // The Content-Length of the response whose body begins: missing or invalid stops the transfer.
    bool start_body() {
        if (body_started) return !failure;
        body_started = true;
        for (const std::string& line : headers) {
            std::string_view view(line);
            auto colon = view.find(':');
            if (colon == std::string_view::npos) continue;
            if (!equals_ignoring_case(trim(view.substr(0, colon)), "content-length")) continue;
            auto parsed = parse_content_length(trim(view.substr(colon + 1)));
            if (!parsed.ok()) {
                failure = DownloadError::invalid_content_length(parsed.error());
                return false;
            }
            progress.total = parsed.value();
            return true;
        }
        failure = DownloadError::of(DownloadError::Kind::MissingContentLength);
        return false;
    }

    // The body may not outrun its Content-Length, neither as sent nor with `incoming` more bytes taken:
    // with a chunked transfer the client itself ignores the header and would read on without end, and
    // the bytes taken are all held in memory.
    bool within_length(std::size_t incoming = 0) {
        if (failure) return false;
        if (!body_started) return true;
        curl_off_t sent = 0;
        bool sent_known = curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &sent) == CURLE_OK;
        // `downloaded` never passes `total`, so the difference cannot wrap.
        if (incoming <= progress.total - progress.downloaded &&
            (!sent_known || static_cast<std::uint64_t>(sent) <= progress.total))
            return true;
        failure = DownloadError::of(DownloadError::Kind::BodyTooLong);
        return false;
    }

    // Stops the transfer with a network error about the URL reached last.
    bool fail_network(std::string detail) {
        std::string url = info_string(handle, CURLINFO_EFFECTIVE_URL);
        failure = network_failure(url.empty() ? request->url : std::move(url), std::move(detail));
        return false;
    }

    // A server that stops sending (before or within the body) would hold the transfer for ever: one
    // that sends no byte for the stall limit fails the request.
    bool check_stall() {
        if (failure) return false;
        if (Clock::now() - last_received < request->stall_limit) return true;
        return fail_network("no data received for " + std::to_string(request->stall_limit.count()) + " seconds");
    }

    // One that sends a byte now and then, just inside the stall limit, would too: from one low-speed
    // time after the first byte on, fewer than kLowSpeedLimit per second on average over the last
    // low-speed time fail the request. Judged as `n` bytes arrive and on every tick of the client, so
    // also between bursts; a transfer that receives nothing at all is the stall limit's. The bytes
    // since the newest sample that lies a window back are the window's bytes plus at most one slot's:
    // a stream at the limit is never cut, and bursts below it are measured over about one window.
    bool check_speed(std::size_t n) {
        if (failure) return false;
        Clock::time_point now = Clock::now();
        auto window = std::chrono::duration_cast<Clock::duration>(request->low_speed_time);
        if (n > 0) {
            received += n;
            if (!samples.empty() && now - slot_opened < window / kSamplesPerWindow) {
                samples.back() = {now, received};
            } else {
                samples.push_back({now, received});
                slot_opened = now;
            }
        }
        while (samples.size() > 1 && samples[1].at <= now - window) samples.pop_front();
        if (samples.empty() || now - samples.front().at < window) return true;
        auto least = kLowSpeedLimit * static_cast<std::uint64_t>(request->low_speed_time.count());
        if (received - samples.front().received >= least) return true;
        return fail_network("fewer than " + std::to_string(kLowSpeedLimit) + " bytes per second received over " +
                            std::to_string(request->low_speed_time.count()) + " seconds");
    }

    // One read of at most kReadSize bytes; false stops the transfer.
    bool take(const std::uint8_t* data, std::size_t n) {
        if (!check_interrupt()) return false;
        progress.downloaded += n;
        show_progress();
        body.insert(body.end(), data, data + n);
        return true;
    }
};

// The client's callbacks run inside its C code: no exception may unwind through it. One that escapes
// a callback stops the transfer and is thrown again once the client has returned.
template <class R, class F>
R guarded(Transfer* t, R stop, F body) {
    try {
        return body();
    } catch (...) {
        t->escaped = std::current_exception();
        return stop;
    }
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    return guarded(t, std::size_t{0}, [&] {
        t->last_received = Clock::now();
        if (!t->check_speed(size * count)) return std::size_t{0};
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect)
            t->headers.clear();
            t->headers_complete = false;
        }
        if (line == "\r\n" || line == "\n") t->headers_complete = true;
        t->headers.push_back(std::move(line));
        return size * count;
    });
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    return guarded(t, std::size_t{CURL_WRITEFUNC_ERROR}, [&] {
        std::size_t n = size * count;
        t->last_received = Clock::now();
        if (!t->start_body() || !t->within_length(n) || !t->check_speed(n)) return std::size_t{CURL_WRITEFUNC_ERROR};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        for (std::size_t at = 0; at < n; at += kReadSize)
            if (!t->take(bytes + at, std::min(kReadSize, n - at))) return std::size_t{CURL_WRITEFUNC_ERROR};
        return n;
    });
}

// Called by the client about once a second even while no data arrives: an interrupt stops a stalled
// transfer too, and so do the stall limit and, between bursts, the low-speed limit.
int on_tick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return guarded(t, 1, [&] {
        return t->check_interrupt() && t->within_length() && t->check_stall() && t->check_speed(0) ? 0 : 1;
    });
}

const char* kind_text(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT: return "Bad URL";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unknown Scheme";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Dns Failed";
    case CURLE_TOO_MANY_REDIRECTS: return "Too Many Redirects";
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return "Connection Failed";
    case CURLE_WEIRD_SERVER_REPLY: return "Bad Header";
    case CURLE_HTTP_RETURNED_ERROR: return "HTTP status error";
    default: return "Network Error";
    }
}

// Failures while the body streams: the read stops and the bytes so far are kept (a short body then
// fails the digest check).
bool is_read_failure(CURLcode code) {
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_BAD_CONTENT_ENCODING ||
           code == CURLE_HTTP2_STREAM || code == CURLE_HTTP2 || code == CURLE_GOT_NOTHING;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyHandle {
    CURL* h = curl_easy_init();
    ~EasyHandle() {
        if (h) curl_easy_cleanup(h);
    }
};

// The transfer runs in a multi handle of its own, as the client's one-call transfer does, so that
// another thread can end its wait on the network at once (curl_multi_wakeup).
struct MultiHandle {
    CURLM* m = curl_multi_init();
    CURL* added = nullptr;
    ~MultiHandle() {
        if (added) curl_multi_remove_handle(m, added);
        if (m) curl_multi_cleanup(m);
    }
};

// The client's one-call transfer, step by step: a wait of at most `wait_ms` between steps, the same
// result. It stops without another step once the end of the process asks it to.
CURLcode perform(CURL* h, MultiHandle& multi, const TransferInFlight& in_flight, int wait_ms) noexcept {
    CURLMcode mcode = curl_multi_add_handle(multi.m, h);
    if (mcode == CURLM_OK) multi.added = h;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && mcode == CURLM_OK) {
        if (in_flight.stop_requested()) return CURLE_ABORTED_BY_CALLBACK;
        int still_running = 0;
        mcode = curl_multi_poll(multi.m, nullptr, 0, wait_ms, nullptr);
        if (mcode == CURLM_OK && in_flight.stop_requested()) return CURLE_ABORTED_BY_CALLBACK;
        if (mcode == CURLM_OK) mcode = curl_multi_perform(multi.m, &still_running);
        if (mcode == CURLM_OK && !still_running) {
            int queued = 0;
            if (CURLMsg* msg = curl_multi_info_read(multi.m, &queued)) {
                result = msg->data.result;
                done = true;
            }
        }
    }
    if (mcode != CURLM_OK) result = mcode == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
    return result;
}

}  // namespace

model::Result<std::vector<std::uint8_t>, DownloadError> dataset_download(const DownloadRequest& request) {
    global_init();
    EasyHandle easy;
    if (!easy.h) throw std::bad_alloc();
    CURL* h = easy.h;
    Transfer t(request);
    t.handle = h;
    char error_buffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    // The archive is a ZIP already: no transfer encoding is asked for, and one sent all the same is not
    // decoded (an encoded body then fails the digest) rather than unpacked into memory without bound.
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "quenlith/" QUENLITH_VERSION);  // the version the build passes in
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_tick);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    MultiHandle multi;
    if (!multi.m) throw std::bad_alloc();
    // Counted from here until the lock is held again; left before the multi handle goes.
    TransferInFlight in_flight([m = multi.m] { curl_multi_wakeup(m); });
    // The process is ending, and this thread still holds the lock: the transfer does not start, and the
    // request fails at once, as one whose network failed, without letting the lock go.
    if (!in_flight.admitted()) return network_failure(request.url, "the program is ending");
    // Everything the client does in here, waiting on the network included, runs without the caller's
    // lock: its callbacks take it back only to ask about an interruption.
    t.lock.release();
    // A signal ends the wait on the network early, but the interruption check it leads to is skipped
    // when one ran less than kCheckInterval before: where there is a check, the wait lasts at most one
    // such interval rather than the client's second, so that Ctrl-C acts within a tenth of a second.
    int wait_ms = request.interrupted ? static_cast<int>(kCheckInterval.count()) : 1000;
    CURLcode code = perform(h, multi, in_flight, wait_ms);
    // Once the process is ending, the caller's lock may be gone, or its taking end this thread where it
    // stands: a thread whose transfer it stopped (or that ended meanwhile) never asks for it again.
    if (!in_flight.may_take_lock_back()) wait_for_process_end();
    t.lock.acquire();
    in_flight.leave();
    if (t.escaped) std::rethrow_exception(t.escaped);
    if (t.failure) return std::move(*t.failure);

    // A failure before the headers are complete is the request's failure, not a short body.
    bool body_read_failed = code != CURLE_OK && is_read_failure(code) && (t.body_started || t.headers_complete);
    if (code != CURLE_OK && !body_read_failed) {
        HttpError e;
        long redirects = 0;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
        e.url = info_string(h, CURLINFO_EFFECTIVE_URL);
        if (e.url.empty()) e.url = request.url;
        if (code == CURLE_HTTP_RETURNED_ERROR) {
            long status = 0;
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
            e.status = static_cast<std::uint32_t>(status);
            if (redirects > 0) e.redirected_from = request.url;
            return DownloadError::http_error(std::move(e));
        }
        e.kind = kind_text(code);
        e.detail = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
        return DownloadError::http_error(std::move(e));
    }
    // A response without body bytes still has to announce its length.
    if (!t.start_body() || !t.within_length()) return std::move(*t.failure);
    if (body_read_failed) return std::move(t.body);
    // The final read, of zero bytes: the interrupt check and the progress line once more.
    if (!t.check_interrupt(true)) return std::move(*t.failure);
    t.show_progress();
    return std::move(t.body);
}

}  // namespace quenlith::dataset
