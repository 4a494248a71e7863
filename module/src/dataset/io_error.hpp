#pragma once
// An I/O failure of the dataset layer: an operating-system error code, or a failure the layer
// detects itself (with its own fixed message).
#include <string>

namespace quenlith::dataset {

struct IoError {
    int code = 0;             // errno value; 0 when `message` holds the layer's own text
    std::string message;

    static IoError from_errno(int code) { return IoError{code, {}}; }
    static IoError own(std::string message) { return IoError{0, std::move(message)}; }

    // "No such file or directory (os error 2)", or the layer's own message.
    std::string text() const;
};

// The file-name check of every open/create: an embedded NUL cannot reach the operating system.
inline const char* kNulInFileName = "file name contained an unexpected NUL byte";

}  // namespace quenlith::dataset
