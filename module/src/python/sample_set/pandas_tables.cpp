/*
 * Builds pandas DataFrames from a Record and an Evaluation. Each set of columns is first assembled
 * as a plain dict of str to lists and then handed to pandas.DataFrame.from_dict. The sample-set
 * table places the two frames side by side with pandas.concat. Each helper returns a new
 * reference, or null with the Python error set. set_column and data_frame_from_dict take ownership
 * of what they are given, so conversion calls can be passed to them unchecked.
 */
#include "python/sample_set/pandas_tables.hpp"

#include "python/runtime/args.hpp"
#include "python/runtime/list_of.hpp"
#include "python/sample_set/write_values.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// Takes ownership of owned_value even when it is null, so a failed conversion can be passed in
// directly. Returns false if the value, the key or the insertion failed.
bool set_column(PyObject* dict, const std::string& name, PyObject* owned_value) {
    Ref value(owned_value);
    if (!value) return false;
    Ref key(new_str(name));
    return key && PyDict_SetItem(dict, key.get(), value.get()) == 0;
}

PyObject* named_lists(const NamedValues& m) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, values] : m)
        if (!set_column(dict.get(), name, double_list_into_py(values))) return nullptr;
    return dict.release();
}

PyObject* forall_lists(const std::map<std::string, IndexTuples>& m) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, tuples] : m) {
        if (!set_column(dict.get(), name, list_of(tuples, u64_list_into_py))) return nullptr;
    }
    return dict.release();
}

// A list of n results of make(i), or None when `none` holds.
template <class F>
PyObject* list_or_none(bool none, std::size_t n, F&& make) {
    if (none) Py_RETURN_NONE;
    Ref list(PyList_New(static_cast<Py_ssize_t>(n)));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* x = make(i);
        if (!x) return nullptr;
        // PyList_SET_ITEM steals x into its preallocated slot. On an early return, the slots not
        // yet filled are still null, which list deallocation tolerates.
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), x);
    }
    return list.release();
}

// Takes ownership of the column dict, so a null from record_columns or evaluation_columns passes
// through as failure.
PyObject* data_frame_from_dict(PyObject* columns_owned) {
    Ref columns(columns_owned);
    if (!columns) return nullptr;
    Ref pandas(PyImport_ImportModule("pandas"));
    if (!pandas) return nullptr;
    Ref frame(PyObject_GetAttrString(pandas.get(), "DataFrame"));
    if (!frame) return nullptr;
    return PyObject_CallMethod(frame.get(), "from_dict", "O", columns.get());
}

}  // namespace

PyObject* record_columns(const Record& r) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    // Adds one "solution[<name>]" column per variable, whose row k is that variable's k-th sample
    // converted by `sample`.
    auto add = [&](const auto& map, auto&& sample) -> bool {
        for (const auto& [name, samples] : map) {
            PyObject* list = list_or_none(false, samples.size(), [&](std::size_t k) { return sample(samples[k]); });
            if (!set_column(dict.get(), "solution[" + name + "]", list)) return false;
        }
        return true;
    };
    // The solution variant decides the per-sample conversion: COO objects for sparse solutions,
    // arrays for dense ones.
    const bool ok = r.solution.index() == kSparse ? add(std::get<kSparse>(r.solution), &coo_format_into_py)
                                                  : add(std::get<kDense>(r.solution), &dense_array_into_py);
    if (!ok || !set_column(dict.get(), "num_occurrences", u64_list_into_py(r.num_occurrences))) return nullptr;
    return dict.release();
}

PyObject* evaluation_columns(const Evaluation& e) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    if (!set_column(dict.get(), "energy", double_list_into_py(e.energy))) return nullptr;
    if (!set_column(dict.get(), "objective", double_list_into_py(e.objective))) return nullptr;
    // The forall mapping is the same for every sample, so each of the energy.size() rows gets its
    // own copy. For example, 3 energies and forall {"c": [[0],[1]]} give three dicts equal to
    // {"c": [[0],[1]]}. An empty mapping gives None for the whole column.
    if (!set_column(dict.get(), "constraint_forall",
                    list_or_none(e.constraint_forall.empty(), e.energy.size(),
                                 [&](std::size_t) { return forall_lists(e.constraint_forall); })))
        return nullptr;
    // One dict of name to value list per sample, or None when there are no constraint values.
    if (!set_column(dict.get(), "constraint_values",
                    list_or_none(e.constraint_values.empty(), e.constraint_values.size(),
                                 [&](std::size_t i) { return named_lists(e.constraint_values[i]); })))
        return nullptr;
    for (const auto& [name, values] : e.constraint_violations)
        if (!set_column(dict.get(), "constraint_violation[" + name + "]", double_list_into_py(values))) return nullptr;
    for (const auto& [name, values] : e.penalty)
        if (!set_column(dict.get(), "penalty[" + name + "]", double_list_into_py(values))) return nullptr;
    return dict.release();
}

PyObject* record_to_pandas(const Record& r) { return data_frame_from_dict(record_columns(r)); }

PyObject* evaluation_to_pandas(const Evaluation& e) { return data_frame_from_dict(evaluation_columns(e)); }

PyObject* sample_set_to_pandas(const Record& r, const Evaluation& e) {
    Ref pandas(PyImport_ImportModule("pandas"));
    if (!pandas) return nullptr;
    Ref record_table(data_frame_from_dict(record_columns(r)));
    if (!record_table) return nullptr;
    Ref evaluation_table(data_frame_from_dict(evaluation_columns(e)));
    if (!evaluation_table) return nullptr;
    // With axis=1 the evaluation columns sit to the right of the record columns, and rows are
    // matched by index.
    Ref kwargs(Py_BuildValue("{s:i}", "axis", 1));
    if (!kwargs) return nullptr;
    Ref concat(PyObject_GetAttrString(pandas.get(), "concat"));
    if (!concat) return nullptr;
    Ref tables(PyList_New(2));
    if (!tables) return nullptr;
    // PyList_SET_ITEM steals these references, so release() keeps the Refs from freeing the tables
    // a second time.
    PyList_SET_ITEM(tables.get(), 0, record_table.release());
    PyList_SET_ITEM(tables.get(), 1, evaluation_table.release());
    Ref args(PyTuple_Pack(1, tables.get()));
    if (!args) return nullptr;
    return PyObject_Call(concat.get(), args.get(), kwargs.get());
}

}  // namespace quenlith::py
