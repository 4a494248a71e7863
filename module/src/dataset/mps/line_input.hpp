#pragma once
// The lines of an MPS file, streamed: gzip-compressed files (every member, their data one after the
// other; bytes after a member that do not start another one are not read) and plain text files alike,
// told apart by the gzip magic bytes. Lines end at line feeds; the feed and one carriage return before
// it are removed. Damaged input is reported, never silently truncated:
// corrupt or truncated gzip data, a failing read and a line that is not UTF-8 are errors, and so is a
// line too long to be an MPS line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "dataset/mps/instance.hpp"

namespace quenlith::dataset::mps {

class LineInput {
public:
    // Takes over an open file descriptor (closed by the destructor).
    explicit LineInput(int fd);
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;

    // The next line; false at the end of the input or on an error (then error() is set). The view
    // stays valid until the next call.
    bool next(std::string_view& line);
    const std::optional<MpsParseError>& error() const { return error_; }
    // Decoded bytes delivered so far.
    std::size_t bytes() const { return consumed_total_; }
    // Whether the input stopped inside a line: the last line delivered (or refused as not UTF-8) had
    // no line feed, or the gzip data ended before their end. A reader that has not seen its end
    // marker by then knows the file was cut short, whatever the half line or the decoder says.
    bool cut_short() const { return cut_short_; }

private:
    bool fill();          // appends decoded bytes to text_; false at the end or on an error
    bool read_raw();      // refills in_; false at the end of the file or on an error
    bool gather_magic();  // reads into in_ until it holds two bytes or the file ends; false on an error
    bool starts_with_magic() const;  // whether in_ starts with the gzip magic bytes
    bool fail(MpsErrorKind kind, std::string text);

    int fd_ = -1;
    bool started_ = false, gzip_ = false, eof_ = false, zinit_ = false, cut_short_ = false;
    z_stream zs_{};
    std::vector<char> in_;   // raw bytes read from the file
    std::size_t in_len_ = 0;
    std::vector<char> text_;  // decoded bytes [start_, end_)
    std::size_t start_ = 0, end_ = 0, scan_ = 0;
    std::size_t line_no_ = 0;
    std::size_t consumed_total_ = 0;
    std::optional<MpsParseError> error_;
};

// "<system description> (os error N)", the text of an operating-system error.
std::string os_error_text(int err);

}  // namespace quenlith::dataset::mps
