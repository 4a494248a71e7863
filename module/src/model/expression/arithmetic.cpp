/*
 * Builds arithmetic expression nodes and simplifies as it goes. add and multiply fold pairs of
 * literals, drop neutral operands, flatten into an existing sum or product, and merge powers of
 * equal bases. subtract and negate reduce to them through a factor of -1, and divide through an
 * exponent of -1. The term-list helpers keep a sum's constant as its last term and a product's
 * coefficient as its first, and they test those positions before any scan. Sum and product records
 * are copied before they are changed, so the operands' nodes keep their terms. fill_folded builds
 * a node from a whole list in one pass.
 */
#include "model/expression/arithmetic.hpp"

#include <cmath>
#include <cstring>

#include "model/expression/builders.hpp"
#include "model/expression/equality.hpp"

namespace quenlith::model {

namespace {

// Null unless the expression is a number literal.
const NumericValue* literal_of(const Expression& e) { return e.get_if<NumericValue>(); }

bool is_one(const Expression& e) {
    const NumericValue* n = literal_of(e);
    if (!n) return false;
    // Matches Integer 1 or Float 1.0.
    return n->is_integer() ? n->i == 1 : n->f == 1.0;
}

// Non-null only for a commutative node of the requested kind.
const CommutativeOp* commutative_of(const Expression& e, CommutativeOpKind kind) {
    const CommutativeOp* c = e.get_if<CommutativeOp>();
    return c && c->kind == kind ? c : nullptr;
}

const CommutativeOp* sum_of(const Expression& e) { return commutative_of(e, CommutativeOpKind::Add); }
const CommutativeOp* product_of(const Expression& e) { return commutative_of(e, CommutativeOpKind::Mul); }

const BinaryOp* power_of(const Expression& e) {
    const BinaryOp* b = e.get_if<BinaryOp>();
    return b && b->kind == BinaryOpKind::Pow ? b : nullptr;
}

bool sign_bit(double d) { return std::signbit(d); }

NumericValue negate_value(NumericValue v) {
    if (v.is_integer()) {
        // Wrapping negation: the smallest value stays itself.
        return NumericValue::integer(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v.i)));
    }
    // Flip the sign bit only, for zeros and NaNs alike.
    std::uint64_t b;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&b, &v.f, sizeof b);
    b ^= std::uint64_t{1} << 63;
    double d;
    std::memcpy(&d, &b, sizeof d);
    return NumericValue::floating(d);
}

// Ends rules that merged constants: zeros go, and a single remaining term stands for the sum.
Expression finish_sum(CommutativeOp op) {
    // A merge can leave one real term plus a zero constant: (x + 3) + (-3) becomes [x, 0], then
    // [x], and x is returned alone.
    remove_zero_terms(op);
    if (op.terms.size() == 1) return op.terms[0];
    return Expression::make(std::move(op));
}

// Both constants are taken out and summed into one trailing literal: (x + 2) + (y + 3) gives [x,
// y, 5]. take_constant_term can reorder terms when a constant is not last.
Expression merge_sums(const CommutativeOp& l, const CommutativeOp& r) {
    CommutativeOp lhs = l;
    TermList rhs_terms = r.terms;
    std::optional<NumericValue> c1 = take_constant_term(lhs.terms);
    std::optional<NumericValue> c2 = take_constant_term(rhs_terms);
    lhs.terms.append(rhs_terms);
    if (c1 || c2) {
        NumericValue c = (c1 && c2) ? add_numeric_value(*c1, *c2) : (c1 ? *c1 : *c2);
        lhs.terms.push_back(number_lit(c));
    }
    return finish_sum(std::move(lhs));
}

// Only the right coefficient is taken out and multiplied into the left one, or inserted first:
// (2x) * (3y) gives [6, x, y].
Expression merge_products(const CommutativeOp& l, const CommutativeOp& r) {
    CommutativeOp lhs = l;
    TermList rhs_terms = r.terms;
    if (std::optional<NumericValue> c = take_coefficient(rhs_terms)) apply_coefficient(lhs, *c);
    lhs.terms.append(rhs_terms);
    return Expression::make(std::move(lhs));
}

