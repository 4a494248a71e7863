/*
 * Rewrites an expression or condition tree through a Replacer, using a work loop in place of
 * recursion. ReplaceWalk pops tasks from a stack. A visit asks the rule about the node and keeps a
 * changed answer as that node's value. Otherwise it schedules the node's finish below visits of
 * its parts. A finish takes the parts' values off the value stack and rebuilds the node through
 * the model's constructors. Data fixed before the parts are walked, namely a reduction's replaced
 * index or a subscript's replaced variable, waits on the rebuild stack until the finish.
 */
#include "model/analysis/replace.hpp"

#include <optional>
#include <variant>
#include <vector>

#include "model/expression/array_length.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/equality.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"

namespace quenlith::model {

namespace {

using Value = std::variant<Expression, ConditionalExpr>;

// Returned when the subscripted variable is itself a subscript, the case left after placeholder,
// element and decision variable.
Error nested_subscript_error() {
    return Error{ErrorKind::Internal,
                 "internal error: entered unreachable code: Subscripted variable with subscript is not supported"};
}

// The walk keeps its own stacks, so trees of any depth are rewritten without deep recursion: a task
// stack (visit a node, or finish rebuilding one once its parts are done), the values of finished parts,
// and per node being rebuilt where its parts' values begin and what was replaced before its parts.
class ReplaceWalk {
public:
    // Only a reference to the rule is held, so the rule must outlive the walk.
    explicit ReplaceWalk(Replacer& r) : r_(r) {}

    Result<Expression> expression(const Expression& e) {
        // Once the task stack empties, the root's value is the last one left on the value stack.
        QL_TRY_ASSIGN(Value v, run(Task{Task::VisitExpr, &e}));
        return std::get<Expression>(std::move(v));
    }
    Result<ConditionalExpr> condition(const ConditionalExpr& c) {
        QL_TRY_ASSIGN(Value v, run(Task{Task::VisitCond, &c}));
        return std::get<ConditionalExpr>(std::move(v));
    }

private:
    struct Task {
        // Visit tags ask the rule about a node. Finish tags rebuild the node from the values its
        // parts left.
        enum Tag : std::uint8_t { VisitExpr, VisitCond, FinishExpr, FinishCond } tag;
        // Points into the input tree, which must stay alive for the whole run.
        const void* p;
    };
    struct Rebuild {
        std::size_t base;  // where the values of the node's parts begin
        // Set only for reduction nodes: the index already replaced by the rule.
        std::optional<Element> index;
        // Set only for subscript nodes: the variable already replaced by the rule.
        std::optional<SubscriptedVariable> variable;
    };

    Result<Value> run(Task first) {
        tasks_.push_back(first);
        while (!tasks_.empty()) {
            Task t = tasks_.back();
            tasks_.pop_back();
            Status s = step(t);
            // The first failing step ends the run with its error. The stacks are left as they are;
            // each public entry builds a fresh ReplaceWalk.
            if (!s.ok()) return std::move(s).error();
        }
        Value v = std::move(values_.back());
        values_.pop_back();
        return v;
    }

    Status step(const Task& t) {
        switch (t.tag) {
        case Task::VisitExpr: return visit(*static_cast<const Expression*>(t.p));
        case Task::VisitCond: return visit(*static_cast<const ConditionalExpr*>(t.p));
        case Task::FinishExpr: return finish(*static_cast<const Expression*>(t.p));
        case Task::FinishCond: return finish(*static_cast<const ConditionalExpr*>(t.p));
        }
        return ok_status();
    }

    void push_task(Task::Tag tag, const void* p) { tasks_.push_back(Task{tag, p}); }
    // Parts are pushed last-first, after the node's finish, so that they are done in their order.
    void begin_rebuild(Task::Tag finish, const void* node, Rebuild rebuild = {}) {
        // The base is taken before any part is visited, so the finish takes exactly the values the
        // parts pushed. For example, a binary node seen while three values are stacked gets base
        // 3, and its left and right values become entries 3 and 4.
        rebuild.base = values_.size();
        // Rebuilds form a stack that matches the finishes: a node's finish runs after all of its
        // parts' finishes, so the top entry is its own.
        rebuilds_.push_back(std::move(rebuild));
        push_task(finish, node);
    }

