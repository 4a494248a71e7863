// PowOp and ModOp: the Python faces of the nodes with two operands. A power's are its base and
// exponent, a modulo's its left and right operands.
#include "python/common/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

PyObject* left_operand(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().left); }
PyObject* right_operand(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().right); }

// The getters of the two operands are named after their roles in the class.
ClassDef binary_op_class(const char* name, const char* doc, const char* left, const char* right) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_expression_members(d);
    d.getter(left, QL_ENTRY(&left_operand));
    d.getter(right, QL_ENTRY(&right_operand));
    return d;
}

constexpr const char* kPowDoc =
    "A class for representing the power operator\n"
    "\n"
    "The PowOp class is used to represent the power operator(`**`).\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `base`: The base operand.\n"
    "- `exponent`: The exponent operand.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `PowOp` class does not have a constructor.";

constexpr const char* kModDoc =
    "A class for representing modulo\n"
    "\n"
    "The `ModOp` class is used to represent modulo (or remainder) (`%`).\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `left`: The left-hand operand.\n"
    "- `right`: The right-hand operand.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `ModOp` class does not have a constructor.";

}  // namespace

QL_REGISTER_CLASS(PowOp, [] { return binary_op_class("PowOp", kPowDoc, "base", "exponent"); });
QL_REGISTER_CLASS(ModOp, [] { return binary_op_class("ModOp", kModDoc, "left", "right"); });

}  // namespace quenlith::py
