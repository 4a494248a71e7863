#include "model/core/depth_guard.hpp"

#include <pthread.h>

namespace quenlith::model::detail {

namespace {

// Room kept free below the deepest level of a walk: enough for one more level of any walk, the
// error's unwinding and the interpreter's own work after it, also in a sanitizer build. A tiny stack
// keeps half of itself free instead.
constexpr std::size_t kReserve = 64 * 1024;

}  // namespace

std::uintptr_t find_stack_floor() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 1;
    void* addr = nullptr;
    std::size_t size = 0;
    const int rc = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || size == 0) return 1;
    const std::size_t reserve = size / 2 < kReserve ? size / 2 : kReserve;
    return reinterpret_cast<std::uintptr_t>(addr) + reserve;
}

}  // namespace quenlith::model::detail