// new_add_op({l, r}) and new_mul_op({l, r}) for two operands that are not both literals and hold no
// literal the operator would fold away (zero for a sum; zero or one for a product), built without a
// vector: a sum's literal goes last, a product's first.
Expression two_term_op(CommutativeOpKind kind, Expression l, Expression r) {
    const bool literal_last = kind == CommutativeOpKind::Add;
    // multiply(x, 3) arrives here as (x, 3) and is swapped to [3, x]. add(3, x) is swapped to [x,
    // 3].
    if (literal_last ? l.is_number() : r.is_number()) std::swap(l, r);
    // Filled in the node itself: no record is built aside and moved in.
    auto* node = ExprNode::create<CommutativeOp>();
    // The Expression owns the node from this point, before any term is added.
    Expression e{CountedPtr<const ExprNode>(node)};
    CommutativeOp& op = node->record;
    op.kind = kind;
    op.terms.push_back(std::move(l));
    op.terms.push_back(std::move(r));
    return e;
}

// Adds the term before the sum's trailing constant: (x + 1) with y gives [x, y, 1].
Expression pushed(const CommutativeOp& sum, Expression term) {
    CommutativeOp op = sum;
    push_term(op, std::move(term));
    return Expression::make(std::move(op));
}

// Appends at the end, so a leading coefficient stays first.
Expression appended(const CommutativeOp& product, Expression term) {
    CommutativeOp op = product;
    op.terms.push_back(std::move(term));
    return Expression::make(std::move(op));
}

}  // namespace

// ---- term lists -----------------------------------------------------------------------------------

std::optional<NumericValue> take_constant_term(TermList& terms) {
    // literal_count() lets a list without literals return at once. A lone literal that is already
    // last is popped directly; otherwise the first literal is found by scanning.
    if (terms.literal_count() == 0) return std::nullopt;
    const std::size_t n = terms.size();
    std::size_t idx = n - 1;
    if (!(terms.literal_count() == 1 && terms.back().is_number())) {
        idx = 0;
        while (!terms[idx].is_number()) ++idx;
    }
    NumericValue v = terms[idx].get<NumericValue>();
    // The slot is filled from the end instead of shifting: [2, x, y] becomes [y, x], and 2 is
    // returned.
    if (idx + 1 != n) terms.set(idx, terms.back());
    terms.pop_back();
    return v;
}

void add_constant_term(CommutativeOp& op, NumericValue v) {
    // Folds into a trailing literal, [x, 2] plus 3 giving [x, 5]. A zero result is kept;
    // finish_sum removes it.
    if (!op.terms.empty() && op.terms.back().is_number()) {
        NumericValue c = op.terms.back().get<NumericValue>();
        add_assign_numeric_value(c, v);
        op.terms.set(op.terms.size() - 1, number_lit(c));
    } else {
        op.terms.push_back(number_lit(v));
    }
}

void push_term(CommutativeOp& op, Expression term) {
    if (const NumericValue* n = literal_of(term)) {
        add_constant_term(op, *n);
        return;
    }
    // Inserts before the trailing constant, so the constant stays last.
    if (!op.terms.empty() && op.terms.back().is_number()) {
        op.terms.insert(op.terms.size() - 1, std::move(term));
    } else {
        op.terms.push_back(std::move(term));
    }
}

void remove_zero_terms(CommutativeOp& op) {
    TermList& terms = op.terms;
    if (terms.literal_count() == 0) return;
    if (terms.literal_count() == 1 && terms.back().is_number()) {
        // The usual shape: at most one literal, kept last.
        if (is_zero(terms.back())) terms.pop_back();
        return;
    }
    std::vector<Expression> kept;
    kept.reserve(terms.size());
    bool dropped = false;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (is_zero(terms[i])) {
            dropped = true;
        } else {
            kept.push_back(terms[i]);
        }
    }
    // The list is rebuilt only when a zero was actually found.
    if (dropped) terms = TermList(std::move(kept));
}

