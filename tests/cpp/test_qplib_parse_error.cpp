// How reader errors take a line number: errors that carry their own line stay as they are, a wrapped
// error gets the new number without being wrapped twice, every other error is wrapped once.
#include <cerrno>
#include <cstring>
#include <string>

#include "check.hpp"
#include "dataset/qplib/parse_error.hpp"

using namespace quenlith::dataset;
using Kind = QplibParseError::Kind;

QL_TEST(qplib_with_line_keeps_errors_that_carry_their_line) {
    QplibParseError eof = with_line(QplibParseError::at_line(Kind::UnexpectedEof, 7), 9);
    QL_CHECK(eof.kind == Kind::UnexpectedEof);
    QL_CHECK_EQ(eof.message(), std::string("Unexpected end of file at line 7"));
    QplibParseError format = with_line(QplibParseError::at_line(Kind::LineFormat, 40), 41);
    QL_CHECK_EQ(format.message(), std::string("Line 40 did not match expected formatting"));
}

// The parse error has no line of its own, so with_line wraps it once as WithLine and appends the
// line to the inner text.
QL_TEST(qplib_with_line_wraps_once_and_renumbers) {
    QplibParseError wrapped = with_line(QplibParseError::parse_int(IntParseError::PosOverflow), 3);
    QL_CHECK(wrapped.kind == Kind::WithLine);
    QL_CHECK_EQ(wrapped.message(), std::string("number too large to fit in target type (at line 3)"));
    QplibParseError again = with_line(wrapped, 5);
    QL_CHECK(again.kind == Kind::WithLine && again.inner && again.inner->kind == Kind::ParseInt);
    QL_CHECK_EQ(again.message(), std::string("number too large to fit in target type (at line 5)"));
    QplibParseError sense = with_line(QplibParseError::invalid_token(Kind::InvalidObjSense, "min"), 3);
    QL_CHECK_EQ(sense.message(), std::string("Invalid OBJSENSE: min (at line 3)"));
}

// Without with_line, no text carries a line suffix.
QL_TEST(qplib_error_texts_without_a_line) {
    QL_CHECK_EQ(QplibParseError::parse_float(FloatParseError::Empty).message(),
                std::string("cannot parse float from empty string"));
    QL_CHECK_EQ(QplibParseError::invalid_token(Kind::InvalidVariableType, "01").message(),
                std::string("Invalid variable type: 01"));
    // The io text is strerror of the errno followed by the numeric code; the expected string
    // assumes ENOENT is 2, as on POSIX systems.
    QL_CHECK_EQ(QplibParseError::io(ENOENT).message(), std::string(std::strerror(ENOENT)) + " (os error 2)");
}
