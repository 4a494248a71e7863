/*
 * Finds the per-user data folder and creates it with any missing parents. user_data_base takes an
 * absolute XDG_DATA_HOME, else HOME, else the home folder from the user database, joined with
 * ".local/share". dataset_data_dir appends "quenlith/dataset" to that base and creates the folder
 * only when nothing exists at the path.
 */
#include "dataset/data_dir.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quenlith::dataset {

namespace {

std::optional<std::string> non_empty_env(const char* name) {
    const char* v = std::getenv(name);
    // An unset or empty variable counts as absent, so an empty HOME falls through to the user
    // database.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> home_from_user_database() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf reports no size (-1), the buffer starts at 1024 bytes.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer is too small. It doubles (1024, 2048, …) while below 1 MiB; an
        // ERANGE at that size falls through and yields nothing.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
        return std::string(found->pw_dir);
    }
}

std::optional<std::string> user_data_base() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (auto xdg = non_empty_env("XDG_DATA_HOME"); xdg && (*xdg)[0] == '/') return xdg;
    auto home = non_empty_env("HOME");
    if (!home) home = home_from_user_database();
    if (!home) return std::nullopt;
    return join_path(*home, ".local/share");
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string join_path(const std::string& left, const std::string& right) {
    // An empty left gives right unchanged: join_path("", "x") is "x", and join_path("/a/", "b") is
    // "/a/b".
    if (left.empty() || left.back() == '/') return left + right;
    return left + "/" + right;
}

std::optional<IoError> create_dir_all(const std::string& path) {
    if (path.find('\0') != std::string::npos) return IoError::own(kNulInFileName);
    if (path.empty()) return IoError::from_errno(ENOENT);
    if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
    int err = errno;
    struct stat st;
    // EEXIST counts as success only when a directory stands there; a file of that name stays an
    // error.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    if (err != ENOENT) return IoError::from_errno(err);
    // A missing parent: create it first, then this folder.
    std::string::size_type cut = path.find_last_not_of('/');
    // The cut is the last slash before any trailing ones. For "/a/b/" that is the slash before
    // "b", so the parent is "/a".
    cut = cut == std::string::npos ? std::string::npos : path.rfind('/', cut);
    // With no slash, or only the leading root slash, there is no parent to create, so the ENOENT
    // is returned.
    if (cut == std::string::npos || cut == 0) return IoError::from_errno(err);
    if (auto e = create_dir_all(path.substr(0, cut))) return e;
    if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
    err = errno;
    // Another process may have created the folder between the two mkdir calls.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    return IoError::from_errno(err);
}

model::Result<std::string, DownloadError> dataset_data_dir() {
    auto base = user_data_base();
    if (!base) return DownloadError::of(DownloadError::Kind::DataDirNotFound);
    std::string dir = join_path(*base, "quenlith/dataset");
    // Any existing entry is returned as is, without checking that it is a directory.
    if (exists(dir)) return dir;
    if (auto e = create_dir_all(dir)) return DownloadError::io_error(std::move(*e));
    return dir;
}

}  // namespace quenlith::dataset