std::optional<NumericValue> take_coefficient(TermList& terms) {
    // An empty list (only decoded or replaced nodes can have one) simply has no coefficient.
    if (terms.empty() || !terms.front().is_number()) return std::nullopt;
    NumericValue v = terms.front().get<NumericValue>();
    // [3, x, y] becomes [y, x]; a single-term list just becomes empty.
    if (terms.size() > 1) terms.set(0, terms.back());
    terms.pop_back();
    return v;
}

void apply_coefficient(CommutativeOp& op, NumericValue v) {
    // [2, x] with 3 becomes [6, x]; [x, y] with 3 becomes [3, x, y].
    if (!op.terms.empty() && op.terms.front().is_number()) {
        op.terms.set(0, number_lit(mul_numeric_value(op.terms.front().get<NumericValue>(), v)));
    } else {
        op.terms.insert(0, number_lit(v));
    }
}

// ---- term-list constructors -----------------------------------------------------------------------

namespace {

// Fills the empty list with the terms, moved from `terms`, their number literals folded into one
// constant: a sum's constant goes last unless it is zero, a product's coefficient first unless it is
// one (a zero coefficient is kept: dropping it would turn a product that is zero into the product of
// its other factors). Each term is looked at once; without literals the terms go in as they are.
// A caller that counted the literals already says so (`known_literals`): a list without any is then
// taken as it is, without a look at its terms (whose nodes, in a long list, lie far apart in memory).
template <CommutativeOpKind kind>
void fill_folded(std::span<Expression> terms, TermList& out, std::optional<std::size_t> known_literals = std::nullopt) {
    constexpr bool sum = kind == CommutativeOpKind::Add;
    // True only when a count was given and it is zero; an absent count falls through to the scan.
    if (known_literals == 0u) {
        out.fill(terms, 0);
        return;
    }
    std::size_t literals = 0;
    NumericValue c = NumericValue::integer(sum ? 0 : 1);
    for (const auto& t : terms) {
        if (const NumericValue* n = literal_of(t)) {
            // c starts at the neutral value. Sum [x, 2, y, -2] leaves c = 0, so the result is just
            // [x, y]. Product [2, x, 3] gives c = 6 and [6, x].
            c = sum ? add_numeric_value(c, *n) : mul_numeric_value(c, *n);
            ++literals;
        }
    }
    if (literals == 0) {
        out.fill(terms, 0);
        return;
    }
    const bool with_constant = !eq_numeric_value(c, NumericValue::integer(sum ? 0 : 1));
    const std::size_t kept_count = terms.size() - literals + (with_constant ? 1 : 0);
    Expression few[2];
    std::vector<Expression> many;
    std::span<Expression> kept;
    // Up to two kept terms live in a stack array, so no vector is allocated for them.
    if (kept_count <= 2) {
        kept = std::span<Expression>(few, kept_count);
    } else {
        many.resize(kept_count);
        kept = many;
    }
    std::size_t k = 0;
    if (with_constant && !sum) kept[k++] = number_lit(c);
    // Non-literal terms are moved out of the caller's span; literals are left in place.
    for (auto& t : terms) {
        if (!literal_of(t)) kept[k++] = std::move(t);
    }
    if (with_constant && sum) kept[k++] = number_lit(c);
    // The second argument is the number of literals in the filled list: 0, or 1 for the folded
    // constant.
    out.fill(kept, with_constant ? 1 : 0);
}

template <CommutativeOpKind kind>
CommutativeOp folded_op(std::span<Expression> terms, std::optional<std::size_t> known_literals = std::nullopt) {
    CommutativeOp op;
    op.kind = kind;
    fill_folded<kind>(terms, op.terms, known_literals);
    return op;
}

// The node is filled in place: no record is built aside and moved in.
template <CommutativeOpKind kind>
Expression folded_node(std::span<Expression> terms) {
    auto* node = ExprNode::create<CommutativeOp>();
    Expression e{CountedPtr<const ExprNode>(node)};
    node->record.kind = kind;
    fill_folded<kind>(terms, node->record.terms);
    return e;
}

}  // namespace

