#pragma once
// The entry guard of the operator classes' module functions and members: a C++ exception must never
// cross into the interpreter. Memory exhaustion becomes MemoryError; anything else is a broken
// internal assumption.
#include <exception>
#include <new>

#include "python/runtime/errors.hpp"

namespace quenlith::py {

template <class F>
PyObject* guarded(F&& f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& e) {
        return raise_internal(e.what());
    } catch (...) {
        return raise_internal("unknown internal failure");
    }
}

}  // namespace quenlith::py
