// The Python class SampleSet: a record, an evaluation and measured times (plain values, copied in
// and out) and a metadata dict that is held, and shared, by reference.
#include <optional>

#include "model/sample_set/solution_conversion.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/calculation_time.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/dict_forms.hpp"
#include "python/sample_set/embedded_code.hpp"
#include "python/sample_set/pandas_tables.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/value_class.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

struct Held {
    SampleSet value;
    Ref metadata;  // a dict; null only after the collector cleared a cycle through it
};

using Read = Reading<Held>;

// The metadata dict can hold the set itself: the collector must see that reference.
int traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(cell_of<Held>(self).value.metadata.get());
    Py_VISIT(Py_TYPE(self));
    return 0;
}

int clear(PyObject* self) {
    Ref dropped;
    std::swap(dropped, cell_of<Held>(self).value.metadata);
    return 0;
}

void dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    PyTypeObject* tp = Py_TYPE(self);
    reinterpret_cast<ValueObject<Cell<Held>>*>(self)->value.~Cell<Held>();
    tp->tp_free(self);
    Py_DECREF(tp);
}

// The held dict; a set whose cycle the collector cleared (seen only from finalizers) reads as holding
// a new empty one.
PyObject* metadata_of(PyObject* self) {
    Ref& m = cell_of<Held>(self).value.metadata;
    if (!m) m = Ref(PyDict_New());
    return m.get();
}
Ref held_metadata(const Held& h) { return h.metadata ? h.metadata : Ref(PyDict_New()); }

PyObject* new_sample_set(PyTypeObject* type, SampleSet v, PyObject* metadata) {
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) return nullptr;
    new (&reinterpret_cast<ValueObject<Cell<Held>>*>(o)->value) Cell<Held>{Held{std::move(v), Ref::borrow(metadata)}, 0};
    return o;
}

// An instance of the class `id`, copied into out; TypeError "'<type>' object cannot be converted to
// '<Class>'" otherwise.
template <class T>
bool extract_part(PyObject* obj, ClassId id, T& out) {
    if (!is_instance(obj, id)) {
        raise_downcast(obj, class_name(id));
        return false;
    }
    out = cell_of<T>(obj).value;
    return true;
}

bool extract_metadata(PyObject* obj, Ref& out) {
    if (!check_dict(obj)) return false;
    out = Ref::borrow(obj);
    return true;
}

PyObject* sample_set_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* a[4];
    if (!parse_tuple_dict("SampleSet", {req("record"), req("evaluation"), req("measuring_time"), opt("metadata")},
                          args, kwargs, a))
        return nullptr;
    SampleSet v;
    if (!convert_arg("record", [&] { return extract_part(a[0], ClassId::Record, v.record); })) return nullptr;
    if (!convert_arg("evaluation", [&] { return extract_part(a[1], ClassId::Evaluation, v.evaluation); }))
        return nullptr;
    if (!convert_arg("measuring_time", [&] { return extract_part(a[2], ClassId::MeasuringTime, v.measuring_time); }))
        return nullptr;
    Ref metadata;
    if (a[3] && a[3] != Py_None) {
        if (!convert_arg("metadata", [&] { return extract_metadata(a[3], metadata); })) return nullptr;
    } else {
        metadata = Ref(PyDict_New());
        if (!metadata) return nullptr;
    }
    return new_sample_set(type, std::move(v), metadata.get());
}

// ---- properties -------------------------------------------------------------------------------------

PyObject* get_record(PyObject* self, void*) { return record_into_py(Read(self)->value.record); }
PyObject* get_evaluation(PyObject* self, void*) { return evaluation_into_py(Read(self)->value.evaluation); }
PyObject* get_measuring_time(PyObject* self, void*) { return measuring_time_into_py(Read(self)->value.measuring_time); }
PyObject* get_metadata(PyObject* self, void*) { return Ref::borrow(metadata_of(self)).release(); }

template <class T, T SampleSet::*Field, ClassId Id>
int set_part(PyObject* self, PyObject* value, void* closure) {
    if (refuse_delete(value)) return -1;
    T v;
    if (!convert_arg(static_cast<const char*>(closure), [&] { return extract_part(value, Id, v); })) return -1;
    if (!may_write<Held>(self)) return -1;
    cell_of<Held>(self).value.value.*Field = std::move(v);
    return 0;
}

