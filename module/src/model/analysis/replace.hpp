#pragma once
// Rewriting a tree by a user's rule, top-down: the rule sees each node and either returns a different
// node, which takes the node's place as it is, or the node unchanged (or fails), in which case the walk
// goes on into the node's parts and rebuilds the node from the results through the system's
// constructors. Leaves (number literals, placeholders, elements, decision variables) are always taken
// from the rule, and its failure there ends the walk. Rebuilt nodes carry no LaTeX text.
#include "model/expression/expression.hpp"

namespace quenlith::model {

// The rule, as the walk sees it. Each call receives one part (the part's whole subtree) and returns
// what takes its place, or an error.
class Replacer {
public:
    virtual ~Replacer() = default;
    virtual Result<Expression> node(const Expression& e) = 0;
    virtual Result<ConditionalExpr> condition(const ConditionalExpr& c) = 0;
    // The parts that are no expressions of their own: a subscripted variable, a reduction's index, a
    // forall item's element and an array length's array.
    virtual Result<Placeholder> placeholder(const Placeholder& p) = 0;
    virtual Result<Element> element(const Element& e) = 0;
    virtual Result<DecisionVar> decision_var(const DecisionVar& v) = 0;
    virtual Result<Subscript> subscript(const Subscript& s) = 0;
    // Whether the failure of a call on an inner node or a condition must end the walk, although such
    // failures are otherwise ignored (an interrupt, memory exhaustion).
    virtual bool must_propagate(const Error& e) = 0;
};

Result<Expression> replace_expression(Replacer& replacer, const Expression& e);
Result<ConditionalExpr> replace_condition(Replacer& replacer, const ConditionalExpr& c);

}  // namespace quenlith::model
