// Sample: one solution of a solver run; its equality, texts, feasibility test and dict form.
#include "model/core/random_id.hpp"
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/info_value.hpp"
#include "python/experimental/methods.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// Used only on self, which is an object of this class, to reach its stored Sample record.
const m::Sample& record(PyObject* o) { return value_of<m::Sample>(o); }

constexpr const char* kSampleDoc =
    "A Sample representing an individual solution found by running the mathematical optimization model.\n"
    "\n"
    "The values of the decision variables in `var_values` are `SparseVarValues` objects, which keep only the\n"
    "non-zero elements of each variable. For example, a variable `x` of shape (2, 3) whose dense values are\n"
    "[[0, 1, 0], [2, 0, 0]] is stored as the values {(0, 1): 1.0, (1, 0): 2.0} with the shape (2, 3).\n"
    "If you want a dense array of decision variables, you can use the `to_dense()` method.\n"
    "\n"
    "`run_id` identifies the run of the model in which the sample was found; it does not identify the\n"
    "sample itself, and several samples of one run share it.";

// All five arguments are optional and are converted in the order given. The first failure returns
// with a TypeError prefixed by that argument's name.
PyObject* sample_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[5];
    if (!parse_tuple_dict("Sample", {opt("num_occurrences"), opt("run_id"), opt("run_info"), opt("var_values"), opt("eval")},
                          args, kwargs, a))
        return nullptr;
    m::Sample s;
    if (!convert("num_occurrences", [&] { return extract_num_occurrences(a[0], s.num_occurrences); })) return nullptr;
    // An absent or None run_id asks for a new id. That id is drawn and stored only at the end,
    // after every conversion has succeeded.
    bool fresh_id = !a[1] || a[1] == Py_None;
    if (!fresh_id && !convert("run_id", [&] { return extract_string(a[1], s.run_id); })) return nullptr;
    if (a[2] && a[2] != Py_None && !convert("run_info", [&] { return extract_info_map(a[2], s.run_info); }))
        return nullptr;
    // var_values must be a dict from str keys to SparseVarValues objects. Each record is copied
    // and appended in the dict's order.
    if (a[3] && a[3] != Py_None && !convert("var_values", [&] {
            return extract_str_dict(a[3], [&](std::string key, PyObject* value) {
                m::VarValue v;
                if (!extract_record(value, ClassId::ExpSparseVarValues, "SparseVarValues", v)) return false;
                s.var_values.append(std::move(key), std::move(v));
                return true;
            });
        }))
        return nullptr;
    // A repeated key keeps its last value. This also runs on the empty map left when var_values
    // was not given.
    s.var_values.dedupe_keep_last();
    if (a[4] && a[4] != Py_None &&
        !convert("eval", [&] { return extract_record(a[4], ClassId::ExpEvaluationResult, "EvaluationResult", s.eval); }))
        return nullptr;
    if (fresh_id) s.run_id = ::quenlith::model::new_uuid_v4();
    return sample_into_py(std::move(s));
}

// repr and str share append_sample_text; its third argument is true for repr and false for str.
PyObject* sample_repr(PyObject* self) {
    return text_of([&](std::string& s) { m::append_sample_text(s, record(self), true); });
}
PyObject* sample_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_sample_text(s, record(self), false); });
}

// Only == and != are answered here, through record_richcompare with m::samples_equal.
PyObject* sample_richcompare(PyObject* self, PyObject* other, int op) {
    return record_richcompare<m::Sample>(self, other, op, ClassId::ExpSample, &m::samples_equal);
}

PyObject* get_run_id(PyObject* self, void*) { return new_str(record(self).run_id); }
// num_occurrences is an unsigned 64-bit value, so it is returned with PyLong_FromUnsignedLongLong.
PyObject* get_num_occurrences(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(record(self).num_occurrences); }
// Each access builds a new dict, so changing the result leaves the sample unchanged.
PyObject* get_run_info(PyObject* self, void*) { return info_map_into_py(record(self).run_info); }
PyObject* get_var_values(PyObject* self, void*) {
    // Each variable is converted with var_value_into_py, in the map's order.
    return name_map_into_dict(record(self).var_values, [](const m::VarValue& v) { return var_value_into_py(v); });
}
PyObject* get_eval(PyObject* self, void*) { return evaluation_into_py(record(self).eval); }

// epsilon defaults to 1e-8. When passed, it may be any object Python converts to a float; None is
// refused with a TypeError prefixed "argument 'epsilon': ".
PyObject* is_feasible(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("is_feasible", {opt("epsilon")}, args, nargs, kwnames, a)) return nullptr;
    double epsilon = 1e-8;
    if (a[0] && !convert("epsilon", [&] { return extract_f64(a[0], epsilon); })) return nullptr;
    return PyBool_FromLong(m::is_feasible(record(self), epsilon));
}

// write_sample produces the dict form that read_sample, used by from_dict, reads back.
PyObject* to_dict(PyObject* self, PyObject*) { return write_sample(record(self)); }

// form is borrowed from the arguments, and a non-dict argument fails before any reading starts.
PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* form = dict_argument(args, nargs, kwnames);
    if (!form) return nullptr;
    m::Sample s;
    if (!read_sample(form, s)) return nullptr;
    return sample_into_py(std::move(s));
}

