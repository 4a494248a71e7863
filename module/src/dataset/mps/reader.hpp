#pragma once
// The MPS reader: the free (whitespace-separated) form of MPS, one forward pass over the lines of a
// gzip-compressed or plain file, into an MpsInstance keyed by names. It assigns no indices and builds
// no model objects (see instance_data.hpp for the numbering).
#include <optional>
#include <string>
#include <string_view>

#include "dataset/mps/instance.hpp"
#include "dataset/mps/line_input.hpp"

namespace quenlith::dataset::mps {

using MpsReadResult = model::Result<MpsInstance, MpsParseError>;

// Reads every line of the input (or up to the first data line after ENDATA). An input that ends before
// any ENDATA line was read is a file cut short, refused with an error that names `path`: whether it
// stops at a line's end, inside a line (a last line without its line feed that is not valid) or inside
// its gzip data. A line that is not valid but ends with its line feed keeps its own error.
MpsReadResult parse_mps(LineInput& input, std::string_view path);
// Opens the file and reads it; an open failure is the error kind Io, with the operating system's text
// followed by ": " and the path ("file name contained an unexpected NUL byte" for a path holding a
// NUL character). The file is
// closed before this returns.
MpsReadResult parse_mps_file(const std::string& path);

// "MIN" or "MAX", exactly.
std::optional<ObjectiveSense> parse_objsense(std::string_view text);

}  // namespace quenlith::dataset::mps
