// Term-list operations of sums and products, and the term-list constructors, on lists that the Python
// operators cannot build (literals in any position, empty lists).
#include <cmath>
#include <string>
#include <vector>

#include "check.hpp"
#include "model/expression/arithmetic.hpp"

using namespace quenlith::model;

namespace {

// Builds a placeholder expression with the given name, both optional texts unset and a trailing 0.
Expression v(const char* name) { return Expression::make(Placeholder{name, std::nullopt, std::nullopt, 0}); }
Expression I(std::int64_t n) { return integer_lit(n); }
Expression F(double d) { return float_lit(d); }

// "x 2 f3.5": names, Integer literals as digits, Float literals with an "f" in front.
std::string describe(const TermList& terms) {
    std::string s;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k) s += ' ';
        const Expression& t = terms[k];
        // Literals print through numeric_value_to_string with "f" in front for floats, so float
        // 3.5 prints as f3.5 and integer 2 as 2.
        if (const auto* n = t.get_if<NumericValue>()) {
            if (n->is_float()) s += 'f';
            s += numeric_value_to_string(*n);
        } else if (const auto* p = t.get_if<Placeholder>()) {
            s += p->name;
        } else if (const auto* c = t.get_if<CommutativeOp>()) {
            // A nested commutative node prints its terms in parentheses; other kinds of node print
            // as '?'.
            s += "(" + describe(c->terms) + ")";
        } else {
            s += '?';
        }
    }
    return s;
}

std::string describe(const Expression& e) {
    // A top-level sum prints as +[...] and a product as *[...]; another expression prints as a
    // single term.
    if (const auto* c = e.get_if<CommutativeOp>()) return std::string(c->kind == CommutativeOpKind::Add ? "+[" : "*[") + describe(c->terms) + "]";
    return describe(TermList{e});
}

// sum and product build the node directly, so the terms stay in the given order with no literal
// folded or moved.
CommutativeOp sum(std::vector<Expression> terms) { return CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Add}; }
CommutativeOp product(std::vector<Expression> terms) { return CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Mul}; }

// Renders a taken constant the way describe shows a literal, or "none" when nothing was taken.
std::string taken(std::optional<NumericValue> c) {
    if (!c) return "none";
    return (c->is_float() ? "f" : "") + numeric_value_to_string(*c);
}

}  // namespace

QL_TEST(algebra_take_constant_term) {
    struct {
        std::vector<Expression> in;
        const char* value;
        const char* left;
    } cases[] = {
        {{v("x"), I(2), v("y")}, "2", "x y"},
        {{I(2), v("x"), v("y")}, "2", "y x"},
        {{v("x"), I(2), F(3.5)}, "2", "x f3.5"},
        {{v("x"), v("y"), I(2)}, "2", "x y"},
        {{v("x"), v("y")}, "none", "x y"},
        {{}, "none", ""},
    };
    // take_constant_term takes the first literal and moves the last term into its place: [2, x, y]
    // gives 2 and leaves [y, x], and [x, 2, 3.5] keeps 3.5; an empty list or one without literals
    // yields none.
    for (auto& c : cases) {
        TermList t(c.in);
        QL_CHECK_EQ(taken(take_constant_term(t)), std::string(c.value));
        QL_CHECK_EQ(describe(t), std::string(c.left));
        // literal_count must be 1 exactly when a digit is left in the description, so the count
        // follows the removal.
        QL_CHECK_EQ(t.literal_count(), std::size_t(describe(t).find_first_of("0123456789") != std::string::npos));
    }
}

QL_TEST(algebra_add_constant_term) {
    CommutativeOp a = sum({v("x"), I(3)});
    // add_constant_term folds into a trailing literal: x 3 plus 4 gives x 7, and adding float 0.5
    // gives f3.5.
    add_constant_term(a, NumericValue::integer(4));
    QL_CHECK_EQ(describe(a.terms), std::string("x 7"));
    CommutativeOp b = sum({v("x"), I(3)});
    add_constant_term(b, NumericValue::floating(0.5));
    QL_CHECK_EQ(describe(b.terms), std::string("x f3.5"));
    CommutativeOp c = sum({v("x"), v("y")});
    // Without a trailing literal the constant is appended, even a zero, and an empty sum becomes
    // the constant alone.
    add_constant_term(c, NumericValue::integer(4));
    QL_CHECK_EQ(describe(c.terms), std::string("x y 4"));
    CommutativeOp d = sum({});
    add_constant_term(d, NumericValue::integer(4));
    QL_CHECK_EQ(describe(d.terms), std::string("4"));
    CommutativeOp e = sum({v("x"), v("y")});
    add_constant_term(e, NumericValue::integer(0));
    QL_CHECK_EQ(describe(e.terms), std::string("x y 0"));
    CommutativeOp f = sum({v("x"), I(INT64_MAX)});
    // Integer addition wraps: INT64_MAX + 1 leaves -9223372036854775808.
    add_constant_term(f, NumericValue::integer(1));
    QL_CHECK_EQ(describe(f.terms), std::string("x -9223372036854775808"));
}

