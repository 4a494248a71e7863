/*
 * Turns the dataset layer's failures into the text users see. An HTTP failure builds its text from
 * its own fields. A download error picks its text by kind and hands off to the nested error it
 * carries when there is one.
 */
#include "dataset/download_error.hpp"

namespace quenlith::dataset {

std::string HttpError::text() const {
    std::string out;
    // A nonzero status means the server answered, so only the URL, the status and any redirect
    // origin are shown; a 404 gives "<url>: status code 404".
    if (status != 0) {
        out = url + ": status code " + std::to_string(status);
        if (!redirected_from.empty()) out += " (redirected from " + redirected_from + ")";
        return out;
    }
    // A transport failure joins its non-empty parts with ": ".
    if (!url.empty()) out = url + ": ";
    out += kind;
    if (!detail.empty()) out += ": " + detail;
    if (!cause.empty()) out += ": " + cause;
    return out;
}

std::string DownloadError::text() const {
    switch (kind) {
    case Kind::DataDirNotFound: return "Data directory not found";
    case Kind::MissingContentLength: return "HTTP Response does not contains Content-Length header";
    case Kind::DigestMismatch: return "The SHA256 digest of the downloaded file does not match the expected value";
    case Kind::InvalidContentLength: return int_parse_error_text(parse_failure);
    case Kind::Http: return http ? http->text() : std::string("HTTP status error");
    case Kind::Zip: return zip ? zip->text() : std::string();
    case Kind::Io: return io.text();
    case Kind::Interrupted: return interruption;
    case Kind::DigestUnknown:
        return "No SHA256 digest of the archive is recorded, so a download cannot be verified";
    case Kind::BodyTooLong: return "HTTP Response body is longer than its Content-Length header";
    }
    return {};
}

}  // namespace quenlith::dataset
