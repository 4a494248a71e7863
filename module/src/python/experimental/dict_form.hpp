#pragma once
// The dict reader and writer of the result model's records. A record declares its fields in order;
// the reader takes a dict (by field name, last key first, optionally wrapped under the record's type
// name), a list or a tuple (by position), and reports the first fault as RuntimeError with the
// messages of model/experimental/dict_form_messages. Python's own conversion errors (an int beyond 64
// bits, a str that is no UTF-8) pass with their own types.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "model/experimental/dict_form_messages.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py::exp {

namespace m = ::quenlith::model::exp;

// Raises the reader's message as RuntimeError; returns false.
bool fail_reading(const std::string& message);
bool fail_invalid_type(PyObject* found, const std::string& expected);
bool fail_invalid_value(PyObject* found, const std::string& expected);

// Walks a value that the reader passes over (the value of an unknown key), refusing what no dict form
// may hold: a value of another Python type, or an int beyond the signed 64-bit range.
bool check_plain_value(PyObject* v);

// read(field index, value) reads one field's value. Optional fields the form leaves out are not read.
using FieldReader = std::function<bool(std::size_t field, PyObject* value)>;
bool read_record(PyObject* o, const char* type_name, std::initializer_list<const char*> fields,
                 std::initializer_list<bool> optional, const FieldReader& read);

bool read_f64(PyObject* v, double& out);
// None (or a missing key) is absent.
bool read_optional_f64(PyObject* v, std::optional<double>& out);
// A non-negative int of at most 2**63-1; `expected` is "u64" or "usize".
bool read_u64(PyObject* v, std::uint64_t& out, const char* expected);
bool read_string(PyObject* v, std::string& out);
// A list or a tuple, item by item.
bool read_sequence(PyObject* v, const std::function<bool(PyObject* item)>& each);
// A dict with str keys, entry by entry (last entry first).
bool read_str_map(PyObject* v, const std::function<bool(std::string key, PyObject* value)>& each);

// Writer: stores `owned` (a new reference, consumed; null means a failure already raised) under key.
bool put(PyObject* dict, const char* key, PyObject* owned);

}  // namespace quenlith::py::exp
