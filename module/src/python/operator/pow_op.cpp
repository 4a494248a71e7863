// PowOp: the power node (`**`), base and exponent.
#include "python/expression/members.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// The power node is held as a BinaryOp: base reads its left operand and exponent its right, and
// each is handed back as a Python expression object.
PyObject* pow_base(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().left); }
PyObject* pow_exponent(PyObject* self, void*) { return expression_into_py(expr_of(self).get<BinaryOp>().right); }

ClassDef make_pow_op() {
    ClassDef d;
    d.name = "PowOp";
    d.doc =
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
    // Unlike the reduction and unary classes, the shared expression members are added here with
    // the class id PowOp; the two power-specific getters follow them.
    add_expression_members(d, ClassId::PowOp);
    d.getter("base", QL_ENTRY(&pow_base));
    d.getter("exponent", QL_ENTRY(&pow_exponent));
    return d;
}
}  // namespace
QL_REGISTER_CLASS(PowOp, make_pow_op);
}  // namespace quenlith::py
