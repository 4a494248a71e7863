// The Python class SampleSet: a record, an evaluation and measured times (plain values, copied in
// and out) and a metadata dict that is held, and shared, by reference.
#include <optional>

#include "model/sample_set/solution_conversion.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/calculation_time.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/pandas_tables.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/sample_set_parts.hpp"
#include "python/sample_set/value_class.hpp"

namespace quenlith::py {

using namespace quenlith::model;

// Gives a Ref to the held metadata dict or, when it has been cleared, to a new empty dict that is
// not stored in the set; a null Ref means PyDict_New failed.
Ref held_metadata(const SampleSetHeld& h) { return h.metadata ? h.metadata : Ref(PyDict_New()); }

namespace {

using Held = SampleSetHeld;
using Read = Reading<Held>;

// The metadata dict can hold the set itself: the collector must see that reference.
int traverse(PyObject* self, visitproc visit, void* arg) {
    // Py_VISIT ignores a null pointer, so a cleared metadata needs no check; the type is visited
    // because each instance holds a reference to its heap type.
    Py_VISIT(cell_of<Held>(self).value.metadata.get());
    Py_VISIT(Py_TYPE(self));
    return 0;
}

// Swapping into a local empties the field before the dict is released when dropped leaves scope,
// so code run by the dict's destruction already sees the set without metadata.
int clear(PyObject* self) {
    Ref dropped;
    std::swap(dropped, cell_of<Held>(self).value.metadata);
    return 0;
}

// Untracked from the collector first; the cell is destroyed by hand because it was built with
// placement new, the memory goes back through the type's tp_free, and the type reference the
// instance held is dropped last, with tp read before the object is freed.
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
    // The new dict is stored, so later reads see the same one; the pointer is borrowed from the
    // set, or null when PyDict_New failed.
    Ref& m = cell_of<Held>(self).value.metadata;
    if (!m) m = Ref(PyDict_New());
    return m.get();
}

// metadata is borrowed: Ref::borrow takes a reference of its own, so the caller keeps its
// reference and the set shares the same dict object.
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
    // T is a plain value type, so the part is copied and later changes to either object do not
    // reach the other.
    out = cell_of<T>(obj).value;
    return true;
}

// Only a dict passes; it is held by reference, not copied, so the caller and the set share the
// same dict.
bool extract_metadata(PyObject* obj, Ref& out) {
    if (!check_dict(obj)) return false;
    out = Ref::borrow(obj);
    return true;
}

// metadata is optional and None counts as absent: SampleSet(r, e, t) gets a new empty dict, while
// SampleSet(r, e, t, m) shares m itself.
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
    // get() is borrowed here; new_sample_set takes its own reference and the local Ref drops this
    // one on return.
    return new_sample_set(type, std::move(v), metadata.get());
}

// ---- properties -------------------------------------------------------------------------------------

PyObject* get_record(PyObject* self, void*) { return record_into_py(Read(self)->value.record); }
PyObject* get_evaluation(PyObject* self, void*) { return evaluation_into_py(Read(self)->value.evaluation); }
PyObject* get_measuring_time(PyObject* self, void*) { return measuring_time_into_py(Read(self)->value.measuring_time); }
// borrow followed by release returns a new reference to the shared dict, so mutating the returned
// dict changes the set's metadata.
PyObject* get_metadata(PyObject* self, void*) { return Ref::borrow(metadata_of(self)).release(); }

// One setter for record, evaluation and measuring_time; closure is the attribute name given at
// registration, used as the argument name. The value is copied out of the given object before
// may_write is checked, so a refused or bad value changes nothing.
template <class T, T SampleSet::*Field, ClassId Id>
int set_part(PyObject* self, PyObject* value, void* closure) {
    if (refuse_delete(value)) return -1;
    T v;
    if (!convert_arg(static_cast<const char*>(closure), [&] { return extract_part(value, Id, v); })) return -1;
    if (!may_write<Held>(self)) return -1;
    cell_of<Held>(self).value.value.*Field = std::move(v);
    return 0;
}

// The given dict is kept as it is, so the caller and the set share it from now on.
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
    // NotImplemented lets Python try the reflected comparison and otherwise fall back to identity
    // for == and !=.
    if (!is_instance(self, ClassId::SampleSet) || !is_instance(other, ClassId::SampleSet)) Py_RETURN_NOTIMPLEMENTED;
    if (op != Py_EQ && op != Py_NE) return ordering_refused(op, "SampleSet");
    Read a(self), b(other);
    // The value parts are compared first; the metadata dicts are compared only when these already
    // match, so Python-level comparison runs only when it can change the outcome.
    bool eq = eq_record(a->value.record, b->value.record) && eq_evaluation(a->value.evaluation, b->value.evaluation) &&
              eq_measuring_time(a->value.measuring_time, b->value.measuring_time);
    if (eq) {
        // The dicts are held while Python compares them.
        Ref ma = held_metadata(*a), mb = held_metadata(*b);
        if (!ma || !mb) return nullptr;
        Ref result(PyObject_RichCompare(ma.get(), mb.get(), Py_EQ));
        if (!result) return nullptr;
        const int truth = PyObject_IsTrue(result.get());
        // PyObject_IsTrue returns 1, 0 or -1; -1 means the truth test raised.
        if (truth < 0) return nullptr;
        eq = truth == 1;
    }
    // For example, with every part and the metadata equal and op Py_NE, (false == true) gives
    // False.
    return PyBool_FromLong((op == Py_EQ) == eq);
}