QL_TEST(algebra_push_term) {
    struct {
        std::vector<Expression> in;
        Expression term;
        const char* out;
    } cases[] = {
        {{v("x"), I(3)}, v("y"), "x y 3"},
        {{v("x")}, v("y"), "x y"},
        {{I(3), v("x")}, v("y"), "3 x y"},
        {{}, v("y"), "y"},
        {{v("x"), I(3)}, I(2), "x 5"},
        {{v("x")}, I(2), "x 2"},
        {{v("x"), I(3)}, F(0.5), "x f3.5"},
    };
    // push_term puts a non-literal before a trailing literal ([x, 3] + y gives x y 3) but appends
    // it otherwise, also after a leading literal; a literal merges with a trailing literal (3 + 2
    // = 5) or is appended.
    for (auto& c : cases) {
        CommutativeOp op = sum(c.in);
        push_term(op, c.term);
        QL_CHECK_EQ(describe(op.terms), std::string(c.out));
    }
}

QL_TEST(algebra_remove_zero_terms) {
    CommutativeOp a = sum({v("x"), I(0), v("y"), F(0.0), F(-0.0), I(1)});
    // Integer zero and float zero of either sign are dropped with the order kept, so four literals
    // go down to the single 1.
    remove_zero_terms(a);
    QL_CHECK_EQ(describe(a.terms), std::string("x y 1"));
    QL_CHECK_EQ(a.terms.literal_count(), std::size_t(1));
    CommutativeOp b = sum({I(0)});
    remove_zero_terms(b);
    // A list holding just a zero ends empty.
    QL_CHECK(b.terms.empty());
    CommutativeOp c = sum({v("x"), I(2), v("y")});
    remove_zero_terms(c);
    // Non-zero literals stay where they are, even mid-list.
    QL_CHECK_EQ(describe(c.terms), std::string("x 2 y"));
    CommutativeOp d = sum({v("x"), F(NAN)});
    remove_zero_terms(d);
    // NaN is not zero and stays.
    QL_CHECK_EQ(describe(d.terms), std::string("x fNaN"));
}

QL_TEST(algebra_take_coefficient) {
    TermList a{I(2), v("x"), v("y"), v("z")};
    // take_coefficient takes a literal at position 0 and moves the last term to the front, so [2,
    // x, y, z] leaves z x y.
    QL_CHECK_EQ(taken(take_coefficient(a)), std::string("2"));
    QL_CHECK_EQ(describe(a), std::string("z x y"));
    TermList b{v("x"), I(2)};
    // A literal elsewhere is no coefficient: [x, 2] gives none and stays as is.
    QL_CHECK_EQ(taken(take_coefficient(b)), std::string("none"));
    QL_CHECK_EQ(describe(b), std::string("x 2"));
    TermList c{I(2), v("a")};
    QL_CHECK_EQ(taken(take_coefficient(c)), std::string("2"));
    QL_CHECK_EQ(describe(c), std::string("a"));
    TermList d{I(2)};
    QL_CHECK_EQ(taken(take_coefficient(d)), std::string("2"));
    // A lone coefficient leaves the list empty; an empty list gives none.
    QL_CHECK(d.empty());
    TermList e;
    QL_CHECK_EQ(taken(take_coefficient(e)), std::string("none"));
    QL_CHECK(e.empty());
}

QL_TEST(algebra_apply_coefficient) {
    CommutativeOp a = product({I(2), v("x")});
    // apply_coefficient multiplies a leading literal (2 × 3 = 6, 2 × 0.5 = float 1) or else
    // inserts the coefficient at the front.
    apply_coefficient(a, NumericValue::integer(3));
    QL_CHECK_EQ(describe(a.terms), std::string("6 x"));
    CommutativeOp b = product({v("x"), v("y")});
    apply_coefficient(b, NumericValue::integer(3));
    QL_CHECK_EQ(describe(b.terms), std::string("3 x y"));
    CommutativeOp c = product({I(2), v("x")});
    apply_coefficient(c, NumericValue::floating(0.5));
    QL_CHECK_EQ(describe(c.terms), std::string("f1 x"));
    CommutativeOp d = product({v("x"), I(2)});
    apply_coefficient(d, NumericValue::integer(3));
    // The trailing 2 is not a coefficient, so 3 goes in front and the 2 stays.
    QL_CHECK_EQ(describe(d.terms), std::string("3 x 2"));
    CommutativeOp e = product({I(2), v("x")});
    apply_coefficient(e, NumericValue::integer(0));
    // Applying zero keeps the other terms, giving 0 x.
    QL_CHECK_EQ(describe(e.terms), std::string("0 x"));
}

