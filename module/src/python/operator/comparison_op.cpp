// The six comparison classes. Their objects come only from the rich comparison of expression objects
// and from stored conditions handed back to Python; they are conditions, not expressions: they carry
// the condition member set (&, |, ^, texts, set_latex, __bool__) and no arithmetic.
#include "python/common/members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// The operands are read through cond_of rather than expr_of because these objects wrap a
// condition. The two operands themselves are expressions, so they are converted with
// expression_into_py.
PyObject* compare_left(PyObject* self, void*) {
    return expression_into_py(cond_of(self).get<CompareOp>().left);
}
PyObject* compare_right(PyObject* self, void*) {
    return expression_into_py(cond_of(self).get<CompareOp>().right);
}

// Gives the class the condition member set in place of add_expression_members. Both operand
// getters pass an empty docstring as their third argument.
ClassDef make_comparison_class(const char* name, const char* doc) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    add_condition_members(d);
    d.getter("left", QL_ENTRY(&compare_left), "");
    d.getter("right", QL_ENTRY(&compare_right), "");
    return d;
}

// Builds each docstring at compile time by joining string literals. For example, ("LessThanOp",
// "less than", "<") produces "...represent the less than operator (`<`)."
#define QL_COMPARISON_DOC(CLS, PHRASE, SYMBOL)                                         \
    "A class for representing the " PHRASE " operator\n"                               \
    "\n"                                                                               \
    "The `" CLS "` class is used to represent the " PHRASE " operator (`" SYMBOL "`).\n" \
    "The number of dimensions of each operand is zero.\n"                              \
    "\n"                                                                               \
    "Attributes\n"                                                                     \
    "-----------\n"                                                                    \
    "- `left`: The left-hand operand.\n"                                               \
    "- `right`: The right-hand operand.\n"                                             \
    "\n"                                                                               \
    "Note\n"                                                                           \
    "-----\n"                                                                          \
    "The `" CLS "` class does not have a constructor."

// The six factories differ only in the class name and in the phrase and symbol placed in the
// docstring. Each one is a plain function handed to QL_REGISTER_CLASS.
ClassDef make_equal_op() {
    return make_comparison_class("EqualOp", QL_COMPARISON_DOC("EqualOp", "equal", "=="));
}
ClassDef make_not_equal_op() {
    return make_comparison_class("NotEqualOp", QL_COMPARISON_DOC("NotEqualOp", "not equal", "!="));
}
ClassDef make_less_than_op() {
    return make_comparison_class("LessThanOp", QL_COMPARISON_DOC("LessThanOp", "less than", "<"));
}
ClassDef make_less_than_equal_op() {
    return make_comparison_class("LessThanEqualOp", QL_COMPARISON_DOC("LessThanEqualOp", "less than equal", "<="));
}
ClassDef make_greater_than_op() {
    return make_comparison_class("GreaterThanOp", QL_COMPARISON_DOC("GreaterThanOp", "greater than", ">"));
}
ClassDef make_greater_than_equal_op() {
    return make_comparison_class("GreaterThanEqualOp",
                                 QL_COMPARISON_DOC("GreaterThanEqualOp", "greater than equal", ">="));
}

#undef QL_COMPARISON_DOC

}  // namespace

// Each comparison class is registered under its own name with its factory.
QL_REGISTER_CLASS(EqualOp, make_equal_op);
QL_REGISTER_CLASS(NotEqualOp, make_not_equal_op);
QL_REGISTER_CLASS(LessThanOp, make_less_than_op);
QL_REGISTER_CLASS(LessThanEqualOp, make_less_than_equal_op);
QL_REGISTER_CLASS(GreaterThanOp, make_greater_than_op);
QL_REGISTER_CLASS(GreaterThanEqualOp, make_greater_than_equal_op);

}  // namespace quenlith::py
