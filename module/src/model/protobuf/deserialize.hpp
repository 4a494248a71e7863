#pragma once
// The reader of the Protocol Buffers format. Bytes are untrusted: the whole buffer is validated
// against the schema first, then every node is rebuilt through the same checked constructors the
// Python classes use, so a decoded model obeys the same rules as one built by hand. Failures found in
// the bytes are ProtobufDeserialization errors; a constructor's own failure passes through with its
// own kind. Each node id of a table is rebuilt once and shared, a reference cycle is refused, and so is
// a chain of nodes too deep to rebuild.
#include <string_view>
#include <variant>

#include "model/core/result.hpp"
#include "model/expression/expression.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::model::protobuf {

using DecodedObject = std::variant<Problem, Constraint, CustomPenaltyTerm, Expression, ConditionalExpr>;

Result<DecodedObject> deserialize(std::string_view bytes);

}  // namespace quenlith::model::protobuf
