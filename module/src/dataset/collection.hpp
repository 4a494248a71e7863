#pragma once
// The two benchmark collections: where each archive comes from, how it is verified, where it is
// cached, and the operations on the cache folder.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "dataset/digest.hpp"
#include "dataset/download.hpp"
#include "dataset/download_error.hpp"
#include "dataset/io_error.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

enum class Collection { Miplib, Qplib };

struct CollectionInfo {
    const char* subfolder;     // below the data directory
    const char* suffix;        // of the instance files
    const char* setup_prefix;  // in front of a setup failure's text
};

const CollectionInfo& collection_info(Collection c);

// Where a collection's archive is fetched from and the digest it must have.
struct ArchiveSource {
    std::string url;
    std::optional<Sha256Digest> digest;  // none: the archive cannot be verified, so it is never fetched
    std::string ca_file;                 // empty: the system's certificate authorities
    std::chrono::seconds stall_limit = kStallLimit;
};

ArchiveSource archive_source(Collection c);

#ifdef QUENLITH_TEST_HOOKS
// Test builds only: points a collection at another server (a local one started by the tests).
void set_archive_source_for_tests(Collection c, ArchiveSource source);
void clear_archive_source_for_tests(Collection c);
#endif

// The collection's cache folder, set up on first use: when nothing exists at its path, the archive is
// downloaded, verified and extracted there. A failure is a value error "<setup prefix><failure text>",
// or the host's own exception when the interruption check left one pending. The download lets
// `lock` go while it waits on the network.
model::Result<std::string> setup_collection(Collection c, bool verbose, const InterruptCheck& interrupted,
                                            const CallerLock& lock);

// The instance names in `folder`: entries whose names end with `suffix`, the suffix stripped, in
// listing order. Fails only when the folder cannot be opened.
model::Result<std::vector<std::string>, IoError> list_instance_names(const std::string& folder,
                                                                   const std::string& suffix);

}  // namespace quenlith::dataset
