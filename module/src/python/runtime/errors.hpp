#pragma once
#include <string>
#include <string_view>

#include "model/core/result.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// The three exported exception types; created once, on first need, and kept for the process.
PyObject* modeling_error_type();
PyObject* protobuf_serialization_error_type();
PyObject* protobuf_deserialization_error_type();
// The internal-failure exception: derived from BaseException, carrying the failure's text.
PyObject* internal_failure_type();

// Sets an exception of the given type whose text is the whole message, NUL bytes included (invalid
// UTF-8 is replaced, never refused). Always returns nullptr.
PyObject* set_error(PyObject* type, std::string_view message);

// Sets the Python exception that corresponds to a model error. Always returns nullptr.
PyObject* raise_error(const model::Error& e);
// The same for a failure of another layer (the second type of a model::Result<T, E>): its
// model_error(e), declared beside its type, says which error it is.
template <class E>
PyObject* raise_error(const E& e) {
    return raise_error(model_error(e));
}
// Sets an internal failure with the given text. Always returns nullptr.
PyObject* raise_internal(const std::string& message);
// Raises `message` as a ModelingError. Always returns nullptr.
PyObject* raise_modeling(const std::string& message);

// When the pending exception is a TypeError, replaces it by one whose text is prefixed with
// "argument '<name>': " and whose cause is the replaced exception; other exceptions pass unchanged.
void prefix_argument_error(const char* name);
// As prefix_argument_error, but the replaced exception's own cause becomes the new one's cause: for
// conversions whose error already carries its reason as its cause.
void prefix_argument_error_keeping_cause(const char* name);

// Whether the pending exception must reach the caller even where a failed attempt's error is otherwise
// dropped: memory exhaustion, or anything that is not an ordinary error (KeyboardInterrupt, SystemExit,
// the internal failure).
bool pending_is_fatal();

// One rule wherever the error of a failed conversion attempt is dropped: drops the pending exception
// and returns true, unless it is fatal (see pending_is_fatal), which stays pending and returns false.
bool drop_pending_error();
// The model error that stands for an exception left pending for the caller: raise_error keeps that
// exception as it is.
model::Error pending_exception();
inline bool is_pending_exception(const model::Error& e) { return e.kind == model::ErrorKind::Host; }

// "Name: message" of the pending exception (our own types by their bare class name), which is
// cleared. Used where the reasons of failed conversion attempts are reported together.
std::string take_error_text();

}  // namespace quenlith::py
