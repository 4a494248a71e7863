#include "python/operand/data_type.hpp"

#include "python/runtime/enumeration.hpp"

namespace quenlith::py {

namespace {

// Indexed by the member number.
constexpr EnumMember kMembers[] = {
    {"FLOAT", "DataType.FLOAT", 0},
    {"INTEGER", "DataType.INTEGER", 1},
};

int add_members(PyTypeObject* tp) { return add_enum_attributes(tp, kMembers, std::size(kMembers)); }

// No docstring: the class's __doc__ is None.
ClassDef make_data_type() { return enum_class_def("DataType", "", &add_members); }

}  // namespace

PyObject* data_type_into_py(DataTypeNumber n) {
    return enum_into_py(ClassId::DataType, kMembers[n == DataTypeNumber::Integer ? 1 : 0]);
}

QL_REGISTER_CLASS(DataType, make_data_type);

}  // namespace quenlith::py