Expression new_add_node(std::span<Expression> terms) { return folded_node<CommutativeOpKind::Add>(terms); }
Expression new_mul_node(std::span<Expression> terms) { return folded_node<CommutativeOpKind::Mul>(terms); }
// The vector is passed by value and viewed as a span, so its terms are moved from that local copy.
CommutativeOp new_add_op(std::vector<Expression> terms) { return folded_op<CommutativeOpKind::Add>(terms); }
CommutativeOp new_mul_op(std::vector<Expression> terms) { return folded_op<CommutativeOpKind::Mul>(terms); }
CommutativeOp new_add_op(std::vector<Expression> terms, std::size_t literals) {
    return folded_op<CommutativeOpKind::Add>(terms, literals);
}
CommutativeOp new_mul_op(std::vector<Expression> terms, std::size_t literals) {
    return folded_op<CommutativeOpKind::Mul>(terms, literals);
}

// ---- operators ------------------------------------------------------------------------------------

Expression add(Expression lhs, Expression rhs) {
    const NumericValue* ln = literal_of(lhs);
    const NumericValue* rn = literal_of(rhs);
    // Two literals fold into one, e.g. 2 + 3.5 gives 5.5 through add_numeric_value.
    if (ln && rn) return number_lit(add_numeric_value(*ln, *rn));
    // A zero literal on either side returns the other operand unchanged.
    if (is_zero(lhs)) return rhs;
    if (is_zero(rhs)) return lhs;

    const bool lt = has_latex(lhs);
    const bool rt = has_latex(rhs);
    const CommutativeOp* ls = sum_of(lhs);
    const CommutativeOp* rs = sum_of(rhs);
    if (lt || rt) {
        // A node that carries a text is never merged into and never taken apart.
        if (ls && !lt && rt) return pushed(*ls, std::move(rhs));
        if (rs && !rt && lt) return pushed(*rs, std::move(lhs));
        return two_term_op(CommutativeOpKind::Add, std::move(lhs), std::move(rhs));
    }
    if (ln && rs) {
        CommutativeOp op = *rs;
        // 3 + (x - 3) folds into [x, 0], and finish_sum then returns x.
        add_constant_term(op, *ln);
        return finish_sum(std::move(op));
    }
    if (ls && rn) {
        CommutativeOp op = *ls;
        add_constant_term(op, *rn);
        return finish_sum(std::move(op));
    }
    // Both sides are sums: their terms are merged and their constants summed, as in merge_sums.
    if (ls && rs) return merge_sums(*ls, *rs);
    if (ls) return pushed(*ls, std::move(rhs));
    if (rs) return pushed(*rs, std::move(lhs));
    return two_term_op(CommutativeOpKind::Add, std::move(lhs), std::move(rhs));
}

