#pragma once
// Short Python module texts that some sample-set members run: each call compiles the text as a
// file-input module with empty file and module names, executes it in a fresh module namespace (never
// entered in sys.modules) and takes the named function. Errors of either step propagate.
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new reference to the function, or null with the exception set.
PyObject* embedded_function(const char* source, const char* function);

}  // namespace quenlith::py
