// SolvingTime: the six phase times of a solve, each 0.0 unless given.
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

const m::SolvingTime& record(PyObject* o) { return value_of<m::SolvingTime>(o); }

// All six times are optional, and omitted ones keep m::SolvingTime's default value. Unlike
// SystemTime, an explicit None is not skipped and goes to extract_f64.
PyObject* solving_time_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[6];
    if (!parse_tuple_dict("SolvingTime",
                          {opt("compiling_time"), opt("transpiling_time"), opt("preprocess_time"), opt("solving_time"),
                           opt("decoding_time"), opt("postprocess_time")},
                          args, kwargs, a))
        return nullptr;
    m::SolvingTime t;
    // The loop relies on a, t.fields and m::kSolvingTimeFields sharing one order. For example,
    // a[3] (solving_time) fills fields[3] and reports errors under kSolvingTimeFields[3]. fields
    // must not hold more than the six entries of a.
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (a[i] && !convert(m::kSolvingTimeFields[i], [&] { return extract_f64(a[i], t.fields[i]); })) return nullptr;
    }
    return solving_time_into_py(t);
}

// One getter instance per compile-time index, so each attribute reads its field without a runtime
// lookup.
template <std::size_t I>
PyObject* get_field(PyObject* self, void*) {
    return PyFloat_FromDouble(record(self).fields[I]);
}

PyObject* total(PyObject* self, PyObject*) { return PyFloat_FromDouble(m::solving_total(record(self))); }

PyObject* solving_time_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_solving_time_text(s, record(self)); });
}

ClassDef make_solving_time() {
    ClassDef d;
    d.name = "SolvingTime";
    d.module = "quenlith.experimental";
    d.text_signature =
        "(compiling_time=0.0, transpiling_time=0.0, preprocess_time=0.0, solving_time=0.0, decoding_time=0.0, "
        "postprocess_time=0.0)";
    set_value_layout<m::SolvingTime>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&solving_time_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&solving_time_str)));
    // repr and str both use the same text writer.
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&solving_time_str)));
    d.getter(m::kSolvingTimeFields[0], QL_ENTRY(&get_field<0>));
    d.getter(m::kSolvingTimeFields[1], QL_ENTRY(&get_field<1>));
    d.getter(m::kSolvingTimeFields[2], QL_ENTRY(&get_field<2>));
    d.getter(m::kSolvingTimeFields[3], QL_ENTRY(&get_field<3>));
    d.getter(m::kSolvingTimeFields[4], QL_ENTRY(&get_field<4>));
    d.getter(m::kSolvingTimeFields[5], QL_ENTRY(&get_field<5>));
    d.method(PyMethodDef{"total", QL_ENTRY(&total), METH_NOARGS, "total($self)\n--\n\n"});
    return d;
}

}  // namespace

PyObject* solving_time_into_py(m::SolvingTime t) { return wrap_value<m::SolvingTime>(ClassId::ExpSolvingTime, t); }

QL_REGISTER_CLASS(ExpSolvingTime, make_solving_time);

}  // namespace quenlith::py::exp
