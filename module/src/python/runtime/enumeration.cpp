#include "python/runtime/enumeration.hpp"

#include "python/runtime/errors.hpp"

namespace quenlith::py {

namespace {

const EnumValue& enum_of(PyObject* o) { return value_of<EnumValue>(o); }

PyObject* enum_repr(PyObject* self) { return PyUnicode_FromString(enum_of(self).repr); }

PyObject* enum_int(PyObject* self) { return PyLong_FromLongLong(enum_of(self).value); }

PyObject* enum_richcompare(PyObject* self, PyObject* other, int op) {
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    // The other operand is tried as an integer first, then as a member of the same class.
    long long theirs = PyLong_AsLongLong(other);
    if (theirs == -1 && PyErr_Occurred()) {
        if (!drop_pending_error()) return nullptr;  // Ctrl-C inside __index__, memory exhaustion
        if (Py_TYPE(other) != Py_TYPE(self)) Py_RETURN_NOTIMPLEMENTED;
        theirs = enum_of(other).value;
    }
    if ((op == Py_EQ) == (enum_of(self).value == theirs)) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

PyObject* new_instance(PyTypeObject* tp, const EnumMember& m) {
    PyObject* o = tp->tp_alloc(tp, 0);
    if (!o) return nullptr;
    new (&value_of<EnumValue>(o)) EnumValue{m.value, m.repr};
    return o;
}

}  // namespace

ClassDef enum_class_def(const char* name, const char* doc, int (*add_members)(PyTypeObject*)) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    d.after_create = add_members;
    set_value_layout<EnumValue>(d);
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&enum_repr)));
    d.slot(Py_nb_int, reinterpret_cast<void*>(QL_ENTRY(&enum_int)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&enum_richcompare)));
    // Defining == without a hash leaves the class unhashable.
    d.slot(Py_tp_hash, reinterpret_cast<void*>(&PyObject_HashNotImplemented));
    return d;
}

int add_enum_attributes(PyTypeObject* tp, const EnumMember* members, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        // The type is still being created, so its members are allocated from it directly.
        Ref o(new_instance(tp, members[k]));
        if (!o || PyObject_SetAttrString(reinterpret_cast<PyObject*>(tp), members[k].name, o.get()) < 0) return -1;
    }
    return 0;
}

PyObject* enum_into_py(ClassId id, const EnumMember& member) {
    PyTypeObject* tp = get_type(id);
    if (!tp) return nullptr;
    return new_instance(tp, member);
}

bool extract_enum_value(PyObject* obj, ClassId id, long long& out) {
    if (!is_instance(obj, id)) return false;
    out = enum_of(obj).value;
    return true;
}

}  // namespace quenlith::py
