#include "model/analysis/degree.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace quenlith::model {

namespace {

constexpr double kNoDegree = -std::numeric_limits<double>::infinity();

// A node's degree, the highest degree inside it (itself included) and whether any node inside it is
// dynamic: all three depend on the node alone, so a node shared by several parents is computed once.
// Maxima follow IEEE maxNum (std::fmax): a NaN on one side gives the other side.
Degree leaf(double degree) { return Degree{degree, degree, false}; }

double literal_value(const Expression& e) { return e.get<NumericValue>().as_double(); }

// The factor by which a product multiplies its operand's degree: the length of a range with two literal
// bounds; none (dynamic) for any other set.
bool literal_range_length(const Element& index, double& length) {
    const Range* r = std::get_if<Range>(&index.belong_to);
    if (!r || !r->start.is_number() || !r->end.is_number()) return false;
    length = literal_value(r->end) - literal_value(r->start);
    return true;
}

struct Frame {
    const Expression* e;
    bool expanded;
};

class DegreeWalk {
public:
    Degree run(const Expression& root) {
        frames_.push_back({&root, false});
        while (!frames_.empty()) {
            Frame f = frames_.back();
            frames_.pop_back();
            if (f.expanded) finish(*f.e);
            else start(*f.e);
        }
        return results_.back();
    }

private:
    bool shared(const Expression& e) const { return e.ptr().use_count() > 1; }

    // Pushes the node's result at once, or its children and then its completion.
    void start(const Expression& e) {
        switch (e.variant()) {
        case Expression::NumberLit:
        case Expression::Placeholder:
        case Expression::Element:
        case Expression::ArrayLength:
        case Expression::UnaryOp:  // never holds a decision variable; its operand is not looked at
            results_.push_back(leaf(0.0));
            return;
        case Expression::DecisionVar: results_.push_back(leaf(1.0)); return;
        case Expression::Subscript: {
            bool var = std::holds_alternative<Box<DecisionVar>>(e.get<Subscript>().variable);
            results_.push_back(leaf(var ? 1.0 : 0.0));
            return;
        }
        default: break;
        }
        if (shared(e)) {
            auto it = memo_.find(&e.node());
            if (it != memo_.end()) {
                results_.push_back(it->second);
                return;
            }
        }
        frames_.push_back({&e, true});
        switch (e.variant()) {
        case Expression::BinaryOp: {
            const BinaryOp& b = e.get<BinaryOp>();
            if (b.kind == BinaryOpKind::Mod) frames_.push_back({&b.right, false});
            frames_.push_back({&b.left, false});  // a power's exponent is never visited
            break;
        }
        case Expression::CommutativeOp: {
            const TermList& terms = e.get<CommutativeOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) frames_.push_back({&terms[i], false});
            break;
        }
        case Expression::ReductionOp: frames_.push_back({&e.get<ReductionOp>().operand, false}); break;
        default: break;
        }
    }

    Degree pop() {
        Degree d = results_.back();
        results_.pop_back();
        return d;
    }

    void finish(const Expression& e) {
        Degree d;
        switch (e.variant()) {
        case Expression::BinaryOp: {
            const BinaryOp& b = e.get<BinaryOp>();
            if (b.kind == BinaryOpKind::Mod) {
                // The divisor's degree is the node's; the dividend reaches only the maximum and the flag.
                Degree right = pop();
                Degree left = pop();
                d = Degree{right.degree, std::fmax(left.max_degree, right.max_degree), left.dynamic || right.dynamic};
            } else {
                d = pop();
                if (b.right.is_number()) d.degree *= literal_value(b.right);
                else d.dynamic = true;
                d.max_degree = std::fmax(d.max_degree, d.degree);
            }
            break;
        }
        case Expression::CommutativeOp: {
            const CommutativeOp& op = e.get<CommutativeOp>();
            std::size_t n = op.terms.size();
            bool product = op.kind == CommutativeOpKind::Mul;
            d = Degree{product ? 0.0 : kNoDegree, kNoDegree, false};
            // The terms' results lie on the stack in term order, the last term on top.
            for (std::size_t k = results_.size() - n; k < results_.size(); ++k) {
                const Degree& t = results_[k];
                d.degree = product ? d.degree + t.degree : std::fmax(d.degree, t.degree);
                d.max_degree = std::fmax(d.max_degree, t.max_degree);
                d.dynamic = d.dynamic || t.dynamic;
            }
            results_.resize(results_.size() - n);
            d.max_degree = std::fmax(d.max_degree, d.degree);
            break;
        }
        case Expression::ReductionOp: {
            const ReductionOp& r = e.get<ReductionOp>();
            d = pop();
            if (r.kind == ReductionOpKind::Prod) {
                double length = 0.0;
                if (literal_range_length(*r.index, length)) d.degree *= length;
                else d.dynamic = true;
            }
            d.max_degree = std::fmax(d.max_degree, d.degree);
            break;
        }
        default: break;
        }
        if (shared(e)) memo_.emplace(&e.node(), d);
        results_.push_back(d);
    }

    std::vector<Frame> frames_;
    std::vector<Degree> results_;
    std::unordered_map<const ExprNode*, Degree> memo_;
};

}  // namespace

Degree analyse_degree(const Expression& e) { return DegreeWalk().run(e); }

bool is_linear(const Degree& d) { return d.max_degree == 1.0 && !d.dynamic; }
bool is_quadratic(const Degree& d) { return d.max_degree == 2.0 && !d.dynamic; }
bool is_higher_order(const Degree& d) { return d.max_degree > 2.0 && !d.dynamic; }
bool is_dynamic_degree(const Degree& d) { return d.dynamic; }

}  // namespace quenlith::model
