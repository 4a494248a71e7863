// The three logical classes. `&`, `|` and `^` between conditions build two-term nodes and never
// flatten, so a & b & c is an AndOp over (a & b) and c; a node read back from a stored form may hold
// any number of terms.
#include "python/common/members.hpp"
#include "python/runtime/list_of.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

PyObject* logical_terms(PyObject* self, void*) {
    // Allocating the objects may run finalisers that call set_latex on this object and replace its
    // root: this handle keeps the node read here alive.
    const ConditionalExpr root = cond_of(self);
    // The reference points into the local root rather than into self's current root, so it stays
    // valid for the whole list_of call.
    const auto& terms = root.get<LogicalOp>().terms;
    // Each term goes through condition_into_py, one list element per term. A nested logical term,
    // such as the inner a & b, comes back as its own condition object.
    return list_of(terms, condition_into_py);
}

// Like the comparison classes, these get the condition member set and no expression members. A
// single terms getter with an empty docstring is added.
ClassDef make_logical_class(const char* name, const char* doc) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_condition_members(d);
    d.getter("terms", QL_ENTRY(&logical_terms), "");
    return d;
}

// The docstring is passed inline, and only the name and the text differ between the three
// factories.
ClassDef make_and_op() {
    return make_logical_class("AndOp",
                              "A class for representing logical AND\n"
                              "\n"
                              "The `AndOp` class is used to represent logical AND (`&`) of an arbitrary number of "
                              "operands.\n"
                              "For example `a & b & c & d` would be one `AndOp` object.\n"
                              "The number of dimensions of each operand is zero.\n"
                              "\n"
                              "Attributes\n"
                              "-----------\n"
                              "- `terms`: A sequence of operands to apply the AND operation.\n"
                              "\n"
                              "Note\n"
                              "-----\n"
                              "The `AndOp` class does not have a constructor.");
}

// Same shape as make_and_op, with the OrOp name and docstring.
ClassDef make_or_op() {
    return make_logical_class("OrOp",
                              "A class for representing logical OR\n"
                              "\n"
                              "The `OrOp` class is used to represent logical OR (`|`) of an arbitrary number of "
                              "operands.\n"
                              "For example `a | b | c | d` would be one `OrOp` object.\n"
                              "The number of dimensions of each operand is zero.\n"
                              "\n"
                              "Attributes\n"
                              "-----------\n"
                              "- `terms`: A sequence of operands to apply the OR operation.\n"
                              "\n"
                              "Note\n"
                              "-----\n"
                              "The `OrOp` class does not have a constructor.");
}

// Same shape as make_and_op, with the XorOp name and docstring.
ClassDef make_xor_op() {
    return make_logical_class("XorOp",
                              "A class for representing logical XOR\n"
                              "\n"
                              "The `XorOp` class is used to represent logical XOR (`^`) of an arbitrary number of "
                              "operands.\n"
                              "For example `a ^ b ^ c ^ d` would be one `XorOp` object.\n"
                              "The number of dimensions of each operand is zero.\n"
                              "\n"
                              "Attributes\n"
                              "-----------\n"
                              "- `terms- `: A sequence of operands to apply the XOR operation.\n"
                              "\n"
                              "Note\n"
                              "-----\n"
                              "The `XorOp` class does not have a constructor.");
}

}  // namespace

// The logical classes are registered with their plain factory functions, as the comparison classes
// are.
QL_REGISTER_CLASS(AndOp, make_and_op);
QL_REGISTER_CLASS(OrOp, make_or_op);
QL_REGISTER_CLASS(XorOp, make_xor_op);

}  // namespace quenlith::py
