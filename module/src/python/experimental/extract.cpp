/*
 * Converts Python arguments into C++ values for the experimental bindings; on failure each
 * function returns false and leaves a Python exception pending. chain_type_error rewraps a pending
 * exception as a TypeError caused by it. The sequence and dict walkers pass each element to a
 * callback and stop at the first false it returns, leaving that callback's exception in place.
 */
#include "python/experimental/extract.hpp"

#include "python/common/sequence.hpp"
#include "python/runtime/errors.hpp"

namespace quenlith::py::exp {

void chain_type_error(const std::string& message) {
    // An interrupt or memory exhaustion reaches the caller as itself, never as a TypeError's cause.
    if (PyErr_Occurred() && pending_is_fatal()) return;
    // Fetching clears the pending exception. After normalizing, the traceback is attached to the
    // value, so the cause keeps it once type and tb are released.
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (value && tb) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    Ref text(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
    // If the message or the TypeError cannot be built, the error from that failure stays pending
    // and the fetched exception is dropped.
    Ref err(text ? PyObject_CallOneArg(PyExc_TypeError, text.get()) : nullptr);
    if (!err) {
        Py_XDECREF(value);
        return;
    }
    if (value) {
        // SetContext and SetCause each take a reference, so the single reference from PyErr_Fetch
        // needs a second one.
        Py_INCREF(value);
        PyException_SetContext(err.get(), value);
        PyException_SetCause(err.get(), value);  // steals
    }
    PyErr_SetObject(PyExc_TypeError, err.get());
}

bool extract_f64(PyObject* obj, double& out) {
    if (PyFloat_Check(obj)) {
        out = PyFloat_AS_DOUBLE(obj);
        return true;
    }
    double d = PyFloat_AsDouble(obj);
    // A result of -1.0 is a failure only when an exception is pending; a real -1.0 is returned as
    // a value.
    if (d == -1.0 && PyErr_Occurred()) return false;
    out = d;
    return true;
}

bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out) {
    out.clear();
    std::size_t n;
    // reservation_for supplies the count to reserve; its failure is returned as is, before any
    // item is read.
    if (!reservation_for(obj, n)) return false;
    out.reserve(n);
    return for_each_sequence_item(obj, kRefuseStrAsVec, [&](PyObject* item) {
        std::uint64_t v;
        if (!extract_u64(item, v)) return false;
        out.push_back(v);
        return true;
    });
}

bool for_each_dict_item(PyObject* dict, const std::function<bool(PyObject* key, PyObject* value)>& each) {
    const Py_ssize_t size = PyDict_GET_SIZE(dict);
    PyObject *k, *v;
    Py_ssize_t pos = 0;
    while (PyDict_Next(dict, &pos, &k, &v)) {
        // A conversion may run Python code: the pair is held meanwhile, and a dict that changed its
        // size is not walked further.
        Ref key_ref = Ref::borrow(k), value_ref = Ref::borrow(v);
        if (!each(key_ref.get(), value_ref.get())) return false;
        if (PyDict_GET_SIZE(dict) != size) {
            PyErr_SetString(PyExc_RuntimeError, "dictionary changed size during iteration");
            return false;
        }
    }
    return true;
}

bool extract_str_dict(PyObject* obj, const std::function<bool(std::string key, PyObject* value)>& each) {
    if (!PyDict_Check(obj)) {
        raise_downcast(obj, "PyDict");
        return false;
    }
    return for_each_dict_item(obj, [&](PyObject* k, PyObject* v) {
        std::string key;
        if (!extract_string(k, key)) return false;
        return each(std::move(key), v);
    });
}

}  // namespace quenlith::py::exp
