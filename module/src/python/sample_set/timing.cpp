// The Python classes SolvingTime, SystemTime and MeasuringTime: optional stage times of a run.
// SolvingTime and SystemTime share one template over their field tables; MeasuringTime holds one
// of each and a total.
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/dict_forms.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/value_class.hpp"
#include "python/sample_set/write_values.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// A trait: each specialisation ties one model record to its ClassId and to its text, JSON and
// equality functions. This lets the shared templates below be written once and selected by type
// alone.
template <class T>
struct Times;

template <>
struct Times<SolvingTime> {
    // The registered class used to wrap new instances and to check both sides of a comparison.
    static constexpr ClassId kId = ClassId::SolvingTime;
    static std::string text(const SolvingTime& t) { return solving_time_to_string(t); }
    static std::string json(const SolvingTime& t) { return solving_time_to_json(t); }
    // A Result whose error the Python-facing callers raise as an exception.
    static Result<SolvingTime> from_json(std::string_view s) { return solving_time_from_json(s); }
    static bool eq(const SolvingTime& a, const SolvingTime& b) { return eq_solving_time(a, b); }
};

template <>
struct Times<SystemTime> {
    static constexpr ClassId kId = ClassId::SystemTime;
    static std::string text(const SystemTime& t) { return system_time_to_string(t); }
    static std::string json(const SystemTime& t) { return system_time_to_json(t); }
    static Result<SystemTime> from_json(std::string_view s) { return system_time_from_json(s); }
    static bool eq(const SystemTime& a, const SystemTime& b) { return eq_system_time(a, b); }
};

template <>
struct Times<MeasuringTime> {
    // MeasuringTime uses the trait only for the shared members. Its dict forms are written out by
    // hand further down because it nests the two flat records.
    static constexpr ClassId kId = ClassId::MeasuringTime;
    static std::string text(const MeasuringTime& t) { return measuring_time_to_string(t); }
    static std::string json(const MeasuringTime& t) { return measuring_time_to_json(t); }
    static Result<MeasuringTime> from_json(std::string_view s) { return measuring_time_from_json(s); }
    static bool eq(const MeasuringTime& a, const MeasuringTime& b) { return eq_measuring_time(a, b); }
};

// ---- the dict forms of the two flat records ----------------------------------------------------------

template <class T>
PyObject* times_to_dict(const T& t) {
    // One entry per field: kFields holds member pointers and kFieldNames the matching keys at the
    // same positions, and an unset time becomes None. Any failure returns null with the error set,
    // and the Ref frees the partly filled dict.
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (std::size_t i = 0; i < T::kFields.size(); ++i) {
        Ref v(optional_time_into_py(t.*T::kFields[i]));
        if (!v || PyDict_SetItemString(dict.get(), T::kFieldNames[i], v.get()) < 0) return nullptr;
    }
    // release passes the new reference to the caller instead of dropping it.
    return dict.release();
}

template <class T>
bool times_from_dict(PyObject* dict, T& out) {
    // Reset first, so that a field whose key is absent ends up unset and keeps no earlier value.
    out = T{};
    for (std::size_t i = 0; i < T::kFields.size(); ++i) {
        bool failed = false;
        // failed marks a lookup that raised; a missing key gives a null v, which is also handed to
        // extract_optional_time. Keys not listed in kFieldNames are never looked up, so extra keys
        // are ignored.
        Ref v = dict_lookup(dict, T::kFieldNames[i], failed);
        // On failure, out may hold the fields read so far; callers throw it away together with the
        // error.
        if (failed || !extract_optional_time(v.get(), out.*T::kFields[i])) return false;
    }
    return true;
}

// ---- members shared by the three classes -----------------------------------------------------------

template <class T>
PyObject* times_str(PyObject* self) {
    // Serves as both str and repr, using the model's own formatter.
    return new_str(Times<T>::text(cell_of<T>(self).value));
}

