// EvaluationResult: the objective of one sample and its violations per constraint and penalty term;
// and the dict form of its record.
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// A reference to the Evaluation stored in the Python object, valid while that object lives.
const m::Evaluation& record(PyObject* o) { return value_of<m::Evaluation>(o); }

// All three arguments are optional. An omitted objective keeps the default from m::Evaluation().
// The violation maps are converted even when omitted, with their null slot passed on to
// extract_violation_map.
PyObject* evaluation_result_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[3];
    if (!parse_tuple_dict("EvaluationResult", {opt("objective"), opt("constraints"), opt("penalties")}, args, kwargs, a))
        return nullptr;
    m::Evaluation e;
    if (a[0] && !convert("objective", [&] { return extract_f64(a[0], e.objective); })) return nullptr;
    if (!convert("constraints", [&] { return extract_violation_map(a[1], e.constraints); })) return nullptr;
    if (!convert("penalties", [&] { return extract_violation_map(a[2], e.penalties); })) return nullptr;
    return evaluation_into_py(std::move(e));
}

// Each access builds a new Python object from the record.
PyObject* get_objective(PyObject* self, void*) { return PyFloat_FromDouble(record(self).objective); }
PyObject* get_constraints(PyObject* self, void*) { return violation_map_into_py(record(self).constraints); }
PyObject* get_penalties(PyObject* self, void*) { return violation_map_into_py(record(self).penalties); }

// str and repr differ only in the flag passed to append_evaluation_text.
PyObject* evaluation_result_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_evaluation_text(s, record(self), false); });
}
PyObject* evaluation_result_repr(PyObject* self) {
    return text_of([&](std::string& s) { m::append_evaluation_text(s, record(self), true); });
}

// The Python object stores an m::Evaluation in place, and its slots and getters all read that
// value through record.
ClassDef make_evaluation_result() {
    ClassDef d;
    d.name = "EvaluationResult";
    d.module = "quenlith.experimental";
    d.text_signature = "(objective=0.0, constraints=..., penalties=...)";
    set_value_layout<m::Evaluation>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&evaluation_result_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&evaluation_result_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&evaluation_result_repr)));
    d.getter("objective", QL_ENTRY(&get_objective));
    d.getter("constraints", QL_ENTRY(&get_constraints));
    d.getter("penalties", QL_ENTRY(&get_penalties));
    return d;
}

}  // namespace

// Moves e into a new EvaluationResult object.
PyObject* evaluation_into_py(m::Evaluation e) {
    return wrap_value<m::Evaluation>(ClassId::ExpEvaluationResult, std::move(e));
}

// Writes the keys in the same order as read_evaluation's fields. If any put fails, the Ref drops
// the partial dict and nullptr is returned with the error set.
PyObject* write_evaluation(const m::Evaluation& e) {
    Ref d(PyDict_New());
    if (!d || !put(d.get(), "objective", PyFloat_FromDouble(e.objective)) ||
        !write_violation_map(d.get(), "constraints", e.constraints) || !write_violation_map(d.get(), "penalties", e.penalties))
        return nullptr;
    return d.release();
}

// Resets out first, and all three fields are required. The type name "PyEvaluation" also admits
// the wrapped form, and field 2 arrives through the default branch.
bool read_evaluation(PyObject* o, m::Evaluation& out) {
    out = m::Evaluation();
    return read_record(o, "PyEvaluation", {"objective", "constraints", "penalties"}, {false, false, false},
                       [&](std::size_t field, PyObject* value) {
                           switch (field) {
                           case 0: return read_f64(value, out.objective);
                           case 1: return read_violation_map(value, out.constraints);
                           default: return read_violation_map(value, out.penalties);
                           }
                       });
}

// Registers make_evaluation_result under the ExpEvaluationResult class id.
QL_REGISTER_CLASS(ExpEvaluationResult, make_evaluation_result);

}  // namespace quenlith::py::exp
