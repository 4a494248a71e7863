// AddOp: the Python face of a sum node.
#include "python/expression/members.hpp"

namespace quenlith::py {

namespace {

using namespace quenlith::model;

constexpr const char* kDoc =
    "A class for representing addition\n"
    "\n"
    "The `AddOp` class is used to represent addition (`+`) of an arbitrary number of operands.\n"
    "For example `a + b + c + d` would be one `AddOp` object.\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "`terms`: A sequence of operands to be added.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `AddOp` class does not have a constructor. Its intended\n"
    "instantiation method is by calling the addition operation on other\n"
    "expressions.";

// Reads the terms straight from expr_of(self) without taking a local handle first, and builds the
// Python list through terms_into_py_list.
PyObject* add_op_terms(PyObject* self, void*) {
    return terms_into_py_list(expr_of(self).get<CommutativeOp>().terms);
}

// Builds the AddOp type: the shared expression members added with ClassId::AddOp, then a read-only
// terms attribute. QL_REGISTER_CLASS below receives this factory.
ClassDef make_add_op() {
    ClassDef d;
    d.name = "AddOp";
    d.doc = kDoc;
    add_expression_members(d, ClassId::AddOp);
    d.getter("terms", QL_ENTRY(&add_op_terms));
    return d;
}

}  // namespace

QL_REGISTER_CLASS(AddOp, make_add_op);

}  // namespace quenlith::py
