/*
 * Reads and writes the dict forms of the result model's records. Reading dispatches on plain_kind.
 * read_record matches dict keys (or list positions) against the declared field names and passes
 * each value to the caller's FieldReader. Values under unknown keys are still walked by
 * check_plain_value, which recurses under DepthGuard. Errors are built by describing the value
 * found into an m::Found and formatting it with the model's message functions. A failure while
 * describing, such as an overflowing int, takes the place of that message.
 */
#include "python/experimental/dict_form.hpp"

#include <vector>

#include "python/common/dict_lookup.hpp"
#include "python/experimental/depth_guard.hpp"
#include "python/runtime/errors.hpp"

namespace quenlith::py::exp {

namespace {

// The kinds of Python value a dict form is made of, decided in this order.
enum class Plain { Dict, List, Tuple, Str, Bool, Int, Float, None, Other };

// Order matters. Bool is tested before int because bool is an int subclass, so True reads as Bool.
// Subclasses of dict, list, tuple, str, int and float pass their checks too.
Plain plain_kind(PyObject* v) {
    if (PyDict_Check(v)) return Plain::Dict;
    if (PyList_Check(v)) return Plain::List;
    if (PyTuple_Check(v)) return Plain::Tuple;
    if (PyUnicode_Check(v)) return Plain::Str;
    if (PyBool_Check(v)) return Plain::Bool;
    if (PyLong_Check(v)) return Plain::Int;
    if (PyFloat_Check(v)) return Plain::Float;
    if (v == Py_None) return Plain::None;
    return Plain::Other;
}

// Raises the TypeError and returns false, so callers can return it directly.
bool fail_unsupported(PyObject* v) {
    PyErr_Format(PyExc_TypeError, "a dict form cannot hold a value of type '%s'", Py_TYPE(v)->tp_name);
    return false;
}

// -1 is ambiguous, so only -1 with an error pending counts as a failure. An int beyond the signed
// 64-bit range fails with Python's OverflowError.
bool as_i64(PyObject* v, std::int64_t& out) {
    long long x = PyLong_AsLongLong(v);
    if (x == -1 && PyErr_Occurred()) return false;
    out = x;
    return true;
}

// What the reader found, for its messages.
bool describe(PyObject* v, m::Found& f) {
    using K = m::Found::Kind;
    // Returns false, with the error already set, when the value cannot be described: an
    // unsupported type, a str with no UTF-8 form, or an int out of range.
    switch (plain_kind(v)) {
    case Plain::Dict: f.kind = K::Map; return true;
    case Plain::List:
    case Plain::Tuple: f.kind = K::Sequence; return true;
    case Plain::Str: {
        f.kind = K::Str;
        Py_ssize_t n = 0;
        const char* s = PyUnicode_AsUTF8AndSize(v, &n);
        if (!s) return false;
        f.s.assign(s, static_cast<std::size_t>(n));
        return true;
    }
    case Plain::Bool: f.kind = K::Bool; f.b = (v == Py_True); return true;
    case Plain::Int: f.kind = K::Int; return as_i64(v, f.i);
    case Plain::Float: f.kind = K::Float; f.f = PyFloat_AS_DOUBLE(v); return true;
    case Plain::None: f.kind = K::None; return true;
    case Plain::Other: return fail_unsupported(v);
    }
    // Keeps every path returning a value after the switch.
    return fail_unsupported(v);
}

}  // namespace

bool fail_reading(const std::string& message) {
    set_error(PyExc_RuntimeError, message);
    return false;
}

// If the value cannot be described, that error is left set instead of the reading message.
bool fail_invalid_type(PyObject* found, const std::string& expected) {
    m::Found f;
    if (!describe(found, f)) return false;
    return fail_reading(m::invalid_type_message(f, expected));
}

bool fail_invalid_value(PyObject* found, const std::string& expected) {
    m::Found f;
    if (!describe(found, f)) return false;
    return fail_reading(m::invalid_value_message(f, expected));
}

// Keys are walked as well as values. Each nested dict, list or tuple takes one DepthGuard level,
// so deep nesting raises RecursionError instead of exhausting the stack.
bool check_plain_value(PyObject* v) {
    switch (plain_kind(v)) {
    case Plain::Dict: {
        DepthGuard depth(" while reading a dict form");
        if (!depth.ok()) return false;
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        while (PyDict_Next(v, &pos, &key, &value)) {
            // Holds a reference to the key and value while they are checked.
            Ref k = Ref::borrow(key), val = Ref::borrow(value);
            if (!check_plain_value(k.get()) || !check_plain_value(val.get())) return false;
        }
        return true;
    }
    case Plain::List:
    case Plain::Tuple: {
        DepthGuard depth(" while reading a dict form");
        if (!depth.ok()) return false;
        // The size is read again on each pass and works directly on both lists and tuples.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(v); ++i) {
            Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(v, i));
            if (!check_plain_value(item.get())) return false;
        }
        return true;
    }
    // An int must fit the signed 64-bit range.
    case Plain::Int: {
        std::int64_t i;
        return as_i64(v, i);
    }
    // A str must have a UTF-8 form. A lone surrogate, for example, fails here.
    case Plain::Str: {
        Py_ssize_t n;
        return PyUnicode_AsUTF8AndSize(v, &n) != nullptr;
    }
    case Plain::Bool:
    case Plain::Float:
    case Plain::None: return true;
    case Plain::Other: return fail_unsupported(v);
    }
    return fail_unsupported(v);
}

