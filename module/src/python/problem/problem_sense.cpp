// The enumeration ProblemSense: MINIMIZE 0, MAXIMIZE 1.
#include "python/problem/conversions.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/enumeration.hpp"

namespace quenlith::py {
namespace {

// The positions in this table must equal the values. problem_sense_into_py picks entry 0 for
// Minimize and entry 1 for Maximize by index.
constexpr EnumMember kMembers[] = {
    {"MINIMIZE", "ProblemSense.MINIMIZE", 0},
    {"MAXIMIZE", "ProblemSense.MAXIMIZE", 1},
};

int add_members(PyTypeObject* tp) { return add_enum_attributes(tp, kMembers, std::size(kMembers)); }

ClassDef make_problem_sense() { return enum_class_def("ProblemSense", "An optimization sense", &add_members); }

}  // namespace

PyObject* problem_sense_into_py(model::ProblemSense s) {
    // Any sense other than Maximize maps to MINIMIZE.
    return enum_into_py(ClassId::ProblemSense, kMembers[s == model::ProblemSense::Maximize ? 1 : 0]);
}

bool extract_sense_argument(PyObject* obj, model::ProblemSense& out) {
    long long v = 0;
    // On a wrong type, the TypeError names the target "ProblemSense" and gets the "argument
    // 'sense': " prefix.
    if (!extract_enum_value(obj, ClassId::ProblemSense, v)) {
        raise_downcast(obj, "ProblemSense");
        prefix_argument_error("sense");
        return false;
    }
    // Only the value 1 becomes Maximize. Any other value the enumeration hands back becomes
    // Minimize.
    out = v == 1 ? model::ProblemSense::Maximize : model::ProblemSense::Minimize;
    return true;
}

QL_REGISTER_CLASS(ProblemSense, make_problem_sense);

}  // namespace quenlith::py
