#pragma once
// Entry names of a ZIP archive as text.
#include <cstdint>
#include <span>
#include <string>

namespace quenlith::dataset {

// The stored name as UTF-8: taken as it is when the entry says it is UTF-8 (flag bit 11), otherwise
// decoded from code page 437, the format's historical default.
std::string decode_entry_name(std::span<const std::uint8_t> raw, bool utf8);

}  // namespace quenlith::dataset
