#pragma once
// The per-user folder under which every benchmark collection is cached.
#include <optional>
#include <string>

#include "dataset/download_error.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

// Joins two path parts with one "/" between them (none added when `left` already ends with one).
std::string join_path(const std::string& left, const std::string& right);

// Creates `path` and its missing parents (mode 0777 before the umask); a folder that already exists,
// or that another process creates meanwhile, is not an error.
std::optional<IoError> create_dir_all(const std::string& path);

// "$XDG_DATA_HOME" (when absolute) or "$HOME/.local/share" (the home folder from the environment, else
// from the user database), joined with "quenlith/dataset"; created when nothing exists there yet.
// Fails with DataDirNotFound when no base folder can be found, or Io when creating the folder fails.
model::Result<std::string, DownloadError> dataset_data_dir();

}  // namespace quenlith::dataset
