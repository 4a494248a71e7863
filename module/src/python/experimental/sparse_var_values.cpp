// SparseVarValues: the values of one decision variable, stored sparsely, with their dense shape and
// kind; and the dict form of its record.
#include "python/experimental/dense_array.hpp"
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/experimental/tuple_map.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

const m::VarValue& record(PyObject* o) { return value_of<m::VarValue>(o); }

// name, values and shape are required. var_type is optional, and a[3] is passed to
// extract_var_type even when absent, so that function decides what an omitted var_type becomes.
PyObject* sparse_var_values_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[4];
    if (!parse_tuple_dict("SparseVarValues", {req("name"), req("values"), req("shape"), opt("var_type")}, args, kwargs, a))
        return nullptr;
    m::VarValue v;
    if (!convert("name", [&] { return extract_string(a[0], v.name); })) return nullptr;
    if (!convert("values", [&] { return extract_tuple_map(a[1], v.values); })) return nullptr;
    if (!convert("shape", [&] { return extract_u64_list(a[2], v.shape); })) return nullptr;
    if (!convert("var_type", [&] { return extract_var_type(a[3], v.var_type); })) return nullptr;
    return var_value_into_py(std::move(v));
}

PyObject* get_name(PyObject* self, void*) { return new_str(record(self).name); }
// The attribute gives a dict keyed by tuples. The dict form uses write_tuple_map instead, which
// the to_dict docs describe as an association list of pairs.
PyObject* get_values(PyObject* self, void*) { return tuple_map_to_dict(record(self).values); }
PyObject* get_shape(PyObject* self, void*) { return u64_tuple(record(self).shape); }
PyObject* get_var_type(PyObject* self, void*) { return var_type_into_py(record(self).var_type); }

PyObject* sparse_var_values_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_var_value_text(s, record(self)); });
}

// var_value_to_array builds the dense array from shape and the sparse values.
PyObject* to_dense(PyObject* self, PyObject*) { return var_value_to_array(record(self)); }

PyObject* from_array(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[3];
    if (!parse_fastcall("from_array", {req("name"), req("array"), opt("var_type")}, args, nargs, kwnames, a))
        return nullptr;
    std::string name;
    if (!convert("name", [&] { return extract_string(a[0], name); })) return nullptr;
    bool is_array = false;
    // is_float64_array has three outcomes. 0 means not a float64 array, and raise_downcast sets
    // the error here. 1 means accepted. Any other value fails with no new error raised here. Only
    // r == 1 lets conversion continue.
    if (!convert("array", [&] {
            int r = is_float64_array(a[1]);
            if (r == 0) raise_downcast(a[1], "PyArray<T, D>");
            is_array = r == 1;
            return is_array;
        }))
        return nullptr;
    m::VarType t;
    if (!convert("var_type", [&] { return extract_var_type(a[2], t); })) return nullptr;
    m::VarValue v;
    // name is moved in, so it is not used after this call.
    if (!var_value_from_array(a[1], std::move(name), t, v)) return nullptr;
    return var_value_into_py(std::move(v));
}

ClassDef make_sparse_var_values() {
    ClassDef d;
    d.name = "SparseVarValues";
    d.module = "quenlith.experimental";
    d.text_signature = "(name, values, shape, var_type=...)";
    set_value_layout<m::VarValue>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&sparse_var_values_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&sparse_var_values_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&sparse_var_values_str)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("values", QL_ENTRY(&get_values));
    d.getter("shape", QL_ENTRY(&get_shape));
    d.getter("var_type", QL_ENTRY(&get_var_type));
    d.method(PyMethodDef{"to_dense", QL_ENTRY(&to_dense), METH_NOARGS, "to_dense($self)\n--\n\n"});
    d.method(static_method("from_array", QL_ENTRY(&from_array), "from_array(name, array, var_type=...)\n--\n\n"));
    return d;
}

}  // namespace

PyObject* var_value_into_py(m::VarValue v) { return wrap_value<m::VarValue>(ClassId::ExpSparseVarValues, std::move(v)); }

// Writes the same four keys that read_var_value expects. var_type is written as its name text, for
// example the text for INTEGER.
PyObject* write_var_value(const m::VarValue& v) {
    Ref d(PyDict_New());
    if (!d || !put(d.get(), "name", new_str(v.name)) || !put(d.get(), "values", write_tuple_map(v.values)) ||
        !put(d.get(), "shape", u64_tuple(v.shape)) || !put(d.get(), "var_type", PyUnicode_FromString(m::var_type_name(v.var_type))))
        return nullptr;
    return d.release();
}

namespace {

// Accepts either a bare string such as "INTEGER" or a one-entry dict whose str key is the name;
// the dict's value is ignored. Anything else fails as "enum PyVarType". A name that is not
// CONTINUOUS, INTEGER or BINARY fails with a message listing those three.
bool read_var_type_member(PyObject* v, m::VarType& out) {
    PyObject* name = nullptr;
    if (PyUnicode_Check(v)) {
        name = v;
    } else if (PyDict_Check(v) && PyDict_GET_SIZE(v) == 1) {
        PyObject* value;
        Py_ssize_t pos = 0;
        // PyDict_Next hands back borrowed references to the key and value.
        PyDict_Next(v, &pos, &name, &value);
        if (!PyUnicode_Check(name)) name = nullptr;
    }
    if (!name) return fail_invalid_type(v, "enum PyVarType");
    Ref keep = Ref::borrow(name);
    std::string text;
    if (!read_string(name, text)) return false;
    if (m::var_type_from_name(text, out)) return true;
    return fail_reading(m::unknown_variant_message(text, {"CONTINUOUS", "INTEGER", "BINARY"}));
}

}  // namespace

bool read_var_value(PyObject* o, m::VarValue& out) {
    // Resetting out first means a record that fails partway never keeps fields from an earlier
    // value.
    out = m::VarValue();
    return read_record(o, "PyVarValue", {"name", "values", "shape", "var_type"}, {false, false, false, false},
                       [&](std::size_t field, PyObject* value) {
                           switch (field) {
                           case 0: return read_string(value, out.name);
                           case 1: return read_tuple_map(value, out.values);
                           case 2:
                               // shape is cleared before reading, and each element must read as an
                               // unsigned 64-bit count, reported as "usize".
                               out.shape.clear();
                               return read_sequence(value, [&](PyObject* item) {
                                   std::uint64_t e;
                                   if (!read_u64(item, e, "usize")) return false;
                                   out.shape.push_back(e);
                                   return true;
                               });
                           default: return read_var_type_member(value, out.var_type);
                           }
                       });
}

QL_REGISTER_CLASS(ExpSparseVarValues, make_sparse_var_values);

}  // namespace quenlith::py::exp
