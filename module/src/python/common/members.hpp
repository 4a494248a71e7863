#pragma once
// The member set shared by every expression class (number slots with reflected forms, rich comparison
// building condition nodes, __bool__ refusal, __str__, __repr__, _repr_latex_, set_latex) and by the
// condition classes (&, |, ^, texts, set_latex, __bool__).
#include "python/common/conversions.hpp"

namespace quenlith::py {

// Options for the classes whose member set differs from the common one.
struct ExpressionMemberOptions {
    bool has_set_latex = true;       // NumberLit has none
    bool framed_repr_latex = true;   // NumberLit's _repr_latex_ is the bare LaTeX text (framed for an infinity)
    bool decision_var = false;       // no %, and division through the variable's own checks
};

// Adds the expression member set to a class whose instances are ExprObjects.
void add_expression_members(ClassDef& d, ExpressionMemberOptions opts = {});
// Adds the condition member set to a class whose instances are CondObjects.
void add_condition_members(ClassDef& d);

}  // namespace quenlith::py
