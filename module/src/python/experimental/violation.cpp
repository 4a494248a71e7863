// Violation: by how much a sample breaks one named constraint or penalty term; and the violation maps
// of an evaluation (from a dict of Violation objects, and their dict form).
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/experimental/tuple_map.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// Returns a reference into the object's stored value, valid only while o is alive.
const m::Violation& record(PyObject* o) { return value_of<m::Violation>(o); }

// All three arguments are required and may be given by position or keyword; a[i] follows the
// listed order.
PyObject* violation_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[3];
    if (!parse_tuple_dict("Violation", {req("name"), req("total_violation"), req("expr_values")}, args, kwargs, a))
        return nullptr;
    m::Violation v;
    // Conversions run in field order, and the first failure returns null with convert's error for
    // that field.
    if (!convert("name", [&] { return extract_string(a[0], v.name); })) return nullptr;
    if (!convert("total_violation", [&] { return extract_f64(a[1], v.total_violation); })) return nullptr;
    // A bad dict here raises extract_tuple_map's TypeError chain ending in "failed to extract
    // field TupleMap.0".
    if (!convert("expr_values", [&] { return extract_tuple_map(a[2], v.expr_values); })) return nullptr;
    // Moving v avoids copying the expr_values map into the new object.
    return violation_into_py(std::move(v));
}

PyObject* get_name(PyObject* self, void*) { return new_str(record(self).name); }
PyObject* get_total_violation(PyObject* self, void*) { return PyFloat_FromDouble(record(self).total_violation); }
// Each access builds a new dict, so changing the returned dict leaves the record as it was.
PyObject* get_expr_values(PyObject* self, void*) { return tuple_map_to_dict(record(self).expr_values); }

// str and repr both come from model text builders: the readable text and the repr form
// respectively.
PyObject* violation_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_violation_text(s, record(self)); });
}
PyObject* violation_repr(PyObject* self) {
    return text_of([&](std::string& s) { m::append_violation_repr(s, record(self)); });
}

ClassDef make_violation() {
    ClassDef d;
    d.name = "Violation";
    d.module = "quenlith.experimental";
    d.text_signature = "(name, total_violation, expr_values)";
    set_value_layout<m::Violation>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&violation_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&violation_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&violation_repr)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("total_violation", QL_ENTRY(&get_total_violation));
    d.getter("expr_values", QL_ENTRY(&get_expr_values));
    return d;
}

// Reads the dict form that write_violation_map produces. The callback receives each field's
// position in the listed name order.
bool read_violation(PyObject* o, m::Violation& out) {
    out = m::Violation();
    return read_record(o, "PyViolation", {"name", "total_violation", "expr_values"}, {false, false, false},
                       [&](std::size_t field, PyObject* value) {
                           switch (field) {
                           case 0: return read_string(value, out.name);
                           case 1: return read_f64(value, out.total_violation);
                           // The default case handles field 2, expr_values, in the pair-list form
                           // read by read_tuple_map.
                           default: return read_tuple_map(value, out.expr_values);
                           }
                       });
}

}  // namespace

// Taking v by value lets callers move a Violation in, while violation_map_into_py passes a copy.
PyObject* violation_into_py(m::Violation v) { return wrap_value<m::Violation>(ClassId::ExpViolation, std::move(v)); }

bool extract_violation_map(PyObject* obj, m::ViolationMap& out) {
    out = m::ViolationMap();
    // An absent argument gives an empty map and success.
    if (!obj) return true;
    // Only an exact dict is presized; other inputs go to extract_str_dict with no reservation.
    if (PyDict_Check(obj)) out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(obj)));
    if (!extract_str_dict(obj, [&](std::string key, PyObject* value) {
            m::Violation v;
            // Each value must be a Violation instance, whose record is copied into v.
            if (!extract_record(value, ClassId::ExpViolation, "Violation", v)) return false;
            out.append(std::move(key), std::move(v));
            return true;
        }))
        return false;
    // Last-wins, as for tuple maps, so a repeated name keeps its final Violation.
    out.dedupe_keep_last();
    return true;
}

PyObject* violation_map_into_py(const m::ViolationMap& map) {
    // Every Violation becomes a new Python object in a dict keyed by name.
    return name_map_into_dict(map, [](const m::Violation& v) { return violation_into_py(v); });
}

// Builds {name: {"name", "total_violation", "expr_values"}} and stores it in parent under key. Any
// failure returns false, and the Refs drop the partial dicts.
bool write_violation_map(PyObject* parent, const char* key, const m::ViolationMap& map) {
    Ref d(PyDict_New());
    if (!d) return false;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const m::Violation& v = map.value(i);
        Ref form(PyDict_New());
        // The || chain stops at the first failing put, so later fields are not built.
        if (!form || !put(form.get(), "name", new_str(v.name)) ||
            !put(form.get(), "total_violation", PyFloat_FromDouble(v.total_violation)) ||
            !put(form.get(), "expr_values", write_tuple_map(v.expr_values)))
            return false;
        Ref k(new_str(map.key(i)));
        if (!k || PyDict_SetItem(d.get(), k.get(), form.get()) < 0) return false;
    }
    // d is released into put, which receives the finished map.
    return put(parent, key, d.release());
}

bool read_violation_map(PyObject* o, m::ViolationMap& out) {
    out = m::ViolationMap();
    // Inverse of write_violation_map: each value must be a dict form that read_violation accepts.
    if (!read_str_map(o, [&](std::string key, PyObject* value) {
            m::Violation v;
            if (!read_violation(value, v)) return false;
            out.append(std::move(key), std::move(v));
            return true;
        }))
        return false;
    // Same last-wins rule as extract_violation_map.
    out.dedupe_keep_last();
    return true;
}

// Registers the class builder under ExpViolation, so start-up adds Violation to the module named
// in the ClassDef.
QL_REGISTER_CLASS(ExpViolation, make_violation);

}  // namespace quenlith::py::exp
