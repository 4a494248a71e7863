#define QUENLITH_NUMPY_API_OWNER
#include "python/runtime/numpy_api.hpp"

namespace quenlith::py {

bool ensure_numpy() {
    // The table is filled once; later calls only test it. The interpreter lock serialises callers.
    if (PyArray_API != nullptr) return true;
    return _import_array() >= 0;
}

}  // namespace quenlith::py