    // Elements and decision variables count as leaves here, so their sets, shapes and bounds are
    // never visited by this walk.
    static bool is_leaf(const Expression& e) {
        switch (e.variant()) {
        case Expression::NumberLit:
        case Expression::Placeholder:
        case Expression::Element:
        case Expression::DecisionVar: return true;
        default: return false;
        }
    }

    // Whether the rule's answer equals the node. The rule usually gives the node itself back: that
    // is equal unless a NaN literal hides in it, which the node's hash (made once per node) tells.
    // Comparing the node with itself instead would walk its whole subtree at every level.
    static bool unchanged(const Expression& answer, const Expression& e) {
        // The rule's answer is a different node object, so only the full structural comparison can
        // tell.
        if (&answer.node() != &e.node()) return eq_expression(answer, e);
        // Called for its effect: hashing fills in the holds_nan flag read on the next line.
        e.hash();
        return !e.node().holds_nan;
    }
    static bool unchanged(const ConditionalExpr& answer, const ConditionalExpr& c) {
        if (&answer.node() != &c.node()) return eq_condition(answer, c);
        c.hash();
        return !c.node().holds_nan;
    }

    Status visit(const Expression& e) {
        // The rule is asked about every node before any of its parts.
        Result<Expression> r = r_.node(e);
        if (is_leaf(e)) {
            if (!r.ok()) return std::move(r).error();
            values_.push_back(std::move(r).value());
            return ok_status();
        }
        // A changed answer takes the node's place as it is, and its parts are not visited.
        if (r.ok() && !unchanged(r.value(), e)) {
            values_.push_back(std::move(r).value());
            return ok_status();
        }
        // Other failures are ignored, and the node is rebuilt from its parts as if it were
        // unchanged.
        if (!r.ok() && r_.must_propagate(r.error())) return std::move(r).error();
        // Unchanged, or the rule failed: rebuild from the parts.
        switch (e.variant()) {
        case Expression::UnaryOp:
            begin_rebuild(Task::FinishExpr, &e);
            push_task(Task::VisitExpr, &e.get<UnaryOp>().operand);
            break;
        case Expression::BinaryOp:
            begin_rebuild(Task::FinishExpr, &e);
            push_task(Task::VisitExpr, &e.get<BinaryOp>().right);
            // Right is pushed before left, so left is popped first and its value sits at parts[0].
            push_task(Task::VisitExpr, &e.get<BinaryOp>().left);
            break;
        case Expression::CommutativeOp: {
            begin_rebuild(Task::FinishExpr, &e);
            const TermList& terms = e.get<CommutativeOp>().terms;
            // `k-- > 0` counts from size−1 down to 0 and pushes nothing for an empty list.
            for (std::size_t k = terms.size(); k-- > 0;) push_task(Task::VisitExpr, &terms[k]);
            break;
        }
        case Expression::ReductionOp: {
            const ReductionOp& op = e.get<ReductionOp>();
            // The index is replaced once here and is not walked. If the rule fails on it, the walk
            // ends.
            QL_TRY_ASSIGN(Element index, r_.element(*op.index));
            // The base of 0 is a placeholder; begin_rebuild overwrites it.
            begin_rebuild(Task::FinishExpr, &e, Rebuild{0, std::move(index), std::nullopt});
            push_task(Task::VisitExpr, &op.operand);
            // The condition is pushed last, so it is visited first. The parts are then [condition,
            // operand], or just [operand] when there is no condition.
            if (op.condition) push_task(Task::VisitCond, &*op.condition);
            break;
        }
        case Expression::Subscript: {
            const Subscript& s = e.get<Subscript>();
            // The variable is replaced before the subscripts are visited, and it waits in the
            // Rebuild.
            QL_TRY_ASSIGN(SubscriptedVariable variable, replace_variable(s.variable));
            begin_rebuild(Task::FinishExpr, &e, Rebuild{0, std::nullopt, std::move(variable)});
            for (std::size_t k = s.subscripts.size(); k-- > 0;) push_task(Task::VisitExpr, &s.subscripts[k]);
            break;
        }
        case Expression::ArrayLength: {
            // An array length schedules no finish: its value is pushed at once.
            QL_TRY_ASSIGN(Expression rebuilt, replace_array_length(e));
            values_.push_back(std::move(rebuilt));
            break;
        }
        default: break;
        }
        return ok_status();
    }

