#include "model/expression/node_pool.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace quenlith::model {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = kNodePoolLargestBlock / kGranule;
constexpr std::size_t kPageBytes = kNodePoolPageBytes;
constexpr std::size_t kKeptPages = kNodePoolKeptBytes / kPageBytes;

struct FreeBlock {
    FreeBlock* next;
};

// The head of a page; its blocks follow. Pages are aligned to their size, so a block finds its page
// by masking its address.
struct alignas(64) Page {
    Page* prev;  // in its size class's list of pages with room, or the list of kept empty pages
    Page* next;
    FreeBlock* free;  // blocks given back to this page
    char* unused;     // blocks never handed out start here
    char* end;        // the end of the page's last whole block
    std::uint32_t live;
    std::uint32_t block;
    bool listed;  // in its size class's list of pages with room
};
static_assert(sizeof(Page) == 64 && kPageBytes % 64 == 0);

// The pages of one block size that have room; the first one serves.
struct SizeClass {
    Page* pages;
};

SizeClass classes[kClasses];  // constant-initialised: usable before any constructor has run
Page* kept = nullptr;         // empty pages for reuse (linked through next)
std::size_t kept_count = 0;
// Pages whose memory went back to the system: their addresses stay ours, listed outside the pages so
// that nothing touches them again until reused.
std::vector<void*>* returned = nullptr;
std::size_t in_use = 0;
char* fresh = nullptr;        // pages of the last mapped chunk not handed out yet
std::size_t fresh_count = 0;

// Pages are mapped a chunk at a time (one mapping for many pages) and are not unmapped: a page beyond
// the kept bound gives its memory back but keeps its address, so a huge model does not leave the
// process with one mapping per page.
constexpr std::size_t kChunkPages = 16;

Page* page_of(void* p) {
    return reinterpret_cast<Page*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kPageBytes} - 1));
}

// A chunk of page-aligned pages from the system: a page more mapped, the unaligned ends unmapped again.
bool map_chunk() {
    const std::size_t bytes = kChunkPages * kPageBytes;
    void* raw = mmap(nullptr, bytes + kPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + kPageBytes - 1) & ~(std::uintptr_t{kPageBytes} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::size_t tail = start + kPageBytes - aligned) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    fresh = reinterpret_cast<char*>(aligned);
    fresh_count = kChunkPages;
    return true;
}

void* take_page() {
    if (kept) {
        Page* pg = kept;
        kept = kept->next;
        --kept_count;
        return pg;
    }
    if (returned && !returned->empty()) {
        void* pg = returned->back();
        returned->pop_back();
        return pg;
    }
    if (fresh_count == 0 && !map_chunk()) return nullptr;
    void* pg = fresh;
    fresh += kPageBytes;
    --fresh_count;
    return pg;
}

Page* new_page(std::uint32_t block) {
    void* mem = take_page();
    if (!mem) return nullptr;
    ++in_use;
    auto* pg = static_cast<Page*>(mem);
    char* first = static_cast<char*>(mem) + sizeof(Page);
    *pg = Page{nullptr, nullptr, nullptr, first, first + (kPageBytes - sizeof(Page)) / block * block, 0, block, false};
    return pg;
}

void retire(Page* pg) {
    --in_use;
    if (kept_count < kKeptPages) {
        pg->next = kept;
        kept = pg;
        ++kept_count;
        return;
    }
    // The memory goes back; the page reads as zeros when it is touched again. Should even the list of
    // such pages not grow, the page is unmapped instead.
    try {
        if (!returned) returned = new std::vector<void*>();  // never freed: pages may come back until exit
        returned->push_back(pg);
    } catch (const std::bad_alloc&) {
        munmap(pg, kPageBytes);
        return;
    }
    madvise(pg, kPageBytes, MADV_DONTNEED);
}

void link(SizeClass& c, Page* pg) {
    pg->prev = nullptr;
    pg->next = c.pages;
    if (c.pages) c.pages->prev = pg;
    c.pages = pg;
    pg->listed = true;
}

void unlink(SizeClass& c, Page* pg) {
    if (pg->prev) pg->prev->next = pg->next;
    else c.pages = pg->next;
    if (pg->next) pg->next->prev = pg->prev;
    pg->listed = false;
}

}  // namespace

namespace {

std::size_t class_of(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

// The rarer steps are kept out of line, so that taking and giving back a block stay short calls that
// save no registers.
[[gnu::noinline]] void* allocate_from_new_page(std::size_t k) {
    Page* pg = new_page(static_cast<std::uint32_t>((k + 1) * kGranule));
    if (!pg) return nullptr;
    link(classes[k], pg);
    void* p = pg->unused;
    pg->unused += pg->block;
    ++pg->live;
    return p;
}

[[gnu::noinline]] void unlink_full(std::size_t k, Page* pg) { unlink(classes[k], pg); }

[[gnu::noinline]] void after_release(std::size_t k, Page* pg) {
    SizeClass& c = classes[k];
    if (!pg->listed) link(c, pg);
    // An empty page goes, unless it is the only one left to serve its size: a block made and released
    // over and over would otherwise take a page and give it back each time.
    if (pg->live == 0 && (pg->next || pg->prev)) {
        unlink(c, pg);
        retire(pg);
    }
}

}  // namespace

void* node_pool_allocate(std::size_t size) {
    if (size > kNodePoolLargestBlock) return std::malloc(size);
    const std::size_t k = class_of(size);
    Page* pg = classes[k].pages;
    if (!pg) return allocate_from_new_page(k);  // (a page with room is always listed first)
    void* p;
    if (FreeBlock* b = pg->free) {
        p = b;
        pg->free = b->next;
    } else {
        p = pg->unused;
        pg->unused += pg->block;
    }
    ++pg->live;
    if (!pg->free && pg->unused == pg->end) unlink_full(k, pg);  // full: it serves again once a block comes back
    return p;
}

void node_pool_release(void* p, std::size_t size) {
    if (size > kNodePoolLargestBlock) {
        std::free(p);
        return;
    }
    Page* pg = page_of(p);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pg->free;
    pg->free = b;
    if (--pg->live == 0 || !pg->listed) after_release(class_of(size), pg);
}

NodePoolUsage node_pool_usage() { return {in_use, kept_count, returned ? returned->size() : 0}; }

}  // namespace quenlith::model
