#pragma once
// An I/O failure of the dataset layer: an operating-system error code, or a failure the layer
// detects itself (with its own fixed message).
#include <optional>
#include <string>

#include "model/core/result.hpp"

namespace quenlith::dataset {

struct IoError {
    int code = 0;             // errno value; 0 when `message` holds the layer's own text
    std::string message;
    std::optional<std::string> path;  // the file or folder that could not be opened, when it applies

    static IoError from_errno(int code) { return IoError{code, {}, {}}; }
    // A failure to open `path`: the text names the path, so that a user sees which file is missing.
    static IoError opening(int code, std::string path) { return IoError{code, {}, std::move(path)}; }
    static IoError own(std::string message) { return IoError{0, std::move(message), {}}; }

    // "No such file or directory (os error 2)", then ": " and the path for an open failure; or the
    // layer's own message.
    std::string text() const;
};

// The error raised: a value error with the text.
model::Error model_error(const IoError& e);

// The file-name check of every open/create: an embedded NUL cannot reach the operating system.
inline const char* kNulInFileName = "file name contained an unexpected NUL byte";

}  // namespace quenlith::dataset
