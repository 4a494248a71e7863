// The node pool: blocks of every size are usable, aligned and distinct; emptied pages are reused, and
// no more of them are kept than the bound.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "check.hpp"
#include "model/expression/node_pool.hpp"

using namespace quenlith::model;

namespace {

struct Block {
    unsigned char* p;
    std::size_t size;
};

// Allocates `count` blocks of `size` bytes, each filled with its own byte.
void allocate(std::vector<Block>& out, std::size_t size, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        auto* p = static_cast<unsigned char*>(node_pool_allocate(size));
        QL_CHECK(p != nullptr);
        if (!p) return;
        std::memset(p, static_cast<int>(out.size() & 0xFF), size);
        out.push_back({p, size});
    }
}

// Checks that every block still holds its byte (no two blocks overlap), then releases them all, every
// other one first.
void release_all(std::vector<Block>& blocks) {
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const auto fill = static_cast<unsigned char>(k & 0xFF);
        const Block& b = blocks[k];
        QL_CHECK(b.p[0] == fill && b.p[b.size - 1] == fill);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = pass; k < blocks.size(); k += 2) node_pool_release(blocks[k].p, blocks[k].size);
    }
    blocks.clear();
}

}  // namespace

QL_TEST(node_pool_serves_blocks_of_every_size_and_takes_them_back) {
    const NodePoolUsage before = node_pool_usage();
    // (block size, count): the smallest, class edges, the largest pooled size, sizes served by malloc.
    const std::pair<std::size_t, std::size_t> table[] = {
        {1, 5000}, {16, 5000}, {17, 3000}, {48, 10000}, {100, 2000}, {512, 1000}, {513, 50}, {100000, 3},
    };
    std::vector<Block> blocks;
    for (const auto& [size, count] : table) allocate(blocks, size, count);
    for (const Block& b : blocks) QL_CHECK(reinterpret_cast<std::uintptr_t>(b.p) % 16 == 0);
    QL_CHECK(node_pool_usage().pages_in_use > before.pages_in_use);
    release_all(blocks);
    // Each size class keeps at most the one page that serves it.
    const NodePoolUsage after = node_pool_usage();
    QL_CHECK(after.pages_in_use <= before.pages_in_use + 5);  // five pooled classes above
    QL_CHECK(after.pages_in_use + after.pages_kept >= before.pages_in_use + before.pages_kept);
}

QL_TEST(node_pool_reuses_emptied_pages_and_keeps_no_more_than_its_bound) {
    constexpr std::size_t kBlock = 64;
    const std::size_t kept_limit = kNodePoolKeptBytes / kNodePoolPageBytes;
    const std::size_t per_page = kNodePoolPageBytes / kBlock;
    std::vector<Block> blocks;
    // More than the bound's worth of blocks: releasing them keeps the bound and gives the rest back.
    constexpr std::size_t kBeyond = 64;
    allocate(blocks, kBlock, (kept_limit + kBeyond) * per_page);
    const std::size_t peak = node_pool_usage().pages_in_use;
    QL_CHECK(peak >= kept_limit + kBeyond);
    release_all(blocks);
    NodePoolUsage u = node_pool_usage();
    QL_CHECK_EQ(u.pages_kept, kept_limit);
    QL_CHECK(u.pages_in_use + kept_limit + kBeyond / 2 < peak);
    QL_CHECK(u.pages_returned >= kBeyond / 2);
    // As many blocks again: the kept pages serve first, then the returned ones (usable again, with
    // blocks that hold what is written to them), before anything new is mapped.
    const std::size_t returned = u.pages_returned;
    allocate(blocks, kBlock, (kept_limit + kBeyond) * per_page);
    u = node_pool_usage();
    QL_CHECK_EQ(u.pages_kept, std::size_t{0});
    QL_CHECK(returned > 0 && u.pages_returned == 0);
    release_all(blocks);
    QL_CHECK_EQ(node_pool_usage().pages_kept, kept_limit);
    // A smaller model made again comes from the kept pages.
    allocate(blocks, kBlock, kept_limit / 2 * per_page);
    u = node_pool_usage();
    QL_CHECK(u.pages_kept <= kept_limit - kept_limit / 2 + 1);
    QL_CHECK(u.pages_kept + 2 >= kept_limit - kept_limit / 2);
    release_all(blocks);
    QL_CHECK_EQ(node_pool_usage().pages_kept, kept_limit);
}