int set_metadata(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    Ref metadata;
    if (!convert_arg("metadata", [&] { return extract_metadata(value, metadata); })) return -1;
    if (!may_write<Held>(self)) return -1;
    // The previous dict is released after the swap, when the set already holds the new one.
    std::swap(cell_of<Held>(self).value.metadata, metadata);
    return 0;
}

// ---- comparison and text -------------------------------------------------------------------------

PyObject* richcompare(PyObject* self, PyObject* other, int op) {
    if (!is_instance(self, ClassId::SampleSet) || !is_instance(other, ClassId::SampleSet)) Py_RETURN_NOTIMPLEMENTED;
    if (op != Py_EQ && op != Py_NE) return ordering_refused(op, "SampleSet");
    Read a(self), b(other);
    bool eq = eq_record(a->value.record, b->value.record) && eq_evaluation(a->value.evaluation, b->value.evaluation) &&
              eq_measuring_time(a->value.measuring_time, b->value.measuring_time);
    if (eq) {
        // The dicts are held while Python compares them.
        Ref ma = held_metadata(*a), mb = held_metadata(*b);
        if (!ma || !mb) return nullptr;
        Ref result(PyObject_RichCompare(ma.get(), mb.get(), Py_EQ));
        if (!result) return nullptr;
        const int truth = PyObject_IsTrue(result.get());
        if (truth < 0) return nullptr;
        eq = truth == 1;
    }
    return PyBool_FromLong((op == Py_EQ) == eq);
}

// str() of the metadata; an ordinary failure is reported as unraisable and replaced by a placeholder
// text. An interrupt or memory exhaustion is left pending for the caller instead (nullopt).
std::optional<std::string> metadata_text(PyObject* metadata) {
    Ref text(PyObject_Str(metadata));
    if (text) {
        Py_ssize_t n = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(text.get(), &n)) return std::string(s, static_cast<std::size_t>(n));
    }
    if (pending_is_fatal()) return std::nullopt;
    PyErr_WriteUnraisable(metadata);
    Ref type_name(PyType_GetName(Py_TYPE(metadata)));
    const char* name = type_name ? PyUnicode_AsUTF8(type_name.get()) : nullptr;
    if (!name) {
        if (!drop_pending_error()) return std::nullopt;
        return "<unprintable object>";
    }
    return std::string("<unprintable ") + name + " object>";
}

PyObject* text_form(PyObject* self, bool full) {
    Read s(self);
    Ref metadata = held_metadata(*s);
    if (!metadata) return nullptr;
    std::string out = "SampleSet(record=" + record_to_string(s->value.record) + ", evaluation=";
    out += full ? evaluation_repr(s->value.evaluation) : evaluation_str(s->value.evaluation);
    out += ", measuring_time=" + measuring_time_to_string(s->value.measuring_time);
    const std::optional<std::string> shown = metadata_text(metadata.get());
    if (!shown) return nullptr;
    out += ", metadata=" + *shown + ")";
    return new_str(out);
}

PyObject* repr_slot(PyObject* self) { return text_form(self, true); }
PyObject* str_slot(PyObject* self) { return text_form(self, false); }

// ---- dict and JSON forms ----------------------------------------------------------------------------

PyObject* to_dict_of(const Held& h) {
    Ref record(record_to_dict(h.value.record));
    if (!record) return nullptr;
    Ref evaluation(evaluation_to_dict(h.value.evaluation));
    if (!evaluation) return nullptr;
    Ref times(measuring_time_to_dict(h.value.measuring_time));
    if (!times) return nullptr;
    Ref metadata = held_metadata(h);
    Ref dict(PyDict_New());
    if (!metadata || !dict || PyDict_SetItemString(dict.get(), "record", record.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "evaluation", evaluation.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "measuring_time", times.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "metadata", metadata.get()) < 0)
        return nullptr;
    return dict.release();
}

PyObject* to_dict(PyObject* self, PyObject*) { return to_dict_of(*Read(self)); }

// The value under a required key: ValueError when absent, TypeError when not a dict.
Ref required_dict(PyObject* dict, const char* key) {
    bool failed = false;
    Ref v = dict_lookup(dict, key, failed);
    if (failed) return Ref();
    if (!v) {
        PyErr_Format(PyExc_ValueError, "the key '%s' is not included in the dict", key);
        return Ref();
    }
    if (!PyDict_Check(v.get())) {
        PyErr_Format(PyExc_TypeError, "the value of the key '%s' is not dict", key);
        return Ref();
    }
    return v;
}

