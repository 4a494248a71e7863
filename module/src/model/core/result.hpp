#pragma once
// Errors inside the model are values: the Python layer turns them into exceptions only when it raises
// them, so "try this, drop the error, try that" sequences cost nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quenlith::model {

enum class ErrorKind : std::uint8_t {
    Modeling,       // quenlith.ModelingError
    Type,           // TypeError
    Value,          // ValueError
    ZeroDivision,   // ZeroDivisionError
    Index,          // IndexError
    Overflow,       // OverflowError
    Recursion,      // RecursionError: a tree too deep to walk on the C++ stack
    Runtime,        // RuntimeError
    Internal,       // a broken internal assumption
    ProtobufDeserialization,  // quenlith.ProtobufDeserializationError: bytes that are no valid model
    Host,           // an exception raised by user code that a walk called back; the Python layer keeps it
};

// A finer reason inside one kind, for the few callers that raise it as another exception.
enum class ErrorDetail : std::uint8_t {
    None,
    TooManySubscripts,  // a ModelingError that the subscript operator raises as IndexError
};

// A subexpression that a message quotes. The floors that check expressions stand below the printer,
// so such an error keeps the subexpression itself and where its text goes; the printer writes the
// text when the message is read (print/error_text.hpp). The core knows no nodes: a quote holds its
// node opaquely and says what it is.
struct Quote {
    enum class Form : std::uint8_t {
        Expression,  // an Expression, in its plain text as messages quote it
        Subscript,   // a Subscript, as messages quote a subscripted variable
    };
    std::size_t at;  // where the text goes in the message
    Form form;
    std::shared_ptr<const void> node;
};

struct Error {
    ErrorKind kind;
    std::string message;  // without the texts of the quotes
    ErrorDetail detail = ErrorDetail::None;
    std::vector<Quote> quotes = {};  // in the order of their places
};

inline Error modeling_error(std::string m) { return Error{ErrorKind::Modeling, std::move(m)}; }
inline Error type_error(std::string m) { return Error{ErrorKind::Type, std::move(m)}; }
inline Error value_error(std::string m) { return Error{ErrorKind::Value, std::move(m)}; }
inline Error zero_division_error(std::string m) { return Error{ErrorKind::ZeroDivision, std::move(m)}; }
inline Error index_error(std::string m) { return Error{ErrorKind::Index, std::move(m)}; }
inline Error recursion_error() {
    return Error{ErrorKind::Recursion, "maximum recursion depth exceeded while walking an expression"};
}

// Result<T>: a value or an Error. Result<T, E>: a value or a failure of another type, for a layer whose
// failures carry more than a kind and a text (the dataset readers and downloads); such a type says how
// it is raised through a function model_error(const E&) -> Error beside it.
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    Result(T v) : v_(std::in_place_index<0>, std::move(v)) {}
    Result(E e) : v_(std::in_place_index<1>, std::move(e)) {}
    // The value made in place from the arguments (no value moved in).
    template <class... A>
    explicit Result(std::in_place_t, A&&... a) : v_(std::in_place_index<0>, std::forward<A>(a)...) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    E& error() & { return std::get<1>(v_); }
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace quenlith::model

// Propagate an error out of a function returning Result<...>; bind the value otherwise.
#define QL_TRY_ASSIGN(lhs, expr)                                   \
    auto QL_CONCAT(_ql_res_, __LINE__) = (expr);                  \
    if (!QL_CONCAT(_ql_res_, __LINE__).ok())                      \
        return std::move(QL_CONCAT(_ql_res_, __LINE__)).error();  \
    lhs = std::move(QL_CONCAT(_ql_res_, __LINE__)).value()
#define QL_TRY(expr)                                               \
    do {                                                           \
        auto _ql_r = (expr);                                       \
        if (!_ql_r.ok()) return std::move(_ql_r).error();          \
    } while (0)
#define QL_CONCAT_INNER(a, b) a##b
#define QL_CONCAT(a, b) QL_CONCAT_INNER(a, b)
