#pragma once
// The guard of every recursive walk (printing, conversions, analyses, encoders): a walk that goes
// deeper than the guard allows returns a RecursionError instead of overflowing the C++ stack. The
// guard counts the depth of nested guards in this thread and measures the stack this thread has left,
// so it holds in a thread with a small stack as well as on the main one.
//
//     DepthGuard guard;
//     if (guard.exceeded()) return recursion_error();
#include <cstddef>

namespace quenlith::model {

// Bytes of the current thread's stack below the caller's frame; very large when the bounds of the
// stack cannot be found.
std::size_t stack_left();
// Whether the current thread's stack is too close to its end for another level of a walk.
bool stack_exhausted();

class DepthGuard {
public:
    // The most nested guards in one thread, whatever stack is left.
    static constexpr int kLimit = 6000;
    DepthGuard() { ++depth(); }
    ~DepthGuard() { --depth(); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool exceeded() const { return depth() > kLimit || stack_exhausted(); }
    static int& depth() {
        static thread_local int d = 0;
        return d;
    }
};

}  // namespace quenlith::model
