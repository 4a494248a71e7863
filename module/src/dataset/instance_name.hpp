#pragma once
// The one rule for names that become file names inside a dataset folder.
#include <optional>
#include <string>
#include <string_view>

namespace quenlith::dataset {

// Why `name` may not name a file of the dataset folder (a path separator, "..", or a NUL character
// could reach a file outside it), or nothing when it is safe.
std::optional<std::string> unsafe_name_reason(std::string_view name);

}  // namespace quenlith::dataset
