#pragma once
// The ZIP reader's failures: an I/O failure, an invalid or an unsupported archive (each with a detail
// text), or a missing entry.
#include <string>

#include "dataset/io_error.hpp"

namespace quenlith::dataset {

struct ZipError {
    enum class Kind { Io, InvalidArchive, UnsupportedArchive, FileNotFound };
    Kind kind;
    std::string detail;  // the detail text of an invalid or unsupported archive
    IoError io;          // the failure of kind Io

    static ZipError invalid(std::string d) { return ZipError{Kind::InvalidArchive, std::move(d), {}}; }
    static ZipError unsupported(std::string d) { return ZipError{Kind::UnsupportedArchive, std::move(d), {}}; }
    static ZipError io_error(IoError e) { return ZipError{Kind::Io, {}, std::move(e)}; }

    std::string text() const {
        switch (kind) {
        case Kind::Io: return io.text();
        case Kind::InvalidArchive: return "invalid Zip archive: " + detail;
        case Kind::UnsupportedArchive: return "unsupported Zip archive: " + detail;
        case Kind::FileNotFound: return "specified file not found in archive";
        }
        return detail;
    }
};

}  // namespace quenlith::dataset