// fields and optional are parallel lists and must be the same length, since opt[f] is indexed for
// each field name.
bool read_record(PyObject* o, const char* type_name, std::initializer_list<const char*> fields,
                 std::initializer_list<bool> optional, const FieldReader& read) {
    const std::vector<const char*> names(fields);
    const std::vector<bool> opt(optional);
    // Looking a key up may run Python code (the __eq__ of a str subclass key): hold what is read.
    Ref keep = Ref::borrow(o);
    Plain kind = plain_kind(o);
    if (kind == Plain::Dict) {
        // A failed lookup (a key's own __eq__ may raise) reads as an absent key, unless it is fatal.
        bool failed = false;
        // A dict whose entry under the type name is itself a dict is read as that inner dict. For
        // example, {"PyEvaluation": {...}} reads the same as its inner dict.
        Ref inner = dict_lookup(o, type_name, failed);
        if (failed && !drop_pending_error()) return false;
        if (inner && PyDict_Check(inner.get())) {
            keep = inner;
            o = inner.get();
        }
        // The entries are read from the last to the first; each value as soon as its key is met.
        Ref items(PyDict_Items(o));
        if (!items) return false;
        std::vector<bool> seen(names.size(), false);
        // Iterates from the last entry to the first. A field reader therefore sees the entries in
        // reverse order, and the first fault reported is the last one in the dict.
        for (Py_ssize_t i = PyList_GET_SIZE(items.get()); i-- > 0;) {
            PyObject* pair = PyList_GET_ITEM(items.get(), i);
            PyObject* key = PyTuple_GET_ITEM(pair, 0);
            PyObject* value = PyTuple_GET_ITEM(pair, 1);
            // Every key must be a str, even an unknown one.
            if (!PyUnicode_Check(key)) return fail_invalid_type(key, "field identifier");
            Py_ssize_t n = 0;
            const char* k = PyUnicode_AsUTF8AndSize(key, &n);
            if (!k) return false;
            std::string_view name(k, static_cast<std::size_t>(n));
            std::size_t field = names.size();
            for (std::size_t f = 0; f < names.size(); ++f)
                if (name == names[f]) field = f;
            // An unknown key is skipped, but its value must still be a valid plain value.
            if (field == names.size()) {
                if (!check_plain_value(value)) return false;
                continue;
            }
            if (!read(field, value)) return false;
            seen[field] = true;
        }
        // Only a required field that never appeared fails. An optional one keeps whatever value
        // the caller set beforehand.
        for (std::size_t f = 0; f < names.size(); ++f)
            if (!seen[f] && !opt[f]) return fail_reading(m::missing_field_message(names[f]));
        return true;
    }
    // In a list or tuple the fields are taken by position and all of them are needed. With two
    // items for three fields, f reaches 2 and the length message is raised. Items past the last
    // field are not read.
    if (kind == Plain::List || kind == Plain::Tuple) {
        for (std::size_t f = 0; f < names.size(); ++f) {
            if (static_cast<Py_ssize_t>(f) >= PySequence_Fast_GET_SIZE(o))
                return fail_reading(m::invalid_length_message(f, m::struct_with_elements_expected(type_name, names.size())));
            Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(o, static_cast<Py_ssize_t>(f)));
            if (!read(f, item.get())) return false;
        }
        return true;
    }
    return fail_invalid_type(o, m::struct_expected(type_name));
}