    Status visit(const ConditionalExpr& c) {
        Result<ConditionalExpr> r = r_.condition(c);
        // Conditions are never leaves, so a failure here can be ignored unless must_propagate says
        // otherwise.
        if (r.ok() && !unchanged(r.value(), c)) {
            values_.push_back(std::move(r).value());
            return ok_status();
        }
        if (!r.ok() && r_.must_propagate(r.error())) return std::move(r).error();
        begin_rebuild(Task::FinishCond, &c);
        if (const CompareOp* cmp = c.get_if<CompareOp>()) {
            push_task(Task::VisitExpr, &cmp->right);
            push_task(Task::VisitExpr, &cmp->left);
        } else {
            const auto& terms = c.get<LogicalOp>().terms;
            for (std::size_t k = terms.size(); k-- > 0;) push_task(Task::VisitCond, &terms[k]);
        }
        return ok_status();
    }

    // The values of the node's parts, taken off the value stack.
    std::vector<Value> take_parts(const Rebuild& rb) {
        // Values from the base up are moved out, then resize drops the moved-from slots.
        std::vector<Value> parts(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(rb.base)),
                                 std::make_move_iterator(values_.end()));
        values_.resize(rb.base);
        return parts;
    }
    static Expression& expr(Value& v) { return std::get<Expression>(v); }

    Status finish(const Expression& e) {
        Rebuild rb = std::move(rebuilds_.back());
        rebuilds_.pop_back();
        std::vector<Value> parts = take_parts(rb);
        switch (e.variant()) {
        case Expression::UnaryOp: {
            // check_unary_operand may reject the new operand, and that error ends the walk.
            QL_TRY_ASSIGN(UnaryOp op, check_unary_operand(e.get<UnaryOp>().kind, std::move(expr(parts[0]))));
            values_.push_back(Expression::make(std::move(op)));
            break;
        }
        case Expression::BinaryOp:
            // The checks of the power and modulo operators are not run again.
            values_.push_back(Expression::make(
                new_binary_op(e.get<BinaryOp>().kind, std::move(expr(parts[0])), std::move(expr(parts[1])))));
            break;
        case Expression::CommutativeOp: {
            // Nothing is folded, flattened or removed.
            std::vector<Expression> terms;
            terms.reserve(parts.size());
            for (Value& v : parts) terms.push_back(std::move(expr(v)));
            values_.push_back(Expression::make(
                CommutativeOp{TermList(std::move(terms)), std::nullopt, e.get<CommutativeOp>().kind}));
            break;
        }
        case Expression::ReductionOp: {
            const ReductionOp& op = e.get<ReductionOp>();
            std::optional<ConditionalExpr> condition;
            // parts[0] is the condition only when the original reduction had one; the operand is
            // always the last part.
            if (op.condition) condition = std::get<ConditionalExpr>(std::move(parts[0]));
            QL_TRY_ASSIGN(ReductionOp rebuilt, new_reduction_node(op.kind, std::move(*rb.index), std::move(condition),
                                                                  std::move(expr(parts.back()))));
            values_.push_back(Expression::make(std::move(rebuilt)));
            break;
        }
        case Expression::Subscript: {
            std::vector<Expression> subscripts;
            subscripts.reserve(parts.size());
            for (Value& v : parts) subscripts.push_back(std::move(expr(v)));
            // The rebuilt subscripts are validated first, then combined with the replaced
            // variable, then turned back into an expression.
            QL_TRY_ASSIGN(subscripts, validate_subscripts(std::move(subscripts)));
            QL_TRY_ASSIGN(Subscript s, new_subscript(std::move(*rb.variable), std::move(subscripts)));
            QL_TRY_ASSIGN(Expression rebuilt, subscript_to_expression(s));
            values_.push_back(std::move(rebuilt));
            break;
        }
        default: break;
        }
        return ok_status();
    }

