/*
 * Checks a name before it becomes a file inside a dataset folder and returns the first reason it
 * is refused.
 */
#include "dataset/instance_name.hpp"

#include "dataset/io_error.hpp"

namespace quenlith::dataset {

std::optional<std::string> unsafe_name_reason(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::string(kNulInFileName);
    // Any "..", even one inside a longer name, is refused.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return "invalid instance name '" + std::string(name) +
               "': a name must not contain a path separator or \"..\"";
    return std::nullopt;
}

}  // namespace quenlith::dataset
