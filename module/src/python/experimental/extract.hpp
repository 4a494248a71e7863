#pragma once
// Conversions of call arguments into the result model's values. Each failing one sets the Python
// exception (usually TypeError, which the caller prefixes with the argument's name) and returns false.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "python/runtime/args.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

// Runs the conversion of a named argument: a TypeError it raises is replaced by one prefixed with
// "argument '<name>': " that keeps the replaced exception's cause.
template <class F>
bool convert(const char* name, F&& f) {
    if (f()) return true;
    prefix_argument_error_keeping_cause(name);
    return false;
}

// Replaces the pending exception by TypeError(message) whose cause is the replaced exception; a fatal
// one (see pending_is_fatal) stays pending as it is.
void chain_type_error(const std::string& message);

// Any object Python converts to a float (None refused).
bool extract_f64(PyObject* obj, double& out);
// A sequence of non-negative integers below 2**64.
bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out);
// A dict's items in its order; RuntimeError when a conversion changes the dict's size.
bool for_each_dict_item(PyObject* dict, const std::function<bool(PyObject* key, PyObject* value)>& each);
// A dict whose keys are str, entry by entry in the dict's order.
bool extract_str_dict(PyObject* obj, const std::function<bool(std::string key, PyObject* value)>& each);

// A copy of the record of an instance of the class (target names the class in the error).
template <class T>
bool extract_record(PyObject* obj, ClassId id, const char* target, T& out) {
    if (!is_instance(obj, id)) {
        raise_downcast(obj, target);
        return false;
    }
    out = value_of<T>(obj);
    return true;
}

}  // namespace quenlith::py::exp
