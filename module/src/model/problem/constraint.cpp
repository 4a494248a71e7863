/*
 * Turns a comparison into a stored constraint and back. new_constraint checks the forall scope
 * over the whole condition, maps the comparison kind to a sense through constraint_sense_of, and
 * passes copies of both sides to build_constraint. build_constraint is the only step here that
 * requires a decision variable. rebuild_comparison goes the other way and makes a fresh condition
 * from the stored sense and sides.
 */
#include "model/problem/constraint.hpp"

#include "model/analysis/element_collector.hpp"
#include "model/expression/builders.hpp"
#include "model/problem/forall_scope.hpp"

namespace quenlith::model {

// NotEqual and the strict comparisons fall to the default and yield nothing, which new_constraint
// reports as an invalid constraint.
std::optional<ConstraintSense> constraint_sense_of(ComparisonOpKind kind) {
    switch (kind) {
    case ComparisonOpKind::Equal: return ConstraintSense::Equal;
    case ComparisonOpKind::LessThanEqual: return ConstraintSense::LessThanEqual;
    case ComparisonOpKind::GreaterThanEqual: return ConstraintSense::GreaterThanEqual;
    default: return std::nullopt;
    }
}

Result<Constraint> build_constraint(std::string name, ConstraintSense sense, Expression left, Expression right,
                                    ForallList forall) {
    // A decision variable on one side is enough: a variable compared with a literal passes, but a
    // literal compared with a literal fails.
    if (!contains_decision_var(left) && !contains_decision_var(right))
        return modeling_error("Constraint expression does not contain a decision variable");
    return Constraint{std::move(name), std::move(forall), std::move(left), std::move(right), sense};
}

Result<Constraint> new_constraint(std::string name, const ConditionalExpr& condition, ForallList forall) {
    {
        ConditionElements sets = collect_condition_elements(condition);
        if (auto e = check_forall_scope(forall, sets.bound, sets.free)) return format_forall_error(*e);
    }
    const CompareOp* cmp = condition.get_if<CompareOp>();
    std::optional<ConstraintSense> sense = cmp ? constraint_sense_of(cmp->kind) : std::nullopt;
    if (!sense)
        return modeling_error(
            "Invalid constraint -- conditional must be a valid equality or non-strict inequality (==, >=, or <= only)");
    // The sides are copied out of the borrowed condition, which stays unchanged.
    return build_constraint(std::move(name), *sense, cmp->left, cmp->right, std::move(forall));
}

ConditionalExpr rebuild_comparison(const Constraint& c) {
    switch (c.sense) {
    case ConstraintSense::LessThanEqual: return new_less_than_equal_condition(c.left, c.right);
    case ConstraintSense::GreaterThanEqual: return new_greater_than_equal_condition(c.left, c.right);
    // Equal breaks out instead of returning, so the final return also covers any value outside the
    // three named senses.
    case ConstraintSense::Equal: break;
    }
    return new_equal_condition(c.left, c.right);
}

}  // namespace quenlith::model
