// MulOp: the Python face of a product node.
#include "python/expression/members.hpp"

namespace quenlith::py {

namespace {

using namespace quenlith::model;

constexpr const char* kDoc =
    "A class for representing multiplication\n"
    "\n"
    "The `MulOp` class is used to represent multiplication (`*`) of an arbitrary number of operands.\n"
    "For example `a * b * c * d` would be one MulOp object.\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "`terms`: A sequence of operands to be multiplied.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `MulOp` class does not have a constructor. Its intended\n"
    "instantiation method is by calling the multiplication operation on other\n"
    "expressions.";

// Reads the product's terms directly from expr_of(self) without a local handle and returns them as
// a Python list built by terms_into_py_list.
PyObject* mul_op_terms(PyObject* self, void*) {
    return terms_into_py_list(expr_of(self).get<CommutativeOp>().terms);
}

// Builds the MulOp type: the shared expression members added with ClassId::MulOp, then a read-only
// terms attribute. QL_REGISTER_CLASS below receives this factory.
ClassDef make_mul_op() {
    ClassDef d;
    d.name = "MulOp";
    d.doc = kDoc;
    add_expression_members(d, ClassId::MulOp);
    d.getter("terms", QL_ENTRY(&mul_op_terms));
    return d;
}

}  // namespace

QL_REGISTER_CLASS(MulOp, make_mul_op);

}  // namespace quenlith::py
