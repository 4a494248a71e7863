#pragma once
// A solution of a classic record read from Python: a dict of sample lists, sparse or dense.
#include "model/sample_set/record.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A solution: the sparse reading, then the dense one; TypeError with the one solution message when
// both fail. With `nested_lists`, a third reading takes samples written as nested lists of numbers
// (how JSON text holds arrays) as dense arrays.
bool extract_solution(PyObject* obj, model::Solution& out, bool nested_lists = false);

}  // namespace quenlith::py
