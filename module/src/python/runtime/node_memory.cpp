// Expression nodes live in the interpreter's small-object allocator: most nodes are a few dozen bytes,
// which it serves from pools without a header per block. Nodes are made and released only under the
// interpreter lock, as that allocator requires. Builds with AddressSanitizer keep the default
// (operator new), so that the sanitizer sees every node's bounds.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "model/expression/expression.hpp"

namespace quenlith::py {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
[[maybe_unused]] const bool installed = (model::use_node_memory(&PyObject_Malloc, &PyObject_Free), true);
#endif

}  // namespace
}  // namespace quenlith::py
