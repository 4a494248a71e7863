#pragma once
// A ZIP archive read directly from bytes in memory: the central directory (ZIP64 included), and each
// entry's content streamed through stored, DEFLATE, bzip2 or Zstandard decompression with its CRC-32
// check.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataset/zip/zip_error.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

struct ZipEntry {
    std::string name;  // decoded: UTF-8 when flag bit 11 is set, otherwise code page 437
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
};

// An entry whose local header has been checked: its compressed bytes, ready to be decompressed.
struct OpenedZipEntry {
    const ZipEntry* entry = nullptr;
    std::span<const std::uint8_t> compressed;
};

// Takes an entry's decompressed content piece by piece; an error stops the reading.
using ContentSink = std::function<std::optional<IoError>(std::span<const std::uint8_t>)>;

class ZipArchive {
public:
    // Reads the end-of-central-directory record (and the ZIP64 records when present) and every central
    // directory header. The archive borrows `bytes`, which must outlive it.
    static model::Result<ZipArchive, ZipError> open(std::span<const std::uint8_t> bytes);

    std::size_t size() const { return entries_.size(); }
    const ZipEntry& entry(std::size_t i) const { return entries_[i]; }

    // Checks the entry's local header, refuses encrypted entries and unknown compression methods.
    model::Result<OpenedZipEntry, ZipError> open_entry(std::size_t i) const;

    // Hands the decompressed content to `sink` in pieces, as it is produced; a damaged stream, a size
    // other than the declared one, a CRC-32 mismatch or the sink's own error is an I/O failure. A
    // failure may come after pieces were handed on: the caller discards them.
    static std::optional<IoError> read(const OpenedZipEntry& e, const ContentSink& sink);

private:
    std::span<const std::uint8_t> bytes_;
    std::vector<ZipEntry> entries_;
};

}  // namespace quenlith::dataset
