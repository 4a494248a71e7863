#pragma once
// The failures of setting up a dataset: finding the data directory, fetching the archive, checking
// its digest and unpacking it. Texts are produced when an error is displayed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataset/io_error.hpp"
#include "dataset/text.hpp"
#include "dataset/zip/zip_error.hpp"

namespace quenlith::dataset {

// A failure of the HTTP client.
struct HttpError {
    std::string url;                 // the final URL, or empty when it is not known
    std::string redirected_from;     // the first URL when the request was redirected
    std::uint32_t status = 0;        // a final status of 400 or above; 0 for a transport failure
    std::string kind;                // "Connection Failed", "Too Many Redirects", ...
    std::string detail;              // may be empty
    std::string cause;               // may be empty

    std::string text() const;
};

struct DownloadError {
    enum class Kind {
        DataDirNotFound,
        MissingContentLength,
        DigestMismatch,
        InvalidContentLength,
        Http,
        Zip,
        Io,
        Interrupted,
        DigestUnknown,
        BodyTooLong,
    };
    explicit DownloadError(Kind k) : kind(k) {}

    Kind kind;
    IntParseError parse_failure = IntParseError::Empty;
    std::shared_ptr<const HttpError> http;  // a heap allocation of its own: keeps the error small
    std::optional<ZipError> zip;
    IoError io;
    // The interrupting exception, already rendered by the caller as "<qualified name>: <str()>": the
    // dataset layer never holds interpreter objects, so the exception is released where it was caught.
    std::string interruption;

    static DownloadError of(Kind k) { return DownloadError{k}; }
    static DownloadError invalid_content_length(IntParseError f) {
        DownloadError e{Kind::InvalidContentLength};
        e.parse_failure = f;
        return e;
    }
    static DownloadError http_error(HttpError h) {
        DownloadError e{Kind::Http};
        e.http = std::make_shared<const HttpError>(std::move(h));
        return e;
    }
    static DownloadError zip_error(ZipError z) {
        DownloadError e{Kind::Zip};
        e.zip = std::move(z);
        return e;
    }
    static DownloadError io_error(IoError io) {
        DownloadError e{Kind::Io};
        e.io = std::move(io);
        return e;
    }
    static DownloadError interrupted(std::string text) {
        DownloadError e{Kind::Interrupted};
        e.interruption = std::move(text);
        return e;
    }

    std::string text() const;
};

}  // namespace quenlith::dataset