    Status finish(const ConditionalExpr& c) {
        Rebuild rb = std::move(rebuilds_.back());
        rebuilds_.pop_back();
        std::vector<Value> parts = take_parts(rb);
        if (const CompareOp* cmp = c.get_if<CompareOp>()) {
            values_.push_back(ConditionalExpr::make(
                new_compare_op(cmp->kind, std::move(expr(parts[0])), std::move(expr(parts[1])))));
        } else {
            std::vector<ConditionalExpr> terms;
            terms.reserve(parts.size());
            for (Value& v : parts) terms.push_back(std::get<ConditionalExpr>(std::move(v)));
            LogicalOpKind kind = c.get<LogicalOp>().kind;
            values_.push_back(ConditionalExpr::make(LogicalOp{std::move(terms), std::nullopt, kind}));
        }
        return ok_status();
    }

    // A subscripted variable goes to the rule as itself and is not walked further.
    Result<SubscriptedVariable> replace_variable(const SubscriptedVariable& v) {
        // Each branch passes the inner record to the matching rule call and wraps the answer back
        // into a subscripted variable.
        if (const Box<Placeholder>* p = std::get_if<Box<Placeholder>>(&v)) {
            QL_TRY_ASSIGN(Placeholder replaced, r_.placeholder(p->get()));
            return placeholder_to_subscripted_variable(std::move(replaced));
        }
        if (const Box<Element>* el = std::get_if<Box<Element>>(&v)) {
            QL_TRY_ASSIGN(Element replaced, r_.element(el->get()));
            return element_to_subscripted_variable(std::move(replaced));
        }
        if (const Box<DecisionVar>* d = std::get_if<Box<DecisionVar>>(&v)) {
            QL_TRY_ASSIGN(DecisionVar replaced, r_.decision_var(d->get()));
            return decision_var_to_subscripted_variable(std::move(replaced));
        }
        return nested_subscript_error();
    }

    // An array length's array goes to the rule as itself; an equal array keeps the node as it is (its
    // texts included), another one is measured anew along the same axis.
    Result<Expression> replace_array_length(const Expression& e) {
        const ArrayLength& a = e.get<ArrayLength>();
        ArrayLengthTarget array = a.array;
        // `same` records whether the rule's answer structurally equals the original array.
        bool same = false;
        if (const Box<Placeholder>* p = std::get_if<Box<Placeholder>>(&a.array)) {
            QL_TRY_ASSIGN(Placeholder replaced, r_.placeholder(p->get()));
            same = eq_placeholder(replaced, p->get());
            QL_TRY_ASSIGN(array, placeholder_to_array_target(std::move(replaced)));
        } else if (const Box<Element>* el = std::get_if<Box<Element>>(&a.array)) {
            QL_TRY_ASSIGN(Element replaced, r_.element(el->get()));
            same = eq_element(replaced, el->get());
            QL_TRY_ASSIGN(array, element_to_array_target(std::move(replaced)));
        } else {
            const Subscript& s = std::get<Box<Subscript>>(a.array).get();
            QL_TRY_ASSIGN(Subscript replaced, r_.subscript(s));
            same = eq_subscript(replaced, s);
            QL_TRY_ASSIGN(array, subscript_to_array_target(std::move(replaced)));
        }
        // Returns the original node handle, which keeps its LaTeX and description texts.
        if (same) return e;
        // The axis is kept, and both texts are left empty.
        QL_TRY_ASSIGN(ArrayLength rebuilt, new_array_length(std::move(array), a.axis, std::nullopt, std::nullopt));
        return Expression::make(std::move(rebuilt));
    }

    Replacer& r_;
    // Pending visits and finishes, taken from the back.
    std::vector<Task> tasks_;
    // Finished values of nodes whose parent has not yet been rebuilt.
    std::vector<Value> values_;
    // One entry for each node whose finish is still pending.
    std::vector<Rebuild> rebuilds_;
};

}  // namespace

Result<Expression> replace_expression(Replacer& replacer, const Expression& e) {
    // A new walk for each call, so every call starts with empty stacks.
    return ReplaceWalk(replacer).expression(e);
}

Result<ConditionalExpr> replace_condition(Replacer& replacer, const ConditionalExpr& c) {
    return ReplaceWalk(replacer).condition(c);
}

}  // namespace quenlith::model
