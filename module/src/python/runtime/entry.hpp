#pragma once
// The uniform entry layer: every function the interpreter calls into (slots, methods, getters, module
// functions) runs inside a guard, so that no C++ exception ever unwinds into the interpreter. Memory
// exhaustion becomes MemoryError; anything else is a broken internal assumption and is raised as the
// internal-failure exception.
#include <exception>
#include <new>
#include <type_traits>

#include "python/runtime/errors.hpp"

namespace quenlith::py {

namespace detail {
inline void raise_from_current_exception() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        raise_internal(e.what());
    } catch (...) {
        raise_internal("unknown internal failure");
    }
}

template <class R>
R failure_value() noexcept {
    if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        return static_cast<R>(-1);  // int, Py_ssize_t, Py_hash_t
    }
}
}  // namespace detail

template <auto F>
struct Entry;

template <class R, class... A, R (*F)(A...)>
struct Entry<F> {
    static R call(A... args) noexcept {
        try {
            return F(args...);
        } catch (...) {
            detail::raise_from_current_exception();
            return detail::failure_value<R>();
        }
    }
};

// QL_ENTRY(&fn): fn wrapped in the entry guard, with fn's own signature.
#define QL_ENTRY(...) (&::quenlith::py::Entry<__VA_ARGS__>::call)

}  // namespace quenlith::py
