#pragma once
// Enumeration classes: no constructor, members as class attributes, a representation
// "Class.MEMBER", int() giving the member's number, == and != against another member of the class
// or a Python integer, and no hash (members cannot be dict keys). Each instance owns its member's
// number and representation text; a member handed out by a getter is a new instance, equal to the
// class attribute.
#include <cstddef>

#include "python/runtime/registry.hpp"

namespace quenlith::py {

struct EnumMember {
    const char* name;  // the class attribute, e.g. "MINIMIZE"
    const char* repr;  // e.g. "ProblemSense.MINIMIZE"
    long long value;
};

struct EnumValue {
    long long value;
    const char* repr;
};

// The class: no constructor, the docstring, the enumeration slots; `add_members` adds the class
// attributes with add_enum_attributes once the type exists.
ClassDef enum_class_def(const char* name, const char* doc, int (*add_members)(PyTypeObject*));
int add_enum_attributes(PyTypeObject* tp, const EnumMember* members, std::size_t count);
// A new instance of the class holding the member.
PyObject* enum_into_py(ClassId id, const EnumMember& member);
// Whether obj is an instance of the class, and then its number.
bool extract_enum_value(PyObject* obj, ClassId id, long long& out);

}  // namespace quenlith::py
