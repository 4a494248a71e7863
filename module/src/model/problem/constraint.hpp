#pragma once
// A constraint: one named equality or non-strict inequality between two expressions, optionally
// quantified by a forall list. Every producer (the Python constructor, replace, the file converters,
// the Protocol Buffers reader) makes the record through build_constraint, so every stored constraint
// holds a decision variable on at least one side.
#include <cstdint>
#include <optional>
#include <string>

#include "model/expression/expression.hpp"
#include "model/problem/forall.hpp"

namespace quenlith::model {

// The comparison that joins the two sides; the numbers are those of the Python class and the wire.
enum class ConstraintSense : std::uint8_t { Equal = 0, LessThanEqual = 1, GreaterThanEqual = 2 };

struct Constraint {
    std::string name;
    ForallList forall;  // empty when the constraint is not quantified
    Expression left;
    Expression right;
    ConstraintSense sense = ConstraintSense::Equal;
};

// The sense of a comparison kind, or nothing for NotEqual, LessThan and GreaterThan.
std::optional<ConstraintSense> constraint_sense_of(ComparisonOpKind kind);

// The record, or ModelingError "Constraint expression does not contain a decision variable" when
// neither side holds one. Nothing else is checked: not the forall list against the sides.
Result<Constraint> build_constraint(std::string name, ConstraintSense sense, Expression left, Expression right,
                                    ForallList forall);

// What the Python constructor does once its arguments are converted, in this order: the forall scope
// check over the whole condition (ModelingError with the forall texts), the comparison kind (only ==,
// <= and >=; ModelingError "Invalid constraint -- conditional must be ..." otherwise), then
// build_constraint.
Result<Constraint> new_constraint(std::string name, const ConditionalExpr& condition, ForallList forall);

// The comparison the constraint stands for, with no LaTeX text of its own.
ConditionalExpr rebuild_comparison(const Constraint& c);

}  // namespace quenlith::model