template <class T>
PyObject* times_to_json(PyObject* self, PyObject*) {
    return new_str(Times<T>::json(cell_of<T>(self).value));
}

template <class T>
PyObject* times_into_py(T v) {
    // wrap_cell creates a new instance of the registered class, and that instance owns v.
    return wrap_cell(Times<T>::kId, std::move(v));
}

template <class T>
PyObject* times_from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // One required argument, "json", accepted by position or by keyword.
    PyObject* a[1];
    if (!parse_fastcall("from_json", {req("json")}, args, nargs, kwnames, a)) return nullptr;
    std::string text;
    // The string is extracted inside convert_arg under the argument's name; on failure the method
    // returns null.
    if (!convert_arg("json", [&] { return extract_string(a[0], text); })) return nullptr;
    auto t = Times<T>::from_json(text);
    // A JSON text the model cannot parse becomes a Python exception through raise_error.
    if (!t) return raise_error(t.error());
    return times_into_py(std::move(*t));
}

// These overloads let the to_dict and from_dict templates choose by type. The two flat records use
// the field-table routines, and MeasuringTime uses its nested ones.
bool read_dict(PyObject* dict, SolvingTime& t) { return times_from_dict(dict, t); }
bool read_dict(PyObject* dict, SystemTime& t) { return times_from_dict(dict, t); }
bool read_dict(PyObject* dict, MeasuringTime& t) { return measuring_time_from_dict(dict, t); }
PyObject* write_dict(const SolvingTime& t) { return times_to_dict(t); }
PyObject* write_dict(const SystemTime& t) { return times_to_dict(t); }
PyObject* write_dict(const MeasuringTime& t) { return measuring_time_to_dict(t); }

template <class T>
PyObject* to_dict(PyObject* self, PyObject*) {
    // Each call builds a new dict, so changing that dict leaves the object unchanged.
    return write_dict(cell_of<T>(self).value);
}

template <class T>
PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    // check_dict rejects anything that is not a dict before read_dict runs, so read_dict can look
    // up keys directly.
    if (!convert_arg("dict", [&] { return check_dict(a[0]); })) return nullptr;
    T t;
    if (!read_dict(a[0], t)) return nullptr;
    return times_into_py(std::move(t));
}

// Getter and setter of one optional time; the closure is the field's position.
template <class T>
PyObject* get_time(PyObject* self, void* closure) {
    // The closure holds the field's position as a pointer-sized integer, stored by
    // add_time_properties; for example, closure 2 reads kFields[2].
    return optional_time_into_py(cell_of<T>(self).value.*T::kFields[reinterpret_cast<std::uintptr_t>(closure)]);
}

template <class T>
int set_time(PyObject* self, PyObject* value, void* closure) {
    // A deletion reaches the setter as a null value and raises AttributeError.
    if (refuse_delete(value)) return -1;
    const std::size_t i = reinterpret_cast<std::uintptr_t>(closure);
    OptionalTime v;
    // The value is converted into a local first, so a rejected value leaves the stored field
    // unchanged.
    if (!convert_arg(T::kFieldNames[i], [&] { return extract_optional_time(value, v); })) return -1;
    cell_of<T>(self).value.*T::kFields[i] = v;
    return 0;
}

