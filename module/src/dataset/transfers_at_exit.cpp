#include "dataset/transfers_at_exit.hpp"

#include <openssl/crypto.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quenlith::dataset {

// All of it lives for the life of the process: a thread that waits for the process to end, and the
// exit handlers that run meanwhile, must never find it destroyed.
struct InFlight {
    std::mutex mutex;
    std::condition_variable left;     // a transfer stopped being counted
    std::list<Counted> counted;       // one for each transfer counted
    std::atomic<bool> ending{false};  // the mark: the process is ending
    std::thread::id ender;            // the thread that ends it
};

namespace {

InFlight* state = nullptr;  // never destroyed, see above
std::once_flag made;

InFlight& in_flight() {
    std::call_once(made, [] {
        state = new InFlight;
        // A child process made by fork() has only the thread that forked: the transfers of the others
        // are not in flight there, and the mutex may have been held by one of them. The child starts
        // afresh (what the old state holds is left as it is).
        pthread_atfork(nullptr, nullptr, [] { state = new InFlight; });
    });
    return *state;
}

// Whether a thread other than the one that ends the process is still counted.
bool others_counted(const InFlight& s) {
    for (const Counted& c : s.counted)
        if (c.thread != s.ender) return true;
    return false;
}

// Whether the calling thread is to give way to the end of the process (`ender` is written before the
// mark is set, and read only after it is seen set).
bool gives_way(const InFlight& s) {
    return s.ending.load(std::memory_order_acquire) && s.ender != std::this_thread::get_id();
}

}  // namespace

TransferInFlight::TransferInFlight(std::function<void()> wake) {
    InFlight& s = in_flight();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (gives_way(s)) return;
    s.counted.push_front({std::this_thread::get_id(), std::move(wake)});
    at_ = s.counted.begin();
    owner_ = &s;
    admitted_ = counted_ = true;
}

TransferInFlight::~TransferInFlight() { leave(); }

bool TransferInFlight::stop_requested() const { return gives_way(in_flight()); }

bool TransferInFlight::may_take_lock_back() const {
    InFlight& s = in_flight();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Decided under the mutex: a transfer that finds no mark stays counted until it holds the lock, and
    // the thread ending the process, which lets the lock go while it waits, lets it take it.
    return !gives_way(s);
}

void TransferInFlight::leave() {
    if (!counted_) return;
    counted_ = false;
    InFlight& s = in_flight();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (owner_ != &s) return;  // counted by the parent of a forked child: not in its list
    s.counted.erase(at_);
    s.left.notify_all();
}

void stop_transfers_for_exit(const CallerLock& lock) {
    InFlight& s = in_flight();
    std::unique_lock<std::mutex> guard(s.mutex);
    if (s.ending.load(std::memory_order_relaxed)) return;
    s.ender = std::this_thread::get_id();
    s.ending.store(true, std::memory_order_release);
    if (!others_counted(s)) return;
    for (Counted& c : s.counted)
        if (c.wake) c.wake();
    // Those counted may be waiting for the lock (a transfer that ended before the mark, a set-up that
    // asked whether standard output is a terminal), which they take before they stop being counted:
    // it is let go while the wait lasts.
    guard.unlock();
    bool holds = lock.release && lock.acquire;
    if (holds) lock.release();
    guard.lock();
    s.left.wait(guard, [&] { return !others_counted(s); });
    guard.unlock();
    if (holds) lock.acquire();
}

void release_thread_crypto_state() { OPENSSL_thread_stop(); }

void wait_for_process_end() {
    {
        // Whatever the thread was counted for, it has left: it never takes the lock back.
        InFlight& s = in_flight();
        std::lock_guard<std::mutex> guard(s.mutex);
        s.counted.remove_if([me = std::this_thread::get_id()](const Counted& c) { return c.thread == me; });
        s.left.notify_all();
    }
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace quenlith::dataset
