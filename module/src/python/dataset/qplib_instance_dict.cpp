#include "python/dataset/qplib_instance_dict.hpp"

#include <array>
#include <string>

namespace quenlith::py {

namespace {

using dataset::ColumnPair;

PyObject* to_py(double v) { return PyFloat_FromDouble(v); }
PyObject* to_py(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }
PyObject* to_py(const ColumnPair& p) {
    Ref a(PyLong_FromUnsignedLongLong(p.first));
    if (!a) return nullptr;
    Ref b(PyLong_FromUnsignedLongLong(p.second));
    if (!b) return nullptr;
    return PyTuple_Pack(2, a.get(), b.get());
}

// A new list of the same length and order.
template <class T>
PyObject* list_of(const std::vector<T>& values) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(values.size())));
    if (!list) return nullptr;
    for (std::size_t k = 0; k < values.size(); ++k) {
        PyObject* item = to_py(values[k]);
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), item);
    }
    return list.release();
}

// One list per record: the record's list for the key.
template <class Record, class Get>
PyObject* per_record(const std::vector<Record>& records, Get get) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(records.size())));
    if (!list) return nullptr;
    for (std::size_t k = 0; k < records.size(); ++k) {
        PyObject* item = list_of(get(records[k]));
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), item);
    }
    return list.release();
}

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
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    PyObject* m = dict.get();
    if (!insert(m, "ni", to_py(d.ni)) || !insert(m, "nb", to_py(d.nb)) || !insert(m, "nr", to_py(d.nr)) ||
        !insert(m, "ui", list_of(d.ui)) || !insert(m, "ur", list_of(d.ur)) || !insert(m, "li", list_of(d.li)) ||
        !insert(m, "lr", list_of(d.lr)))
        return nullptr;

    // The objective's groups come in alphabetical order of their keys.
    static constexpr std::array<const char*, 6> kObjectiveKeyOrder = {"bb", "bi", "br", "ii", "ir", "rr"};
    const auto& objective = d.objective_quadratic_terms;
    for (const char* key : kObjectiveKeyOrder)
        if (!insert(m, std::string("q0_") + key, list_of(objective.values[quadratic_group_index(key)])))
            return nullptr;
    for (const char* key : kObjectiveKeyOrder)
        if (!insert(m, std::string("q0_col_") + key, list_of(objective.columns[quadratic_group_index(key)])))
            return nullptr;
    if (!insert(m, "b0_b", list_of(d.b0_b)) || !insert(m, "b0_i", list_of(d.b0_i)) ||
        !insert(m, "b0_r", list_of(d.b0_r)))
        return nullptr;

    // The constraints' groups follow the fixed group orders.
    const auto& quadratic = d.constraint_quadratic_terms;
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (!insert(m, kQuadraticGroups[g].key, per_record(quadratic, [g](const auto& r) -> const auto& {
                        return r.values[g];
                    })))
            return nullptr;
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (!insert(m, std::string("col_") + kQuadraticGroups[g].key,
                    per_record(quadratic, [g](const auto& r) -> const auto& { return r.columns[g]; })))
            return nullptr;
    const auto& linear = d.constraint_linear_terms;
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

    if (!insert(m, "gte_idx", list_of(d.gte_idx)) || !insert(m, "constr_c_l", list_of(d.constr_c_l)) ||
        !insert(m, "lte_idx", list_of(d.lte_idx)) || !insert(m, "constr_c_u", list_of(d.constr_c_u)))
        return nullptr;
    return dict.release();
}

}  // namespace quenlith::py
