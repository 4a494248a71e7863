#pragma once
// The guard of every recursive walk (printing, conversions, analyses, encoders): a walk that goes
// deeper than the guard allows returns a RecursionError instead of overflowing the C++ stack. The
// guard counts the depth of nested guards in this thread and measures the stack this thread has left,
// so it holds in a thread with a small stack as well as on the main one.
//
//     DepthGuard guard;
//     if (guard.exceeded()) return recursion_error();
#include <cstddef>
#include <cstdint>

namespace quenlith::model {

namespace detail {
struct WalkState {
    int depth = 0;
    // The lowest frame address a walk may reach in this thread (the stack grows down); 0 until the
    // thread's stack bounds are looked up, 1 when they cannot be found.
    std::uintptr_t stack_floor = 0;
};
inline thread_local WalkState walk_state;
std::uintptr_t find_stack_floor();
}  // namespace detail

// Whether the current thread's stack is too close to its end for another level of a walk (`state` is
// this thread's walk state).
inline bool stack_exhausted(detail::WalkState& state = detail::walk_state) {
    std::uintptr_t floor = state.stack_floor;
    if (floor == 0) floor = state.stack_floor = detail::find_stack_floor();
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < floor;
}

class DepthGuard {
public:
    // The most nested guards in one thread, whatever stack is left.
    static constexpr int kLimit = 6000;
    DepthGuard() : DepthGuard(detail::walk_state) {}
    // With this thread's state at hand: a walk that keeps it looks the thread-local up once, not at
    // every level.
    explicit DepthGuard(detail::WalkState& state) : state_(state) { ++state_.depth; }
    ~DepthGuard() { --state_.depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool exceeded() const { return state_.depth > kLimit || stack_exhausted(state_); }
    static int& depth() { return detail::walk_state.depth; }

private:
    detail::WalkState& state_;
};

}  // namespace quenlith::model