QL_TEST(algebra_new_add_op_and_new_mul_op) {
    // new_add_op folds the literals into one trailing constant, 1 + 2 = 3 after the other terms,
    // and drops it when it is zero, so [1, -1] and [0] come out empty.
    QL_CHECK_EQ(describe(new_add_op({v("x"), I(1), I(2)}).terms), std::string("x 3"));
    QL_CHECK_EQ(describe(new_add_op({I(1), v("x"), I(2), v("y")}).terms), std::string("x y 3"));
    QL_CHECK_EQ(describe(new_add_op({I(1), I(-1)}).terms), std::string(""));
    QL_CHECK_EQ(describe(new_add_op({I(5)}).terms), std::string("5"));
    QL_CHECK_EQ(describe(new_add_op({I(0)}).terms), std::string(""));
    // Negative zero counts as zero and is dropped; NaN is kept.
    QL_CHECK_EQ(describe(new_add_op({v("x"), F(-0.0)}).terms), std::string("x"));
    QL_CHECK_EQ(describe(new_add_op({v("x"), F(NAN)}).terms), std::string("x fNaN"));
    QL_CHECK(new_add_op({v("x")}).kind == CommutativeOpKind::Add);
    // The node gets kind Add and no latex.
    QL_CHECK(!new_add_op({v("x")}).latex);

    // new_mul_op multiplies the literals into a leading coefficient, 2 × 3 = 6, and drops it when
    // it is one: 2 × 0.5 is float 1 and leaves x alone.
    QL_CHECK_EQ(describe(new_mul_op({I(2), v("x"), I(3)}).terms), std::string("6 x"));
    QL_CHECK_EQ(describe(new_mul_op({v("x"), I(2), F(0.5)}).terms), std::string("x"));
    QL_CHECK_EQ(describe(new_mul_op({}).terms), std::string(""));
    QL_CHECK_EQ(describe(new_mul_op({v("x"), v("y")}).terms), std::string("x y"));
    QL_CHECK(new_mul_op({v("x")}).kind == CommutativeOpKind::Mul);
    // A zero coefficient is kept: the product [0, x] is zero, not x.
    QL_CHECK_EQ(describe(new_mul_op({I(0), v("x")}).terms), std::string("0 x"));
    // A float zero stays a float coefficient f0, and an integer product 2 × 0 stays integer 0.
    QL_CHECK_EQ(describe(new_mul_op({v("x"), F(0.0)}).terms), std::string("f0 x"));
    QL_CHECK_EQ(describe(new_mul_op({v("x"), I(2), I(0)}).terms), std::string("0 x"));
    // Longer lists: the coefficient first, the constant last, and the lists count their literals.
    QL_CHECK_EQ(describe(new_mul_op({v("x"), I(2), v("y"), v("z")}).terms), std::string("2 x y z"));
    // An explicit coefficient 1 is dropped too.
    QL_CHECK_EQ(describe(new_mul_op({I(1), v("x"), v("y"), v("z")}).terms), std::string("x y z"));
    // 2 + (-2) cancels, leaving the variables.
    QL_CHECK_EQ(describe(new_add_op({v("x"), I(2), v("y"), v("z"), I(-2)}).terms), std::string("x y z"));
    // [1, x, 2, y] ends as x y 3, with one literal counted.
    QL_CHECK_EQ(new_add_op({I(1), v("x"), I(2), v("y")}).terms.literal_count(), 1u);
    QL_CHECK_EQ(new_add_op({v("x"), v("y"), v("z")}).terms.literal_count(), 0u);
    QL_CHECK_EQ(new_mul_op({v("x"), I(0), v("y"), v("z")}).terms.literal_count(), 1u);
    QL_CHECK_EQ(new_mul_op({v("x"), I(3)}).terms.literal_count(), 1u);
}

