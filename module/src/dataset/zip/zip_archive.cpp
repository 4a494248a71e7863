/*
 * Reads a ZIP archive held whole in memory. open finds the end-of-central-directory record and
 * switches to the ZIP64 end record when a locator precedes it. It then bounds-checks the directory
 * and turns each central header into a ZipEntry. open_entry checks an entry's local header and
 * returns its compressed bytes. The archive keeps only a span, so the bytes must outlive it and
 * every OpenedZipEntry, which also points into entries_.
 */
#include "dataset/zip/zip_archive.hpp"

#include <optional>

#include "dataset/zip/zip_entry_name.hpp"

namespace quenlith::dataset {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// The text used for any entry whose local header or data lies outside the bytes, reported as an
// I/O error.
constexpr const char* kBadSeek = "invalid seek to a negative or overflowing position";

// Little-endian reads at an offset already checked against the data's size.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}
std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}

// Written without adding offset and length, so huge values cannot wrap. With 100 bytes, offset 90
// and length 20 fail, since 20 exceeds the 10 bytes left.
bool fits(std::span<const std::uint8_t> b, std::uint64_t offset, std::uint64_t length) {
    return offset <= b.size() && length <= b.size() - offset;
}

// The end-of-central-directory record: searched backwards over the largest possible comment.
std::optional<std::size_t> find_end_record(std::span<const std::uint8_t> b) {
    // The caller ensures at least kEndSize bytes. The comment after the record is at most 0xFFFF
    // bytes, so the search covers that window backwards from the end, and the first match found is
    // the one nearest the end.
    std::size_t last = b.size() - kEndSize;
    std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    // at runs from last down to first inclusive; the post-decrement lets first be 0 without
    // wrapping.
    for (std::size_t at = last + 1; at-- > first;)
        if (u32(b, at) == kEndSignature) return at;
    return std::nullopt;
}