PyObject* sample_set_from_dict(PyObject* dict, bool nested_lists) {
    SampleSet v;
    Ref record = required_dict(dict, "record");
    if (!record || !record_from_dict(record.get(), v.record, nested_lists)) return nullptr;
    Ref evaluation = required_dict(dict, "evaluation");
    if (!evaluation || !evaluation_from_dict(evaluation.get(), v.evaluation)) return nullptr;
    Ref times = required_dict(dict, "measuring_time");
    if (!times || !measuring_time_from_dict(times.get(), v.measuring_time)) return nullptr;
    bool failed = false;
    Ref metadata = dict_lookup(dict, "metadata", failed);
    if (failed) return nullptr;
    if (!metadata) {
        metadata = Ref(PyDict_New());
        if (!metadata) return nullptr;
    } else if (!PyDict_Check(metadata.get())) {
        PyErr_SetString(PyExc_TypeError, "the value of the key 'metadata' is not dict");
        return nullptr;
    }
    return sample_set_into_py(std::move(v), metadata.get());
}

PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    if (!convert_arg("dict", [&] { return check_dict(a[0]); })) return nullptr;
    return sample_set_from_dict(a[0], false);
}

constexpr const char* kDumpModule =
    "import orjson\n"
    "import numpy as np\n"
    "\n"
    "def default(obj):\n"
    "    if isinstance(obj, np.ndarray):\n"
    "        return obj.tolist()\n"
    "    return obj\n"
    "\n"
    "def dump(obj):\n"
    "    return orjson.dumps(obj, default=default, option=orjson.OPT_SERIALIZE_NUMPY).decode(\"utf-8\")\n";

constexpr const char* kLoadModule =
    "import orjson\n"
    "\n"
    "def load(obj):\n"
    "    return orjson.loads(obj)\n";

PyObject* to_json(PyObject* self, PyObject*) {
    Ref dump(embedded_function(kDumpModule, "dump"));
    if (!dump) return nullptr;
    Ref dict;
    {
        Read s(self);
        dict = Ref(to_dict_of(*s));
    }
    if (!dict) return nullptr;
    Ref text(PyObject_CallOneArg(dump.get(), dict.get()));
    if (!text) return nullptr;
    if (!PyUnicode_Check(text.get())) return raise_downcast(text.get(), "PyString");
    return text.release();
}

PyObject* from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_json", {req("json")}, args, nargs, kwnames, a)) return nullptr;
    if (!convert_arg("json", [&] { return PyUnicode_Check(a[0]) || raise_downcast(a[0], "PyString"); })) return nullptr;
    Ref load(embedded_function(kLoadModule, "load"));
    if (!load) return nullptr;
    Ref text(PyUnicode_FromObject(a[0]));  // a new str, also for a str subclass
    if (!text) return nullptr;
    Ref dict(PyObject_CallOneArg(load.get(), text.get()));
    if (!dict) return nullptr;
    if (!PyDict_Check(dict.get())) return raise_downcast(dict.get(), "PyDict");
    // JSON holds dense arrays as nested lists: they are read back as arrays.
    return sample_set_from_dict(dict.get(), true);
}

// ---- conversions and filters ------------------------------------------------------------------------

PyObject* to_pandas(PyObject* self, PyObject*) {
    Read s(self);
    return sample_set_to_pandas(s->value.record, s->value.evaluation);
}

PyObject* to_dense(PyObject* self, PyObject*) {
    Read s(self);
    auto record = convert_record_to_dense(s->value.record);
    if (!record) return raise_error(record.error());
    return sample_set_into_py(SampleSet{std::move(*record), s->value.evaluation, s->value.measuring_time},
                              held_metadata(*s).get());
}

PyObject* is_dense_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_dense(Read(self)->value.record)); }
PyObject* is_sparse_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_sparse(Read(self)->value.record)); }

bool tolerances(const char* fname, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, double& rtol,
                double& atol) {
    PyObject* a[2];
    if (!parse_fastcall(fname, {opt("rtol"), opt("atol")}, args, nargs, kwnames, a)) return false;
    rtol = 1e-5;
    atol = 1e-8;
    auto to_double = [](PyObject* o, double& out) {
        const double v = PyFloat_AsDouble(o);
        if (v == -1.0 && PyErr_Occurred()) return false;
        out = v;
        return true;
    };
    if (a[0] && !convert_arg("rtol", [&] { return to_double(a[0], rtol); })) return false;
    if (a[1] && !convert_arg("atol", [&] { return to_double(a[1], atol); })) return false;
    return true;
}

