#pragma once
// The encoder of expression trees into a node table: every node becomes its node message, children
// before parents, each distinct one entered once; a record reached through many parents is encoded
// once per table. Trees of any depth are walked with an explicit stack.
#include <memory>

#include "model/core/result.hpp"
#include "model/expression/expression.hpp"
#include "model/protobuf/node_table.hpp"

namespace quenlith::model::protobuf {

class Encoder {
public:
    explicit Encoder(NodeTable& table);
    ~Encoder();

    // Forgets the records of the last table, for a new one.
    void reset();

    // The id of the root's node in the table. Fails only for a tree too deep to rewrite
    // (RecursionError) and for an element whose set has no form in the format (a subscripted
    // decision variable).
    Result<NodeTable::Id> encode(const ExprNode& node);
    Result<NodeTable::Id> encode(const CondNode& node);
    Result<NodeTable::Id> encode(const Element& element);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quenlith::model::protobuf