// Builds the class definition registered below: slots for construction, texts and comparison,
// getters for the five fields with no setters, and the methods.
ClassDef make_sample() {
    ClassDef d;
    d.name = "Sample";
    d.module = "quenlith.experimental";
    d.doc = kSampleDoc;
    d.text_signature = "(num_occurrences=1, run_id=None, run_info=None, var_values=None, eval=None)";
    set_value_layout<m::Sample>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&sample_new)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&sample_repr)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&sample_str)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&sample_richcompare)));
    d.getter("run_id", QL_ENTRY(&get_run_id), "");
    d.getter("num_occurrences", QL_ENTRY(&get_num_occurrences), "");
    d.getter("run_info", QL_ENTRY(&get_run_info), "");
    d.getter("var_values", QL_ENTRY(&get_var_values), "");
    d.getter("eval", QL_ENTRY(&get_eval), "");
    // from_dense_arrays and from_dict are static and take fast-call arguments; to_dense and
    // to_dict take no arguments.
    d.method(static_method("from_dense_arrays", QL_ENTRY(&sample_from_dense_arrays),
                           "from_dense_arrays(dict, num_occurrences=1, var_types=None, run_id=None, meta_info=None)\n--\n\n"));
    d.fastcall_method("is_feasible", QL_ENTRY(&is_feasible), "is_feasible($self, epsilon=1e-8)\n--\n\n");
    d.method(PyMethodDef{"to_dense", QL_ENTRY(&sample_to_dense), METH_NOARGS, "to_dense($self)\n--\n\n"});
    d.method(static_method("from_dict", QL_ENTRY(&from_dict), "from_dict(dict)\n--\n\n"));
    d.method(PyMethodDef{"to_dict", QL_ENTRY(&to_dict), METH_NOARGS, "to_dict($self)\n--\n\n"});
    return d;
}

}  // namespace

// Parses one required argument named dict and returns it borrowed when it is a dict. For any other
// value, the TypeError from raise_downcast is prefixed with "argument 'dict': ".
PyObject* dict_argument(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    if (PyDict_Check(a[0])) return a[0];
    raise_downcast(a[0], "PyDict");
    prefix_argument_error_keeping_cause("dict");
    return nullptr;
}

PyObject* sample_into_py(m::Sample s) { return wrap_value<m::Sample>(ClassId::ExpSample, std::move(s)); }

// Copies the record of a Sample object; any other object raises a TypeError that names Sample as
// the target.
bool extract_sample(PyObject* obj, m::Sample& out) { return extract_record(obj, ClassId::ExpSample, "Sample", out); }

// A null obj means the argument was absent and gives 1. Any given value, None included, must pass
// extract_u64.
bool extract_num_occurrences(PyObject* obj, std::uint64_t& out) {
    if (!obj) {
        out = 1;
        return true;
    }
    return extract_u64(obj, out);
}

// Builds the dict form with the keys run_id, num_occurrences, run_info, var_values and eval.
// run_info becomes new Python objects through info_map_into_py.
PyObject* write_sample(const m::Sample& s) {
    Ref d(PyDict_New());
    if (!d || !put(d.get(), "run_id", new_str(s.run_id)) ||
        !put(d.get(), "num_occurrences", PyLong_FromUnsignedLongLong(s.num_occurrences)) ||
        !put(d.get(), "run_info", info_map_into_py(s.run_info)))
        return nullptr;
    // var_values is written as a dict from each name to that variable's dict form, and eval as the
    // evaluation's dict form.
    if (!put(d.get(), "var_values", name_map_into_dict(s.var_values, &write_var_value)) || !put(d.get(), "eval", write_evaluation(s.eval))) return nullptr;
    return d.release();
}

// Reads the five fields in the order named, and the field index selects the reader. out starts
// from a default Sample, and var_values is reset before it is filled.
bool read_sample(PyObject* o, m::Sample& out) {
    out = m::Sample();
    return read_record(o, "PySample", {"run_id", "num_occurrences", "run_info", "var_values", "eval"},
                       {false, false, false, false, false}, [&](std::size_t field, PyObject* value) {
                           switch (field) {
                           case 0: return read_string(value, out.run_id);
                           // "u64" is the type name that read_u64 is given for this field.
                           case 1: return read_u64(value, out.num_occurrences, "u64");
                           case 2: return read_info_map(value, out.run_info);
                           case 3:
                               out.var_values = m::NameMap<m::VarValue>();
                               if (!read_str_map(value, [&](std::string key, PyObject* v) {
                                       m::VarValue var;
                                       if (!read_var_value(v, var)) return false;
                                       out.var_values.append(std::move(key), std::move(var));
                                       return true;
                                   }))
                                   return false;
                               // A name that repeats in the form keeps its last value.
                               out.var_values.dedupe_keep_last();
                               return true;
                           // Only field 4, eval, reaches the default case.
                           default: return read_evaluation(value, out.eval);
                           }
                       });
}

// Registers the class under ExpSample, the id used by sample_into_py and extract_sample.
QL_REGISTER_CLASS(ExpSample, make_sample);

}  // namespace quenlith::py::exp
