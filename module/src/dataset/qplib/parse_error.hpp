#pragma once
// The failures of the QPLIB reader. Their texts are what the user sees.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataset/text.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

struct QplibParseError {
    enum class Kind : std::uint8_t {
        InvalidProblemType,   // token
        InvalidObjSense,      // token
        InvalidVariableType,  // token
        UnexpectedEof,        // line
        LineFormat,           // line
        ParseInt,             // int_error
        ParseFloat,           // float_error
        Io,                   // os_error, path
        WithLine,             // line, inner
        // An index outside the entries it must select (index, upper; upper 0 with bounded false:
        // only the lower end, 1, applies).
        IndexOutOfRange,
        // A count of variables or constraints that no file of this size can describe.
        CountTooLarge,        // count, file_size
    };
    Kind kind = Kind::UnexpectedEof;
    std::string token;
    std::uint64_t line = 0;
    IntParseError int_error = IntParseError::None;
    FloatParseError float_error = FloatParseError::None;
    int os_error = 0;
    std::optional<std::string> path;  // the file that could not be opened
    std::uint64_t index = 0;
    std::uint64_t upper = 0;
    bool bounded = false;
    std::uint64_t count = 0;
    std::uint64_t file_size = 0;
    std::shared_ptr<const QplibParseError> inner;

    // InvalidProblemType, InvalidObjSense or InvalidVariableType.
    static QplibParseError invalid_token(Kind kind, std::string token);
    // UnexpectedEof or LineFormat.
    static QplibParseError at_line(Kind kind, std::uint64_t line);
    static QplibParseError parse_int(IntParseError e);
    static QplibParseError parse_float(FloatParseError e);
    // An I/O failure; with a path, the failure to open that file.
    static QplibParseError io(int os_error, std::optional<std::string> path = std::nullopt);
    static QplibParseError index_out_of_range(std::uint64_t index, std::uint64_t upper, bool bounded);
    static QplibParseError count_too_large(std::uint64_t count, std::uint64_t file_size);

    // The display text.
    std::string message() const;
};

// The error raised: a value error with the display text.
model::Error model_error(const QplibParseError& e);

// The error tied to a line: errors that carry their own line come back unchanged, a line-tied error
// gets the new number, every other one is wrapped.
QplibParseError with_line(QplibParseError e, std::uint64_t line);

}  // namespace quenlith::dataset
