// The Python class Evaluation: what evaluating a model on each sample produced.
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/list_of.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/dict_forms.hpp"
#include "python/sample_set/pandas_tables.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/value_class.hpp"
#include "python/sample_set/write_values.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// The six fields in declaration order: their names, readers and Python forms.
constexpr const char* kFields[6] = {"energy", "objective", "constraint_violations",
                                    "constraint_forall", "constraint_values", "penalty"};

// Reads field f, an index into kFields, from a Python value into its member of e. Indexes 5 and
// above all land on penalty, so callers keep f within 0–5. Returns false with the reader's
// exception set.
bool extract_field(int f, PyObject* obj, Evaluation& e) {
    switch (f) {
    case 0: return extract_double_list(obj, e.energy);
    case 1: return extract_double_list(obj, e.objective);
    case 2: return extract_named_values(obj, e.constraint_violations);
    case 3: return extract_forall(obj, e.constraint_forall);
    case 4: return extract_named_values_list(obj, e.constraint_values);
    default: return extract_named_values(obj, e.penalty);
    }
}

// The Python form of field f, as a new reference or null on error. Index 4 is a list with one dict
// of arrays per sample.
PyObject* field_into_py(int f, const Evaluation& e) {
    switch (f) {
    case 0: return double_array_into_py(e.energy);
    case 1: return double_array_into_py(e.objective);
    case 2: return named_arrays_into_py(e.constraint_violations);
    case 3: return forall_into_py(e.constraint_forall);
    case 4: return list_of(e.constraint_values, named_arrays_into_py);
    default: return named_arrays_into_py(e.penalty);
    }
}

// Moves field f of `from` into `to`.
void move_field(int f, Evaluation& from, Evaluation& to) {
    // Only the one member moves, so the other fields of `to` keep their values. This lets
    // set_field replace a single attribute.
    switch (f) {
    case 0: to.energy = std::move(from.energy); break;
    case 1: to.objective = std::move(from.objective); break;
    case 2: to.constraint_violations = std::move(from.constraint_violations); break;
    case 3: to.constraint_forall = std::move(from.constraint_forall); break;
    case 4: to.constraint_values = std::move(from.constraint_values); break;
    default: to.penalty = std::move(from.penalty); break;
    }
}

// Every argument is optional, and a missing or None argument leaves that field
// default-constructed. All conversions finish before tp_alloc, so a bad argument leaves no
// half-built object. The failing field's name goes to convert_arg for its error.
PyObject* evaluation_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* a[6];
    if (!parse_tuple_dict("Evaluation",
                          {opt("energy"), opt("objective"), opt("constraint_violations"), opt("constraint_forall"),
                           opt("constraint_values"), opt("penalty")},
                          args, kwargs, a))
        return nullptr;
    Evaluation e;
    for (int f = 0; f < 6; ++f) {
        if (!a[f] || a[f] == Py_None) continue;
        if (!convert_arg(kFields[f], [&] { return extract_field(f, a[f], e); })) return nullptr;
    }
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) return nullptr;
    // The Cell is constructed in place in the raw storage that tp_alloc returned, taking the
    // converted Evaluation by move.
    new (&reinterpret_cast<ValueObject<Cell<Evaluation>>*>(o)->value) Cell<Evaluation>{std::move(e), 0};
    return o;
}

// One getter serves all six properties. The closure carries the field index given in
// make_evaluation, and the value is converted while the Reading guard is held.
PyObject* get_field(PyObject* self, void* closure) {
    Reading<Evaluation> e(self);
    return field_into_py(static_cast<int>(reinterpret_cast<std::intptr_t>(closure)), *e);
}

// One setter serves all six properties. The value is first converted into a scratch Evaluation, so
// a conversion error leaves the stored object untouched. may_write is checked only after a
// successful conversion, and then only field f is moved across.
int set_field(PyObject* self, PyObject* value, void* closure) {
    // The value is null when the attribute is deleted, and refuse_delete makes that a failure.
    if (refuse_delete(value)) return -1;
    const int f = static_cast<int>(reinterpret_cast<std::intptr_t>(closure));
    Evaluation converted;
    if (!convert_arg(kFields[f], [&] { return extract_field(f, value, converted); })) return -1;
    if (!may_write<Evaluation>(self)) return -1;
    move_field(f, converted, cell_of<Evaluation>(self).value);
    return 0;
}

