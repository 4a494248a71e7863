/*
 * Builds the Python dict of one QPLIB instance's data in a fixed order of keys. The order is the
 * variable counts and bounds, then the objective's quadratic groups (values, then column pairs),
 * then its linear coefficients, then the constraints' quadratic and linear groups as one list per
 * constraint, then the constraint index and bound lists. Small to_py overloads turn doubles,
 * unsigned ints and column pairs into Python objects, and list_of builds the lists from them.
 * insert takes ownership of each new value and fails on a null one, so the first failed conversion
 * ends the build, returning nullptr with the Python error set and dropping the half-filled dict.
 */
#include "python/dataset/qplib_instance_dict.hpp"

#include <array>
#include <string>

#include "python/runtime/list_of.hpp"


namespace quenlith::py {

namespace {

using dataset::ColumnPair;

// The overloads are picked by the element type T in values_list: a double becomes a float and a
// uint64 becomes an int.
PyObject* to_py(double v) { return PyFloat_FromDouble(v); }
PyObject* to_py(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }
// A column pair becomes a 2-tuple of ints. PyTuple_Pack takes its own references, so a and b drop
// theirs when they go out of scope.
PyObject* to_py(const ColumnPair& p) {
    Ref a(PyLong_FromUnsignedLongLong(p.first));
    if (!a) return nullptr;
    Ref b(PyLong_FromUnsignedLongLong(p.second));
    if (!b) return nullptr;
    return PyTuple_Pack(2, a.get(), b.get());
}

// A new list of the same length and order.
template <class T>
PyObject* values_list(const std::vector<T>& values) {
    // Each element is converted through the to_py overload matching T.
    return list_of(values, [](const T& v) { return to_py(v); });
}

// One list per record: the record's list for the key.
template <class Record, class Get>
PyObject* per_record(const std::vector<Record>& records, Get get) {
    // A list of lists: get(r) must return the record's vector, and each vector becomes one inner
    // list.
    return list_of(records, [&](const Record& r) { return values_list(get(r)); });
}

// Consumes value in every case. A null value means the conversion that made it has already raised,
// so the failure is passed on. PyDict_SetItemString keeps its own reference, and the Ref releases
// ours.
bool insert(PyObject* dict, const std::string& key, PyObject* value /* new reference or nullptr */) {
    Ref v(value);
    if (!v) return false;
    return PyDict_SetItemString(dict, key.c_str(), v.get()) == 0;
}

}  // namespace

PyObject* qplib_instance_data_to_dict(const dataset::QplibInstanceData& d) {
    using dataset::kKinds;
    using dataset::kQuadraticGroups;
    using dataset::linear_group_index;
    using dataset::quadratic_group_index;
    // Held by a Ref so that every early return below frees the dict.
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    PyObject* m = dict.get();
    // Dicts keep insertion order, so the order of these calls is the order of the keys the caller
    // sees.
    if (!insert(m, "ni", to_py(d.ni)) || !insert(m, "nb", to_py(d.nb)) || !insert(m, "nr", to_py(d.nr)) ||
        !insert(m, "ui", values_list(d.ui)) || !insert(m, "ur", values_list(d.ur)) ||
        !insert(m, "li", values_list(d.li)) || !insert(m, "lr", values_list(d.lr)))
        return nullptr;

    // The objective's groups come in alphabetical order of their keys.
    static constexpr std::array<const char*, 6> kObjectiveKeyOrder = {"bb", "bi", "br", "ii", "ir", "rr"};
    // The key order is not the storage order. Each key is mapped to its slot by
    // quadratic_group_index, so for example "q0_bb" is inserted first wherever the bb group is
    // stored.
    const auto& objective = d.objective_quadratic_terms;
    for (const char* key : kObjectiveKeyOrder)
        if (!insert(m, std::string("q0_") + key, values_list(objective.values[quadratic_group_index(key)])))
            return nullptr;
    // All six value lists come before any column list, so "q0_col_bb" follows "q0_rr".
    for (const char* key : kObjectiveKeyOrder)
        if (!insert(m, std::string("q0_col_") + key, values_list(objective.columns[quadratic_group_index(key)])))
            return nullptr;
    // The objective's linear coefficients per variable kind: binary, integer, then real.
    if (!insert(m, "b0_b", values_list(d.b0_b)) || !insert(m, "b0_i", values_list(d.b0_i)) ||
        !insert(m, "b0_r", values_list(d.b0_r)))
        return nullptr;

    // The constraints' groups follow the fixed group orders.
    const auto& quadratic = d.constraint_quadratic_terms;
    // For each group in kQuadraticGroups order, the key maps to one inner list per constraint
    // record.
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (!insert(m, kQuadraticGroups[g].key, per_record(quadratic, [g](const auto& r) -> const auto& {
                        // The explicit const auto& return type hands back the record's vector
                        // itself rather than a copy.
                        return r.values[g];
                    })))
            return nullptr;
    // The same groups again under "col_" keys, holding the column pairs.
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (!insert(m, std::string("col_") + kQuadraticGroups[g].key,
                    per_record(quadratic, [g](const auto& r) -> const auto& { return r.columns[g]; })))
            return nullptr;
    const auto& linear = d.constraint_linear_terms;
    // The linear groups follow kKinds order, and each kind's letter is both the key and the
    // argument of linear_group_index.
    for (const auto& kind : kKinds) {
        const std::size_t g = linear_group_index(kind.letter);
        if (!insert(m, kind.letter, per_record(linear, [g](const auto& r) -> const auto& { return r.values[g]; })))
            return nullptr;
    }
    for (const auto& kind : kKinds) {
        const std::size_t g = linear_group_index(kind.letter);
        if (!insert(m, std::string("col_") + kind.letter,
                    per_record(linear, [g](const auto& r) -> const auto& { return r.columns[g]; })))
            return nullptr;
    }

    // Each index list is followed by its bounds: the lower bounds after gte_idx and the upper
    // bounds after lte_idx.
    if (!insert(m, "gte_idx", values_list(d.gte_idx)) || !insert(m, "constr_c_l", values_list(d.constr_c_l)) ||
        !insert(m, "lte_idx", values_list(d.lte_idx)) || !insert(m, "constr_c_u", values_list(d.constr_c_u)))
        return nullptr;
    // Passes the new reference to the caller.
    return dict.release();
}

}  // namespace quenlith::py
