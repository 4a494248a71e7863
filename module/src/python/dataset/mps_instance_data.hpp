#pragma once
// The instance-data dict of an MPS model: the values of the model's placeholders, keyed by their names.
#include "dataset/mps/instance_data.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A new dict (null with the Python error set on failure). Keys, in this order: "ni", "nb", "nr", "b";
// for integer variables "ui", "li", "ci", "ei", "coli"; for binary ones "cb", "eb", "colb"; for real
// ones "ur", "lr", "cr", "er", "colr"; then "eq_idx", "lte_idx", "gte_idx". A kind without variables
// has none of its keys, and an empty coefficient or bound array is left out. Bounds and objective
// coefficients are float64 NumPy arrays; everything else is plain lists.
PyObject* mps_instance_data_to_dict(const dataset::mps::MpsInstanceData& data);

}  // namespace quenlith::py
