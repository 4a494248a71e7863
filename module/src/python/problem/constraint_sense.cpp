// The enumeration ConstraintSense: EQUAL 0, LESS_THAN_EQUAL 1, GREATER_THAN_EQUAL 2.
#include "python/problem/conversions.hpp"
#include "python/runtime/enumeration.hpp"

namespace quenlith::py {
namespace {

// Indexed by the model's sense number.
constexpr EnumMember kMembers[] = {
    {"EQUAL", "ConstraintSense.EQUAL", 0},
    {"LESS_THAN_EQUAL", "ConstraintSense.LESS_THAN_EQUAL", 1},
    {"GREATER_THAN_EQUAL", "ConstraintSense.GREATER_THAN_EQUAL", 2},
};

// Puts the three kMembers entries on the type through add_enum_attributes.
int add_members(PyTypeObject* tp) { return add_enum_attributes(tp, kMembers, std::size(kMembers)); }

ClassDef make_constraint_sense() { return enum_class_def("ConstraintSense", "Equality of a constraint", &add_members); }

}  // namespace

// The model sense is used as an index into kMembers. A number outside 0..2 falls back to entry 0,
// so a sense of 5 would come out as EQUAL.
PyObject* constraint_sense_into_py(model::ConstraintSense s) {
    const auto k = static_cast<std::size_t>(s);
    return enum_into_py(ClassId::ConstraintSense, kMembers[k < std::size(kMembers) ? k : 0]);
}

QL_REGISTER_CLASS(ConstraintSense, make_constraint_sense);

}  // namespace quenlith::py
