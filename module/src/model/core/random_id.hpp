#pragma once
// Random identifiers: UUID version 4 in lower-case hyphenated text (36 characters), drawn from a
// generator of the calling thread, seeded once per thread from the operating system.
#include <string>

namespace quenlith::model {

std::string new_uuid_v4();

}  // namespace quenlith::model