PyObject* selection(PyObject* self, const Result<std::vector<std::size_t>>& positions) {
    if (!positions) return raise_error(positions.error());
    Read s(self);
    return sample_set_into_py(select_samples(s->value, positions.value()), held_metadata(*s).get());
}

PyObject* feasible(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("feasible", args, nargs, kwnames, rtol, atol)) return nullptr;
    Read s(self);
    if (s->value.evaluation.constraint_violations.empty()) return sample_set_into_py(s->value, held_metadata(*s).get());
    return selection(self, find_feasible_samples(s->value.evaluation, rtol, atol));
}

PyObject* infeasible(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("infeasible", args, nargs, kwnames, rtol, atol)) return nullptr;
    Read s(self);
    if (s->value.evaluation.constraint_violations.empty()) return selection(self, std::vector<std::size_t>{});
    return selection(self, find_feasible_samples(s->value.evaluation, rtol, atol, true));
}

PyObject* lowest(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("lowest", args, nargs, kwnames, rtol, atol)) return nullptr;
    return selection(self, lowest_samples(Read(self)->value.evaluation, rtol, atol));
}

PyObject* get_backend_calculation_time(PyObject* self, PyObject*) {
    Ref metadata = held_metadata(*Read(self));
    if (!metadata) return nullptr;
    return backend_calculation_time(metadata.get());
}

constexpr const char* kDoc =
    "A class for representing a set of samples.\n"
    "\n"
    "A sample set holds the samples a solver returned (`record`), their evaluation (`evaluation`), the\n"
    "measured times (`measuring_time`) and a free-form dict of metadata (`metadata`). The metadata dict\n"
    "is held by reference: the sample sets derived from this one share it.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `record` (`Record`): The solutions of the samples and how often each was observed.\n"
    "- `evaluation` (`Evaluation`): The evaluation of each sample.\n"
    "- `measuring_time` (`MeasuringTime`): The measured times.\n"
    "- `metadata` (`dict`): The metadata. Defaults to a new empty dict.\n";

constexpr const char* kToleranceArgs =
    "Args\n"
    "-----\n"
    "- `rtol` (`float`): The relative tolerance. Defaults to 1e-5.\n"
    "- `atol` (`float`): The absolute tolerance. Defaults to 1e-8.\n"
    "\n";

constexpr const char* kFeasibleNote =
    "Note\n-----\nA sample is feasible when its total violation v satisfies "
    "$|0 - v| \\\\leq \\\\mathrm{atol} + \\\\mathrm{rtol} \\\\cdot |v|$.\n";

