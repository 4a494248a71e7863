// MeasuringTime: a SolvingTime and a SystemTime with their grand total; and the dict form of the
// three timing records.
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// Used only on self, which is an object of this class, to reach its stored record.
const m::MeasuringTime& record(PyObject* o) { return value_of<m::MeasuringTime>(o); }

// Both arguments are optional, and absent or None leaves that part at its default. Any other value
// must be an object of the matching class, whose record is copied in. Otherwise the call fails
// with a TypeError prefixed by the argument's name.
PyObject* measuring_time_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[2];
    if (!parse_tuple_dict("MeasuringTime", {opt("solving_time"), opt("system_time")}, args, kwargs, a)) return nullptr;
    m::MeasuringTime t;
    if (a[0] && a[0] != Py_None &&
        !convert("solving_time", [&] { return extract_record(a[0], ClassId::ExpSolvingTime, "SolvingTime", t.solving_time); }))
        return nullptr;
    if (a[1] && a[1] != Py_None &&
        !convert("system_time", [&] { return extract_record(a[1], ClassId::ExpSystemTime, "SystemTime", t.system_time); }))
        return nullptr;
    // The record is wrapped only after both parts have converted, so a failed call makes no
    // object.
    return measuring_time_into_py(t);
}

// The grand total of both parts comes from m::measuring_total.
PyObject* total(PyObject* self, PyObject*) { return PyFloat_FromDouble(m::measuring_total(record(self))); }
// Each view is a new object holding a copy of its part, since solving_time_into_py and
// system_time_into_py take their record by value.
PyObject* view_solving_time(PyObject* self, PyObject*) { return solving_time_into_py(record(self).solving_time); }
PyObject* view_system_time(PyObject* self, PyObject*) { return system_time_into_py(record(self).system_time); }

PyObject* measuring_time_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_measuring_time_text(s, record(self)); });
}

ClassDef make_measuring_time() {
    ClassDef d;
    d.name = "MeasuringTime";
    d.module = "quenlith.experimental";
    d.text_signature = "(solving_time=None, system_time=None)";
    set_value_layout<m::MeasuringTime>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&measuring_time_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&measuring_time_str)));
    // repr gives the same text as str.
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&measuring_time_str)));
    d.method(PyMethodDef{"total", QL_ENTRY(&total), METH_NOARGS,
                         "total($self)\n--\n\nReturns the total time measurred, across both `SolvingTime` and `SystemTime`."});
    d.method(PyMethodDef{"view_solving_time", QL_ENTRY(&view_solving_time), METH_NOARGS,
                         "view_solving_time($self)\n--\n\nReturns a readonly view of the internal `SolvingTime` field."});
    d.method(PyMethodDef{"view_system_time", QL_ENTRY(&view_system_time), METH_NOARGS,
                         "view_system_time($self)\n--\n\nReturns a readonly view of the internal `SystemTime` field."});
    return d;
}

// Reads the six named floats of a SolvingTime form into the same index of out.fields as the name's
// index in kSolvingTimeFields. The flags are false here and true in read_system_time, whose fields
// are read as optional.
bool read_solving_time(PyObject* o, m::SolvingTime& out) {
    out = m::SolvingTime();
    return read_record(o, "PySolvingTime",
                       {m::kSolvingTimeFields[0], m::kSolvingTimeFields[1], m::kSolvingTimeFields[2],
                        m::kSolvingTimeFields[3], m::kSolvingTimeFields[4], m::kSolvingTimeFields[5]},
                       {false, false, false, false, false, false},
                       [&](std::size_t field, PyObject* value) { return read_f64(value, out.fields[field]); });
}

// The five SystemTime fields are each read with read_optional_f64. This matches the None that
// write_measuring_time writes for an absent field.
bool read_system_time(PyObject* o, m::SystemTime& out) {
    out = m::SystemTime();
    return read_record(o, "PySystemTime",
                       {m::kSystemTimeFields[0], m::kSystemTimeFields[1], m::kSystemTimeFields[2],
                        m::kSystemTimeFields[3], m::kSystemTimeFields[4]},
                       {true, true, true, true, true},
                       [&](std::size_t field, PyObject* value) { return read_optional_f64(value, out.fields[field]); });
}

}  // namespace

// The record is wrapped under ExpMeasuringTime, the id this file registers the class with.
PyObject* measuring_time_into_py(m::MeasuringTime t) {
    return wrap_value<m::MeasuringTime>(ClassId::ExpMeasuringTime, t);
}

// Writes {"solving_time": {...}, "system_time": {...}}, with each nested dict keyed by its
// field-name table in field order. For example, a SystemTime whose first field is absent gives
// {kSystemTimeFields[0]: None, ...}.
PyObject* write_measuring_time(const m::MeasuringTime& t) {
    Ref solving(PyDict_New());
    if (!solving) return nullptr;
    for (std::size_t i = 0; i < t.solving_time.fields.size(); ++i)
        if (!put(solving.get(), m::kSolvingTimeFields[i], PyFloat_FromDouble(t.solving_time.fields[i]))) return nullptr;
    Ref system(PyDict_New());
    if (!system) return nullptr;
    for (std::size_t i = 0; i < t.system_time.fields.size(); ++i) {
        const auto& f = t.system_time.fields[i];
        // Both branches produce a new reference, so put is handed the same kind of value for a
        // present float and for None.
        PyObject* v = f ? PyFloat_FromDouble(*f) : Py_NewRef(Py_None);
        if (!put(system.get(), m::kSystemTimeFields[i], v)) return nullptr;
    }
    Ref d(PyDict_New());
    // release hands each nested dict's reference on to put. The Ref on d releases the outer dict
    // if a put fails.
    if (!d || !put(d.get(), "solving_time", solving.release()) || !put(d.get(), "system_time", system.release()))
        return nullptr;
    return d.release();
}

// Reverses write_measuring_time: field 0 is read as a SolvingTime form and field 1 as a SystemTime
// form, each into its own part of out, which starts from a default record.
bool read_measuring_time(PyObject* o, m::MeasuringTime& out) {
    out = m::MeasuringTime();
    return read_record(o, "PyMeasuringTime", {"solving_time", "system_time"}, {false, false},
                       [&](std::size_t field, PyObject* value) {
                           return field == 0 ? read_solving_time(value, out.solving_time)
                                             : read_system_time(value, out.system_time);
                       });
}

// Registers the class under ExpMeasuringTime, the id that measuring_time_into_py wraps records
// with.
QL_REGISTER_CLASS(ExpMeasuringTime, make_measuring_time);

}  // namespace quenlith::py::exp
