#pragma once
// One MPS file as the tuple (Problem, instance-data dict): the chain shared by load_mps and
// Miplib.load.
#include <string>

#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new 2-tuple, or nullptr with ValueError (the reader's text) or the conversion's exception set.
PyObject* load_mps_tuple(const std::string& path);

}  // namespace quenlith::py