ClassDef make_sample_set() {
    ClassDef d;
    d.name = "SampleSet";
    d.doc = kDoc;
    d.text_signature = "(record, evaluation, measuring_time, metadata=None)";
    d.basicsize = static_cast<int>(sizeof(ValueObject<Cell<Held>>));
    d.extra_flags = Py_TPFLAGS_HAVE_GC;
    d.slot(Py_tp_dealloc, reinterpret_cast<void*>(&dealloc));
    d.slot(Py_tp_traverse, reinterpret_cast<void*>(&traverse));
    d.slot(Py_tp_clear, reinterpret_cast<void*>(&clear));
    static const std::string feasible_doc =
        std::string("feasible($self, rtol=1e-5, atol=1e-8)\n--\n\nReturn a `SampleSet` with only feasible solutions.\n\n") +
        "If there is no feasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with only feasible solutions.\n\n" +
        kFeasibleNote;
    static const std::string infeasible_doc =
        std::string("infeasible($self, rtol=1e-5, atol=1e-8)\n--\n\nReturn a `SampleSet` with only infeasible solutions.\n\n") +
        "If there is no infeasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with only infeasible solutions.\n\n" +
        "Note\n-----\nA sample is infeasible when its total violation v satisfies "
        "$|0 - v| > \\\\mathrm{atol} + \\\\mathrm{rtol} \\\\cdot |v|$.\n";
    static const std::string lowest_doc =
        std::string("lowest($self, rtol=1e-5, atol=1e-8)\n--\n\n") +
        "Return a `SampleSet` with feasible solutions which has the lowest objective.\n\n" +
        "If there is no feasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with the lowest feasible solutions.\n\n" +
        kFeasibleNote;
    noargs_method(d, "to_dict", QL_ENTRY(&to_dict),
                  "to_dict($self)\n--\n\nConvert into a dict.\n\nReturns\n--------\n"
                  "`dict`: A dict whose keys are name of the `SampleSet`'s fields.\n");
    static_method(d, "from_dict", QL_ENTRY(&from_dict),
                  "from_dict(dict)\n--\n\nCreate a `SampleSet` object from the given dict.\n\n"
                  "Keys that are not names of the fields are ignored.\n\n"
                  "Returns\n--------\n`SampleSet`: A new `SampleSet` object.\n");
    noargs_method(d, "to_json", QL_ENTRY(&to_json),
                  "to_json($self)\n--\n\nSerialize the `SampleSet` object into a JSON string.\n\n"
                  "Note\n-----\nA numpy array is converted into a list.\n");
    static_method(d, "from_json", QL_ENTRY(&from_json),
                  "from_json(json)\n--\n\nCreate a `SampleSet` object from the JSON string.\n");
    noargs_method(d, "to_pandas", QL_ENTRY(&to_pandas),
                  "to_pandas($self)\n--\n\nConvert into a pandas DataFrame.\n\nReturns\n--------\n`pandas.DataFrame`\n");
    noargs_method(d, "to_dense", QL_ENTRY(&to_dense),
                  "to_dense($self)\n--\n\nReturn a `SampleSet` whose record is converted into a dense solution format.\n");
    d.fastcall_method("feasible", QL_ENTRY(&feasible), feasible_doc.c_str());
    d.fastcall_method("infeasible", QL_ENTRY(&infeasible), infeasible_doc.c_str());
    d.fastcall_method("lowest", QL_ENTRY(&lowest), lowest_doc.c_str());
    noargs_method(d, "is_dense", QL_ENTRY(&is_dense_method),
                  "is_dense($self)\n--\n\nReturn true if the solution is dense.\n\nReturns\n--------\n`bool`\n");
    noargs_method(d, "is_sparse", QL_ENTRY(&is_sparse_method),
                  "is_sparse($self)\n--\n\nReturn true if the solution is sparse.\n\nReturns\n--------\n`bool`\n");
    noargs_method(d, "get_backend_calculation_time", QL_ENTRY(&get_backend_calculation_time),
                  "get_backend_calculation_time($self)\n--\n\n"
                  "Return report of the calculation time of the Corvexa backends.\n\n"
                  "Returns\n--------\n`dict`: A dictionary of the calculation time of the Corvexa backends.\n");
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&sample_set_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&str_slot)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&repr_slot)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&richcompare)));
    property(d, "record", QL_ENTRY(&get_record),
             QL_ENTRY(&set_part<Record, &SampleSet::record, ClassId::Record>), const_cast<char*>("record"));
    property(d, "evaluation", QL_ENTRY(&get_evaluation),
             QL_ENTRY(&set_part<Evaluation, &SampleSet::evaluation, ClassId::Evaluation>),
             const_cast<char*>("evaluation"));
    property(d, "measuring_time", QL_ENTRY(&get_measuring_time),
             QL_ENTRY(&set_part<MeasuringTime, &SampleSet::measuring_time, ClassId::MeasuringTime>),
             const_cast<char*>("measuring_time"));
    property(d, "metadata", QL_ENTRY(&get_metadata), QL_ENTRY(&set_metadata));
    return d;
}

}  // namespace

const SampleSet* sample_set_value(PyObject* obj) {
    return is_instance(obj, ClassId::SampleSet) ? &cell_of<Held>(obj).value.value : nullptr;
}

PyObject* sample_set_metadata(PyObject* obj) {
    return is_instance(obj, ClassId::SampleSet) ? metadata_of(obj) : nullptr;
}

PyObject* sample_set_into_py(SampleSet v, PyObject* metadata) {
    PyTypeObject* tp = get_type(ClassId::SampleSet);
    if (!tp) return nullptr;
    return new_sample_set(tp, std::move(v), metadata);
}

QL_REGISTER_CLASS(SampleSet, make_sample_set);
}  // namespace quenlith::py
