#pragma once
// The index of a decision variable's __getitem__: plain subscripts and slices, one or several.
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// One subscript position: a slice object (held until the subscript operation ends) or an expression.
using Item = std::variant<Ref, model::Expression>;

// Reads the index as one expression, one slice, or a sequence (not a str) of slices and expressions.
// Anything else raises IndexError "Invalid index: " + str(index) and returns false.
bool extract_item(PyObject* index, std::vector<Item>& out);

bool items_hold_slice(const std::vector<Item>& items);

}  // namespace quenlith::py
