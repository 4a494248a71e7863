/*
 * Serialises expressions, conditions, constraints, custom penalty terms and problems into Protocol
 * Buffers messages, each wrapped in a Header. Each public function makes a fresh MessageWriter.
 * Its methods encode nodes through the encoder into one shared node table, then write the
 * message's own fields around that table's entries. in_header adds an id, the schema version and
 * the body under its oneof field. Every failed encode returns its error at once. Because start
 * resets the shared table, each message must be finished before the next start.
 */
#include "model/protobuf/serialize.hpp"

#include <utility>

#include "model/core/random_id.hpp"
#include "model/protobuf/encoder.hpp"
#include "model/protobuf/node_table.hpp"
#include "model/protobuf/wire_writer.hpp"

namespace quenlith::model::protobuf {

namespace {

// The state of one call: a node table and its encoder, reused table after table. A problem with
// thousands of constraints writes thousands of small tables, and fresh tables cost more to set up
// than to fill.
class MessageWriter {
public:
    template <class Node>
    Result<EncodedMessage> expr(const Node& root) {
        // Resets the shared table and encoder under expr_nodes, so nodes from the previous table
        // are gone. Callers must take the result before encoding the next part.
        start(expr::expr_nodes);
        auto root_id = encoder_.encode(root);
        if (!root_id.ok()) return root_id.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(expr::id, new_uuid_v4());
        w.varint_if_set(expr::root_id, root_id.value());
        out.append(table_.entries());
        return out;
    }

    Result<EncodedMessage> forall(const ForallList& forall) {
        start(forall_list::expr_nodes);
        EncodedMessage out;
        // All elements and conditions of the list encode into the one table started above, so a
        // single expr_nodes block follows the indices.
        for (const IndexItem& entry : forall) {
            auto element_id = encoder_.encode(entry.element.get());
            if (!element_id.ok()) return element_id.error();
            // item_ is reused for every entry. It holds one Index message, which is then written
            // as length-delimited bytes under indices.
            item_.clear();
            WireWriter w(item_);
            w.varint_if_set(index::element_id, element_id.value());
            if (entry.condition) {
                auto condition_id = encoder_.encode(entry.condition->node());
                if (!condition_id.ok()) return condition_id.error();
                w.varint(index::condition_id, condition_id.value());  // present even when 0
            }
            out.writer().bytes(forall_list::indices, item_.view());
        }
        // The table comes after every index, so it holds the nodes of all elements and conditions.
        out.append(table_.entries());
        return out;
    }

    Result<EncodedMessage> constraint(const Constraint& c) {
        // Left, right and forall each restart the shared table. Each result is complete before the
        // next call, so this order is safe as long as the results are kept.
        auto left = expr(c.left.node());
        if (!left.ok()) return left.error();
        auto right = expr(c.right.node());
        if (!right.ok()) return right.error();
        auto all = forall(c.forall);
        if (!all.ok()) return all.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(constraint::id, new_uuid_v4());
        w.string_if_set(constraint::name, c.name);
        // The wire number is the ConstraintSense number plus one: EQUAL, numbered 0, is written as
        // 1, and LESS_THAN_EQUAL (1) as 2.
        w.varint(constraint::sense, static_cast<std::uint64_t>(c.sense) + constraint::sense_offset);
        out.append_message(constraint::left, std::move(left).value());
        out.append_message(constraint::right, std::move(right).value());
        out.append_message(constraint::forall_list, std::move(all).value());  // present also when the list is empty
        return out;
    }

    Result<EncodedMessage> penalty(const CustomPenaltyTerm& t) {
        auto term = expr(t.expression.node());
        if (!term.ok()) return term.error();
        auto all = forall(t.forall);
        if (!all.ok()) return all.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(custom_penalty_term::id, new_uuid_v4());
        w.string_if_set(custom_penalty_term::name, t.name);
        out.append_message(custom_penalty_term::term, std::move(term).value());
        out.append_message(custom_penalty_term::forall_list, std::move(all).value());
        return out;
    }

    Result<EncodedMessage> problem(const Problem& p) {
        auto objective = expr(p.objective.node());
        if (!objective.ok()) return objective.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(problem::id, new_uuid_v4());
        w.string_if_set(problem::name, p.name);
        // Any sense other than Minimize is written as MAXIMIZE.
        w.varint(problem::sense, p.sense == ProblemSense::Minimize ? problem::sense_minimize : problem::sense_maximize);
        out.append_message(problem::objective_function, std::move(objective).value());
        // The maps are ordered by name, so equal problems give equal bytes apart from their ids.
        for (const auto& [name, c] : p.constraints) {
            // constraint calls expr and forall, which reset the shared table. The objective was
            // already moved into out, so it is unaffected.
            auto message = constraint(c);
            if (!message.ok()) return message.error();
            append_map_entry(out, problem::constraints, name, std::move(message).value());
        }
        for (const auto& [name, t] : p.custom_penalty_terms) {
            auto message = penalty(t);
            if (!message.ok()) return message.error();
            append_map_entry(out, problem::custom_penalty_terms, name, std::move(message).value());
        }
        return out;
    }

private:
    // Clears both together, so the encoder gives ids that match the table it fills.
    void start(std::uint32_t field) {
        table_.reset(field);
        encoder_.reset();
    }

    // One map entry: the key (left out when empty) and the value message (never all defaults here:
    // it always carries an id).
    static void append_map_entry(EncodedMessage& out, std::uint32_t field, const std::string& key,
                                 EncodedMessage value) {
        EncodedMessage entry;
        entry.writer().string_if_set(map_entry::key, key);
        entry.append_message(map_entry::value<>, std::move(value));
        out.append_message(field, std::move(entry));
    }

    NodeTable table_;
    // The encoder is bound to table_, which is declared above it and so constructed first.
    // Reordering these members would bind it to an unbuilt table.
    Encoder encoder_{table_};
    ByteBuffer item_;
};

// Wraps an encoded body into a Header: fresh id, the schema version, the body under its oneof field.
Result<EncodedMessage> in_header(std::uint32_t body_field, Result<EncodedMessage> body) {
    // An error from the body passes through, and no header is written.
    if (!body.ok()) return body.error();
    EncodedMessage out;
    WireWriter w = out.writer();
    w.string_if_set(header::id, new_uuid_v4());
    w.varint(header::version, kSchemaVersion);
    out.append_message(body_field, std::move(body).value());
    return out;
}

}  // namespace

Result<EncodedMessage> serialize_expression(const Expression& e) {
    // A fresh writer per call, so no table state carries over between calls.
    return in_header(header::expr, MessageWriter().expr(e.node()));
}

Result<EncodedMessage> serialize_condition(const ConditionalExpr& c) {
    return in_header(header::expr, MessageWriter().expr(c.node()));
}

Result<EncodedMessage> serialize_problem(const Problem& p) {
    return in_header(header::problem, MessageWriter().problem(p));
}

Result<EncodedMessage> serialize_constraint(const Constraint& c) {
    return in_header(header::constraint, MessageWriter().constraint(c));
}

Result<EncodedMessage> serialize_custom_penalty_term(const CustomPenaltyTerm& t) {
    return in_header(header::custom_penalty_term, MessageWriter().penalty(t));
}

}  // namespace quenlith::model::protobuf
