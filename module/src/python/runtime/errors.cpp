/*
 * Creates the module's exception types on first need and turns model errors and C++ failures into
 * pending Python exceptions. Each exported type lives in a function-local static cell that, once
 * filled, is kept for the process. set_error is the one place a message becomes a str and is
 * raised, and raise_error picks the exception class from the error's kind. Argument helpers
 * rewrite a pending TypeError, while drop_pending_error and take_error_text consume the errors of
 * failed conversion attempts.
 */
#include "python/runtime/errors.hpp"

#include "model/print/error_text.hpp"

namespace quenlith::py {

namespace {

// Returns the cached type when the cell is filled; otherwise it creates the type with no
// docstring. A failed creation is cleared and yields null, so the caller chooses the error to
// raise.
PyObject* new_exception_type(PyObject** cell, const char* qualified_name, PyObject* base) {
    if (*cell) return *cell;
    PyObject* t = PyErr_NewExceptionWithDoc(qualified_name, nullptr, base, nullptr);
    if (!t) {
        PyErr_Clear();
        return nullptr;
    }
    // If the cell was filled while the type was being created, the new type is released and the
    // stored one is returned, so every caller gets the same type object.
    if (*cell) {
        Py_DECREF(t);
    } else {
        *cell = t;  // kept for the life of the process
    }
    return *cell;
}

// A null type becomes a pending internal failure, and the null is still returned, so callers test
// the result rather than the pending error.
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
    // Unlike the other three types, a failed creation is not cleared here and the cell stays null,
    // so the next call tries again; raise_internal falls back to SystemError when this returns
    // null.
    if (!cell) {
        cell = PyErr_NewExceptionWithDoc("quenlith.InternalFailure",
                                         "A broken internal assumption of the compiled core.",
                                         PyExc_BaseException, nullptr);
    }
    return cell;
}

PyObject* set_error(PyObject* type, std::string_view message) {
    // The explicit size keeps embedded NUL bytes, and "replace" turns invalid UTF-8 into
    // replacement characters instead of failing: "a\0b" becomes a three-character str.
    Ref text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (!text) return nullptr;  // MemoryError is pending instead
    PyErr_SetObject(type, text.get());
    return nullptr;
}

PyObject* raise_internal(const std::string& message) {
    PyObject* t = internal_failure_type();
    set_error(t ? t : PyExc_SystemError, message);
    return nullptr;
}

PyObject* raise_modeling(const std::string& message) {
    PyObject* t = modeling_error_type();
    // If the ModelingError type cannot be made, the internal failure set by checked stays pending
    // instead.
    if (t) set_error(t, message);
    return nullptr;
}

PyObject* raise_error(const model::Error& e) {
    using model::ErrorKind;
    const std::string message = model::error_message(e);
    switch (e.kind) {
    case ErrorKind::Modeling: return raise_modeling(message);
    case ErrorKind::Type: set_error(PyExc_TypeError, message); return nullptr;
    case ErrorKind::Value: set_error(PyExc_ValueError, message); return nullptr;
    case ErrorKind::ZeroDivision: set_error(PyExc_ZeroDivisionError, message); return nullptr;
    case ErrorKind::Index: set_error(PyExc_IndexError, message); return nullptr;
    case ErrorKind::Overflow: set_error(PyExc_OverflowError, message); return nullptr;
    case ErrorKind::Recursion: set_error(PyExc_RecursionError, message); return nullptr;
    case ErrorKind::Runtime: set_error(PyExc_RuntimeError, message); return nullptr;
    case ErrorKind::Internal: return raise_internal(message);
    case ErrorKind::ProtobufDeserialization: {
        PyObject* t = protobuf_deserialization_error_type();
        if (t) set_error(t, message);
        return nullptr;
    }
    // An exception left pending by a conversion or by user code a walk called: it is raised as it is.
    case ErrorKind::Host:
        // A Host error with nothing pending has lost its exception, so it is reported as an
        // internal failure carrying the message.
        if (PyErr_Occurred()) return nullptr;
        return raise_internal(message);
    }
    // Reached only for a kind value that none of the cases names.
    return raise_internal(message);
}

namespace {

// Replaces a pending TypeError by one prefixed with "argument '<name>': "; its cause is the replaced
// exception itself, or that exception's own cause.
void prefix_type_error(const char* name, bool cause_is_replaced) {
    // Only a TypeError itself is prefixed, not its subclasses.
    if (PyErr_Occurred() != PyExc_TypeError) return;
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    // Normalizing turns a lazily set exception into an instance, so value is the exception object
    // that str() and the cause use.
    PyErr_NormalizeException(&type, &value, &tb);
    Ref text(value ? PyObject_Str(value) : nullptr);
    if (!text) {
        PyErr_Clear();
        text = Ref(PyUnicode_FromString(""));
    }
    Ref message(PyUnicode_FromFormat("argument '%s': %U", name, text.get()));
    // The traceback is attached to the instance, so the replaced exception keeps it when it
    // becomes the cause.
    if (value && tb) PyException_SetTraceback(value, tb);
    Ref cause = cause_is_replaced ? Ref(value) : Ref(value ? PyException_GetCause(value) : nullptr);
    if (!cause_is_replaced) Py_XDECREF(value);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    // If building the message or the new exception fails, the original exception is already
    // released, and the error from that failed call is what stays pending.
    if (!message) return;
    PyObject* err = PyObject_CallOneArg(PyExc_TypeError, message.get());
    if (!err) return;
    // PyException_SetCause takes over the reference, hence the release.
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
    // The internal failure derives from BaseException, not Exception, so it counts as fatal, like
    // KeyboardInterrupt and SystemExit.
    return PyErr_ExceptionMatches(PyExc_MemoryError) || !PyErr_ExceptionMatches(PyExc_Exception);
}

bool drop_pending_error() {
    if (pending_is_fatal()) return false;
    PyErr_Clear();
    return true;
}

model::Error pending_exception() {
    return model::Error{model::ErrorKind::Host, "an exception raised while converting a value"};
}

// Only the last dotted part of the type name is kept: a pending quenlith.ModelingError("bad")
// gives "ModelingError: bad". If str() or UTF-8 conversion fails, the text ends after ": ", and
// the clear below also removes that failure.
std::string take_error_text() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    std::string text = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "Exception";
    if (auto dot = text.rfind('.'); dot != std::string::npos) text = text.substr(dot + 1);
    text += ": ";
    if (value) {
        if (PyObject* s = PyObject_Str(value)) {
            Py_ssize_t n = 0;
            if (const char* c = PyUnicode_AsUTF8AndSize(s, &n)) text.append(c, static_cast<std::size_t>(n));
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
