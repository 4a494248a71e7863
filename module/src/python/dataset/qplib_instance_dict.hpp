#pragma once
// The instance-data dict of a QPLIB load: the values of the converted problem's placeholders under
// their names, as plain Python ints, floats, tuples and lists.
#include "dataset/qplib/instance_data.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new dict with the 44 entries in their fixed order; nullptr with the exception set on failure.
PyObject* qplib_instance_data_to_dict(const dataset::QplibInstanceData& data);

}  // namespace quenlith::py
