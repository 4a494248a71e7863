#pragma once
// The DataType enumeration: FLOAT 0, INTEGER 1.
#include "python/runtime/ref.hpp"

namespace quenlith::py {

enum class DataTypeNumber : long long { Float = 0, Integer = 1 };

// A new DataType object holding the member number (not the class attribute itself).
PyObject* data_type_into_py(DataTypeNumber n);

}  // namespace quenlith::py
