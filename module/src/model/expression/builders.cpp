/*
 * Builds expression and condition nodes and answers whether an expression or condition holds a
 * decision variable. contains_decision_var walks an expression with its own stack and stores each
 * inner node's answer in the node's decision_var_state, so later calls on the same tree, or on a
 * tree that contains it, stop at cached nodes. condition_contains_decision_var walks a condition
 * and passes both sides of each comparison to contains_decision_var.
 */
#include "model/expression/builders.hpp"

#include <cmath>
#include <unordered_set>

#include "model/expression/subscript.hpp"

namespace quenlith::model {

namespace {

// Values of the per-node cache decision_var_state; only a node whose answer is kUnknown is pushed
// onto the walk's stack and visited again later.
enum : std::uint8_t { kUnknown = 0, kNo = 1, kYes = 2 };

// The answer for a node that needs no look at its children, else kUnknown (or the cached answer).
std::uint8_t decision_var_state(const ExprNode& n) {
    if (n.decision_var_state != kUnknown) return n.decision_var_state;
    switch (n.index()) {
    case Expression::DecisionVar: return kYes;
    // Only what is subscripted counts here: a decision variable inside the subscripts themselves
    // is not looked at.
    case Expression::Subscript: return n.get<Subscript>().variable.index() == kSubscriptedDecisionVar ? kYes : kNo;
    case Expression::BinaryOp:
    case Expression::CommutativeOp:
    case Expression::ReductionOp: return kUnknown;
    // Unary nodes can answer kNo without a look because check_unary_operand refuses any operand
    // that holds a decision variable.
    default: return kNo;  // literals, placeholders, elements, array lengths, unary nodes
    }
}

}  // namespace

bool contains_decision_var(const Expression& root) {
    // Explicit post-order stack (trees may be far deeper than the C++ stack allows for recursion);
    // each inner node caches its answer, so asking again, or asking about a parent, is cheap.
    const ExprNode& r = root.node();
    if (std::uint8_t s = decision_var_state(r); s != kUnknown) return s == kYes;
    std::vector<const ExprNode*> stack{&r};
    while (!stack.empty()) {
        const ExprNode& n = *stack.back();
        if (n.decision_var_state != kUnknown) {
            stack.pop_back();
            continue;
        }
        // Everything pushed above mark belongs to n; if the size is unchanged after the children,
        // each child was a known kNo.
        const std::size_t mark = stack.size();
        bool yes = false;
        auto child = [&](const Expression& c) {
            std::uint8_t s = decision_var_state(c.node());
            if (s == kYes) yes = true;
            else if (s == kUnknown) stack.push_back(&c.node());
            // Returning yes lets the callers below stop at the first child known to hold a
            // decision variable.
            return yes;
        };
        if (const auto* b = n.get_if<BinaryOp>()) {
            if (!child(b->left)) child(b->right);
        } else if (const auto* c = n.get_if<CommutativeOp>()) {
            for (std::size_t i = 0; i < c->terms.size() && !child(c->terms[i]); ++i) {
            }
        } else if (const auto* red = n.get_if<ReductionOp>()) {
            child(red->operand);
        }
        // One child known to be kYes settles n, and the children pushed for it are dropped
        // unvisited. Example: for (x*y)+3 with y a DecisionVar, the root pushes x*y and stays; x*y
        // sees y as kYes and is cached kYes; back at the root, its left child now reads kYes from
        // the cache.
        if (yes) {
            stack.resize(mark);
            n.decision_var_state = kYes;
            stack.pop_back();
        } else if (stack.size() == mark) {
            n.decision_var_state = kNo;
            stack.pop_back();
        }
    }
    return r.decision_var_state == kYes;
}

BinaryOp new_binary_op(BinaryOpKind kind, Expression left, Expression right) {
    return BinaryOp{std::move(left), std::move(right), std::nullopt, kind};
}
BinaryOp new_pow_op(Expression base, Expression exponent) {
    return new_binary_op(BinaryOpKind::Pow, std::move(base), std::move(exponent));
}
BinaryOp new_mod_op(Expression left, Expression right) {
    return new_binary_op(BinaryOpKind::Mod, std::move(left), std::move(right));
}

CompareOp new_compare_op(ComparisonOpKind kind, Expression left, Expression right) {
    return CompareOp{std::move(left), std::move(right), std::nullopt, kind};
}
ConditionalExpr new_condition(ComparisonOpKind kind, Expression left, Expression right) {
    return ConditionalExpr::make(new_compare_op(kind, std::move(left), std::move(right)));
}
ConditionalExpr new_equal_condition(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::Equal, std::move(l), std::move(r));
}
ConditionalExpr new_not_equal_condition(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::NotEqual, std::move(l), std::move(r));
}
ConditionalExpr new_less_than_condition(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::LessThan, std::move(l), std::move(r));
}
ConditionalExpr new_less_than_equal_condition(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::LessThanEqual, std::move(l), std::move(r));
}
ConditionalExpr new_greater_than_equal_condition(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::GreaterThanEqual, std::move(l), std::move(r));
}

