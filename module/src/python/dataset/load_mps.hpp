#pragma once
// The MPS load chain shared by load_mps and Miplib.load: reader, instance data, Problem and dict.
#include <string>

#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new tuple (Problem, instance-data dict) for the file at `path`, or null with the Python error
// set: ValueError with the reader's text (the open failure's text included) when the file cannot be
// read, and any error of building the problem or the dict unchanged.
PyObject* load_mps_file(const std::string& path);

}  // namespace quenlith::py
