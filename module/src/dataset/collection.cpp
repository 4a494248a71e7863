#include "dataset/collection.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "dataset/data_dir.hpp"
#include "dataset/extract.hpp"
#include "dataset/transfers_at_exit.hpp"

namespace quenlith::dataset {

namespace {

constexpr CollectionInfo kMiplib{"miplib", ".mps.gz", "Failed to setup MIPLIB dataset: "};
constexpr CollectionInfo kQplib{"qplib", ".qplib", "Failed to setup QPLIB dataset: "};

// The MIPLIB 2017 benchmark archive (332,664,623 bytes). MIPLIB publishes no digest; this one is
// pinned by independent benchmark harnesses.
constexpr Sha256Digest kMiplibDigest = {
    0xc7, 0x56, 0xee, 0xfd, 0x54, 0x4d, 0x83, 0xb3, 0x18, 0x09, 0x30, 0x6b, 0x45, 0xd3, 0x54, 0x9a,
    0x1a, 0x5b, 0x93, 0x78, 0xe6, 0xaa, 0x78, 0xb6, 0x87, 0x38, 0xb1, 0xa3, 0xb6, 0xa4, 0x18, 0xfa,
};

ArchiveSource default_source(Collection c) {
    if (c == Collection::Miplib)
        return {"https://miplib.zib.de/downloads/benchmark.zip", kMiplibDigest, {}, kStallLimit, kLowSpeedTime};
    // No digest of the QPLIB archive is recorded yet: it cannot be verified, so it is not fetched.
    return {"https://qplib.zib.de/qplib.zip", std::nullopt, {}, kStallLimit, kLowSpeedTime};
}

#ifdef QUENLITH_TEST_HOOKS
std::optional<ArchiveSource> test_sources[2];
#endif

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

const CollectionInfo& collection_info(Collection c) { return c == Collection::Miplib ? kMiplib : kQplib; }

ArchiveSource archive_source(Collection c) {
#ifdef QUENLITH_TEST_HOOKS
    if (auto& s = test_sources[static_cast<int>(c)]) return *s;
#endif
    return default_source(c);
}

#ifdef QUENLITH_TEST_HOOKS
void set_archive_source_for_tests(Collection c, ArchiveSource source) {
    test_sources[static_cast<int>(c)] = std::move(source);
}

void clear_archive_source_for_tests(Collection c) { test_sources[static_cast<int>(c)].reset(); }
#endif

namespace {

model::Result<std::string, DownloadError> fetch_collection(Collection c, bool verbose,
                                                           const InterruptCheck& interrupted,
                                                           const CallerLock& lock) {
    auto data_dir = dataset_data_dir();
    if (!data_dir.ok()) return std::move(data_dir).error();
    std::string folder = join_path(data_dir.value(), collection_info(c).subfolder);
    // The existence of the folder is the whole cache test.
    if (exists(folder)) return folder;

    ArchiveSource source = archive_source(c);
    if (!source.digest) return DownloadError::of(DownloadError::Kind::DigestUnknown);
    auto bytes = dataset_download(DownloadRequest{source.url, verbose, interrupted, lock, source.ca_file,
                                                  source.stall_limit, source.low_speed_time});
    if (!bytes.ok()) return std::move(bytes).error();
    if (auto e = verify_sha256(bytes.value(), *source.digest)) return std::move(*e);
    if (auto e = extract_archive(bytes.value(), folder, collection_info(c).suffix)) return std::move(*e);
    return folder;
}

}  // namespace

model::Result<std::string> setup_collection(Collection c, bool verbose, const InterruptCheck& interrupted,
                                            const CallerLock& lock) {
    // However the set-up ends, the thread keeps no share of the cryptography library's state.
    struct Release {
        ~Release() { release_thread_crypto_state(); }
    } release;
    auto folder = fetch_collection(c, verbose, interrupted, lock);
    if (folder.ok()) return std::move(folder).value();
    const DownloadError& e = folder.error();
    // An interruption left pending where it was raised reaches the caller as itself.
    if (e.kind == DownloadError::Kind::Interrupted && e.interruption.empty())
        return model::Error{model::ErrorKind::Host, "the download of the dataset was interrupted"};
    return model::value_error(collection_info(c).setup_prefix + e.text());
}

model::Result<std::vector<std::string>, IoError> list_instance_names(const std::string& folder,
                                                                   const std::string& suffix) {
    if (folder.find('\0') != std::string::npos) return IoError::own(kNulInFileName);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return IoError::opening(errno, folder);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;  // the end, or a failure part-way: the names so far stand
        std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    ::closedir(dir);
    return names;
}

}  // namespace quenlith::dataset