// str() of the metadata; an ordinary failure is reported as unraisable and replaced by a placeholder
// text. An interrupt or memory exhaustion is left pending for the caller instead (nullopt).
std::optional<std::string> metadata_text(PyObject* metadata) {
    // The UTF-8 buffer belongs to text, so it is copied into the std::string before text is
    // released.
    Ref text(PyObject_Str(metadata));
    if (text) {
        Py_ssize_t n = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(text.get(), &n)) return std::string(s, static_cast<std::size_t>(n));
    }
    if (pending_is_fatal()) return std::nullopt;
    // PyErr_WriteUnraisable reports and clears the pending error, which is why the fatal case is
    // checked before it.
    PyErr_WriteUnraisable(metadata);
    Ref type_name(PyType_GetName(Py_TYPE(metadata)));
    const char* name = type_name ? PyUnicode_AsUTF8(type_name.get()) : nullptr;
    if (!name) {
        // The generic placeholder is used only when drop_pending_error succeeds; otherwise nullopt
        // is returned.
        if (!drop_pending_error()) return std::nullopt;
        return "<unprintable object>";
    }
    return std::string("<unprintable ") + name + " object>";
}

// full selects evaluation_repr for repr() and evaluation_str for str(); the other parts are
// written alike, giving the form SampleSet(record=..., evaluation=..., measuring_time=...,
// metadata=...).
PyObject* text_form(PyObject* self, bool full) {
    Read s(self);
    // Held through a Ref so the dict stays alive even if its str() runs code that replaces the
    // set's metadata.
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

// ---- conversions -----------------------------------------------------------------------------------

PyObject* to_pandas(PyObject* self, PyObject*) {
    Read s(self);
    // Only the record and the evaluation go into the table.
    return sample_set_to_pandas(s->value.record, s->value.evaluation);
}

// The new set gets a dense copy of the record, copies of the evaluation and the measured times,
// and shares this set's metadata dict.
PyObject* to_dense(PyObject* self, PyObject*) {
    Read s(self);
    auto record = convert_record_to_dense(s->value.record);
    if (!record) return raise_error(record.error());
    return sample_set_into_py(SampleSet{std::move(*record), s->value.evaluation, s->value.measuring_time},
                              held_metadata(*s).get());
}

PyObject* is_dense_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_dense(Read(self)->value.record)); }
PyObject* is_sparse_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_sparse(Read(self)->value.record)); }

PyObject* get_backend_calculation_time(PyObject* self, PyObject*) {
    // The Read temporary ends with this statement, before backend_calculation_time reads the dict.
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

// Unlike Record, the layout is set by hand with the GC flag and its own dealloc, traverse and
// clear, because the metadata dict can take part in a reference cycle.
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
    add_sample_set_forms(d);
    noargs_method(d, "to_pandas", QL_ENTRY(&to_pandas),
                  "to_pandas($self)\n--\n\nConvert into a pandas DataFrame.\n\nReturns\n--------\n`pandas.DataFrame`\n");
    noargs_method(d, "to_dense", QL_ENTRY(&to_dense),
                  "to_dense($self)\n--\n\nReturn a `SampleSet` whose record is converted into a dense solution format.\n");
    add_sample_set_filters(d);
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
    // The last argument is the closure that set_part uses as the argument name in its errors.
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

// The pointer points into the object's cell and is null for anything that is not a SampleSet.
const SampleSet* sample_set_value(PyObject* obj) {
    return is_instance(obj, ClassId::SampleSet) ? &cell_of<Held>(obj).value.value : nullptr;
}

// Borrowed; a cleared set gets a new empty dict stored first, and the result is null for a
// non-SampleSet.
PyObject* sample_set_metadata(PyObject* obj) {
    return is_instance(obj, ClassId::SampleSet) ? metadata_of(obj) : nullptr;
}

// get_type can return null when the class is not available, and then nullptr is returned.
PyObject* sample_set_into_py(SampleSet v, PyObject* metadata) {
    PyTypeObject* tp = get_type(ClassId::SampleSet);
    if (!tp) return nullptr;
    return new_sample_set(tp, std::move(v), metadata);
}

QL_REGISTER_CLASS(SampleSet, make_sample_set);
}  // namespace quenlith::py
