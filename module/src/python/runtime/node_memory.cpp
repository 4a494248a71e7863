// Expression nodes live in the node pool (see model/expression/node_pool.hpp): most nodes are a few
// dozen bytes, which it serves without a header per block, and it keeps emptied pages for the next
// model instead of faulting in fresh memory each time. The pool is not thread-safe: nodes are made
// and released only under the interpreter lock. Builds with AddressSanitizer keep the default
// (operator new), so that the sanitizer sees every node's bounds.
#include "model/expression/expression.hpp"
#include "model/expression/node_pool.hpp"

namespace quenlith::py {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
[[maybe_unused]] const bool installed =
    (model::use_node_memory(&model::node_pool_allocate, &model::node_pool_release), true);
#endif

}  // namespace
}  // namespace quenlith::py
