// Decompression of one ZIP entry: stored, DEFLATE (zlib), bzip2 (libbz2) and Zstandard (libzstd), each
// streamed in pieces, bounded by the entry's declared size and followed by the CRC-32 check.
#include <bzlib.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>

#include "dataset/zip/zip_archive.hpp"

namespace quenlith::dataset {

namespace {

// 65536 bytes: the size of each decompression output buffer and of each slice of a stored entry.
// One piece handed to the sink is never larger than this.
constexpr std::size_t kChunk = 1 << 16;

IoError corrupt(const char* what) { return IoError::own(std::string("corrupt ") + what + " stream"); }
IoError too_long() { return IoError::own("entry content is longer than its declared size"); }

// Where decompressed content goes, piece by piece: counted against the declared size, checksummed, and
// handed on. Nothing is held here, so an entry needs no more memory than one piece, whatever it claims.
class ContentOutput {
public:
    ContentOutput(std::uint64_t limit, const ContentSink& sink) : limit_(limit), sink_(sink) {}

    std::optional<IoError> put(const std::uint8_t* data, std::size_t n) {
        if (n == 0) return std::nullopt;
        // limit_ - produced_ cannot wrap, because produced_ only grows once n fits. Example: limit
        // 100, produced 90, n 20 gives 20 > 10, so the entry is rejected before the checksum or
        // the sink sees the piece.
        if (n > limit_ - produced_) return too_long();
        // zlib's crc32 takes a uInt length, so a piece longer than UINT_MAX is checksummed in
        // slices. Chaining crc_ through each call gives the same value as one call over the whole
        // piece.
        for (std::size_t at = 0; at < n; at += UINT_MAX)
            crc_ = static_cast<std::uint32_t>(
                crc32(crc_, data + at, static_cast<uInt>(std::min<std::size_t>(n - at, UINT_MAX))));
        produced_ += n;
        // The sink's own error is returned as it is, after the piece has already been counted and
        // checksummed.
        return sink_(std::span<const std::uint8_t>(data, n));
    }

    std::uint64_t produced() const { return produced_; }
    std::uint32_t crc() const { return crc_; }

private:
    std::uint64_t limit_;
    // Only a reference is kept, so the sink must outlive this object. In read, both live for the
    // one call.
    const ContentSink& sink_;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
};

// An empty input produces no pieces at all, so the size check in read decides the outcome.
std::optional<IoError> copy_stored(std::span<const std::uint8_t> in, ContentOutput& out) {
    for (std::size_t at = 0; at < in.size(); at += kChunk)
        if (auto e = out.put(in.data() + at, std::min(kChunk, in.size() - at))) return e;
    return std::nullopt;
}

std::optional<IoError> inflate_into(std::span<const std::uint8_t> in, ContentOutput& out) {
    z_stream z{};
    // A negative window size selects raw DEFLATE with no zlib header or trailer, which is how ZIP
    // stores it. Any failure to initialise is treated as an allocation failure.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> buffer(kChunk);
    std::size_t offered = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // avail_in is a uInt, so the input is offered in slices of at most UINT_MAX bytes. The
        // next slice is offered only after zlib has used up the previous one.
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
        // Z_BUF_ERROR only means no progress could be made, so it is usually tolerated. When all
        // input has been consumed and nothing came out, the stream is truncated. Without this
        // check the loop would never end.
        bool stalled = rc == Z_BUF_ERROR && z.avail_in == 0 && offered == in.size() && produced == 0;
        if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) || stalled) {
            inflateEnd(&z);
            return corrupt("deflate");
        }
        if (auto e = out.put(buffer.data(), produced)) {
            inflateEnd(&z);
            return e;
        }
    }
    // The loop ends only at Z_STREAM_END. Any input left after the end of the stream is not looked
    // at.
    inflateEnd(&z);
    return std::nullopt;
}

std::optional<IoError> bunzip_into(std::span<const std::uint8_t> in, ContentOutput& out) {
    bz_stream s{};
    // Verbosity 0 and small set to 0: quiet decoding, without libbz2's slower low-memory mode.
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
        // This is the same truncation test as for DEFLATE. libbz2 reports no progress as BZ_OK,
        // not as a separate code.
        bool stalled = rc == BZ_OK && s.avail_in == 0 && offered == in.size() && produced == 0;
        if ((rc != BZ_OK && rc != BZ_STREAM_END) || stalled) {
            BZ2_bzDecompressEnd(&s);
            return corrupt("bzip2");
        }
        if (auto e = out.put(buffer.data(), produced)) {
            BZ2_bzDecompressEnd(&s);
            return e;
        }
    }
    BZ2_bzDecompressEnd(&s);
    return std::nullopt;
}

std::optional<IoError> unzstd_into(std::span<const std::uint8_t> in, ContentOutput& out) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (!d) throw std::bad_alloc();
    std::vector<std::uint8_t> buffer(kChunk);
    // ZSTD_inBuffer takes a size_t length, so the whole input is given at once, with no slicing.
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    std::size_t rc = 1;
    // rc is the decoder's hint for the input still needed, and 0 means a frame is complete and
    // fully flushed. Starting at 1 makes the loop run at least once. Decoding stops after the
    // first complete frame.
    while (rc != 0) {
        ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
        rc = ZSTD_decompressStream(d, &output, &input);
        bool stalled = !ZSTD_isError(rc) && rc != 0 && input.pos == input.size && output.pos == 0;
        if (ZSTD_isError(rc) || stalled) {
            ZSTD_freeDStream(d);
            return corrupt("zstd");
        }
        if (auto e = out.put(buffer.data(), output.pos)) {
            ZSTD_freeDStream(d);
            return e;
        }
    }
    ZSTD_freeDStream(d);
    return std::nullopt;
}

}  // namespace

std::optional<IoError> ZipArchive::read(const OpenedZipEntry& opened, const ContentSink& sink) {
    const ZipEntry& e = *opened.entry;
    // The declared uncompressed size is the limit, so output beyond it fails inside put before any
    // checksum is compared.
    ContentOutput out(e.uncompressed_size, sink);
    std::optional<IoError> failure;
    switch (e.method) {
    case 0: failure = copy_stored(opened.compressed, out); break;
    case 8: failure = inflate_into(opened.compressed, out); break;
    case 12: failure = bunzip_into(opened.compressed, out); break;
    case 93: failure = unzstd_into(opened.compressed, out); break;
    default: return IoError::own("Compression method not supported");
    }
    if (failure) return failure;
    // Output that is too long is caught during decoding, while output that is too short can only
    // be seen after the stream ends.
    if (out.produced() != e.uncompressed_size) return IoError::own("entry content is shorter than its declared size");
    // The CRC-32 is compared only once the length matches the declared size.
    if (out.crc() != e.crc32) return IoError::own("Invalid checksum");
    return std::nullopt;
}

}  // namespace quenlith::dataset