ConditionalExpr new_logical_condition(LogicalOpKind kind, ConditionalExpr left, ConditionalExpr right) {
    LogicalOp op;
    op.terms.reserve(2);
    op.terms.push_back(std::move(left));
    op.terms.push_back(std::move(right));
    op.kind = kind;
    return ConditionalExpr::make(std::move(op));
}
ConditionalExpr new_and_condition(ConditionalExpr l, ConditionalExpr r) {
    return new_logical_condition(LogicalOpKind::And, std::move(l), std::move(r));
}
ConditionalExpr new_or_condition(ConditionalExpr l, ConditionalExpr r) {
    return new_logical_condition(LogicalOpKind::Or, std::move(l), std::move(r));
}

bool compare_op_contains_decision_var(const Expression& left, const Expression& right) {
    return contains_decision_var(left) || contains_decision_var(right);
}

bool condition_contains_decision_var(const ConditionalExpr& root) {
    // A condition shared by several parents is looked at once: sharing (c = c & c) can make the number
    // of paths exponential in the number of nodes.
    std::vector<const ConditionalExpr*> stack{&root};
    // Only nodes with more than one reference go into the set, since a node with a single
    // reference has one parent and is reached at most once.
    std::unordered_set<const CondNode*> seen;
    while (!stack.empty()) {
        const ConditionalExpr& c = *stack.back();
        stack.pop_back();
        if (c.node().refs > 1 && !seen.insert(&c.node()).second) continue;
        if (auto* cmp = c.get_if<CompareOp>()) {
            if (compare_op_contains_decision_var(cmp->left, cmp->right)) return true;
        } else {
            const auto& terms = c.get<LogicalOp>().terms;
            // Terms are pushed last first so they pop left to right, and the walk returns at the
            // first comparison that holds a decision variable.
            for (std::size_t i = terms.size(); i-- > 0;) stack.push_back(&terms[i]);
        }
    }
    return false;
}

// Both are scalar expression bounds, so bound_ndim gives 0 and check_bound_ndim accepts them for a
// variable of any shape.
DecisionVarBound zero_bound() { return DecisionVarBound(std::in_place_index<kBoundExpression>, integer_lit(0)); }
DecisionVarBound one_bound() { return DecisionVarBound(std::in_place_index<kBoundExpression>, integer_lit(1)); }

Placeholder new_placeholder(std::string name, std::uint64_t ndim, OptText description, OptText latex) {
    return Placeholder{std::move(name), std::move(description), std::move(latex), ndim};
}

// Any decision variable anywhere in the operand refuses it, whatever the kind of unary operation.
Result<UnaryOp> check_unary_operand(UnaryOpKind kind, Expression operand) {
    if (contains_decision_var(operand))
        return modeling_error("the operand of the unary op contains a decision variable");
    return UnaryOp{std::move(operand), std::nullopt, kind};
}

namespace {

// Takes the subscripts already converted so both public entries keep one order: an error in the
// subscript list is returned before the placeholder is looked at, even when the placeholder is a
// scalar.
Result<Subscript> subscript_checked(Placeholder placeholder, Result<std::vector<Expression>> subscripts) {
    if (!subscripts.ok()) return std::move(subscripts).error();
    Result<SubscriptedVariable> variable = placeholder_to_subscripted_variable(std::move(placeholder));
    if (!variable.ok()) return std::move(variable).error();
    return new_subscript(std::move(variable).value(), std::move(subscripts).value());
}

}  // namespace

Result<Subscript> subscript_placeholder(Placeholder placeholder, std::vector<Expression> subscripts) {
    return subscript_checked(std::move(placeholder), validate_subscripts(std::move(subscripts)));
}

Result<Subscript> subscript_placeholder_with_elements(Placeholder placeholder, const std::vector<Element>& elements) {
    return subscript_checked(std::move(placeholder), elements_to_subscripts(elements));
}

}  // namespace quenlith::model
