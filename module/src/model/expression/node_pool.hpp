#pragma once
// A pool of small blocks for expression nodes and term-list pieces: one size class per 16 bytes up to
// 512 bytes, each served from 64 KiB pages of its own (free blocks on a list per page, no header per
// block). A page whose blocks are all free again is kept for the next use, up to a bound, rather than
// given back to the system at once: a program that frees a large model and then builds or reads
// another one reuses memory that is already in place instead of faulting in fresh pages. Beyond the
// bound, an empty page's memory goes back to the system (its address stays reserved for reuse).
// Larger blocks come from malloc.
//
// Not thread-safe: every call must come from one thread at a time (the embedding serialises them).
#include <cstddef>

namespace quenlith::model {

// A block of `size` bytes, aligned to 16 (null when out of memory).
void* node_pool_allocate(std::size_t size);
// Gives back a block from node_pool_allocate, with the size it was asked with.
void node_pool_release(void* p, std::size_t size);

struct NodePoolUsage {
    std::size_t pages_in_use = 0;  // pages holding at least one block (or serving a size class)
    std::size_t pages_kept = 0;    // empty pages kept for reuse
    std::size_t pages_returned = 0;  // empty pages beyond the bound, their memory given back
};
NodePoolUsage node_pool_usage();

// At most this many bytes of empty pages are kept; beyond them, empty pages give their memory back.
inline constexpr std::size_t kNodePoolPageBytes = std::size_t{64} << 10;
inline constexpr std::size_t kNodePoolKeptBytes = std::size_t{64} << 20;
inline constexpr std::size_t kNodePoolLargestBlock = 512;

}  // namespace quenlith::model