// Per sample: constraint name -> {index tuple: value}, pairing each constraint's forall tuples with
// that sample's values (up to the shorter of the two).
PyObject* get_constraint_expr_values(PyObject* self, void*) {
    // Gives one dict per entry of constraint_values. For example, forall {"c": [[0],[1],[2]]} with
    // sample values {"c": [1.5, 2.5]} gives {"c": {(0,): 1.5, (1,): 2.5}}, and the third tuple is
    // dropped. Names present only in the sample are left out. A sample lacking a forall name
    // raises ValueError and discards the whole list.
    Reading<Evaluation> e(self);
    Ref result(PyList_New(0));
    if (!result) return nullptr;
    for (std::size_t j = 0; j < e->constraint_values.size(); ++j) {
        const NamedValues& sample = e->constraint_values[j];
        Ref per_sample(PyDict_New());
        if (!per_sample) return nullptr;
        for (const auto& [name, tuples] : e->constraint_forall) {
            auto found = sample.find(name);
            if (found == sample.end()) {
                PyErr_Format(PyExc_ValueError, "constraint_values[%zu] holds no values of the constraint '%s'", j,
                             name.c_str());
                return nullptr;
            }
            const std::vector<double>& values = found->second;
            Ref entries(PyDict_New());
            if (!entries) return nullptr;
            for (std::size_t k = 0; k < tuples.size() && k < values.size(); ++k) {
                // Each index tuple becomes a Python tuple of ints, which serves as the dict key.
                Ref key(tuple_of(tuples[k], PyLong_FromUnsignedLongLong));
                if (!key) return nullptr;
                Ref v(PyFloat_FromDouble(values[k]));
                if (!v || PyDict_SetItem(entries.get(), key.get(), v.get()) < 0) return nullptr;
            }
            Ref key(new_str(name));
            if (!key || PyDict_SetItem(per_sample.get(), key.get(), entries.get()) < 0) return nullptr;
        }
        // PyList_Append takes its own reference, so per_sample is still released by its Ref.
        if (PyList_Append(result.get(), per_sample.get()) < 0) return nullptr;
    }
    return result.release();
}

PyObject* evaluation_repr_slot(PyObject* self) {
    Reading<Evaluation> e(self);
    return new_str(evaluation_repr(*e));
}

PyObject* evaluation_str_slot(PyObject* self) {
    Reading<Evaluation> e(self);
    return new_str(evaluation_str(*e));
}

PyObject* to_dict(PyObject* self, PyObject*) {
    Reading<Evaluation> e(self);
    return evaluation_to_dict(*e);
}

// Static method. The argument must pass check_dict, and its error carries the name "dict".
// evaluation_from_dict then fills a fresh Evaluation, which is wrapped in a new object.
PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    if (!convert_arg("dict", [&] { return check_dict(a[0]); })) return nullptr;
    Evaluation e;
    if (!evaluation_from_dict(a[0], e)) return nullptr;
    return evaluation_into_py(std::move(e));
}

PyObject* to_json(PyObject* self, PyObject*) {
    Reading<Evaluation> e(self);
    return new_str(evaluation_to_json(*e));
}

// The argument must be a str. When evaluation_from_json fails, raise_error turns its error value
// into the Python exception.
PyObject* from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_json", {req("json")}, args, nargs, kwnames, a)) return nullptr;
    std::string text;
    if (!convert_arg("json", [&] { return extract_string(a[0], text); })) return nullptr;
    auto e = evaluation_from_json(text);
    if (!e) return raise_error(e.error());
    return evaluation_into_py(std::move(*e));
}

PyObject* to_pandas(PyObject* self, PyObject*) {
    Reading<Evaluation> e(self);
    return evaluation_to_pandas(*e);
}

constexpr const char* kDoc =
    "A class for evaluation.\n"
    "\n"
    "The Evaluation class is to represent the result of evaluating a model.\n"
    "\n"
    "Attributes:\n"
    "    energy (numpy.ndarray): The value of energy of each sample.\n"
    "    objective (numpy.ndarray): The value of an objective function of each sample.\n"
    "    constraint_violations (Dict[str, numpy.ndarray]): The constraint violation of each sample.\n"
    "    constraint_forall (Dict[str, numpy.ndarray]): The constraint forall of each sample.\n"
    "    constraint_values (List[Dict[str, numpy.ndarray]]): The constraint value of each sample.\n"
    "    penalty (Dict[str, numpy.ndarray]): The penalty of each sample.\n";