// An int is accepted and converted, so 3 reads as 3.0. A bool is refused because plain_kind calls
// it Bool, and an int past 64 bits raises OverflowError.
bool read_f64(PyObject* v, double& out) {
    switch (plain_kind(v)) {
    case Plain::Float: out = PyFloat_AS_DOUBLE(v); return true;
    case Plain::Int: {
        std::int64_t i;
        if (!as_i64(v, i)) return false;
        out = static_cast<double>(i);
        return true;
    }
    default: return fail_invalid_type(v, "f64");
    }
}

// None clears out. Anything else must read as an f64.
bool read_optional_f64(PyObject* v, std::optional<double>& out) {
    if (v == Py_None) {
        out.reset();
        return true;
    }
    double d = 0.0;
    if (!read_f64(v, d)) return false;
    out = d;
    return true;
}

bool read_u64(PyObject* v, std::uint64_t& out, const char* expected) {
    if (plain_kind(v) != Plain::Int) return fail_invalid_type(v, expected);
    // The whole unsigned range is read, as the writer writes it; a negative int within the signed
    // range is an invalid value, one beyond it an overflow.
    int sign = _PyLong_Sign(v);
    if (sign < 0) {
        std::int64_t i;
        if (!as_i64(v, i)) return false;
        return fail_invalid_value(v, expected);
    }
    // A non-negative int above 2**64-1 raises OverflowError here.
    unsigned long long x = PyLong_AsUnsignedLongLong(v);
    if (x == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = x;
    return true;
}

bool read_string(PyObject* v, std::string& out) {
    if (plain_kind(v) != Plain::Str) return fail_invalid_type(v, "a string");
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(v, &n);
    if (!s) return false;
    out.assign(s, static_cast<std::size_t>(n));
    return true;
}

// Holds v for the whole loop and each item during its callback, since the callback may run Python
// code.
bool read_sequence(PyObject* v, const std::function<bool(PyObject* item)>& each) {
    Plain kind = plain_kind(v);
    if (kind != Plain::List && kind != Plain::Tuple) return fail_invalid_type(v, "a sequence");
    Ref keep = Ref::borrow(v);
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(v); ++i) {
        Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(v, i));
        if (!each(item.get())) return false;
    }
    return true;
}

// Works from a snapshot of the items, last entry first. A key that is not a str fails as an
// invalid type with "a string" expected.
bool read_str_map(PyObject* v, const std::function<bool(std::string key, PyObject* value)>& each) {
    if (plain_kind(v) != Plain::Dict) return fail_invalid_type(v, "a map");
    Ref items(PyDict_Items(v));
    if (!items) return false;
    for (Py_ssize_t i = PyList_GET_SIZE(items.get()); i-- > 0;) {
        PyObject* pair = PyList_GET_ITEM(items.get(), i);
        std::string key;
        if (!read_string(PyTuple_GET_ITEM(pair, 0), key)) return false;
        if (!each(std::move(key), PyTuple_GET_ITEM(pair, 1))) return false;
    }
    return true;
}

// Consumes owned whether or not the store succeeds. A null value returns false with the failure
// already raised.
bool put(PyObject* dict, const char* key, PyObject* owned) {
    if (!owned) return false;
    Ref value(owned);
    return PyDict_SetItemString(dict, key, value.get()) == 0;
}

}  // namespace quenlith::py::exp