template <class T>
PyObject* times_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // The field count is a compile-time constant and sizes the argument array.
    constexpr std::size_t n = T::kFields.size();
    PyObject* a[n];
    bool ok;
    // parse_tuple_dict takes a braced list of specs, so each field count needs its own list. Only
    // the three-field and five-field records registered below use this constructor.
    if constexpr (n == 3) {
        ok = parse_tuple_dict(T::kName, {opt(T::kFieldNames[0]), opt(T::kFieldNames[1]), opt(T::kFieldNames[2])},
                              args, kwargs, a);
    } else {
        ok = parse_tuple_dict(T::kName,
                              {opt(T::kFieldNames[0]), opt(T::kFieldNames[1]), opt(T::kFieldNames[2]),
                               opt(T::kFieldNames[3]), opt(T::kFieldNames[4])},
                              args, kwargs, a);
    }
    if (!ok) return nullptr;
    T t;
    // Each argument is converted under its own field name, and the first bad one stops
    // construction before any memory is allocated.
    for (std::size_t i = 0; i < n; ++i)
        if (!convert_arg(T::kFieldNames[i], [&] { return extract_optional_time(a[i], t.*T::kFields[i]); }))
            return nullptr;
    // tp_alloc returns raw storage with no Cell in it yet. Placement new builds the Cell there
    // with the record and a reader count of 0.
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) return nullptr;
    new (&reinterpret_cast<ValueObject<Cell<T>>*>(o)->value) Cell<T>{std::move(t), 0};
    return o;
}

// The members every timing class has: text, comparison, dict and JSON forms.
template <class T>
void add_common_members(ClassDef& d, const char* name) {
    // Makes each instance's storage hold a Cell<T>, which cell_of later reads.
    set_value_layout<Cell<T>>(d);
    // PyMethodDef keeps only the char pointer, so these docstrings are function-local statics that
    // outlive the class. They are built on the first call for each T, so later calls with the same
    // T reuse the first name.
    static const std::string to_dict_doc = std::string("to_dict($self)\n--\n\nConvert into a dict.\n\n") +
                                           "Returns\n--------\n`dict`: A dict whose keys are the names of the fields.\n";
    static const std::string from_dict_doc =
        std::string("from_dict(dict)\n--\n\nCreate a `") + name + "` object from the given dict.\n\n" +
        "The value of a key that is not a name of the fields is ignored.\n\n" +
        "Returns\n--------\n`" + name + "`: A new object.\n";
    static const std::string to_json_doc = std::string("to_json($self)\n--\n\nSerialize the `") + name +
                                           "` object into a JSON string.\n\nReturns\n--------\n`str`: A JSON string.\n";
    static const std::string from_json_doc = std::string("from_json(json)\n--\n\nCreate a `") + name +
                                             "` object from the JSON string.\n\n" +
                                             "Returns\n--------\n`" + name + "`: A new object.\n";
    noargs_method(d, "to_dict", QL_ENTRY(&to_dict<T>), to_dict_doc.c_str());
    static_method(d, "from_dict", QL_ENTRY(&from_dict<T>), from_dict_doc.c_str());
    noargs_method(d, "to_json", QL_ENTRY(&times_to_json<T>), to_json_doc.c_str());
    static_method(d, "from_json", QL_ENTRY(&times_from_json<T>), from_json_doc.c_str());
    // str and repr give the same text.
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&times_str<T>)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&times_str<T>)));
    // == and != compare the values with Times<T>::eq. A second operand of another class gets
    // NotImplemented, and orderings raise TypeError.
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&value_richcompare<T, Times<T>::kId, &Times<T>::eq>)));
}

template <class T>
void add_time_properties(ClassDef& d) {
    // Each field becomes a property whose closure is its index i, which get_time and set_time read
    // back.
    for (std::size_t i = 0; i < T::kFields.size(); ++i)
        property(d, T::kFieldNames[i], QL_ENTRY(&get_time<T>), QL_ENTRY(&set_time<T>),
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)), "");
}

ClassDef make_solving_time() {
    ClassDef d;
    d.name = "SolvingTime";
    d.doc =
        "A class for storing time to solve a problem.\n"
        "\n"
        "Attributes\n"
        "-----------\n"
        "- `preprocess` (`float`, optional): Time to preprocess the problem. Defaults to None.\n"
        "- `solve` (`float`, optional): Time to solve the problem. Defaults to None.\n"
        "- `postprocess` (`float`, optional): Time to postprocess the problem. Defaults to None.\n";
    // Matches times_new: every field is an optional keyword whose default is None.
    d.text_signature = "(preprocess=None, solve=None, postprocess=None)";
    add_common_members<SolvingTime>(d, "SolvingTime");
    // All construction happens in tp_new; no tp_init is set.
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&times_new<SolvingTime>)));
    add_time_properties<SolvingTime>(d);
    return d;
}

