/*
 * Builds an error's text by splicing the plain rendering of each quoted expression or subscript
 * into the message at its recorded offset. error_to_string then puts a label for the error kind in
 * front, for when the error is raised again as another type.
 */
#include "model/print/error_text.hpp"

#include "model/expression/expression.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

std::string error_message(const Error& e) {
    if (e.quotes.empty()) return e.message;
    std::string out;
    std::size_t done = 0;
    for (const Quote& q : e.quotes) {
        // Each quote's `at` counts from the start of the message: the message text since the
        // previous quote is copied, then the quoted node is rendered at that spot.
        out.append(e.message, done, q.at - done);
        done = q.at;
        switch (q.form) {
        // The node is held without its type; `form` chooses the cast.
        case Quote::Form::Expression: fmt_expression(out, *static_cast<const Expression*>(q.node.get())); break;
        case Quote::Form::Subscript: fmt_subscript(out, *static_cast<const Subscript*>(q.node.get())); break;
        }
    }
    // Copies the rest of the message after the last quote.
    out.append(e.message, done);
    return out;
}

std::string error_to_string(const Error& e) {
    std::string message = error_message(e);
    switch (e.kind) {
    case ErrorKind::Modeling: return "ModelingError: " + message;
    case ErrorKind::Type: return "TypeError: " + message;
    case ErrorKind::Value: return "ValueError: " + message;
    case ErrorKind::ZeroDivision: return "ZeroDivisionError: " + message;
    case ErrorKind::Index: return "IndexError: " + message;
    case ErrorKind::Overflow: return "OverflowError: " + message;
    case ErrorKind::Recursion: return "RecursionError: " + message;
    case ErrorKind::Runtime: return "RuntimeError: " + message;
    case ErrorKind::Internal: return "InternalError: " + message;
    case ErrorKind::ProtobufDeserialization: return "ProtobufDeserializationError: " + message;
    // A host error keeps its message without a label.
    case ErrorKind::Host: return message;
    }
    // Reached only for a kind outside the listed enumerators.
    return message;
}

}  // namespace quenlith::model
