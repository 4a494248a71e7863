#pragma once
// Bounds the nesting that a recursive conversion of Python values follows: the interpreter's own
// recursion limit, at most kMaxInfoDepth levels, and the C++ stack the thread has left, so that the
// records built stay within what the recursive copies, comparisons and texts of the model can walk.
// Too deep raises RecursionError.
#include "model/core/depth_guard.hpp"
#include "model/experimental/info_value.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

class DepthGuard {
public:
    explicit DepthGuard(const char* where) {
        if (Py_EnterRecursiveCall(where) != 0) return;
        if (depth_ >= ::quenlith::model::exp::kMaxInfoDepth || ::quenlith::model::stack_exhausted()) {
            Py_LeaveRecursiveCall();
            PyErr_Format(PyExc_RecursionError, "maximum recursion depth exceeded%s", where);
            return;
        }
        ++depth_;
        ok_ = true;
    }
    ~DepthGuard() {
        if (ok_) {
            --depth_;
            Py_LeaveRecursiveCall();
        }
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    static inline thread_local int depth_ = 0;
};

}  // namespace quenlith::py::exp
