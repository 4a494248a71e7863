/*
 * Builds QplibParseError values, renders their display text, ties them to lines and converts them
 * to model value errors. Each named constructor starts from of_kind and sets only the fields that
 * its kind's message reads. with_line returns errors that carry their own line unchanged and gives
 * an existing wrapper the new line. Every other error is wrapped in a WithLine error that holds
 * the original through a shared pointer, so message() recurses to produce "inner text (at line
 * N)".
 */
#include "dataset/qplib/parse_error.hpp"

#include <cstring>
#include <utility>

#include "dataset/io_error.hpp"

namespace quenlith::dataset {

namespace {
// Every field except the kind stays at its default.
QplibParseError of_kind(QplibParseError::Kind k) {
    QplibParseError e;
    e.kind = k;
    return e;
}
}  // namespace

QplibParseError QplibParseError::invalid_token(Kind kind, std::string token) {
    auto e = of_kind(kind);
    e.token = std::move(token);
    return e;
}
QplibParseError QplibParseError::at_line(Kind kind, std::uint64_t line) {
    auto e = of_kind(kind);
    e.line = line;
    return e;
}
QplibParseError QplibParseError::parse_int(IntParseError err) {
    auto e = of_kind(Kind::ParseInt);
    e.int_error = err;
    return e;
}
QplibParseError QplibParseError::parse_float(FloatParseError err) {
    auto e = of_kind(Kind::ParseFloat);
    e.float_error = err;
    return e;
}
QplibParseError QplibParseError::io(int os_error, std::optional<std::string> path) {
    auto e = of_kind(Kind::Io);
    e.os_error = os_error;
    e.path = std::move(path);
    return e;
}
QplibParseError QplibParseError::index_out_of_range(std::uint64_t index, std::uint64_t upper, bool bounded) {
    auto e = of_kind(Kind::IndexOutOfRange);
    e.index = index;
    e.upper = upper;
    e.bounded = bounded;
    return e;
}
QplibParseError QplibParseError::count_too_large(std::uint64_t count, std::uint64_t file_size) {
    auto e = of_kind(Kind::CountTooLarge);
    e.count = count;
    e.file_size = file_size;
    return e;
}

std::string QplibParseError::message() const {
    switch (kind) {
    case Kind::InvalidProblemType: return "Invalid problem type: " + token;
    case Kind::InvalidObjSense: return "Invalid OBJSENSE: " + token;
    case Kind::InvalidVariableType: return "Invalid variable type: " + token;
    case Kind::UnexpectedEof: return "Unexpected end of file at line " + std::to_string(line);
    case Kind::LineFormat: return "Line " + std::to_string(line) + " did not match expected formatting";
    case Kind::ParseInt: return int_parse_error_text(int_error);
    case Kind::ParseFloat: return float_parse_error_text(float_error);
    case Kind::Io: return IoError{os_error, {}, path}.text();
    case Kind::WithLine:
        // A wrapper with no inner error renders as just " (at line N)".
        return (inner ? inner->message() : std::string()) + " (at line " + std::to_string(line) + ")";
    case Kind::IndexOutOfRange:
        // Three texts, chosen by `bounded` and then `upper`. Unbounded indices can only fail at
        // the lower end, 1. An upper of 0 means nothing can be indexed. Otherwise the full range
        // is given; for example, index 7 with upper 5 gives "index 7 is out of range 1 to 5".
        if (!bounded) return "index " + std::to_string(index) + " is out of range: indices start at 1";
        if (upper == 0) return "index " + std::to_string(index) + " is out of range: there is nothing to index";
        return "index " + std::to_string(index) + " is out of range 1 to " + std::to_string(upper);
    case Kind::CountTooLarge:
        return "the count " + std::to_string(count) + " is too large for a file of " + std::to_string(file_size) +
               " bytes";
    }
    // Reached only for a kind value outside the listed enumerators, and yields an empty text.
    return {};
}

QplibParseError with_line(QplibParseError e, std::uint64_t line) {
    switch (e.kind) {
    case QplibParseError::Kind::UnexpectedEof:
    case QplibParseError::Kind::LineFormat: return e;
    case QplibParseError::Kind::WithLine: e.line = line; return e;
    default: break;
    }
    QplibParseError w;
    w.kind = QplibParseError::Kind::WithLine;
    w.line = line;
    // The inner error sits behind a shared pointer to const, so copies of the wrapper share it
    // without copying it.
    w.inner = std::make_shared<const QplibParseError>(std::move(e));
    return w;
}

model::Error model_error(const QplibParseError& e) { return model::value_error(e.message()); }

}  // namespace quenlith::dataset
