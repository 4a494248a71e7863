#pragma once
// Decision variables: their records, bounds and the checks that tie bounds to shapes, and the
// dummy-indexed variables that slicing makes. (Their division rules live in decision_var_division.)
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/expression/decision_var_division.hpp"
#include "model/expression/expression.hpp"

namespace quenlith::model {

// ---- bounds ---------------------------------------------------------------------------------------

DecisionVarBound expression_to_bound(Expression e);
// A placeholder with dimensions; a scalar one is no array bound ("the placeholder is a scalar").
// Given as its node, the placeholder is shared, not copied.
Result<DecisionVarBound> placeholder_to_bound(Box<Placeholder> p);
// A subscripted placeholder with dimensions left.
Result<DecisionVarBound> subscript_to_bound(Subscript s);
// 0 for an expression, the placeholder's ndim, or the dimensions a subscript leaves open.
std::uint64_t bound_ndim(const DecisionVarBound& b);

// "an integer variable", "a semi-continuous variable", ... as the bound-dimension messages name it.
const char* decision_var_phrase(DecisionVarKind kind);
// A bound must be scalar or have exactly the variable's dimensionality; the lower bound is checked
// first.
Status check_bound_ndim(DecisionVarKind kind, std::uint64_t ndim, const DecisionVarBound& lower,
                        const DecisionVarBound& upper);

// ---- construction ---------------------------------------------------------------------------------

DecisionVar new_binary_var(std::string name, std::vector<Expression> shape, OptText latex, OptText description);
// A variable of any kind with user bounds (the Binary kind gets the fixed bounds 0 and 1 and
// ignores the given ones).
Result<DecisionVar> new_decision_var(DecisionVarKind kind, std::string name, std::vector<Expression> shape,
                                     DecisionVarBound lower, DecisionVarBound upper, OptText latex,
                                     OptText description);
Result<DecisionVar> new_integer_var(std::string name, std::vector<Expression> shape, DecisionVarBound lower,
                                    DecisionVarBound upper, OptText latex, OptText description);
Result<DecisionVar> new_continuous_var(std::string name, std::vector<Expression> shape, DecisionVarBound lower,
                                       DecisionVarBound upper, OptText latex, OptText description);
Result<DecisionVar> new_semi_continuous_var(std::string name, std::vector<Expression> shape,
                                            DecisionVarBound lower, DecisionVarBound upper, OptText latex,
                                            OptText description);

// The description, or the empty text when none is set.
std::string decision_var_description(const DecisionVar& v);

// ---- slicing --------------------------------------------------------------------------------------

// One position of a decision variable's subscript as the slicing builder takes it: the bounds of a
// slice, each already converted (absent for None, or the conversion's error, which is reported only
// when the builder reaches that bound), or a plain subscript expression.
struct SliceBounds {
    Result<std::optional<Expression>> start;
    Result<std::optional<Expression>> stop;
    Result<std::optional<Expression>> step;
};
using DummyItem = std::variant<SliceBounds, Expression>;

// Gives every slice a fresh scalar dummy element over the slice's range, in the order of the items.
Result<DummyIndexedVar> new_dummy_indexed_var(DecisionVar v, std::vector<DummyItem> items);
// The subscript of the variable that the dummy elements stand in.
Result<Subscript> dummy_indexed_var_to_subscript(const DummyIndexedVar& d);

}  // namespace quenlith::model
