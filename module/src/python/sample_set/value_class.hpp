#pragma once
// The machinery the classic sample-set classes share: an owned value with a borrow count, the
// rich comparison of plain values, and the refusal to delete attributes.
#include <string>

#include "python/runtime/registry.hpp"

namespace quenlith::py {

// An object's value and the number of members reading it. Members that may run Python code while
// they read (building NumPy arrays and dicts can run a collector's finalizers) hold a Reading, and
// an assignment meanwhile is refused, so no reader ever sees its value replaced under it.
template <class T>
struct Cell {
    T value;
    int readers = 0;
};

template <class T>
Cell<T>& cell_of(PyObject* o) { return value_of<Cell<T>>(o); }

template <class T>
class Reading {
public:
    explicit Reading(PyObject* o) : cell_(cell_of<T>(o)) { ++cell_.readers; }
    ~Reading() { --cell_.readers; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    const T& operator*() const { return cell_.value; }
    const T* operator->() const { return &cell_.value; }

private:
    Cell<T>& cell_;
};

// Before an assignment: false with RuntimeError "Already borrowed" while a member reads the value.
template <class T>
bool may_write(PyObject* o) {
    if (cell_of<T>(o).readers == 0) return true;
    PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
    return false;
}

// A setter called to delete: AttributeError "can't delete attribute" (true when it was one).
inline bool refuse_delete(PyObject* value) {
    if (value) return false;
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    return true;
}

inline PyObject* ordering_refused(int op, const char* class_name) {
    static const char* const kOps[] = {"<", "<=", "==", "!=", ">", ">="};
    PyErr_Format(PyExc_TypeError, "Comparison '%s' not supported for %s", kOps[op], class_name);
    return nullptr;
}

// == and != by Eq on the two values; NotImplemented for another class; orderings refused.
template <class T, ClassId Id, bool (*Eq)(const T&, const T&)>
PyObject* value_richcompare(PyObject* self, PyObject* other, int op) {
    if (!is_instance(self, Id) || !is_instance(other, Id)) Py_RETURN_NOTIMPLEMENTED;
    if (op != Py_EQ && op != Py_NE) return ordering_refused(op, class_name(Id));
    const bool eq = Eq(cell_of<T>(self).value, cell_of<T>(other).value);
    return PyBool_FromLong((op == Py_EQ) == eq);
}

// A new instance of the class owning `v`.
template <class T>
PyObject* wrap_cell(ClassId id, T v) {
    return wrap_value<Cell<T>>(id, Cell<T>{std::move(v), 0});
}

}  // namespace quenlith::py

namespace quenlith::py {

using FastFn = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// A method without arguments besides self; its doc starts with "name($self)\n--\n\n".
inline void noargs_method(ClassDef& d, const char* name, PyCFunction fn, const char* doc) {
    d.method(PyMethodDef{name, fn, METH_NOARGS, doc});
}
// A static method taking its arguments by position or keyword.
inline void static_method(ClassDef& d, const char* name, FastFn fn, const char* doc) {
    d.method(PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn)),
                         METH_FASTCALL | METH_KEYWORDS | METH_STATIC, doc});
}
inline void property(ClassDef& d, const char* name, getter get, setter set, void* closure = nullptr,
                     const char* doc = nullptr) {
    d.getset.push_back(PyGetSetDef{name, get, set, doc, closure});
}

}  // namespace quenlith::py
