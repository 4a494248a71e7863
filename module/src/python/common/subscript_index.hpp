#pragma once
// Conversions of the index argument of __getitem__.
#include <cstdint>
#include <limits>
#include <vector>

#include "model/expression/expression.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// The subscripts given to placeholders, elements and subscripts. `count` is the number of subscripts
// given; at most `keep` of them are stored in `subscripts`, so that a lazily produced sequence of
// absurd length never turns into an allocation of that size (the caller refuses such a list anyway,
// for having more subscripts than dimensions).
struct SubscriptList {
    std::vector<model::Expression> subscripts;
    std::uint64_t count = 0;
};

// One expression, or a sequence (not a str) of expressions, in order; then the list is validated: not
// empty, and no subscript holding a decision variable. Returns false with the Python exception set.
bool extract_subscripts(PyObject* index, SubscriptList& out,
                        std::uint64_t keep = std::numeric_limits<std::uint64_t>::max());

}  // namespace quenlith::py
