#include "python/operand/data_type.hpp"

#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

namespace {

using DataTypeObject = ValueObject<DataTypeNumber>;

DataTypeNumber number_of(PyObject* o) { return value_of<DataTypeNumber>(o); }

PyObject* new_member(PyTypeObject* tp, DataTypeNumber n) {
    PyObject* o = tp->tp_alloc(tp, 0);
    if (!o) return nullptr;
    value_of<DataTypeNumber>(o) = n;
    return o;
}

PyObject* data_type_repr(PyObject* self) {
    return PyUnicode_FromString(number_of(self) == DataTypeNumber::Integer ? "DataType.INTEGER" : "DataType.FLOAT");
}

PyObject* data_type_int(PyObject* self) { return PyLong_FromLongLong(static_cast<long long>(number_of(self))); }

PyObject* data_type_richcompare(PyObject* self, PyObject* other, int op) {
    if (!is_instance(self, ClassId::DataType) || (op != Py_EQ && op != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
    const long long mine = static_cast<long long>(number_of(self));
    long long theirs = PyLong_AsLongLong(other);
    if (theirs == -1 && PyErr_Occurred()) {
        // Not an integer: the conversion error is dropped and another DataType is compared by number.
        PyErr_Clear();
        if (!is_instance(other, ClassId::DataType)) Py_RETURN_NOTIMPLEMENTED;
        theirs = static_cast<long long>(number_of(other));
    }
    const bool equal = mine == theirs;
    if ((op == Py_EQ) == equal) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

int add_members(PyTypeObject* tp) {
    struct {
        const char* name;
        DataTypeNumber n;
    } members[] = {{"FLOAT", DataTypeNumber::Float}, {"INTEGER", DataTypeNumber::Integer}};
    for (auto& m : members) {
        // The type is still being created, so its members are allocated from it directly.
        Ref o(new_member(tp, m.n));
        if (!o || PyObject_SetAttrString(reinterpret_cast<PyObject*>(tp), m.name, o.get()) < 0) return -1;
    }
    return 0;
}

ClassDef make_data_type() {
    ClassDef d;
    d.name = "DataType";
    d.doc = "";
    set_value_layout<DataTypeNumber>(d);
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&data_type_repr)));
    d.slot(Py_nb_int, reinterpret_cast<void*>(QL_ENTRY(&data_type_int)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&data_type_richcompare)));
    d.after_create = &add_members;
    return d;
}

}  // namespace

PyObject* data_type_into_py(DataTypeNumber n) { return wrap_value<DataTypeNumber>(ClassId::DataType, n); }

QL_REGISTER_CLASS(DataType, make_data_type);

}  // namespace quenlith::py
