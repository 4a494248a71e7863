#pragma once
#include <string>

namespace quenlith::model::exp {

// A random UUID version 4 in lower-case hyphenated text (36 characters), from a per-thread generator.
std::string new_random_id();

}  // namespace quenlith::model::exp