ClassDef make_system_time() {
    ClassDef d;
    d.name = "SystemTime";
    d.doc =
        "A class for storing time of corvexa running.\n"
        "\n"
        "Attributes\n"
        "-----------\n"
        "- `post_problem_and_instance_data` (`float`, optional): Time to upload problem and instance_data to "
        "blob. Defaults to None.\n"
        "- `request_queue` (`float`, optional): Time to send request to queue. Defaults to None.\n"
        "- `fetch_problem_and_instance_data` (`float`, optional): Time to fetch problme and instance_data from "
        "blob. Defaults to None.\n"
        "- `fetch_result` (`float`, optional): Time to fetch result. Defaults to None.\n"
        "- `deserialize_solution` (`float`, optional): Time to deserialize json object. Defaults to None.\n";
    d.text_signature =
        "(post_problem_and_instance_data=None, request_queue=None, fetch_problem_and_instance_data=None, "
        "fetch_result=None, deserialize_solution=None)";
    add_common_members<SystemTime>(d, "SystemTime");
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&times_new<SystemTime>)));
    add_time_properties<SystemTime>(d);
    return d;
}

// ---- MeasuringTime -------------------------------------------------------------------------------

// A SolvingTime / SystemTime argument: an instance of the class, copied.
template <class T>
bool extract_times(PyObject* obj, T& out) {
    // Anything that is_instance does not accept as this class, None included, raises through
    // raise_downcast with the class name.
    if (!is_instance(obj, Times<T>::kId)) {
        raise_downcast(obj, T::kName);
        return false;
    }
    // The record is copied, so later changes to the argument object do not reach the
    // MeasuringTime.
    out = cell_of<T>(obj).value;
    return true;
}

PyObject* measuring_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* a[3];
    if (!parse_tuple_dict("MeasuringTime", {opt("solve"), opt("system"), opt("total")}, args, kwargs, a))
        return nullptr;
    MeasuringTime t;
    // solve and system may be left out (null) or given as None, in which case the default record
    // stays.
    if (a[0] && a[0] != Py_None && !convert_arg("solve", [&] { return extract_times(a[0], t.solve); })) return nullptr;
    if (a[1] && a[1] != Py_None && !convert_arg("system", [&] { return extract_times(a[1], t.system); }))
        return nullptr;
    // total goes to extract_optional_time even when it was not passed and a[2] is null.
    if (!convert_arg("total", [&] { return extract_optional_time(a[2], t.total); })) return nullptr;
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) return nullptr;
    new (&reinterpret_cast<ValueObject<Cell<MeasuringTime>>*>(o)->value) Cell<MeasuringTime>{t, 0};
    return o;
}

// Each read wraps a fresh copy, so m.solve.solve = 1.0 changes only that copy and not m. To change
// m, assign a new object to m.solve.
PyObject* get_solve(PyObject* self, void*) { return times_into_py(cell_of<MeasuringTime>(self).value.solve); }
PyObject* get_system(PyObject* self, void*) { return times_into_py(cell_of<MeasuringTime>(self).value.system); }
PyObject* get_total(PyObject* self, void*) { return optional_time_into_py(cell_of<MeasuringTime>(self).value.total); }

int set_solve(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    SolvingTime t;
    // Unlike the constructor, this setter refuses None, because extract_times accepts only
    // instances.
    if (!convert_arg("solve", [&] { return extract_times(value, t); })) return -1;
    cell_of<MeasuringTime>(self).value.solve = t;
    return 0;
}

int set_system(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    SystemTime t;
    if (!convert_arg("system", [&] { return extract_times(value, t); })) return -1;
    cell_of<MeasuringTime>(self).value.system = t;
    return 0;
}

