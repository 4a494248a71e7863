#pragma once
// UTF-8 checks for line-oriented readers: validity, and the Unicode White_Space characters that
// separate tokens.
#include <cstddef>
#include <string_view>

namespace quenlith::dataset {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view s);
// The byte length of the White_Space character at byte `pos` of valid UTF-8 text, or 0 when there is
// none there.
std::size_t white_space_length(std::string_view s, std::size_t pos);
// The position of the first character at or after `pos` that is not White_Space (s.size() if none).
std::size_t skip_white_space(std::string_view s, std::size_t pos);

}  // namespace quenlith::dataset