// Builds the class registered at the end of this file: the Cell<Evaluation> storage layout, the
// methods, the slots, and one property per field.
ClassDef make_evaluation() {
    ClassDef d;
    d.name = "Evaluation";
    d.doc = kDoc;
    d.text_signature =
        "(energy=None, objective=None, constraint_violations=None, constraint_forall=None, constraint_values=None, "
        "penalty=None)";
    set_value_layout<Cell<Evaluation>>(d);
    noargs_method(d, "to_dict", QL_ENTRY(&to_dict),
                  "to_dict($self)\n--\n\nConvert into a dict.\n\nReturns\n--------\n"
                  "`dict`: A dict whose keys are the names of the fields.\n");
    static_method(d, "from_dict", QL_ENTRY(&from_dict),
                  "from_dict(dict)\n--\n\nCreate a Evaluation object from the given dict.\n\n"
                  "Keys that are not names of the fields are ignored.\n\n"
                  "Returns\n--------\n`Evaluation`: A new `Evaluation` object.\n");
    noargs_method(d, "to_json", QL_ENTRY(&to_json),
                  "to_json($self)\n--\n\nSerialize the Evaluation object into a JSON string.\n\n"
                  "Note\n-----\nA numpy array is converted into a list.\n");
    static_method(d, "from_json", QL_ENTRY(&from_json),
                  "from_json(json)\n--\n\nCreate a Evaluation object from the JSON string.\n");
    noargs_method(d, "to_pandas", QL_ENTRY(&to_pandas),
                  "to_pandas($self)\n--\n\nConvert into a pandas DataFrame.\n\n"
                  "Returns\n--------\n`pandas.DataFrame`\n");
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&evaluation_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&evaluation_str_slot)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&evaluation_repr_slot)));
    // Equality compares the wrapped values through eq_evaluation, and value_richcompare applies it
    // to objects of the Evaluation class.
    d.slot(Py_tp_richcompare,
           reinterpret_cast<void*>(QL_ENTRY(&value_richcompare<Evaluation, ClassId::Evaluation, &eq_evaluation>)));
    // The field index travels as the closure pointer and is cast back by get_field and set_field.
    // kFields, this loop and the switch cases must therefore keep the same order.
    for (int f = 0; f < 6; ++f)
        property(d, kFields[f], QL_ENTRY(&get_field), QL_ENTRY(&set_field),
                 reinterpret_cast<void*>(static_cast<std::intptr_t>(f)), "");
    d.getter("constraint_expr_values", QL_ENTRY(&get_constraint_expr_values),
             "Return the values for the each constraint.\n\n"
             "Returns\n--------\n`List[Dict[str, Dict[Tuple[int, ...], float]]]`: One dictionary per sample whose keys "
             "are the constraint names and whose values are dictionaries from the forall indices, as tuples, to "
             "the values.\n");
    return d;
}

}  // namespace

// All six fields are written under their kFields names, empty ones included. On any failure the
// partly filled dict is released and null returned.
PyObject* evaluation_to_dict(const Evaluation& e) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (int f = 0; f < 6; ++f) {
        Ref v(field_into_py(f, e));
        if (!v || PyDict_SetItemString(dict.get(), kFields[f], v.get()) < 0) return nullptr;
    }
    return dict.release();
}

// out is reset first, so keys absent from the dict leave their field empty and nothing of an
// earlier value survives. dict_lookup reports an error through `failed`, apart from an absent key
// (null v). A value that fails to convert stops the read with the reader's exception. Keys outside
// kFields are never looked at.
bool evaluation_from_dict(PyObject* dict, Evaluation& out) {
    out = Evaluation{};
    for (int f = 0; f < 6; ++f) {
        bool failed = false;
        Ref v = dict_lookup(dict, kFields[f], failed);
        if (failed) return false;
        if (v && !extract_field(f, v.get(), out)) return false;
    }
    return true;
}

// Moves the value into a new Python Evaluation object, through the cell wrapper registered under
// ClassId::Evaluation.
PyObject* evaluation_into_py(Evaluation v) { return wrap_cell(ClassId::Evaluation, std::move(v)); }

QL_REGISTER_CLASS(Evaluation, make_evaluation);
}  // namespace quenlith::py
