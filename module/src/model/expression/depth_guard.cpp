#include "model/expression/depth_guard.hpp"

#include <pthread.h>

#include <cstdint>
#include <limits>

namespace quenlith::model {

namespace {

struct StackBounds {
    std::uintptr_t low = 0;   // the stack grows down towards this address
    std::size_t reserve = 0;  // what a walk leaves for the code that unwinds and reports it
    bool known = false;
};

// Room kept free below the deepest level of a walk: enough for one more level of any walk, the
// error's unwinding and the interpreter's own work after it, also in a sanitizer build.
constexpr std::size_t kReserve = 64 * 1024;

StackBounds find_bounds() {
    StackBounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void* addr = nullptr;
    std::size_t size = 0;
    const int rc = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || size == 0) return b;
    b.low = reinterpret_cast<std::uintptr_t>(addr);
    // A tiny stack keeps half of itself free rather than all of it.
    b.reserve = size / 2 < kReserve ? size / 2 : kReserve;
    b.known = true;
    return b;
}

const StackBounds& bounds() {
    static thread_local const StackBounds b = find_bounds();
    return b;
}

}  // namespace

std::size_t stack_left() {
    const StackBounds& b = bounds();
    if (!b.known) return std::numeric_limits<std::size_t>::max();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here > b.low ? here - b.low : 0;
}

bool stack_exhausted() {
    const StackBounds& b = bounds();
    return b.known && stack_left() < b.reserve;
}

}  // namespace quenlith::model
