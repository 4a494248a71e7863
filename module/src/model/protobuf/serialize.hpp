#pragma once
// The writer of the Protocol Buffers format: every object becomes one `Header` message whose
// expressions are tables of interned nodes. Each distinct node message is stored once per table and
// parents refer to children by position, so a subtree used many times costs one entry. Every `id`
// field gets a fresh random UUID, so two calls on the same object give different bytes; map entries
// are written in name order, so equal models give equal bytes apart from those ids.
#include <string>
#include <vector>

#include "model/core/result.hpp"
#include "model/expression/expression.hpp"
#include "model/problem/forall.hpp"
#include "model/problem/problem.hpp"
#include "model/protobuf/encoded_message.hpp"

namespace quenlith::model::protobuf {

// The Header whose body is an `Expr` holding the expression or the condition. Fails only
// for a tree too deep to rewrite (RecursionError) and for an element whose set has no form in the
// format (a subscripted decision variable).
Result<EncodedMessage> serialize_expression(const Expression& e);
Result<EncodedMessage> serialize_condition(const ConditionalExpr& c);
Result<EncodedMessage> serialize_problem(const Problem& p);
Result<EncodedMessage> serialize_constraint(const Constraint& c);
Result<EncodedMessage> serialize_custom_penalty_term(const CustomPenaltyTerm& t);

}  // namespace quenlith::model::protobuf
