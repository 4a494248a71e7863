#pragma once
// The texts of errors: a message with the subexpressions it quotes written in, as the message is read
// where the error is raised.
#include <string>

#include "model/core/result.hpp"

namespace quenlith::model {

// The message, each quote's text at its place.
std::string error_message(const Error& e);

// The text form of an error when it is raised again as another exception type ("ModelingError: ...").
std::string error_to_string(const Error& e);

}  // namespace quenlith::model
