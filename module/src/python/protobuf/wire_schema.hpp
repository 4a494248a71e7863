#pragma once
// Test builds only: the description of the wire messages that the writer and the reader share, as
// Python values, for the test that compares it with proto/quenlith.proto.
#include "python/runtime/ref.hpp"

namespace quenlith::py {

#ifdef QUENLITH_TEST_HOOKS
// {"messages": {name: [(field, number, type, label, message or None), ...]},
//  "enums": [(enumeration, value name, number), ...]}; null with an exception set on failure.
PyObject* wire_schema_description();
#endif

}  // namespace quenlith::py
