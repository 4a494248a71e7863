/*
 * Matches Python call arguments against a Param list and fills an out array with borrowed
 * references. It serves both the vectorcall form and the tuple/dict form used by tp_new. Both
 * parsers clear out, take positionals, then keywords, then check required parameters, so the first
 * error in that order is the one raised. The converters below set a TypeError, or the
 * interpreter's own error, and return false or null.
 */
#include "python/runtime/args.hpp"

#include <cstring>
#include <vector>

#include "python/runtime/errors.hpp"

namespace quenlith::py {

namespace {

// Returns the parameter's position in params, or -1 if no name matches.
int find_param(std::initializer_list<Param> params, PyObject* key) {
    int i = 0;
    for (const Param& p : params) {
        if (PyUnicode_CompareWithASCIIString(key, p.name) == 0) return i;
        ++i;
    }
    return -1;
}

// Only one error is raised. Missing positional-capable parameters are reported before missing
// keyword-only ones.
bool check_missing(const char* fname, std::initializer_list<Param> params, PyObject** out) {
    std::vector<const char*> pos_missing, kw_missing;
    int i = 0;
    for (const Param& p : params) {
        if (p.required && !out[i]) (p.kw_only ? kw_missing : pos_missing).push_back(p.name);
        ++i;
    }
    auto report = [&](const std::vector<const char*>& names, const char* what) {
        std::string list;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Separators go before every name but the first. Three names give "'a', 'b', and 'c'",
            // two give "'a' and 'b'", and one gives "'a'".
            if (k) list += (k + 1 == names.size()) ? (names.size() > 2 ? ", and " : " and ") : ", ";
            list += "'";
            list += names[k];
            list += "'";
        }
        PyErr_Format(PyExc_TypeError, "%s() missing %zd required %s argument%s: %s", fname,
                     static_cast<Py_ssize_t>(names.size()), what, names.size() == 1 ? "" : "s", list.c_str());
    };
    if (!pos_missing.empty()) {
        report(pos_missing, "positional");
        return false;
    }
    if (!kw_missing.empty()) {
        report(kw_missing, "keyword-only");
        return false;
    }
    return true;
}

bool take_positional(const char* fname, std::initializer_list<Param> params, PyObject* const* args,
                     Py_ssize_t nargs, PyObject** out) {
    // Counting stops at the first kw_only parameter, so positional-capable parameters must come
    // first in the list.
    Py_ssize_t max_pos = 0;
    for (const Param& p : params) {
        if (p.kw_only) break;
        ++max_pos;
    }
    // Problem's list {req("name"), kw_opt("sense")} gives max_pos 1. Problem("a", "b") raises
    // "Problem() takes 1 positional argument but 2 were given".
    if (nargs > max_pos) {
        PyErr_Format(PyExc_TypeError, "%s() takes %zd positional argument%s but %zd %s given", fname, max_pos,
                     max_pos == 1 ? "" : "s", nargs, nargs == 1 ? "was" : "were");
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
    return true;
}

bool take_keyword(const char* fname, std::initializer_list<Param> params, PyObject* key, PyObject* value,
                  PyObject** out) {
    int idx = find_param(params, key);
    if (idx < 0) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fname, key);
        return false;
    }
    // A slot already filled means the same name came twice, usually a positional value repeated by
    // keyword, as in Problem("a", name="b").
    if (out[idx]) {
        PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%U'", fname, key);
        return false;
    }
    out[idx] = value;
    return true;
}

}  // namespace

bool parse_fastcall(const char* fname, std::initializer_list<Param> params, PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
    // out needs params.size() slots. Clearing them lets an absent optional stay null and lets
    // take_keyword detect duplicates.
    for (std::size_t i = 0; i < params.size(); ++i) out[i] = nullptr;
    // Strips the offset flag that vectorcall may set in nargs, leaving the plain count.
    nargs = PyVectorcall_NARGS(nargs);
    if (!take_positional(fname, params, args, nargs, out)) return false;
    if (kwnames) {
        Py_ssize_t nk = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nk; ++k) {
            // In vectorcall, keyword values follow the positionals, so args[nargs + k] is the
            // value for kwnames[k].
            if (!take_keyword(fname, params, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], out)) return false;
        }
    }
    return check_missing(fname, params, out);
}

bool parse_tuple_dict(const char* fname, std::initializer_list<Param> params, PyObject* args, PyObject* kwargs,
                      PyObject** out) {
    for (std::size_t i = 0; i < params.size(); ++i) out[i] = nullptr;
    // A null args tuple is treated as zero positionals.
    Py_ssize_t nargs = args ? PyTuple_GET_SIZE(args) : 0;
    if (!take_positional(fname, params, args ? &PyTuple_GET_ITEM(args, 0) : nullptr, nargs, out)) return false;
    if (kwargs) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        // PyDict_Next hands out borrowed key and value references, which out keeps as borrowed
        // ones.
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!take_keyword(fname, params, key, value, out)) return false;
        }
    }
    return check_missing(fname, params, out);
}

PyObject* raise_downcast(PyObject* obj, const char* target) {
    PyErr_Format(PyExc_TypeError, "'%s' object cannot be converted to '%s'", Py_TYPE(obj)->tp_name, target);
    return nullptr;
}

bool extract_string(PyObject* obj, std::string& out) {
    if (!PyUnicode_Check(obj)) {
        raise_downcast(obj, "PyString");
        return false;
    }
    Py_ssize_t n = 0;
    // For a str that cannot be encoded as UTF-8, such as one with lone surrogates, this returns
    // null with the interpreter's error set.
    const char* s = PyUnicode_AsUTF8AndSize(obj, &n);
    if (!s) return false;
    out.assign(s, static_cast<std::size_t>(n));
    return true;
}

bool extract_optional_string(PyObject* obj, std::optional<std::string>& out) {
    // A null obj is an absent optional argument and counts the same as None.
    if (!obj || obj == Py_None) {
        out.reset();
        return true;
    }
    std::string s;
    if (!extract_string(obj, s)) return false;
    out = std::move(s);
    return true;
}

bool extract_optional_string(PyObject* obj, model::OptText& out) {
    std::optional<std::string> text;
    if (!extract_optional_string(obj, text)) return false;
    out = std::move(text);
    return true;
}

bool extract_u64(PyObject* obj, std::uint64_t& out) {
    // PyLong_Check also accepts bool, so True is read as 1.
    if (!PyLong_Check(obj)) {
        // Objects with __index__ are accepted like ints; floats and others are refused.
        PyObject* idx = PyNumber_Index(obj);
        if (!idx) return false;
        unsigned long long v = PyLong_AsUnsignedLongLong(idx);
        Py_DECREF(idx);
        // The value 2^64-1 is valid, so -1 means failure only when an error is also pending. A
        // negative int raises OverflowError here.
        if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
        out = v;
        return true;
    }
    unsigned long long v = PyLong_AsUnsignedLongLong(obj);
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = v;
    return true;
}

}  // namespace quenlith::py