// total takes whatever extract_optional_time accepts and keeps the stored value if conversion
// fails.
int set_total(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    OptionalTime v;
    if (!convert_arg("total", [&] { return extract_optional_time(value, v); })) return -1;
    cell_of<MeasuringTime>(self).value.total = v;
    return 0;
}

ClassDef make_measuring_time() {
    ClassDef d;
    d.name = "MeasuringTime";
    d.doc =
        "A class for storing time to be measured.\n"
        "\n"
        "Attributes\n"
        "-----------\n"
        "- `solve` (`SolvingTime`): Time to solve the problem.\n"
        "- `system` (`SystemTime`): Time to measure system time.\n"
        "- `total` (`float`, optional): Total time to solve the problem. Defaults to None.\n";
    d.text_signature = "(solve=None, system=None, total=None)";
    add_common_members<MeasuringTime>(d, "MeasuringTime");
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&measuring_new)));
    // The closures are null because each of these properties has its own getter and setter.
    property(d, "solve", QL_ENTRY(&get_solve), QL_ENTRY(&set_solve), nullptr, "");
    property(d, "system", QL_ENTRY(&get_system), QL_ENTRY(&set_system), nullptr, "");
    property(d, "total", QL_ENTRY(&get_total), QL_ENTRY(&set_total), nullptr, "");
    return d;
}

}  // namespace

PyObject* measuring_time_to_dict(const MeasuringTime& t) {
    // Both records and the total are converted before the dict is made; "solve" and "system"
    // become nested flat dicts.
    Ref solve(times_to_dict(t.solve));
    Ref system(times_to_dict(t.system));
    Ref total(optional_time_into_py(t.total));
    // If any conversion failed, returning here lets the Refs drop the parts that were made.
    if (!solve || !system || !total) return nullptr;
    Ref dict(PyDict_New());
    if (!dict || PyDict_SetItemString(dict.get(), "solve", solve.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "system", system.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "total", total.get()) < 0)
        return nullptr;
    return dict.release();
}

bool measuring_time_from_dict(PyObject* dict, MeasuringTime& out) {
    // Reset, so that parts missing from the dict end up as default records.
    out = MeasuringTime{};
    // "solve" and "system": absent, or a dict read by the record's own rules.
    auto part = [&](const char* key, auto& record) -> bool {
        bool failed = false;
        Ref v = dict_lookup(dict, key, failed);
        if (failed) return false;
        // An absent key leaves the default record in place.
        if (!v) return true;
        if (!PyDict_Check(v.get())) {
            // For example, {"solve": 1.0} raises ValueError "the value of the key 'solve' is not
            // dict".
            PyErr_Format(PyExc_ValueError, "the value of the key '%s' is not dict", key);
            return false;
        }
        return times_from_dict(v.get(), record);
    };
    // solve is read before system, and an error in solve stops reading before system is looked at.
    if (!part("solve", out.solve) || !part("system", out.system)) return false;
    bool failed = false;
    Ref total = dict_lookup(dict, "total", failed);
    // When "total" is absent, a null pointer is passed on, just as times_from_dict does for its
    // fields.
    return !failed && extract_optional_time(total.get(), out.total);
}

// Non-template entry points that let other files create instances without seeing the templates in
// this file's anonymous namespace.
PyObject* solving_time_into_py(SolvingTime v) { return times_into_py(std::move(v)); }
PyObject* system_time_into_py(SystemTime v) { return times_into_py(std::move(v)); }
PyObject* measuring_time_into_py(MeasuringTime v) { return times_into_py(std::move(v)); }

// Binds each ClassId to the function that builds its class definition.
QL_REGISTER_CLASS(SolvingTime, make_solving_time);
QL_REGISTER_CLASS(SystemTime, make_system_time);
QL_REGISTER_CLASS(MeasuringTime, make_measuring_time);
}  // namespace quenlith::py
