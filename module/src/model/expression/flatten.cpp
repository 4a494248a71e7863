/*
 * Rebuilds a sum or a product as one flat CommutativeOp by recursing into nested operators of the
 * same kind. Each call holds a DepthGuard, so nesting that is too deep returns a recursion error
 * instead of exhausting the stack. An error from a nested call is passed straight up.
 */
#include "model/expression/flatten.hpp"

#include "model/core/depth_guard.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/equality.hpp"

namespace quenlith::model {

Result<CommutativeOp> flatten_sum(const CommutativeOp& op) {
    DepthGuard guard;
    // The guard is checked before any work, so every level of nesting costs one guard.
    if (guard.exceeded()) return recursion_error();
    CommutativeOp out;
    out.kind = CommutativeOpKind::Add;
    for (const Expression& t : op.terms) {
        if (const NumericValue* v = t.get_if<NumericValue>()) {
            add_constant_term(out, *v);
        } else if (const CommutativeOp* inner = t.get_if<CommutativeOp>();
                   inner && inner->kind == CommutativeOpKind::Add) {
            // The inner sum is flattened first, so the terms copied out of it hold no further
            // sums.
            auto rewritten = flatten_sum(*inner);
            if (!rewritten.ok()) return rewritten.error();
            for (const Expression& u : rewritten.value().terms) push_term(out, u);
        } else {
            push_term(out, t);
        }
    }
    // Zero literals are dropped only after every term is gathered, because literals such as 2 and
    // -2 sum to zero only then.
    remove_zero_terms(out);
    return out;
}

Result<CommutativeOp> flatten_product(const CommutativeOp& op) {
    DepthGuard guard;
    if (guard.exceeded()) return recursion_error();
    CommutativeOp out;
    out.kind = CommutativeOpKind::Mul;
    const TermList& terms = op.terms;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const Expression& t = terms[i];
        if (const CommutativeOp* inner = t.get_if<CommutativeOp>(); inner && inner->kind == CommutativeOpKind::Mul) {
            auto rewritten = flatten_product(*inner);
            if (!rewritten.ok()) return rewritten.error();
            TermList inner_terms = std::move(rewritten).value().terms;
            // A product without terms (only a decoder makes one) adds nothing.
            if (inner_terms.empty()) continue;
            // The inner product's coefficient is combined into out, so it is not copied as an
            // ordinary term.
            if (auto coefficient = take_coefficient(inner_terms)) apply_coefficient(out, *coefficient);
            for (const Expression& u : inner_terms) out.terms.push_back(u);
            continue;
        }
        const BinaryOp* pow = t.get_if<BinaryOp>();
        if (pow && pow->kind == BinaryOpKind::Pow && i + 1 < terms.size()) {
            const BinaryOp* next = terms[i + 1].get_if<BinaryOp>();
            // Only two neighbouring powers merge: x^a * x^b * x^c becomes x^(a+b) * x^c.
            if (next && next->kind == BinaryOpKind::Pow && eq_expression(pow->left, next->left)) {
                out.terms.push_back(Expression::make(new_pow_op(pow->left, add(pow->right, next->right))));
                ++i;  // the next power is consumed; the merged one is not merged again
                continue;
            }
        }
        out.terms.push_back(t);
    }
    return out;
}

}  // namespace quenlith::model
