#pragma once
// Argument extraction for methods, constructors and module functions, with the interpreter's own
// error texts for missing, surplus and unknown arguments.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "model/core/opt_text.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

struct Param {
    const char* name;
    bool required = false;
    bool kw_only = false;
};

inline Param req(const char* n) { return Param{n, true, false}; }
inline Param opt(const char* n) { return Param{n, false, false}; }
inline Param kw_req(const char* n) { return Param{n, true, true}; }
inline Param kw_opt(const char* n) { return Param{n, false, true}; }

// Fills out[i] with a borrowed reference to each parameter's value, or nullptr when an optional one
// is absent. Returns false with TypeError set on a missing, surplus, duplicated or unknown argument.
bool parse_fastcall(const char* fname, std::initializer_list<Param> params, PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames, PyObject** out);
// The same for the (args tuple, kwargs dict) convention of tp_new.
bool parse_tuple_dict(const char* fname, std::initializer_list<Param> params, PyObject* args,
                      PyObject* kwargs, PyObject** out);

// ---- value conversions; each failing one sets TypeError (or the interpreter's own error) ---------

// "'" + type name + "' object cannot be converted to '" + target + "'"
PyObject* raise_downcast(PyObject* obj, const char* target);
// A str argument (target "PyString").
bool extract_string(PyObject* obj, std::string& out);
// A str or None.
bool extract_optional_string(PyObject* obj, std::optional<std::string>& out);
bool extract_optional_string(PyObject* obj, model::OptText& out);
// A non-negative int that fits 64 bits (the interpreter's own TypeError / OverflowError otherwise).
bool extract_u64(PyObject* obj, std::uint64_t& out);
// Runs a conversion for a named argument: on failure a TypeError gets the "argument '<name>': " prefix.
template <class F>
bool convert_arg(const char* name, F&& f) {
    if (f()) return true;
    prefix_argument_error(name);
    return false;
}

inline PyObject* none() { Py_RETURN_NONE; }
inline PyObject* new_str(const std::string& s) {
    return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}
inline PyObject* new_optional_str(const std::optional<std::string>& s) { return s ? new_str(*s) : none(); }
inline PyObject* new_optional_str(const model::OptText& s) { return s ? new_str(*s) : none(); }

}  // namespace quenlith::py
