#pragma once
// The interpreter's side of ending the process while other threads download.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace quenlith::py {

// Registers, at import, the exit handler that stops the downloads of other threads before the
// interpreter shuts down. False with an exception set on failure.
bool register_downloads_exit_handler();

}  // namespace quenlith::py
