#pragma once
// The transfers in flight when the process ends. A transfer runs without its caller's lock, so the
// thread that ends the process can reach its end while other threads are inside the network client;
// the process's exit handlers then free what those threads still use, and a thread that asks for the
// caller's lock once the caller has begun to shut down may be ended on the spot, through frames that
// cannot be unwound. Before it ends the process, that thread stops every transfer and waits until each
// has left the client; from then on no other thread starts a transfer, lets the lock go or takes it
// back.
#include <functional>
#include <list>
#include <thread>

#include "dataset/download.hpp"

namespace quenlith::dataset {

struct InFlight;

// What the end of the process waits for: a thread, and how to end its wait on the network at once.
struct Counted {
    std::thread::id thread;
    std::function<void()> wake;  // empty: the thread comes back by itself
};

// One transfer counted in flight: from before it starts until its thread holds the caller's lock
// again (or, once the process ends, has given it up for good). The set-up that calls the transfer is
// counted as well, from before it first lets the lock go (asking whether standard output is a terminal
// may): the thread that ends the process then waits, with the lock let go, until it has come back.
class TransferInFlight {
public:
    // `wake` ends the client's wait on the network at once; it may be called from another thread,
    // until the transfer leaves.
    explicit TransferInFlight(std::function<void()> wake = {});
    ~TransferInFlight();
    TransferInFlight(const TransferInFlight&) = delete;
    TransferInFlight& operator=(const TransferInFlight&) = delete;

    // Whether the transfer may start: not once the process is ending, except on the thread that ends
    // it, which downloads as it always does. A thread refused still holds the lock, and keeps it: it
    // does without whatever would let the lock go.
    bool admitted() const { return admitted_; }
    // Whether the transfer is to stop now (asked between the client's steps; cheap).
    bool stop_requested() const;
    // Called once the client has returned, with the lock let go: whether the thread may take the lock
    // back. False once the process is ending: the thread must then wait for the process to end without
    // the lock (wait_for_process_end).
    bool may_take_lock_back() const;
    // The thread holds the lock again: the transfer is no longer counted.
    void leave();

private:
    bool admitted_ = false;
    bool counted_ = false;
    InFlight* owner_ = nullptr;
    std::list<Counted>::iterator at_;
};

// Called by the thread that is about to end the process, once, before its exit handlers and its
// interpreter's shutdown run, with `lock` held: marks the end, stops every transfer in flight and waits
// with `lock` let go until each has left (a name lookup that hangs holds its transfer until the
// system resolver gives up).
void stop_transfers_for_exit(const CallerLock& lock);

// Frees what the cryptography library keeps for the calling thread, made by a transfer or a digest.
// The interpreter ends a thread that waits for its lock once the shutdown has begun, and the library
// frees an ending thread's share as the thread ends, while the process's exit handlers free the
// library's own: a thread that keeps no share leaves nothing to free then.
void release_thread_crypto_state();

// Where a thread whose transfer the end of the process stopped (it had let the lock go) waits for it,
// without the lock: whatever it was counted for, it is counted no more.
[[noreturn]] void wait_for_process_end();

}  // namespace quenlith::dataset
