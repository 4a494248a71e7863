// SystemTime: five optional times of the service around a solve.
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

const m::SystemTime& record(PyObject* o) { return value_of<m::SystemTime>(o); }

// All five times are optional. A field left out or given as None stays empty, and its getter later
// returns None.
PyObject* system_time_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[5];
    if (!parse_tuple_dict("SystemTime",
                          {opt("posting_time"), opt("request_queuing_time"), opt("fetching_problem_time"),
                           opt("fetching_result_time"), opt("deserialize_time")},
                          args, kwargs, a))
        return nullptr;
    m::SystemTime t;
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        // Skipping None as well as an absent argument makes SystemTime(posting_time=None) equal to
        // omitting it.
        if (!a[i] || a[i] == Py_None) continue;
        // The value is read into a local double because the field itself can be empty. It is
        // stored only after extract_f64 succeeds.
        double v;
        if (!convert(m::kSystemTimeFields[i], [&] { return extract_f64(a[i], v); })) return nullptr;
        t.fields[i] = v;
    }
    return system_time_into_py(t);
}

template <std::size_t I>
PyObject* get_field(PyObject* self, void*) {
    const auto& f = record(self).fields[I];
    // An empty field is reported as None rather than as a number.
    if (!f) Py_RETURN_NONE;
    return PyFloat_FromDouble(*f);
}

PyObject* system_time_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_system_time_text(s, record(self)); });
}

ClassDef make_system_time() {
    ClassDef d;
    d.name = "SystemTime";
    d.module = "quenlith.experimental";
    d.text_signature =
        "(posting_time=None, request_queuing_time=None, fetching_problem_time=None, fetching_result_time=None, "
        "deserialize_time=None)";
    set_value_layout<m::SystemTime>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&system_time_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&system_time_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&system_time_str)));
    d.getter(m::kSystemTimeFields[0], QL_ENTRY(&get_field<0>));
    d.getter(m::kSystemTimeFields[1], QL_ENTRY(&get_field<1>));
    d.getter(m::kSystemTimeFields[2], QL_ENTRY(&get_field<2>));
    d.getter(m::kSystemTimeFields[3], QL_ENTRY(&get_field<3>));
    d.getter(m::kSystemTimeFields[4], QL_ENTRY(&get_field<4>));
    return d;
}

}  // namespace

PyObject* system_time_into_py(m::SystemTime t) { return wrap_value<m::SystemTime>(ClassId::ExpSystemTime, t); }

QL_REGISTER_CLASS(ExpSystemTime, make_system_time);

}  // namespace quenlith::py::exp
