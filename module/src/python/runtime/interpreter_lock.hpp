#pragma once
// The interpreter lock, let go while native code waits (on the network, say), so that the other Python
// threads run meanwhile. Between release() and acquire() nothing may touch a Python object.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace quenlith::py {

class InterpreterLock {
public:
    InterpreterLock() = default;
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

    // Called by the thread that holds the lock.
    void release();
    // Called by the same thread, after its release().
    void acquire();

private:
    PyThreadState* saved_ = nullptr;
    bool main_thread_ = false;
};

// Whether the calling thread is the one on which the interpreter runs signal handlers (elsewhere a
// check for pending signals does nothing).
bool runs_signal_handlers();

}  // namespace quenlith::py
