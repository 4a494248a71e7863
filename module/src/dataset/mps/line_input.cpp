/*
 * Streams lines from a file descriptor through one growing decoded buffer, text_, where [start_,
 * end_) is text not yet delivered and scan_ marks how far a line feed has already been searched
 * for. next() looks for a line feed and calls fill() when none is found. fill() first compacts the
 * buffer. On its first call, it also peeks at two raw bytes to choose between reading plain text
 * straight into text_ and inflating gzip data from the raw buffer in_. Every error goes through
 * fail(), which records it and sets eof_, so later calls stop at once. The destructor ends the
 * zlib stream and closes the descriptor.
 */
#include "dataset/mps/line_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

#include "dataset/io_error.hpp"
#include "dataset/text.hpp"

namespace quenlith::dataset::mps {

namespace {
// This is the initial size of both the raw and the decoded buffer: 1 << 18 is 262144 bytes.
constexpr std::size_t kChunk = 1 << 18;
// MPS lines hold a few fields; a line longer than this (a decompressed stream or a device that never
// sends a line feed) is refused rather than held in memory without end.
constexpr std::size_t kLineLimit = std::size_t{1} << 26;
}  // namespace

std::string os_error_text(int err) { return IoError::from_errno(err).text(); }

LineInput::LineInput(int fd) : fd_(fd), in_(kChunk), text_(kChunk) {}

LineInput::~LineInput() {
    if (zinit_) inflateEnd(&zs_);
    if (fd_ >= 0) ::close(fd_);
}

// Setting eof_ keeps later fill() calls from reading again after an error.
bool LineInput::fail(MpsErrorKind kind, std::string text) {
    error_ = MpsParseError{kind, std::move(text)};
    eof_ = true;
    return false;
}

bool LineInput::read_raw() {
    for (;;) {
        const ssize_t n = ::read(fd_, in_.data(), in_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(MpsErrorKind::Io, os_error_text(errno));
        }
        in_len_ = static_cast<std::size_t>(n);
        // A zero-byte read means end of file and returns false, with in_len_ left at 0.
        return n > 0;
    }
}

bool LineInput::gather_magic() {
    // A read may return fewer bytes than asked.
    while (in_len_ < 2) {
        const ssize_t n = ::read(fd_, in_.data() + in_len_, in_.size() - in_len_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(MpsErrorKind::Io, os_error_text(errno));
        }
        // Reaching end of file with fewer than two bytes is not an error. A one-byte file then
        // fails the magic test and is read as plain text.
        if (n == 0) break;
        in_len_ += static_cast<std::size_t>(n);
    }
    return true;
}

bool LineInput::starts_with_magic() const {
    return in_len_ >= 2 && static_cast<unsigned char>(in_[0]) == 0x1f && static_cast<unsigned char>(in_[1]) == 0x8b;
}

bool LineInput::fill() {
    if (eof_) return false;
    // Make room: drop consumed bytes, and grow when one line fills the whole buffer.
    if (start_ > 0) {
        // The source and destination ranges may overlap, hence memmove. scan_ moves with the text,
        // so bytes already searched for a line feed are not searched again.
        std::memmove(text_.data(), text_.data() + start_, end_ - start_);
        end_ -= start_;
        scan_ -= start_;
        start_ = 0;
    }
    // Compaction frees nothing only when one unfinished line fills the whole buffer. The size then
    // doubles, and the line limit in next() bounds how far this can go.
    if (end_ == text_.size()) text_.resize(text_.size() * 2);

    if (!started_) {
        started_ = true;
        in_len_ = 0;
        if (!gather_magic()) return false;
        gzip_ = starts_with_magic();
        if (gzip_) {
            // 16 + MAX_WBITS makes zlib expect a gzip header and trailer.
            if (inflateInit2(&zs_, 16 + MAX_WBITS) != Z_OK) return fail(MpsErrorKind::CorruptInput, "cannot start the gzip decoder");
            zinit_ = true;
            zs_.next_in = reinterpret_cast<Bytef*>(in_.data());
            zs_.avail_in = static_cast<uInt>(in_len_);
        } else {
            // An empty file ends the input with no error.
            if (in_len_ == 0) {
                eof_ = true;
                return false;
            }
            if (text_.size() - end_ < in_len_) text_.resize(end_ + in_len_);
            std::memcpy(text_.data() + end_, in_.data(), in_len_);
            end_ += in_len_;
            in_len_ = 0;
            return true;
        }
    }

    if (!gzip_) {
        for (;;) {
            const ssize_t n = ::read(fd_, text_.data() + end_, text_.size() - end_);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(MpsErrorKind::Io, os_error_text(errno));
            }
            if (n == 0) {
                eof_ = true;
                return false;
            }
            end_ += static_cast<std::size_t>(n);
            return true;
        }
    }

