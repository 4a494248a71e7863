#include "python/dataset/downloads_at_exit.hpp"

#include "dataset/transfers_at_exit.hpp"
#include "python/runtime/entry.hpp"
#include "python/runtime/interpreter_lock.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {
namespace {

// An `atexit` handler, not one of `threading`'s: those run before the interpreter waits for the
// threads that are not daemons, whose downloads must go on to their end as at any other time. The
// `atexit` handlers run after that wait and before the shutdown begins, on the thread that shuts the
// interpreter down, with the lock held: what remains in flight then belongs to daemon threads (or to
// threads that other exit handlers started). Handlers registered after this one run before it, while
// downloads still go on; those registered before it run after, when none is in flight.
PyObject* stop_downloads(PyObject*, PyObject*) {
    InterpreterLock lock;
    dataset::stop_transfers_for_exit(dataset::CallerLock{[&] { lock.release(); }, [&] { lock.acquire(); }});
    Py_RETURN_NONE;
}

PyMethodDef stop_downloads_def = {"_stop_downloads", QL_ENTRY(&stop_downloads), METH_NOARGS, nullptr};

}  // namespace

bool register_downloads_exit_handler() {
    Ref handler(PyCFunction_NewEx(&stop_downloads_def, nullptr, nullptr));
    if (!handler) return false;
    Ref atexit(PyImport_ImportModule("atexit"));
    if (!atexit) return false;
    Ref done(PyObject_CallMethod(atexit.get(), "register", "O", handler.get()));
    return static_cast<bool>(done);
}

}  // namespace quenlith::py