Expression multiply(Expression lhs, Expression rhs) {
    const NumericValue* ln = literal_of(lhs);
    const NumericValue* rn = literal_of(rhs);
    if (ln && rn) return number_lit(mul_numeric_value(*ln, *rn));
    // A zero literal on either side yields the literal 0 and discards the other operand, even one
    // holding a decision variable.
    if (is_zero(lhs)) return integer_lit(0);
    if (rn) {
        if (is_zero(rhs)) return integer_lit(0);
        if (is_one(rhs)) return lhs;
    }
    if (is_one(lhs)) return rhs;

    const bool lt = has_latex(lhs);
    const bool rt = has_latex(rhs);
    const CommutativeOp* lp = product_of(lhs);
    const CommutativeOp* rp = product_of(rhs);
    if (lt || rt) {
        if (lp && !lt && rt) return appended(*lp, std::move(rhs));
        if (rp && !rt && lt) return appended(*rp, std::move(lhs));
        return two_term_op(CommutativeOpKind::Mul, std::move(lhs), std::move(rhs));
    }
    // A literal times a product goes into the product's coefficient: 2 * (3x) gives [6, x].
    if (ln && rp) {
        CommutativeOp op = *rp;
        apply_coefficient(op, *ln);
        return Expression::make(std::move(op));
    }
    if (lp && rn) {
        CommutativeOp op = *lp;
        apply_coefficient(op, *rn);
        return Expression::make(std::move(op));
    }
    const BinaryOp* lpow = power_of(lhs);
    const BinaryOp* rpow = power_of(rhs);
    if (lpow && rpow && eq_expression(lpow->left, rpow->left))
        return Expression::make(new_pow_op(lpow->left, add(lpow->right, rpow->right)));
    if (lp && rp) return merge_products(*lp, *rp);
    if (lp) return appended(*lp, std::move(rhs));
    if (rp) return appended(*rp, std::move(lhs));
    return two_term_op(CommutativeOpKind::Mul, std::move(lhs), std::move(rhs));
}

Expression negate(Expression operand) {
    // A literal is negated directly. Anything else becomes -1 times it, which multiply folds into
    // a coefficient: -(2x) gives [-2, x].
    if (const NumericValue* n = literal_of(operand)) return number_lit(negate_value(*n));
    return multiply(integer_lit(-1), std::move(operand));
}

Expression subtract(Expression lhs, Expression rhs) {
    const bool lz = is_zero(lhs);
    const bool rz = is_zero(rhs);
    if (lz && rz) return integer_lit(0);
    // 0 - y becomes -1 * y, with no zero term.
    if (lz) return multiply(integer_lit(-1), std::move(rhs));
    if (rz) return lhs;
    const NumericValue* ln = literal_of(lhs);
    const NumericValue* rn = literal_of(rhs);
    if (ln && rn) return number_lit(sub_numeric_value(*ln, *rn));
    // x - y becomes x + (-1 * y), so subtraction inherits all of add's flattening.
    return add(std::move(lhs), multiply(integer_lit(-1), std::move(rhs)));
}

Result<Expression> divide(Expression lhs, Expression rhs) {
    if (is_zero(rhs)) return zero_division_error("division by zero");
    // power refuses a decision variable raised to -1, so dividing by an expression holding one
    // fails with that modelling error.
    Result<Expression> p = power(std::move(rhs), integer_lit(-1));
    if (!p.ok()) return std::move(p).error();
    return multiply(std::move(lhs), std::move(p).value());
}

Result<Expression> modulo(Expression lhs, Expression rhs) {
    if (contains_decision_var(lhs) || contains_decision_var(rhs))
        return modeling_error("the modulo op contains a decision variable");
    if (is_zero(rhs)) return zero_division_error("modulo by zero");
    return Expression::make(new_mod_op(std::move(lhs), std::move(rhs)));
}

Result<Expression> power(Expression base, Expression exponent) {
    if (contains_decision_var(exponent)) return modeling_error("the exponent contains a decision variable");
    const NumericValue* e = literal_of(exponent);
    if (contains_decision_var(base)) {
        bool positive = false;
        // A float exponent counts as positive only when its sign bit is clear and it is nonzero. A
        // non-literal exponent leaves positive false, so x ** n is refused whenever n is not a
        // literal.
        if (e) positive = e->is_integer() ? e->i > 0 : (!sign_bit(e->f) && e->f != 0.0);
        if (!positive) return modeling_error("a decision variable can be raised to only a positive power");
    }
    if (is_zero(base) && e && (e->is_integer() ? e->i < 0 : sign_bit(e->f)))
        return zero_division_error("zero cannot be raised to a negative power");
    return Expression::make(new_pow_op(std::move(base), std::move(exponent)));
}

}  // namespace quenlith::model
