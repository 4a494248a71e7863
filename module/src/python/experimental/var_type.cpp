// VarType: the kind of a decision variable (CONTINUOUS 0, INTEGER 1, BINARY 2); compares with other
// members and with integers, converts to int, and is unhashable.
#include "python/experimental/extract.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

m::VarType member_of(PyObject* o) { return value_of<m::VarType>(o); }

PyObject* var_type_repr(PyObject* self) { return new_str(m::var_type_text(member_of(self))); }

PyObject* var_type_int(PyObject* self) { return PyLong_FromLong(static_cast<long>(member_of(self))); }

PyObject* var_type_richcompare(PyObject* self, PyObject* other, int op) {
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    const long long mine = static_cast<long long>(member_of(self));
    long long theirs = 0;
    Ref index(PyNumber_Index(other));
    if (index) theirs = PyLong_AsLongLong(index.get());
    if (!index || (theirs == -1 && PyErr_Occurred())) {
        // Not an integer: the conversion error is dropped (unless fatal) and another VarType is compared
        // by member.
        if (!drop_pending_error()) return nullptr;
        if (!is_instance(other, ClassId::ExpVarType)) Py_RETURN_NOTIMPLEMENTED;
        theirs = static_cast<long long>(member_of(other));
    }
    if ((op == Py_EQ) == (mine == theirs)) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

int add_members(PyTypeObject* tp) {
    for (m::VarType t : {m::VarType::Continuous, m::VarType::Integer, m::VarType::Binary}) {
        // The type is still being created, so its members are allocated from it directly.
        Ref o(tp->tp_alloc(tp, 0));
        if (!o) return -1;
        value_of<m::VarType>(o.get()) = t;
        if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(tp), m::var_type_name(t), o.get()) < 0) return -1;
    }
    return 0;
}

ClassDef make_var_type() {
    ClassDef d;
    d.name = "VarType";
    d.module = "quenlith.experimental";
    set_value_layout<m::VarType>(d);
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&var_type_repr)));
    d.slot(Py_nb_int, reinterpret_cast<void*>(QL_ENTRY(&var_type_int)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&var_type_richcompare)));
    d.after_create = &add_members;
    return d;
}

}  // namespace

PyObject* var_type_into_py(m::VarType t) { return wrap_value<m::VarType>(ClassId::ExpVarType, t); }

bool extract_var_type(PyObject* obj, m::VarType& out) {
    if (!obj) {
        out = m::VarType::Continuous;
        return true;
    }
    if (!is_instance(obj, ClassId::ExpVarType)) {
        raise_downcast(obj, "VarType");
        return false;
    }
    out = member_of(obj);
    return true;
}

QL_REGISTER_CLASS(ExpVarType, make_var_type);

}  // namespace quenlith::py::exp