    const std::size_t before = end_;
    // inflate can consume input, such as member headers, without producing output. The loop
    // therefore runs until at least one decoded byte has arrived.
    while (end_ == before) {
        if (zs_.avail_in == 0) {
            // read_raw() returning false with no error means the file ended inside a gzip member.
            if (!read_raw()) {
                if (error_) return false;
                cut_short_ = true;
                return fail(MpsErrorKind::CorruptInput, "truncated gzip data: unexpected end of file");
            }
            zs_.next_in = reinterpret_cast<Bytef*>(in_.data());
            zs_.avail_in = static_cast<uInt>(in_len_);
        }
        zs_.next_out = reinterpret_cast<Bytef*>(text_.data() + end_);
        // avail_out is a uInt, so the free space is capped at 1 GiB before the cast.
        zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(text_.size() - end_, 1u << 30));
        const int rc = inflate(&zs_, Z_NO_FLUSH);
        end_ = static_cast<std::size_t>(reinterpret_cast<char*>(zs_.next_out) - text_.data());
        if (rc == Z_STREAM_END) {
            // A gzip file is a series of members whose data follow one another. Bytes after a member
            // that do not start another one (zero padding, trailing garbage) end the data unread, as
            // zlib's own gzread does.
            in_len_ = zs_.avail_in;
            std::memmove(in_.data(), zs_.next_in, in_len_);
            if (!gather_magic()) return false;
            if (!starts_with_magic()) {
                eof_ = true;
                // Bytes decoded from the last member are still delivered, and the next fill() sees
                // eof_.
                return end_ > before;
            }
            if (inflateReset(&zs_) != Z_OK) return fail(MpsErrorKind::CorruptInput, "cannot restart the gzip decoder");
            zs_.next_in = reinterpret_cast<Bytef*>(in_.data());
            zs_.avail_in = static_cast<uInt>(in_len_);
            continue;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR)
            return fail(MpsErrorKind::CorruptInput,
                        std::string("corrupt gzip data: ") + (zs_.msg ? zs_.msg : "invalid data"));
        // Running out of memory is thrown rather than recorded as a parse error.
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        // Z_OK, or Z_BUF_ERROR when the input ran out: loop for more.
    }
    return true;
}

bool LineInput::next(std::string_view& line) {
    for (;;) {
        if (error_) return false;
        // The search resumes at scan_, past bytes already found to hold no line feed.
        if (const void* nl = std::memchr(text_.data() + scan_, '\n', end_ - scan_)) {
            const std::size_t at = static_cast<const char*>(nl) - text_.data();
            std::size_t len = at - start_;
            // Only one carriage return is dropped: a line ending in two carriage returns and a
            // line feed keeps one carriage return.
            if (len > 0 && text_[at - 1] == '\r') --len;
            line = std::string_view(text_.data() + start_, len);
            // The count includes the removed line feed and carriage return.
            consumed_total_ += at + 1 - start_;
            start_ = scan_ = at + 1;
            break;
        }
        scan_ = end_;
        // line_no_ counts delivered lines, so line_no_ + 1 is the number of the line being
        // assembled.
        if (end_ - start_ > kLineLimit)
            return fail(MpsErrorKind::TooLarge,
                        "line " + std::to_string(line_no_ + 1) + " is longer than " + std::to_string(kLineLimit) + " bytes");
        if (!fill()) {
            if (error_ || start_ == end_) return false;
            // The last line, without a line feed.
            cut_short_ = true;
            line = std::string_view(text_.data() + start_, end_ - start_);
            consumed_total_ += end_ - start_;
            start_ = scan_ = end_;
            break;
        }
    }
    ++line_no_;
    // line_no_ is advanced first, so the error names the line's 1-based number.
    if (!is_valid_utf8(line))
        return fail(MpsErrorKind::CorruptInput, "invalid UTF-8 in line " + std::to_string(line_no_));
    return true;
}

}  // namespace quenlith::dataset::mps
