#pragma once
// Unpacking a verified dataset archive into its cache folder.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dataset/download_error.hpp"

namespace quenlith::dataset {

// The entry name with backslashes read as separators, cut at its first NUL, and only its normal
// components kept (no root, "", "." or ".."), joined with "/".
std::string sanitized_entry_path(const std::string& name);

// Writes every file entry whose sanitized path ends with `suffix` into `target`, flat, under the
// path's last component (a later entry of the same name wins). The files are written into a fresh
// sibling folder that is renamed to `target` once all are complete, so a failure leaves nothing that
// could pass for a complete cache.
std::optional<DownloadError> extract_archive(std::span<const std::uint8_t> bytes, const std::string& target,
                                             const std::string& suffix);

}  // namespace quenlith::dataset
