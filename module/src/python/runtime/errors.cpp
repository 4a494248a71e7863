#include "python/runtime/errors.hpp"

namespace quenlith::py {

namespace {

PyObject* new_exception_type(PyObject** cell, const char* qualified_name, PyObject* base) {
    if (*cell) return *cell;
    PyObject* t = PyErr_NewExceptionWithDoc(qualified_name, nullptr, base, nullptr);
    if (!t) {
        PyErr_Clear();
        return nullptr;
    }
    if (*cell) {
        Py_DECREF(t);
    } else {
        *cell = t;  // kept for the life of the process
    }
    return *cell;
}

PyObject* checked(PyObject* t) {
    if (!t) raise_internal("Failed to initialize new exception type.");
    return t;
}

}  // namespace

PyObject* modeling_error_type() {
    static PyObject* cell = nullptr;
    return checked(new_exception_type(&cell, "quenlith.ModelingError", PyExc_Exception));
}

PyObject* protobuf_serialization_error_type() {
    static PyObject* cell = nullptr;
    return checked(new_exception_type(&cell, "quenlith.ProtobufSerializationError", PyExc_Exception));
}

PyObject* protobuf_deserialization_error_type() {
    static PyObject* cell = nullptr;
    return checked(new_exception_type(&cell, "quenlith.ProtobufDeserializationError", PyExc_Exception));
}

PyObject* internal_failure_type() {
    static PyObject* cell = nullptr;
    if (!cell) {
        cell = PyErr_NewExceptionWithDoc("quenlith.InternalFailure",
                                         "A broken internal assumption of the compiled core.",
                                         PyExc_BaseException, nullptr);
    }
    return cell;
}

PyObject* raise_internal(const std::string& message) {
    PyObject* t = internal_failure_type();
    PyErr_SetString(t ? t : PyExc_SystemError, message.c_str());
    return nullptr;
}

PyObject* raise_modeling(const std::string& message) {
    PyObject* t = modeling_error_type();
    if (t) PyErr_SetString(t, message.c_str());
    return nullptr;
}

PyObject* raise_error(const model::Error& e) {
    using model::ErrorKind;
    switch (e.kind) {
    case ErrorKind::Modeling: return raise_modeling(e.message);
    case ErrorKind::Type: PyErr_SetString(PyExc_TypeError, e.message.c_str()); return nullptr;
    case ErrorKind::Value: PyErr_SetString(PyExc_ValueError, e.message.c_str()); return nullptr;
    case ErrorKind::ZeroDivision: PyErr_SetString(PyExc_ZeroDivisionError, e.message.c_str()); return nullptr;
    case ErrorKind::Index: PyErr_SetString(PyExc_IndexError, e.message.c_str()); return nullptr;
    case ErrorKind::Overflow: PyErr_SetString(PyExc_OverflowError, e.message.c_str()); return nullptr;
    case ErrorKind::Recursion: PyErr_SetString(PyExc_RecursionError, e.message.c_str()); return nullptr;
    case ErrorKind::Runtime: PyErr_SetString(PyExc_RuntimeError, e.message.c_str()); return nullptr;
    case ErrorKind::Internal: return raise_internal(e.message);
    case ErrorKind::ProtobufDeserialization: {
        PyObject* t = protobuf_deserialization_error_type();
        if (t) PyErr_SetString(t, e.message.c_str());
        return nullptr;
    }
    // The caller that kept the exception raises it; reaching here is a broken assumption.
    case ErrorKind::Host: return raise_internal(e.message);
    }
    return raise_internal(e.message);
}

namespace {

// Replaces a pending TypeError by one prefixed with "argument '<name>': "; its cause is the replaced
// exception itself, or that exception's own cause.
void prefix_type_error(const char* name, bool cause_is_replaced) {
    // Only a TypeError itself is prefixed, not its subclasses.
    if (PyErr_Occurred() != PyExc_TypeError) return;
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    Ref text(value ? PyObject_Str(value) : nullptr);
    if (!text) {
        PyErr_Clear();
        text = Ref(PyUnicode_FromString(""));
    }
    Ref message(PyUnicode_FromFormat("argument '%s': %U", name, text.get()));
    if (value && tb) PyException_SetTraceback(value, tb);
    Ref cause = cause_is_replaced ? Ref(value) : Ref(value ? PyException_GetCause(value) : nullptr);
    if (!cause_is_replaced) Py_XDECREF(value);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    if (!message) return;
    PyObject* err = PyObject_CallOneArg(PyExc_TypeError, message.get());
    if (!err) return;
    if (cause) PyException_SetCause(err, cause.release());
    PyErr_SetObject(PyExc_TypeError, err);
    Py_DECREF(err);
}

}  // namespace

void prefix_argument_error(const char* name) {
    // The first error becomes the cause of the prefixed one.
    prefix_type_error(name, true);
}

void prefix_argument_error_keeping_cause(const char* name) { prefix_type_error(name, false); }

bool pending_is_fatal() {
    return PyErr_ExceptionMatches(PyExc_MemoryError) || !PyErr_ExceptionMatches(PyExc_Exception);
}

std::string take_error_text() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    std::string text = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "Exception";
    if (auto dot = text.rfind('.'); dot != std::string::npos) text = text.substr(dot + 1);
    text += ": ";
    if (value) {
        if (PyObject* s = PyObject_Str(value)) {
            if (const char* c = PyUnicode_AsUTF8(s)) text += c;
            Py_DECREF(s);
        }
    }
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return text;
}


}  // namespace quenlith::py
