#include "python/runtime/interpreter_lock.hpp"

#include <chrono>
#include <thread>

namespace quenlith::py {

void InterpreterLock::release() {
    // Only the thread that shuts the interpreter down, the main one, takes the lock back while it does.
    main_thread_ = _PyOS_IsMainThread() != 0;
    saved_ = PyEval_SaveThread();
}

void InterpreterLock::acquire() {
    // While the interpreter shuts down, any other thread (a daemon one) that asks for the lock is ended
    // on the spot by a forced unwind, which C++ frames with catch-all handlers or noexcept cannot pass:
    // such a thread waits instead for the process to end. The check alone leaves a gap (the shutdown
    // may begin while the thread waits for the lock): the downloads' exit handler closes it, by waiting
    // before the shutdown until every download's thread holds the lock again or has given it up.
    if (!main_thread_ && _Py_IsFinalizing())
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    PyEval_RestoreThread(saved_);
    saved_ = nullptr;
}

bool runs_signal_handlers() { return _PyOS_IsMainThread() != 0; }

}  // namespace quenlith::py
