#pragma once
// The calculation-time report of the cloud backends, made from the span records that a sample set's
// metadata may carry: per root span, the durations (seconds) of its leaf spans, nested by parent.
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new dict; the metadata (a dict) is only read.
PyObject* backend_calculation_time(PyObject* metadata);

}  // namespace quenlith::py