QL_TEST(algebra_operators_on_unconventional_lists) {
    // Literals in other places than the conventions put them (a decoded or replaced node): the
    // operations behave exactly as stated, without restoring the conventions first.
    Expression s1 = Expression::make(sum({I(2), v("x"), v("y")}));
    Expression s2 = Expression::make(sum({v("z"), I(3)}));
    // s1's literal 2 is taken by moving y to the front, z is appended, and 2 + 3 = 5 goes last,
    // giving y x z 5.
    QL_CHECK_EQ(describe(add(s1, s2)), std::string("+[y x z 5]"));
    Expression s3 = Expression::make(sum({I(1), I(2), v("x")}));
    // The last term of s3 is x, not a literal, so y and 4 are appended and the leading 1 and 2 are
    // left alone.
    QL_CHECK_EQ(describe(add(s3, v("y"))), std::string("+[1 2 x y]"));
    QL_CHECK_EQ(describe(add(s3, I(4))), std::string("+[1 2 x 4]"));
    Expression p1 = Expression::make(product({v("x"), I(2)}));
    // p1 has no leading literal, so 3 goes in front and the trailing 2 stays.
    QL_CHECK_EQ(describe(multiply(p1, I(3))), std::string("*[3 x 2]"));
    Expression p2 = Expression::make(product({I(2), v("a"), v("b")}));
    // p2's coefficient 2 is taken, leaving b a, which is appended to p1's terms; then 2 goes in
    // front, since p1 has no leading literal.
    QL_CHECK_EQ(describe(multiply(p1, p2)), std::string("*[2 x 2 b a]"));
    // An empty product taken as the right-hand factor contributes nothing.
    Expression p0 = Expression::make(product({}));
    QL_CHECK_EQ(describe(multiply(p1, p0)), std::string("*[x 2]"));
    // Merging sums that cancel to nothing leaves an empty sum.
    Expression one = Expression::make(sum({I(1)}));
    Expression minus_one = Expression::make(sum({I(-1)}));
    // 1 + (-1) = 0 is dropped, so no term is left.
    QL_CHECK_EQ(describe(add(one, minus_one)), std::string("+[]"));
}

QL_TEST(algebra_term_list_sharing) {
    // Lists grown from one list never see each other's terms, whichever change they make.
    TermList base{v("a"), v("b")};
    // Each copy grows its own way while base keeps its two terms.
    TermList grown = base;
    grown.push_back(v("c"));
    TermList other = base;
    other.push_back(v("d"));
    QL_CHECK_EQ(describe(base), std::string("a b"));
    QL_CHECK_EQ(describe(grown), std::string("a b c"));
    QL_CHECK_EQ(describe(other), std::string("a b d"));

    TermList with_constant = grown;
    with_constant.push_back(I(1));
    TermList inserted = with_constant;
    // insert(pos, term) places e before the trailing 1, and set replaces the 1 with 9.
    inserted.insert(inserted.size() - 1, v("e"));
    TermList replaced = with_constant;
    replaced.set(replaced.size() - 1, I(9));
    TermList popped = with_constant;
    // pop_back removes the literal, so popped counts none.
    popped.pop_back();
    popped.push_back(v("f"));
    TermList front = with_constant;
    // [a b c 1] becomes [7 a b c 1], then erase(2) drops b and set(1, g) replaces a, giving 7 g c
    // 1 with two literals.
    front.insert(0, I(7));
    front.erase(2);
    front.set(1, v("g"));
    QL_CHECK_EQ(describe(with_constant), std::string("a b c 1"));
    QL_CHECK_EQ(describe(inserted), std::string("a b c e 1"));
    QL_CHECK_EQ(describe(replaced), std::string("a b c 9"));
    QL_CHECK_EQ(describe(popped), std::string("a b c f"));
    QL_CHECK_EQ(describe(front), std::string("7 g c 1"));
    // grown is still unchanged after the changes made on copies of it.
    QL_CHECK_EQ(describe(grown), std::string("a b c"));
    QL_CHECK_EQ(with_constant.literal_count(), std::size_t(1));
    QL_CHECK_EQ(front.literal_count(), std::size_t(2));
    QL_CHECK_EQ(popped.literal_count(), std::size_t(0));
    QL_CHECK_EQ(inserted.to_vector().size(), std::size_t(5));
}

QL_TEST(algebra_sum_shares_its_operand_terms) {
    // s + t appends to the operand's buffer in place: the operand keeps its own terms.
    Expression s = add(v("x"), v("y"));
    // t1 and t2 both extend s, and each must see its own added term alone.
    Expression t1 = add(s, v("z"));
    Expression t2 = add(s, v("w"));
    Expression t3 = add(t1, I(2));
    // u is placed before the trailing 2 of t3.
    Expression t4 = add(t3, v("u"));
    QL_CHECK_EQ(describe(s), std::string("+[x y]"));
    QL_CHECK_EQ(describe(t1), std::string("+[x y z]"));
    QL_CHECK_EQ(describe(t2), std::string("+[x y w]"));
    QL_CHECK_EQ(describe(t3), std::string("+[x y z 2]"));
    QL_CHECK_EQ(describe(t4), std::string("+[x y z u 2]"));
    // Adding t4 to itself repeats its terms and folds 2 + 2 = 4 at the end.
    QL_CHECK_EQ(describe(add(t4, t4)), std::string("+[x y z u x y z u 4]"));
}
