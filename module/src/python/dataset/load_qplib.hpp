#pragma once
// One QPLIB file as the tuple (Problem, instance-data dict[, extra-data dict]): the chain shared by
// load_qplib and Qplib.load.
#include <string>

#include "python/runtime/ref.hpp"

namespace quenlith::py {

// `clamp_bounds`: bounds whose magnitude reaches the file's infinity value become infinities before
// the instance data is built. A new tuple, or nullptr with the exception set.
PyObject* load_qplib_tuple(const std::string& path, bool clamp_bounds, bool load_extra_data);

// Qplib.load's chain: the bounds exactly as the file gives them, no extra data.
PyObject* load_qplib_as_in_file(const std::string& path);

}  // namespace quenlith::py