// Replaces the 32-bit fields that overflowed by their values from the ZIP64 extra field.
std::optional<ZipError> apply_zip64_extra(std::span<const std::uint8_t> extra, ZipEntry& e) {
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        std::uint16_t id = u16(extra, at);
        std::uint16_t length = u16(extra, at + 2);
        at += 4;
        if (length > extra.size() - at) break;  // a damaged extra block: keep what was read
        // The ZIP64 block holds 8-byte values only for fields whose 32-bit copy is 0xFFFFFFFF, in
        // the order uncompressed size, compressed size, local header offset. If only the
        // compressed size overflowed, its value is the block's first eight bytes.
        if (id == 0x0001) {
            auto field = extra.subspan(at, length);
            std::size_t pos = 0;
            auto take = [&](std::uint64_t& target) -> bool {
                if (pos + 8 > field.size()) return false;
                target = u64(field, pos);
                pos += 8;
                return true;
            };
            if (e.uncompressed_size == 0xFFFFFFFF && !take(e.uncompressed_size))
                return ZipError::invalid("Invalid Central Directory header");
            if (e.compressed_size == 0xFFFFFFFF && !take(e.compressed_size))
                return ZipError::invalid("Invalid Central Directory header");
            if (e.local_header_offset == 0xFFFFFFFF && !take(e.local_header_offset))
                return ZipError::invalid("Invalid Central Directory header");
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

model::Result<ZipArchive, ZipError> ZipArchive::open(std::span<const std::uint8_t> b) {
    // This also keeps find_end_record's size minus kEndSize from wrapping.
    if (b.size() < kEndSize) return ZipError::invalid("Invalid zip header");
    auto end = find_end_record(b);
    if (!end) return ZipError::invalid("Could not find central directory end");
    std::size_t e = *end;
    std::uint64_t disk = u16(b, e + 4);
    std::uint64_t cd_disk = u16(b, e + 6);
    std::uint64_t entries_on_disk = u16(b, e + 8);
    std::uint64_t count = u16(b, e + 10);
    std::uint64_t cd_size = u32(b, e + 12);
    std::uint64_t cd_offset = u32(b, e + 16);

    // ZIP64: a locator right before the end record points at the ZIP64 end record.
    if (e >= kZip64LocatorSize && u32(b, e - kZip64LocatorSize) == kZip64LocatorSignature) {
        std::size_t loc = e - kZip64LocatorSize;
        std::uint64_t zip64_end = u64(b, loc + 8);
        std::uint32_t total_disks = u32(b, loc + 16);
        // The locator's disk field and total disk count must describe a single-disk archive.
        if (u32(b, loc + 4) != 0 || total_disks > 1)
            return ZipError::unsupported("Support for multi-disk files is not implemented");
        // The ZIP64 end record must start no later than the locator that points at it.
        if (zip64_end > loc) return ZipError::invalid("File cannot contain ZIP64 central directory end");
        if (!fits(b, zip64_end, kZip64EndSize) || u32(b, zip64_end) != kZip64EndSignature)
            return ZipError::invalid("Could not find ZIP64 central directory end");
        std::size_t z = static_cast<std::size_t>(zip64_end);
        disk = u32(b, z + 16);
        cd_disk = u32(b, z + 20);
        entries_on_disk = u64(b, z + 24);
        count = u64(b, z + 32);
        cd_size = u64(b, z + 40);
        cd_offset = u64(b, z + 48);
        e = z;  // the central directory ends before the ZIP64 records
    } else if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
        // The plain record says its values overflowed, yet no ZIP64 locator precedes it.
        if (e >= kZip64LocatorSize) return ZipError::invalid("Invalid zip64 locator digital signature header");
        return ZipError::invalid("Could not find ZIP64 central directory end");
    }
    if (disk != 0 || cd_disk != 0 || entries_on_disk != count)
        return ZipError::unsupported("Support for multi-disk files is not implemented");
    // cd_offset plus cd_size must not pass e, the start of the end record in use. It is tested by
    // subtraction so the sum cannot wrap.
    if (cd_offset > e || cd_size > e - cd_offset)
        return ZipError::invalid("Invalid central directory size or offset");
    // Every header takes at least 46 bytes: a count that cannot fit is damage, not a reason to allocate.
    if (count > cd_size / kCentralSize) return ZipError::invalid("Invalid central directory size or offset");

    ZipArchive archive;
    archive.bytes_ = b;
    // The reserve is bounded by the check above: a 460-byte directory fits at most 10 headers, so
    // a count of 11 was already refused.
    archive.entries_.reserve(static_cast<std::size_t>(count));
    std::uint64_t at = cd_offset;
    std::uint64_t cd_end = cd_offset + cd_size;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Each header must lie inside both the data and the directory span computed from the end
        // record.
        if (!fits(b, at, kCentralSize) || at + kCentralSize > cd_end || u32(b, at) != kCentralSignature)
            return ZipError::invalid("Invalid Central Directory header");
        std::size_t h = static_cast<std::size_t>(at);
        ZipEntry entry;
        entry.flags = u16(b, h + 8);
        entry.method = u16(b, h + 10);
        entry.crc32 = u32(b, h + 16);
        entry.compressed_size = u32(b, h + 20);
        entry.uncompressed_size = u32(b, h + 24);
        std::uint64_t name_length = u16(b, h + 28);
        std::uint64_t extra_length = u16(b, h + 30);
        std::uint64_t comment_length = u16(b, h + 32);
        entry.local_header_offset = u32(b, h + 42);
        // The name, extra field and comment follow the fixed 46 bytes in that order. The whole
        // header must end inside the directory before any of them is read.
        std::uint64_t variable = name_length + extra_length + comment_length;
        if (at + kCentralSize + variable > cd_end) return ZipError::invalid("Invalid Central Directory header");
        auto name = b.subspan(h + kCentralSize, static_cast<std::size_t>(name_length));
        // Flag bit 0x0800 tells decode_entry_name that the name is UTF-8.
        entry.name = decode_entry_name(name, (entry.flags & 0x0800) != 0);
        auto extra = b.subspan(h + kCentralSize + name_length, static_cast<std::size_t>(extra_length));
        // Runs after the 32-bit sizes and offset are stored, since it only replaces those equal to
        // 0xFFFFFFFF.
        if (auto err = apply_zip64_extra(extra, entry)) return std::move(*err);
        archive.entries_.push_back(std::move(entry));
        at += kCentralSize + variable;
    }
    return archive;
}

model::Result<OpenedZipEntry, ZipError> ZipArchive::open_entry(std::size_t i) const {
    // i must index an entry read by open.
    const ZipEntry& e = entries_[i];
    if (!fits(bytes_, e.local_header_offset, kLocalSize)) return ZipError::io_error(IoError::own(kBadSeek));
    std::size_t h = static_cast<std::size_t>(e.local_header_offset);
    if (u32(bytes_, h) != kLocalSignature) return ZipError::invalid("Invalid local file header");
    if (e.flags & 0x0001) return ZipError::unsupported("Password required to decrypt file");
    switch (e.method) {
    // Only these four method numbers pass; any other is refused before the data is located.
    case 0: case 8: case 12: case 93: break;
    default: return ZipError::unsupported("Compression method not supported");
    }
    // The data starts after the local header's own name and extra lengths, which may differ from
    // the central ones. An offset of 100 with a 9-byte name and no extra field gives 100 + 30 + 9
    // = 139.
    std::uint64_t data = e.local_header_offset + kLocalSize + u16(bytes_, h + 26) + u16(bytes_, h + 28);
    // Compressed data reaching past the bytes is reported as a seek failure.
    if (!fits(bytes_, data, e.compressed_size)) return ZipError::io_error(IoError::own(kBadSeek));
    return OpenedZipEntry{&e, bytes_.subspan(static_cast<std::size_t>(data),
                                             static_cast<std::size_t>(e.compressed_size))};
}

}  // namespace quenlith::dataset
