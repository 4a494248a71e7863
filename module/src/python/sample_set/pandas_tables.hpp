#pragma once
// pandas tables of the classic values: one row per sample. pandas is imported only when a table is
// asked for; the columns are handed to it as a plain dict.
#include "model/sample_set/evaluation.hpp"
#include "model/sample_set/record.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// The column dicts: "solution[<name>]"..., "num_occurrences" / "energy", "objective",
// "constraint_forall", "constraint_values", "constraint_violation[<name>]"..., "penalty[<name>]"...
PyObject* record_columns(const model::Record& r);
PyObject* evaluation_columns(const model::Evaluation& e);

// pandas.DataFrame.from_dict of the columns (pandas imported after the columns are built).
PyObject* record_to_pandas(const model::Record& r);
PyObject* evaluation_to_pandas(const model::Evaluation& e);
// pandas.concat([record table, evaluation table], axis=1) (pandas imported first).
PyObject* sample_set_to_pandas(const model::Record& r, const model::Evaluation& e);

}  // namespace quenlith::py
