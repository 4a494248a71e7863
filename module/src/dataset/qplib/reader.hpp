#pragma once
// The QPLIB reader: one forward pass over a file, section by section as the problem type dictates,
// with every failure tied to the line it arose on.
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/qplib/instance.hpp"
#include "dataset/qplib/parse_error.hpp"

namespace quenlith::dataset {

// An open file for reading, closed when the object goes away.
class QplibFile {
public:
    QplibFile() = default;
    explicit QplibFile(int fd) : fd_(fd) {}
    QplibFile(QplibFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    QplibFile& operator=(QplibFile&& o) noexcept;
    QplibFile(const QplibFile&) = delete;
    QplibFile& operator=(const QplibFile&) = delete;
    ~QplibFile();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

template <class T>
using QplibResult = model::Result<T, QplibParseError>;

// Opens the file at the path (a relative path from the current directory); the Io error naming the
// path otherwise.
QplibResult<QplibFile> open_qplib_file(const std::string& path);

// Reads the instance from the start of the file through its constraint-names section; the file is
// closed on every return.
QplibResult<QplibInstance> qplib_parse(QplibFile file);

// Every value whose magnitude is at least the threshold becomes -inf (lower form) or +inf (upper
// form); smaller values and NaN stay.
void clamp_lower_to_infinity(std::vector<double>& values, double threshold);
void clamp_upper_to_infinity(std::vector<double>& values, double threshold);

}  // namespace quenlith::dataset
