#include "dataset/extract.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dataset/data_dir.hpp"
#include "dataset/instance_name.hpp"
#include "dataset/zip/zip_archive.hpp"

namespace quenlith::dataset {

namespace {

std::optional<IoError> write_all(int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return IoError::from_errno(errno);
        if (n == 0) return IoError::own("failed to write whole buffer");
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Writes one entry's content to `path` as it is decompressed.
std::optional<IoError> write_entry(const OpenedZipEntry& entry, const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return IoError::from_errno(errno);
    std::optional<IoError> failure;
    try {
        failure = ZipArchive::read(entry, [fd](std::span<const std::uint8_t> piece) { return write_all(fd, piece); });
    } catch (...) {  // out of memory in a decompressor
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && !failure) failure = IoError::from_errno(errno);
    return failure;
}

// The file an entry is written to: the last component of its sanitized path, when the entry is a file
// whose path ends with the suffix and names an instance (a file named just the suffix names none).
std::optional<std::string> output_name(const std::string& name, const std::string& suffix) {
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return std::nullopt;  // a folder
    std::string path = sanitized_entry_path(name);
    if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    std::string file = path.substr(path.rfind('/') + 1);
    if (file.size() == suffix.size()) return std::nullopt;
    return file;
}

// The entries to be written may not declare more than the file system has room for, all together: a
// small archive can claim terabytes, or list one compressed block under many names.
std::optional<IoError> check_room(const ZipArchive& archive, const std::string& folder, const std::string& suffix) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < archive.size(); ++i) {
        std::uint64_t size = archive.entry(i).uncompressed_size;
        if (output_name(archive.entry(i).name, suffix)) total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
    }
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_frsize == 0 || total / fs.f_frsize <= fs.f_bavail)
        return std::nullopt;
    return IoError::from_errno(ENOSPC);
}

int remove_one(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

// Removes a folder we created, with everything in it.
void remove_tree(const std::string& path) { ::nftw(path.c_str(), &remove_one, 16, FTW_DEPTH | FTW_PHYS); }

std::optional<DownloadError> extract_into(std::span<const std::uint8_t> bytes, const std::string& folder,
                                          const std::string& suffix) {
    auto opened = ZipArchive::open(bytes);
    if (!opened.ok()) return DownloadError::zip_error(std::move(opened).error());
    const ZipArchive& archive = opened.value();
    if (auto e = check_room(archive, folder, suffix)) return DownloadError::io_error(*e);
    for (std::size_t i = 0; i < archive.size(); ++i) {
        auto entry = archive.open_entry(i);
        if (!entry.ok()) return DownloadError::zip_error(std::move(entry).error());
        auto file_name = output_name(archive.entry(i).name, suffix);
        if (!file_name) continue;
        // The name must be one a later load can open, and nothing else.
        if (auto reason = unsafe_name_reason(*file_name))
            return DownloadError::zip_error(ZipError::invalid("Invalid file name in archive: " + *reason));
        if (auto e = write_entry(entry.value(), join_path(folder, *file_name))) return DownloadError::io_error(*e);
    }
    return std::nullopt;
}

}  // namespace

std::string sanitized_entry_path(const std::string& name) {
    std::string cut = name.substr(0, name.find('\0'));
    for (char& c : cut)
        if (c == '\\') c = '/';
    std::string out;
    std::size_t start = 0;
    while (start <= cut.size()) {
        std::size_t end = cut.find('/', start);
        if (end == std::string::npos) end = cut.size();
        std::string_view part(cut.data() + start, end - start);
        if (!part.empty() && part != "." && part != "..") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    return out;
}

std::optional<DownloadError> extract_archive(std::span<const std::uint8_t> bytes, const std::string& target,
                                             const std::string& suffix) {
    std::string parent = target.substr(0, target.find_last_not_of('/') + 1);
    std::string::size_type slash = parent.rfind('/');
    std::string base = slash == std::string::npos ? parent : parent.substr(slash + 1);
    parent = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : parent.substr(0, slash));
    // A fresh folder beside the target, with the target's permissions (0777 before the umask). Its
    // parents are made only when missing, so a parent that is a plain file fails as the target would.
    std::string staging;
    std::random_device random;
    bool parents_made = false;
    for (int attempt = 0;; ++attempt) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "%ld-%08x", static_cast<long>(::getpid()), static_cast<unsigned>(random()));
        staging = join_path(parent, "." + base + ".partial-" + tag);
        if (::mkdir(staging.c_str(), 0777) == 0) break;
        int err = errno;
        if (err == ENOENT && !parents_made) {
            parents_made = true;
            if (auto e = create_dir_all(parent)) return DownloadError::io_error(*e);
            continue;
        }
        if (err != EEXIST || attempt == 100) return DownloadError::io_error(IoError::from_errno(err));
    }

    std::optional<DownloadError> failure;
    try {
        failure = extract_into(bytes, staging, suffix);
    } catch (...) {  // out of memory: the partial folder goes too
        remove_tree(staging);
        throw;
    }
    if (failure) {
        remove_tree(staging);
        return failure;
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        int err = errno;
        remove_tree(staging);
        // Another process completed the same cache meanwhile: theirs stands.
        if (err == ENOTEMPTY || err == EEXIST) return std::nullopt;
        return DownloadError::io_error(IoError::from_errno(err));
    }
    return std::nullopt;
}

}  // namespace quenlith::dataset
