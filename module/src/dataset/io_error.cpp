#include "dataset/io_error.hpp"

#include <cstring>

namespace quenlith::dataset {

std::string IoError::text() const {
    if (code == 0) return message;
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* description = strerror_r(code, buffer, sizeof buffer);
    std::string out = std::string(description) + " (os error " + std::to_string(code) + ")";
    if (path) out += ": " + *path;
    return out;
}

model::Error model_error(const IoError& e) { return model::value_error(e.text()); }

}  // namespace quenlith::dataset
