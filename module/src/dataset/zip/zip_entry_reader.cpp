// Decompression of one ZIP entry: stored, DEFLATE (zlib), bzip2 (libbz2) and Zstandard (libzstd), each
// bounded by the entry's declared size and followed by the CRC-32 check.
#include <bzlib.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <new>

#include "dataset/zip/zip_archive.hpp"

namespace quenlith::dataset {

namespace {

constexpr std::size_t kChunk = 1 << 16;
// Reserve no more than this up front: a declared size is a claim of the archive, not a fact.
constexpr std::uint64_t kMaxReserve = std::uint64_t{1} << 26;

IoError corrupt(const char* what) { return IoError::own(std::string("corrupt ") + what + " stream"); }
IoError too_long() { return IoError::own("entry content is longer than its declared size"); }

// Appends `n` produced bytes, refusing output beyond the declared size.
bool append(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t n, std::uint64_t limit) {
    if (n > limit - out.size()) return false;
    out.insert(out.end(), data, data + n);
    return true;
}

Expected<Done, IoError> inflate_into(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                     std::uint64_t limit) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> buffer(kChunk);
    std::size_t offered = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && offered < in.size()) {
            std::size_t n = std::min<std::size_t>(in.size() - offered, UINT_MAX);
            z.next_in = const_cast<Bytef*>(in.data() + offered);
            z.avail_in = static_cast<uInt>(n);
            offered += n;
        }
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        std::size_t produced = buffer.size() - z.avail_out;
        if (rc == Z_MEM_ERROR) {
            inflateEnd(&z);
            throw std::bad_alloc();
        }
        bool stalled = rc == Z_BUF_ERROR && z.avail_in == 0 && offered == in.size() && produced == 0;
        if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) || stalled) {
            inflateEnd(&z);
            return corrupt("deflate");
        }
        if (!append(out, buffer.data(), produced, limit)) {
            inflateEnd(&z);
            return too_long();
        }
    }
    inflateEnd(&z);
    return Done{};
}

Expected<Done, IoError> bunzip_into(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                    std::uint64_t limit) {
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> buffer(kChunk);
    std::size_t offered = 0;
    int rc = BZ_OK;
    while (rc != BZ_STREAM_END) {
        if (s.avail_in == 0 && offered < in.size()) {
            std::size_t n = std::min<std::size_t>(in.size() - offered, UINT_MAX);
            s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(in.data() + offered));
            s.avail_in = static_cast<unsigned>(n);
            offered += n;
        }
        s.next_out = reinterpret_cast<char*>(buffer.data());
        s.avail_out = static_cast<unsigned>(buffer.size());
        rc = BZ2_bzDecompress(&s);
        std::size_t produced = buffer.size() - s.avail_out;
        if (rc == BZ_MEM_ERROR) {
            BZ2_bzDecompressEnd(&s);
            throw std::bad_alloc();
        }
        bool stalled = rc == BZ_OK && s.avail_in == 0 && offered == in.size() && produced == 0;
        if ((rc != BZ_OK && rc != BZ_STREAM_END) || stalled) {
            BZ2_bzDecompressEnd(&s);
            return corrupt("bzip2");
        }
        if (!append(out, buffer.data(), produced, limit)) {
            BZ2_bzDecompressEnd(&s);
            return too_long();
        }
    }
    BZ2_bzDecompressEnd(&s);
    return Done{};
}

Expected<Done, IoError> unzstd_into(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                    std::uint64_t limit) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (!d) throw std::bad_alloc();
    std::vector<std::uint8_t> buffer(kChunk);
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    std::size_t rc = 1;
    while (rc != 0) {
        ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
        rc = ZSTD_decompressStream(d, &output, &input);
        bool stalled = !ZSTD_isError(rc) && rc != 0 && input.pos == input.size && output.pos == 0;
        if (ZSTD_isError(rc) || stalled) {
            ZSTD_freeDStream(d);
            return corrupt("zstd");
        }
        if (!append(out, buffer.data(), output.pos, limit)) {
            ZSTD_freeDStream(d);
            return too_long();
        }
    }
    ZSTD_freeDStream(d);
    return Done{};
}

}  // namespace

Expected<std::vector<std::uint8_t>, IoError> ZipArchive::read(const OpenedZipEntry& opened) {
    const ZipEntry& e = *opened.entry;
    std::uint64_t limit = std::min<std::uint64_t>(e.uncompressed_size, SIZE_MAX / 2);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(std::min(limit, kMaxReserve)));
    Expected<Done, IoError> status = Done{};
    switch (e.method) {
    case 0:
        if (!append(out, opened.compressed.data(), opened.compressed.size(), limit)) return too_long();
        break;
    case 8: status = inflate_into(opened.compressed, out, limit); break;
    case 12: status = bunzip_into(opened.compressed, out, limit); break;
    case 93: status = unzstd_into(opened.compressed, out, limit); break;
    default: return IoError::own("Compression method not supported");
    }
    if (!status.ok()) return std::move(status).error();
    if (out.size() != e.uncompressed_size) return IoError::own("entry content is shorter than its declared size");
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < out.size(); at += UINT_MAX)
        crc = static_cast<std::uint32_t>(
            crc32(crc, out.data() + at, static_cast<uInt>(std::min<std::size_t>(out.size() - at, UINT_MAX))));
    if (crc != e.crc32) return IoError::own("Invalid checksum");
    return out;
}

}  // namespace quenlith::dataset
