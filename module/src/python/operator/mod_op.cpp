// ModOp: the modulo node (`%`), left and right operands.
#include "python/expression/members.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Each access converts the BinaryOp's child afresh through expression_into_py, reading from
// expr_of(self) without a local handle.
PyObject* mod_left(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().left); }
PyObject* mod_right(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().right); }

// Builds the ModOp type: the expression members tied to ClassId::ModOp, then read-only left and
// right attributes.
ClassDef make_mod_op() {
    ClassDef d;
    d.name = "ModOp";
    d.doc =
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
    add_expression_members(d, ClassId::ModOp);
    d.getter("left", QL_ENTRY(&mod_left));
    d.getter("right", QL_ENTRY(&mod_right));
    return d;
}
}  // namespace
// Registers the class under the name ModOp with its factory function.
QL_REGISTER_CLASS(ModOp, make_mod_op);
}  // namespace quenlith::py
