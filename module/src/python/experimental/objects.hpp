#pragma once
// The Python objects of quenlith.experimental: each wraps one record of model/experimental by value.
// New objects are made from records here; the dict forms of the records are read and written by the
// functions below, each beside its class.
#include <vector>

#include "model/experimental/evaluation.hpp"
#include "model/experimental/name_map.hpp"
#include "model/experimental/sample_set.hpp"
#include "model/experimental/timing.hpp"
#include "model/experimental/var_value.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace m = ::quenlith::model::exp;

PyObject* var_type_into_py(m::VarType t);
PyObject* var_value_into_py(m::VarValue v);
PyObject* violation_into_py(m::Violation v);
PyObject* evaluation_into_py(m::Evaluation e);
PyObject* solving_time_into_py(m::SolvingTime t);
PyObject* system_time_into_py(m::SystemTime t);
PyObject* measuring_time_into_py(m::MeasuringTime t);
PyObject* sample_into_py(m::Sample s);
PyObject* sample_set_into_py(m::SampleSet s);
PyObject* sample_iter_into_py(std::vector<m::Sample> samples);

// An optional var_type argument: absent is CONTINUOUS; otherwise a VarType object (target "VarType").
bool extract_var_type(PyObject* obj, m::VarType& out);
// The record of a Sample / SampleSet object (target "Sample" / "SampleSet").
bool extract_sample(PyObject* obj, m::Sample& out);
bool extract_sample_set(PyObject* obj, m::SampleSet& out);
// The num_occurrences argument of a sample: absent gives 1.
bool extract_num_occurrences(PyObject* obj, std::uint64_t& out);

// A dict of str keys to Violation objects (absent: an empty map), and a new dict of Violation objects.
bool extract_violation_map(PyObject* obj, m::ViolationMap& out);
PyObject* violation_map_into_py(const m::ViolationMap& map);

// Dict forms.
PyObject* write_var_value(const m::VarValue& v);
bool read_var_value(PyObject* o, m::VarValue& out);
bool write_violation_map(PyObject* parent, const char* key, const m::ViolationMap& map);
bool read_violation_map(PyObject* o, m::ViolationMap& out);
PyObject* write_evaluation(const m::Evaluation& e);
bool read_evaluation(PyObject* o, m::Evaluation& out);
PyObject* write_measuring_time(const m::MeasuringTime& t);
bool read_measuring_time(PyObject* o, m::MeasuringTime& out);
PyObject* write_sample(const m::Sample& s);
bool read_sample(PyObject* o, m::Sample& out);

// A static method in the fast-call convention ("name(args)\n--\n\n..." as doc gives its signature).
using FastCallFn = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
inline PyMethodDef static_method(const char* name, FastCallFn fn, const char* doc) {
    return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn)),
                       METH_FASTCALL | METH_KEYWORDS | METH_STATIC, doc};
}

// A new dict {name: convert(value)} of a name map, in the map's order.
template <class T, class F>
PyObject* name_map_into_dict(const m::NameMap<T>& map, F&& convert) {
    Ref d(PyDict_New());
    if (!d) return nullptr;
    for (std::size_t i = 0; i < map.size(); ++i) {
        Ref k(new_str(map.key(i)));
        Ref v(convert(map.value(i)));
        if (!k || !v || PyDict_SetItem(d.get(), k.get(), v.get()) < 0) return nullptr;
    }
    return d.release();
}

// Equal and not equal only: == compares the records of two objects of the class and is not
// implemented against anything else; != negates the interpreter's own == of the two operands (so
// that an object holding a NaN is unequal to itself); the orderings are not implemented.
template <class T>
PyObject* record_richcompare(PyObject* self, PyObject* other, int op, ClassId id, bool (*equal)(const T&, const T&)) {
    if (op == Py_NE) {
        Ref eq(PyObject_RichCompare(self, other, Py_EQ));
        if (!eq) return nullptr;
        int t = PyObject_IsTrue(eq.get());
        if (t < 0) return nullptr;
        return PyBool_FromLong(!t);
    }
    if (op != Py_EQ || !is_instance(other, id)) Py_RETURN_NOTIMPLEMENTED;
    return PyBool_FromLong(equal(value_of<T>(self), value_of<T>(other)));
}

// The single `dict` argument of a from_dict method, which must be a dict (borrowed; null on failure).
PyObject* dict_argument(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// A new str holding the text an append function writes.
template <class F>
PyObject* text_of(F&& append) {
    std::string s;
    append(s);
    return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}

}  // namespace quenlith::py::exp
