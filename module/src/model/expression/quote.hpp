#pragma once
// Errors that quote a subexpression: the message is written around the quote, which keeps the node
// itself (core/result.hpp); its text is made where the message is read.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "model/core/result.hpp"
#include "model/expression/expression.hpp"

namespace quenlith::model {

// Appends a quote of the expression (its plain text) at the end of the message written so far.
inline void quote_expression(Error& e, const Expression& x) {
    e.quotes.push_back(Quote{e.message.size(), Quote::Form::Expression, std::make_shared<const Expression>(x)});
}

// Appends a quote of the subscript (the variable's name and the subscripts' texts).
inline void quote_subscript(Error& e, const Subscript& s) {
    e.quotes.push_back(Quote{e.message.size(), Quote::Form::Subscript, std::make_shared<const Subscript>(s)});
}

// A ModelingError "<before><the quote><after>".
inline Error modeling_error_quoting(std::string before, const Expression& x, std::string_view after) {
    Error e = modeling_error(std::move(before));
    quote_expression(e, x);
    e.message += after;
    return e;
}
inline Error modeling_error_quoting(std::string before, const Subscript& s, std::string_view after) {
    Error e = modeling_error(std::move(before));
    quote_subscript(e, s);
    e.message += after;
    return e;
}

}  // namespace quenlith::model
