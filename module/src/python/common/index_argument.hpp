#pragma once
// Arguments that accept more than one shape of value: the `index` of sum and prod (one index item or a
// sequence of them) and the `forall` of Constraint and CustomPenaltyTerm (one forall item or a sequence
// of them, validated as a whole).
//
// Each extractor returns false with a Python exception set when it fails. Exceptions that are not
// ordinary errors (MemoryError, KeyboardInterrupt and other BaseExceptions) raised while a sequence is
// read pass unchanged; every other failure gets the extractor's own TypeError.
#include <optional>
#include <string>

#include "model/expression/reduction.hpp"
#include "model/problem/forall.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// The `index` argument: one index item first (an Element object, or a tuple of exactly two items, an
// Element object and a condition object), so (i, i != 2) is one conditional item; then a sequence other
// than a str of index items. The TypeError's text carries the "argument '<name>': " prefix and, for each
// form, why it did not fit.
bool extract_index(PyObject* obj, const char* name, std::optional<model::Index>& out);

// One forall item, else a sequence other than a str of forall items; the list goes through
// new_forall_list. Every failure, the duplicate and scope refusals included, is TypeError
// "failed to create a forall list object".
bool extract_forall_list(PyObject* obj, model::ForallList& out);
// The `forall` argument of Constraint and CustomPenaltyTerm: missing (null) or None gives no list;
// a failure is the TypeError of extract_forall_list with the prefix for the argument `forall`.
bool extract_forall_argument(PyObject* obj, std::optional<model::ForallList>& out);

// A new list with one 2-tuple per entry, in order: (Element object, condition object or None).
PyObject* forall_list_into_py(const model::ForallList& list);

}  // namespace quenlith::py
