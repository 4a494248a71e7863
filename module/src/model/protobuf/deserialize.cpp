#include "model/protobuf/deserialize.hpp"

#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/core/depth_guard.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/array_length.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/decision_var.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"
#include "model/problem/forall.hpp"
#include "model/protobuf/wire_reader.hpp"

namespace quenlith::model::protobuf {

namespace {

// ---- the texts of the reader's failures -------------------------------------------------------------

namespace text {
constexpr const char* invalid_buffer =
    "failed to decode the input buffer because it did not contain a valid Protobuf message.";
constexpr const char* no_body = "failed to decode the input buffer because it did not contain a Problem message.";
constexpr const char* problem_sense =
    "failed to decode the input buffer because it did not contain a Protobuf message according to a problem sense.";
constexpr const char* objective = "failed to decode the input buffer because it did not contain a Protobuf message "
                                  "according to an objective function.";
constexpr const char* constraint_sense = "failed to decode the input buffer because it did not contain a Protobuf "
                                         "message according to a constraint equality.";
constexpr const char* no_left = "failed to decode the input buffer because it did not contain the left hand side of "
                                "a constraint.";
constexpr const char* no_right = "failed to decode the input buffer because it did not contain the right hand side "
                                 "of a constraint.";
constexpr const char* no_term = "failed to decode the input buffer because it did not contain the term of a custom "
                                "penalty term.";
constexpr const char* root_id =
    "failed to decode the input buffer because it contained the invalid ID of an expression node.";
constexpr const char* no_kind = "failed to decode the input buffer because it did not contain valid Protobuf message";
constexpr const char* number_lit_type = "failed to decode the input buffer because it did not contain a Protobuf "
                                        "message according to the data type of a number literal.";
constexpr const char* array_id = "the Expression message does not contain the id of the array";
constexpr const char* unary_operand_id = "the Expression does not contain the id of the operand";
constexpr const char* unary_kind =
    "failed to decode the input buffer because it did not contain valid UnaryOp Protobuf message";
constexpr const char* left_id = "the Expression message does not contain the id of the left hand side";
constexpr const char* right_id = "the Expression message does not contain the id of the right hand side";
constexpr const char* binary_kind =
    "failed to decode the input buffer because it did not contain valid BinaryOp Protobuf message";
constexpr const char* term_id = "the Expression message contained an invalid operand id";
constexpr const char* commutative_kind =
    "failed to decode the input buffer because it did not contain valid CommutativeOp Protobuf message";
constexpr const char* index_id = "the Expression message does not contain the id of the index";
constexpr const char* reduction_operand_id = "the Expression message does not contain the id of the operand";
constexpr const char* reduction_kind =
    "failed to decode the input buffer because it did not contain valid ReductionOp Protobuf message";
constexpr const char* index_not_element =
    "failed to decode the input buffer because it did not contain valid Index Protobuf message";
constexpr const char* condition_id = "the Expression message did not contain the id of the condition";
constexpr const char* condition_binary = "failed to decode the input buffer because it contained an invalid op in a "
                                         "conditional expr (BinaryOp that is not a logical operator";
constexpr const char* condition_commutative = "failed to decode the input buffer because it contained an invalid op "
                                              "in a conditional expr (Commutative Op that is not a logical operator";
constexpr const char* range_start = "the Expression message does not contain the id of the start of the range";
constexpr const char* range_end = "the Expression message does not contain the id of the end of the range";
constexpr const char* invalid_message = "invalid message";
constexpr const char* shape_id = "Decision var messsage had an invalid shape element id";
constexpr const char* no_lower = "the DecisionVar message does not contain the lower bound";
constexpr const char* no_upper = "the DecisionVar message does not contain the upper bound";
constexpr const char* decision_var_type =
    "failed to decode the input buffer because it did not contain valid DecisionVar Protobuf message";
constexpr const char* bound_type = "failed to decode the input buffer because it did not contain a Protobuf message "
                                   "according to the type of a decision variable bound.";
constexpr const char* bound_id = "the DecisionVarBound message does not contain the id of the bound";
constexpr const char* bound_not_placeholder = "invalid message: the bound is not a placeholder";
constexpr const char* bound_not_subscript = "invalid message: the bound is not a subscripted placeholder";
constexpr const char* subscript_variable_id = "Subscript message did not have a valid var id";
constexpr const char* subscript_id = "Subscript messsage had an invalid subscript id";
constexpr const char* cycle =
    "failed to decode the input buffer because an expression node refers to itself through its children.";
constexpr const char* too_deep = "failed to decode the input buffer because its expression nodes are nested too deeply.";
}  // namespace text

Error decode_error(const char* message) { return Error{ErrorKind::ProtobufDeserialization, message}; }

// ---- plain views of the messages ------------------------------------------------------------------

// A singular message field: its occurrences merge.
void merge_into(std::optional<Spans>& field, const Field& f) {
    if (!field) field.emplace();
    field->add(f.bytes);
}

// A oneof: a member of the kind already held merges into it, another member replaces it.
void oneof_into(std::uint32_t& member, Spans& body, const Field& f) {
    if (f.number != member) {
        member = f.number;
        body.clear();
    }
    body.add(f.bytes);
}

struct NodeView {
    std::uint32_t member = 0;  // 0: no kind
    Spans body;
};

NodeView read_node(std::string_view bytes) {
    NodeView n;
    // The usual node is one field, its member, with a key of one byte: read without the general walk.
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (p < end) {
        const auto key = static_cast<std::uint8_t>(*p);
        const std::uint32_t number = key >> 3;
        if (key < 0x80 && static_cast<WireType>(key & 7) == WireType::Length && number >= expr_node::number_lit &&
            number <= expr_node::reduction_op) {
            const char* body = p + 1;
            const auto n_bytes = static_cast<std::size_t>(detail::validated_varint(body));
            if (n_bytes == static_cast<std::size_t>(end - body)) {
                n.member = number;
                n.body.add(std::string_view(body, n_bytes));
                return n;
            }
        }
    }
    for_each_field(bytes, [&](const Field& f) {
        if (f.type == WireType::Length && f.number >= expr_node::number_lit && f.number <= expr_node::reduction_op)
            oneof_into(n.member, n.body, f);
    });
    return n;
}

// The scalar fields of the small node messages, by field number (unknown numbers are ignored).
struct Scalars {
    std::uint64_t v[6] = {0, 0, 0, 0, 0, 0};
    std::uint64_t operator[](std::uint32_t field) const { return v[field]; }
};

// The fields of the validated bytes of a node message, in one walk: each id of the repeated field
// `ids_field` (unpacked or packed) goes to on_id; the other Varint fields up to `max_field` are kept in
// `scalars` by number (the last occurrence wins). Everything else is skipped.
template <class OnId>
void read_node_fields(std::string_view bytes, std::uint32_t max_field, std::uint32_t ids_field,
                      std::uint64_t* scalars, OnId&& on_id) {
    walk_fields(
        bytes,
        [&](std::uint32_t number, std::uint64_t v) {
            if (number == ids_field) on_id(v);
            else if (number <= max_field) scalars[number] = v;
        },
        [&](std::uint32_t number, std::string_view packed) {
            if (number != ids_field) return;
            const char* p = packed.data();
            const char* const end = p + packed.size();
            while (p < end) on_id(detail::validated_varint(p));
        });
}

Scalars read_scalars(const Spans& s, std::uint32_t max_field) {
    Scalars out;
    // No field has number 0: no ids.
    for (std::size_t i = 0; i < s.size(); ++i) read_node_fields(s[i], max_field, 0, out.v, [](std::uint64_t) {});
    return out;
}

// The scalar fields of a node message and the ids of its repeated field, read in one walk. The usual
// node has one or two ids, kept here; more go onto a stack that the nested rebuilds share (no vector
// per node) and come off it again when this goes out of scope; the rebuilds of the children push
// theirs above.
class NodeFields {
public:
    NodeFields(std::vector<std::uint64_t>& stack, const Spans& body, std::uint32_t max_field, std::uint32_t ids_field)
        : stack_(stack) {
        for (std::size_t i = 0; i < body.size(); ++i)
            read_node_fields(body[i], max_field, ids_field, scalars_.v, [this](std::uint64_t id) { add_id(id); });
    }
    NodeFields(const NodeFields&) = delete;
    NodeFields& operator=(const NodeFields&) = delete;
    ~NodeFields() {
        if (count_ > kKept) stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(begin_), stack_.end());
    }

    std::uint64_t operator[](std::uint32_t field) const { return scalars_[field]; }
    std::size_t id_count() const { return count_; }
    // The k-th id: read through the stack each time, which may have moved since.
    std::uint64_t id(std::size_t k) const { return count_ <= kKept ? kept_[k] : stack_[begin_ + k]; }

private:
    static constexpr std::size_t kKept = 2;
    void add_id(std::uint64_t id) {
        if (count_ < kKept) kept_[count_++] = id;
        else add_to_stack(id);
    }
    [[gnu::noinline]] void add_to_stack(std::uint64_t id) {
        if (count_ == kKept) {
            begin_ = stack_.size();
            stack_.insert(stack_.end(), kept_, kept_ + kKept);
        }
        stack_.push_back(id);
        ++count_;
    }

    std::vector<std::uint64_t>& stack_;
    std::size_t begin_ = 0;  // where the ids start on the stack, once there are more than kKept
    std::size_t count_ = 0;
    std::uint64_t kept_[kKept];
    Scalars scalars_;
};

std::string read_string(const Spans& s, std::uint32_t field) {
    std::string out;
    for_each_field(s, [&](const Field& f) {
        if (f.number == field && f.type == WireType::Length) out.assign(f.bytes);
    });
    return out;
}

std::vector<std::uint64_t> read_ids(const Spans& s, std::uint32_t field) {
    std::vector<std::uint64_t> out;
    for_each_field(s, [&](const Field& f) {
        if (f.number == field) append_uint64s(f, out);
    });
    return out;
}

std::optional<Spans> read_message(const Spans& s, std::uint32_t field) {
    std::optional<Spans> out;
    for_each_field(s, [&](const Field& f) {
        if (f.number == field && f.type == WireType::Length) merge_into(out, f);
    });
    return out;
}

struct IndexView {
    std::uint64_t element_id = 0;
    std::optional<std::uint64_t> condition_id;
};

IndexView read_index(const Spans& s) {
    IndexView out;
    for_each_field(s, [&](const Field& f) {
        if (f.type != WireType::Varint) return;
        if (f.number == index::element_id) out.element_id = f.varint;
        if (f.number == index::condition_id) out.condition_id = f.varint;
    });
    return out;
}

// ---- the node decoder -------------------------------------------------------------------------------

// Rebuilds the nodes of one table. The rebuild of expressions, nearly all of a table, does not hand
// its failures up as values: the call that fails keeps its error in the decoder and returns a null
// pointer or an empty handle, which the callers pass up as they are; the public calls then return the
// kept error. So an expression's rebuild wraps no result and copies no error on the way up, and a
// shared node is handed out by reference. The rarer forms (conditions, elements, decision variables,
// bounds, sets, array targets) return results.
class NodeDecoder {
public:
    explicit NodeDecoder(std::span<const std::string_view> nodes)
        : nodes_(nodes), expressions_(nodes_.size()), in_progress_(nodes_.size(), 0) {}
    NodeDecoder(const NodeDecoder&) = delete;
    NodeDecoder& operator=(const NodeDecoder&) = delete;
    // The cache holds a reference to every node rebuilt; releasing them touches every node once, so
    // the nodes a little ahead are fetched while the current one is released.
    ~NodeDecoder() {
        constexpr std::size_t kAhead = 64;
        const std::size_t n = expressions_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n && !expressions_[i + kAhead].empty())
                __builtin_prefetch(expressions_[i + kAhead].ptr().get(), 1);
            expressions_[i] = Expression();
        }
    }

    // Whether a node id names a node of the table (an id that does not is refused with the text of
    // the field that holds it).
    bool known(std::uint64_t id) const { return id < nodes_.size(); }

    Result<Expression> expression(std::uint64_t id) {
        if (const Expression* e = cached_expression(id)) return *e;
        return take_failure();
    }

    Result<ConditionalExpr> condition(std::uint64_t id) {
        return shared(conditions_, id, [&]() -> Result<ConditionalExpr> {
            Visit visit(*this, id, kCondition);
            if (visit.failure) return decode_error(visit.failure);
            return condition_uncached(id);
        });
    }

    Result<IndexItem> index_item(const Spans& message) {
        IndexView m = read_index(message);
        const std::uint64_t element_id = m.element_id;
        if (!known(element_id)) return decode_error(text::index_id);
        NodeView node = read_node(nodes_[element_id]);
        if (node.member != expr_node::element) return decode_error(text::index_not_element);
        QL_TRY_ASSIGN(auto el, element(element_id, node));
        std::optional<ConditionalExpr> cond;
        if (m.condition_id) {
            const std::uint64_t condition_id = *m.condition_id;
            if (!known(condition_id)) return decode_error(text::condition_id);
            QL_TRY_ASSIGN(auto c, condition(condition_id));
            cond = std::move(c);
        }
        return IndexItem{std::move(el), std::move(cond)};
    }

private:
    // ---- failures of the inner calls

    // What a failing inner call returns: a null pointer or an empty handle.
    struct Failed {
        template <class T>
        operator const T*() const {
            return nullptr;
        }
        operator Expression() const { return Expression(); }
        operator bool() const { return false; }
    };
    [[gnu::cold, gnu::noinline]] Failed fail(const char* text) {
        failure_ = decode_error(text);
        return {};
    }
    [[gnu::cold, gnu::noinline]] Failed fail(Error e) {
        failure_ = std::move(e);
        return {};
    }
    // The error of the inner call that failed last, for a caller that returns a result.
    Error take_failure() { return std::move(failure_); }

    // The value of a node in one form, made once and shared afterwards (a failure is not kept).
    template <class T, class Make>
    static Result<T> shared(std::unordered_map<std::uint64_t, T>& cache, std::uint64_t id, Make&& make) {
        if (auto cached = cache.find(id); cached != cache.end()) return cached->second;
        QL_TRY_ASSIGN(T value, make());
        cache.emplace(id, value);
        return value;
    }

    enum Context : std::uint8_t { kExpression = 1, kCondition = 2, kElement = 4, kSubscript = 8, kDecisionVar = 16 };

    // Marks (node, context) as being rebuilt, one level deeper, for the lifetime of one visit: meeting
    // it again before the visit ends is a reference cycle. `failure` is the text of a refusal, or null.
    struct Visit {
        NodeDecoder& d;
        std::uint64_t id;
        std::uint8_t context;
        const char* failure = nullptr;
        Visit(NodeDecoder& decoder, std::uint64_t node, std::uint8_t ctx) : d(decoder), id(node), context(ctx) {
            ++d.walk_.depth;
            if (d.in_progress_[id] & context) failure = text::cycle;
            else if (d.walk_.depth > DepthGuard::kLimit || stack_exhausted(d.walk_)) failure = text::too_deep;
            else d.in_progress_[id] |= context;
        }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        ~Visit() {
            if (!failure) d.in_progress_[id] &= static_cast<std::uint8_t>(~context);
            --d.walk_.depth;
        }
    };

    // ---- expressions

    // The expression of a node, rebuilt once and then shared; null when it cannot be rebuilt.
    const Expression* cached_expression(std::uint64_t id) {
        Expression& slot = expressions_[id];
        if (!slot.empty()) return &slot;
        Visit visit(*this, id, kExpression);
        if (visit.failure) return fail(visit.failure);
        // The visit's mark keeps the rebuild from reaching this slot: it is written once, here.
        slot = expression_uncached(id);
        return slot.empty() ? nullptr : &slot;
    }

    // The expression itself when it is scalar; refused otherwise with its class's dimensionality error.
    Expression scalar(Expression e) {
        if (is_scalar(e)) return e;
        return fail(std::move(scalar_expression(e)).error());
    }

    // A node of the record a builder made, or the builder's refusal.
    template <class Record>
    Expression made(Result<Record> r) {
        if (!r.ok()) return fail(std::move(r).error());
        return Expression::make(std::move(r).value());
    }

    Expression expression_uncached(std::uint64_t id) {
        NodeView node = read_node(nodes_[id]);
        switch (node.member) {
        case expr_node::number_lit: {
            Scalars m = read_scalars(node.body, number_lit::value);
            std::uint32_t type = enum_value(m[number_lit::type]);
            if (type == number_lit::type_float) return float_lit(std::bit_cast<double>(m[number_lit::value]));
            if (type == number_lit::type_integer) return integer_lit(static_cast<std::int64_t>(m[number_lit::value]));
            return fail(text::number_lit_type);
        }
        // The records go into their nodes without a copy; then the ones that keep dimensions are
        // refused, with the same error as the record's own conversion.
        case expr_node::placeholder: return scalar(Expression::make(placeholder(node.body)));
        case expr_node::element: {
            auto el = element(id, node);
            if (!el.ok()) return fail(std::move(el).error());
            return scalar(el->node());
        }
        case expr_node::decision_var: {
            auto v = decision_var(id, node);
            if (!v.ok()) return fail(std::move(v).error());
            return scalar(Expression::make(std::move(v).value()));
        }
        case expr_node::array_length: {
            Scalars m = read_scalars(node.body, array_length::axis);
            const std::uint64_t array_id = m[array_length::array_id];
            if (!known(array_id)) return fail(text::array_id);
            auto target = array_target(array_id);
            if (!target.ok()) return fail(std::move(target).error());
            return made(new_array_length(std::move(target).value(), m[array_length::axis], std::nullopt, std::nullopt));
        }
        case expr_node::subscript: {
            auto s = subscript<Expression>(id, node);  // made in its node
            if (!s.ok()) return fail(std::move(s).error());
            return scalar(std::move(s).value());
        }
        case expr_node::unary_op: {
            Scalars m = read_scalars(node.body, unary_op::operand_id);
            const std::uint64_t operand_id = m[unary_op::operand_id];
            if (!known(operand_id)) return fail(text::unary_operand_id);
            const Expression* operand = cached_expression(operand_id);
            if (!operand) return {};
            UnaryOpKind kind;
            switch (enum_value(m[unary_op::kind])) {
            case unary_op::abs: kind = UnaryOpKind::Abs; break;
            case unary_op::ceil: kind = UnaryOpKind::Ceil; break;
            case unary_op::floor: kind = UnaryOpKind::Floor; break;
            case unary_op::log2: kind = UnaryOpKind::Log2; break;
            case unary_op::log10: kind = UnaryOpKind::Log10; break;
            case unary_op::ln: kind = UnaryOpKind::Ln; break;
            default: return fail(text::unary_kind);
            }
            return made(check_unary_operand(kind, *operand));
        }
        case expr_node::binary_op: {
            Scalars m = read_scalars(node.body, binary_op::right_id);
            std::uint32_t kind = enum_value(m[binary_op::kind]);
            if (kind != binary_op::pow && kind != binary_op::mod) return fail(text::binary_kind);
            const std::uint64_t left_id = m[binary_op::left_id];
            if (!known(left_id)) return fail(text::left_id);
            const Expression* left = cached_expression(left_id);
            if (!left) return {};
            const std::uint64_t right_id = m[binary_op::right_id];
            if (!known(right_id)) return fail(text::right_id);
            const Expression* right = cached_expression(right_id);
            if (!right) return {};
            if (kind == binary_op::pow) return Expression::make(new_pow_op(*left, *right));
            return Expression::make(new_mod_op(*left, *right));
        }
        case expr_node::commutative_op: {
            NodeFields m(ids_, node.body, commutative_op::kind, commutative_op::term_ids);
            // The usual product or sum of two terms is rebuilt without a vector.
            Expression few[2];
            std::vector<Expression> many;
            std::size_t literals = 0;  // among `many`
            std::span<Expression> terms;
            const bool two_at_most = m.id_count() <= 2;
            if (two_at_most) {
                for (std::size_t k = 0; k < m.id_count(); ++k) {
                    const std::uint64_t term_id = m.id(k);
                    if (!known(term_id)) return fail(text::term_id);
                    const Expression* term = cached_expression(term_id);
                    if (!term) return {};
                    few[k] = *term;
                }
                terms = std::span<Expression>(few, m.id_count());
            } else {
                if (!expressions_of(m, text::term_id, many, &literals)) return {};
                terms = many;
            }
            auto list = [&] {
                return TermList(std::vector<Expression>(std::make_move_iterator(terms.begin()),
                                                        std::make_move_iterator(terms.end())));
            };
            switch (enum_value(m[commutative_op::kind])) {
            case commutative_op::add:
                return two_at_most ? new_add_node(terms) : Expression::make(new_add_op(std::move(many), literals));
            case commutative_op::mul:
                return two_at_most ? new_mul_node(terms) : Expression::make(new_mul_op(std::move(many), literals));
            case commutative_op::min: return Expression::make(CommutativeOp{list(), std::nullopt, CommutativeOpKind::Min});
            case commutative_op::max: return Expression::make(CommutativeOp{list(), std::nullopt, CommutativeOpKind::Max});
            default: return fail(text::commutative_kind);
            }
        }
        case expr_node::reduction_op: {
            Scalars m = read_scalars(node.body, reduction_op::operand_id);
            std::optional<Spans> index = read_message(node.body, reduction_op::index);
            if (!index) return fail(text::index_id);
            auto item = index_item(*index);
            if (!item.ok()) return fail(std::move(item).error());
            const std::uint64_t operand_id = m[reduction_op::operand_id];
            if (!known(operand_id)) return fail(text::reduction_operand_id);
            const Expression* operand = cached_expression(operand_id);
            if (!operand) return {};
            std::uint32_t kind = enum_value(m[reduction_op::kind]);
            if (kind != reduction_op::sum && kind != reduction_op::prod) return fail(text::reduction_kind);
            return made(new_reduction_node(kind == reduction_op::sum ? ReductionOpKind::Sum : ReductionOpKind::Prod,
                                           std::move(item->element), std::move(item->condition), *operand));
        }
        default: return fail(text::no_kind);
        }
    }

    // The expressions that a node's ids name, in order, appended to `out`; false when one cannot be
    // rebuilt.
    // `literals`, when given, counts the number literals among them (while their nodes are at hand).
    bool expressions_of(const NodeFields& m, const char* bad_id, std::vector<Expression>& out,
                        std::size_t* literals = nullptr) {
        const std::size_t n = m.id_count();
        out.reserve(out.size() + n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t id = m.id(k);
            if (!known(id)) return fail(bad_id);
            const Expression* e = cached_expression(id);
            if (!e) return false;
            out.push_back(*e);
            if (literals) *literals += e->is_number() ? 1 : 0;
        }
        return true;
    }

    // ---- conditions

    Result<ConditionalExpr> condition_uncached(std::uint64_t id) {
        NodeView node = read_node(nodes_[id]);
        if (node.member == 0) return decode_error(text::no_kind);
        if (node.member == expr_node::binary_op) {
            Scalars m = read_scalars(node.body, binary_op::right_id);
            std::uint32_t kind = enum_value(m[binary_op::kind]);
            if (kind < binary_op::comparison_offset || kind > binary_op::comparison_last)
                return decode_error(text::condition_binary);
            const std::uint64_t left_id = m[binary_op::left_id];
            if (!known(left_id)) return decode_error(text::left_id);
            QL_TRY_ASSIGN(auto left, expression(left_id));
            const std::uint64_t right_id = m[binary_op::right_id];
            if (!known(right_id)) return decode_error(text::right_id);
            QL_TRY_ASSIGN(auto right, expression(right_id));
            auto comparison = static_cast<ComparisonOpKind>(kind - binary_op::comparison_offset);
            return ConditionalExpr::make(new_compare_op(comparison, std::move(left), std::move(right)));
        }
        if (node.member == expr_node::commutative_op) {
            std::uint32_t kind = enum_value(read_scalars(node.body, commutative_op::kind)[commutative_op::kind]);
            if (kind < commutative_op::logical_offset || kind > commutative_op::logical_last)
                return decode_error(text::condition_commutative);
            LogicalOp op;
            op.kind = static_cast<LogicalOpKind>(kind - commutative_op::logical_offset);
            std::vector<std::uint64_t> ids = read_ids(node.body, commutative_op::term_ids);
            op.terms.reserve(ids.size());
            for (std::uint64_t t : ids) {
                const std::uint64_t term_id = t;
                if (!known(term_id)) return decode_error(text::term_id);
                QL_TRY_ASSIGN(auto term, condition(term_id));
                op.terms.push_back(std::move(term));
            }
            return ConditionalExpr::make(std::move(op));
        }
        return decode_error(text::binary_kind);
    }

    // ---- placeholders, elements, decision variables, bounds, sets and arrays

    static Placeholder placeholder(const Spans& body) {
        return new_placeholder(read_string(body, placeholder::name),
                               read_scalars(body, placeholder::ndim)[placeholder::ndim], std::nullopt, std::nullopt);
    }

    // One node per element id, shared by every reduction, set, subscript and expression over it.
    Result<Box<Element>> element(std::uint64_t id, const NodeView& node) {
        return shared(elements_, id, [&]() -> Result<Box<Element>> {
            Visit visit(*this, id, kElement);
            if (visit.failure) return decode_error(visit.failure);
            QL_TRY_ASSIGN(auto el, element_uncached(node));
            return Box<Element>(std::move(el));
        });
    }

    Result<Element> element_uncached(const NodeView& node) {
        std::uint32_t member = 0;
        Spans set;
        {
            for_each_field(node.body, [&](const Field& f) {
                if (f.type == WireType::Length && (f.number == element::bound || f.number == element::range))
                    oneof_into(member, set, f);
            });
        }
        std::optional<BelongTo> belong_to;
        if (member == element::range) {
            Scalars r = read_scalars(set, range::end_id);
            const std::uint64_t start_id = r[range::start_id];
            if (!known(start_id)) return decode_error(text::range_start);
            QL_TRY_ASSIGN(auto start, expression(start_id));
            const std::uint64_t end_id = r[range::end_id];
            if (!known(end_id)) return decode_error(text::range_end);
            QL_TRY_ASSIGN(auto end, expression(end_id));
            QL_TRY_ASSIGN(auto range, new_range(std::move(start), std::move(end)));
            belong_to = std::move(range);
        } else if (member == element::bound) {
            // The bound's own type is not read: the kind of the node it points at decides.
            const std::uint64_t set_id = read_scalars(set, bound::bound_id)[bound::bound_id];
            if (!known(set_id)) return decode_error(text::range_start);
            QL_TRY_ASSIGN(auto b, shared(sets_, set_id, [&] { return element_set(set_id); }));
            belong_to = std::move(b);
        } else {
            return decode_error(text::no_kind);
        }
        return new_element(read_string(node.body, element::name), std::move(*belong_to), std::nullopt, std::nullopt);
    }

    // The set of an element's bound: the kind of the node decides.
    Result<BelongTo> element_set(std::uint64_t id) {
        return placeholder_element_or_subscript<BelongTo>(id, placeholder_to_belong_to, element_to_belong_to,
                                                          subscript_to_belong_to);
    }

    // A node that must be a placeholder, an element or a subscript (an element's set, an array
    // length's target), converted by the function for its kind.
    template <class Target>
    Result<Target> placeholder_element_or_subscript(std::uint64_t id,
                                                    Result<Target> (*from_placeholder)(Box<Placeholder>),
                                                    Result<Target> (*from_element)(Box<Element>),
                                                    Result<Target> (*from_subscript)(Subscript)) {
        NodeView node = read_node(nodes_[id]);
        switch (node.member) {
        case 0: return decode_error(text::no_kind);
        case expr_node::placeholder: return from_placeholder(placeholder(node.body));
        case expr_node::element: {
            QL_TRY_ASSIGN(auto el, element(id, node));
            return from_element(std::move(el));
        }
        case expr_node::subscript: {
            QL_TRY_ASSIGN(auto s, subscript(id, node));
            return from_subscript(std::move(s));
        }
        default: return decode_error(text::invalid_message);
        }
    }

    // Not cached: a decision variable is rebuilt only by its expression and by the variable of its
    // subscripts, both cached.
    Result<DecisionVar> decision_var(std::uint64_t id, const NodeView& node) {
        Visit visit(*this, id, kDecisionVar);
        if (visit.failure) return decode_error(visit.failure);
        DecisionVar v;
        NodeFields m(ids_, node.body, decision_var::type, decision_var::shape_ids);
        if (!expressions_of(m, text::shape_id, v.shape)) return take_failure();
        v.name = read_string(node.body, decision_var::name);
        std::uint32_t type = enum_value(m[decision_var::type]);
        if (type == decision_var::type_binary) {
            // A binary variable's bounds are fixed: whatever the message carries is not read.
            v.kind = DecisionVarKind::Binary;
            v.lower_bound = zero_bound();
            v.upper_bound = one_bound();
            return v;
        }
        std::optional<Spans> lower = read_message(node.body, decision_var::lower_bound);
        if (!lower) return decode_error(text::no_lower);
        QL_TRY_ASSIGN(auto lower_bound, var_bound(*lower));
        std::optional<Spans> upper = read_message(node.body, decision_var::upper_bound);
        if (!upper) return decode_error(text::no_upper);
        QL_TRY_ASSIGN(auto upper_bound, var_bound(*upper));
        if (type < decision_var::type_binary + 1 ||
            type > static_cast<std::uint32_t>(DecisionVarKind::SemiContinuous) + decision_var::type_offset)
            return decode_error(text::decision_var_type);
        v.kind = static_cast<DecisionVarKind>(type - decision_var::type_offset);
        v.lower_bound = std::move(lower_bound);
        v.upper_bound = std::move(upper_bound);
        return v;
    }

    Result<DecisionVarBound> var_bound(const Spans& message) {
        Scalars m = read_scalars(message, bound::bound_id);
        std::uint32_t type = enum_value(m[bound::type]);
        if (type != bound::var_expression && type != bound::var_placeholder && type != bound::var_subscript)
            return decode_error(text::bound_type);
        const std::uint64_t id = m[bound::bound_id];
        if (!known(id)) return decode_error(text::bound_id);
        if (type == bound::var_expression) {
            QL_TRY_ASSIGN(auto e, expression(id));
            return expression_to_bound(std::move(e));
        }
        NodeView node = read_node(nodes_[id]);
        if (type == bound::var_placeholder && node.member != expr_node::placeholder)
            return decode_error(text::bound_not_placeholder);
        if (type == bound::var_subscript && node.member != expr_node::subscript)
            return decode_error(text::bound_not_subscript);
        return shared(bounds_, id, [&]() -> Result<DecisionVarBound> {
            if (node.member == expr_node::placeholder) return placeholder_to_bound(placeholder(node.body));
            QL_TRY_ASSIGN(auto s, subscript(id, node));
            return subscript_to_bound(std::move(s));
        });
    }

    Result<ArrayLengthTarget> array_target(std::uint64_t id) {
        return shared(array_targets_, id, [&] { return array_target_uncached(id); });
    }

    Result<ArrayLengthTarget> array_target_uncached(std::uint64_t id) {
        return placeholder_element_or_subscript<ArrayLengthTarget>(id, placeholder_to_array_target,
                                                                   element_to_array_target, subscript_to_array_target);
    }

    // ---- subscripts

    // Not cached: a subscript is rebuilt only as an expression, as what other subscripts subscript, as
    // a bound, as a set and as the array of a length, each cached per node id.
    template <class Made = Subscript>  // or the subscript's node, Expression
    Result<Made> subscript(std::uint64_t id, const NodeView& node) {
        Visit visit(*this, id, kSubscript);
        if (visit.failure) return decode_error(visit.failure);
        NodeFields m(ids_, node.body, subscript::variable_id, subscript::subscript_ids);
        const std::uint64_t variable_id = m[subscript::variable_id];
        if (!known(variable_id)) return decode_error(text::subscript_variable_id);
        const SubscriptedVariable* variable = subscripted_variable(variable_id);
        if (!variable) return take_failure();
        // The usual single index goes into the record's list without a vector.
        IndexList subscripts;
        if (m.id_count() == 1) {
            const std::uint64_t index_id = m.id(0);
            if (!known(index_id)) return decode_error(text::subscript_id);
            const Expression* index = cached_expression(index_id);
            if (!index) return take_failure();
            Expression one = *index;
            subscripts = IndexList(std::span<Expression>(&one, 1));
        } else {
            std::vector<Expression> indices;
            if (!expressions_of(m, text::subscript_id, indices)) return take_failure();
            subscripts = IndexList(std::move(indices));
        }
        QL_TRY(check_subscripts(std::span<const Expression>(subscripts.begin(), subscripts.size())));
        // The variable is copied straight from its cache (which never moves what it holds).
        if constexpr (std::is_same_v<Made, Expression>) return new_subscript_node(*variable, std::move(subscripts));
        else return new_subscript(*variable, std::move(subscripts));
    }

    // What a subscript node subscripts, made once per node and shared by all the subscripts over it
    // (a decision variable or a set is then boxed once, not once per subscript); null when it cannot
    // be rebuilt.
    const SubscriptedVariable* subscripted_variable(std::uint64_t id) {
        // Looked up for every subscript: by a slot per node rather than by hashing.
        // The slots reach as far as the largest id looked up (variables usually come early in a table).
        if (id >= variable_slots_.size()) variable_slots_.resize(id + 1, 0);
        if (std::uint32_t slot = variable_slots_[id]) return &variables_[slot - 1];
        auto v = subscripted_variable_uncached(id);
        if (!v.ok()) return fail(std::move(v).error());
        variables_.push_back(std::move(v).value());
        variable_slots_[id] = static_cast<std::uint32_t>(variables_.size());
        return &variables_.back();
    }

    Result<SubscriptedVariable> subscripted_variable_uncached(std::uint64_t id) {
        NodeView target = read_node(nodes_[id]);
        switch (target.member) {
        case 0: return decode_error(text::no_kind);
        case expr_node::placeholder: return placeholder_to_subscripted_variable(placeholder(target.body));
        case expr_node::element: {
            QL_TRY_ASSIGN(auto el, element(id, target));
            return element_to_subscripted_variable(el.node());
        }
        case expr_node::decision_var: {
            QL_TRY_ASSIGN(auto dv, decision_var(id, target));
            return decision_var_to_subscripted_variable(std::move(dv));
        }
        case expr_node::subscript: {
            QL_TRY_ASSIGN(auto inner, subscript(id, target));
            return subscript_to_subscripted_variable(std::move(inner));
        }
        default: return decode_error(text::invalid_message);
        }
    }

    std::span<const std::string_view> nodes_;
    // Each node is rebuilt once in each of the forms below; later references share the result.
    // Decision variables and subscripts are rebuilt only by these.
    std::vector<Expression> expressions_;
    std::unordered_map<std::uint64_t, ConditionalExpr> conditions_;
    std::unordered_map<std::uint64_t, Box<Element>> elements_;
    // The shared forms of placeholders, elements and subscripts as bounds, sets and arrays: a record
    // that many nodes refer to is converted and boxed once, not once per reference.
    std::unordered_map<std::uint64_t, DecisionVarBound> bounds_;
    std::unordered_map<std::uint64_t, BelongTo> sets_;
    std::unordered_map<std::uint64_t, ArrayLengthTarget> array_targets_;
    std::deque<SubscriptedVariable> variables_;  // a deque: what it holds never moves
    std::vector<std::uint32_t> variable_slots_;  // by node id: 1 + its place in variables_, or 0
    std::vector<std::uint8_t> in_progress_;
    std::vector<std::uint64_t> ids_;  // the stack of the NodeFields being rebuilt
    model::detail::WalkState& walk_ = model::detail::walk_state;  // this thread's, for the depth of each visit
    Error failure_{ErrorKind::ProtobufDeserialization, {}};  // of the inner call that failed last
};

// ---- messages above the nodes ---------------------------------------------------------------------

// The node table of an Expr or ForallList message and the root id of an Expr, from the tables that the
// validation pass recorded. A merged message's table is the concatenation of its occurrences' tables,
// in order, and its last root id wins.
class TableView {
public:
    TableView(const NodeTables& tables, const Spans& message) {
        for (std::size_t i = 0; i < message.size(); ++i) {
            NodeTables::Table t = tables.find(message[i]);
            if (t.root_id) root_id_ = *t.root_id;
            if (message.size() == 1) {
                nodes_ = t.nodes;
            } else {
                merged_.insert(merged_.end(), t.nodes.begin(), t.nodes.end());
                nodes_ = merged_;
            }
        }
    }
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    std::uint64_t root_id() const { return root_id_; }
    std::span<const std::string_view> nodes() const { return nodes_; }

private:
    std::uint64_t root_id_ = 0;
    std::span<const std::string_view> nodes_;
    std::vector<std::string_view> merged_;  // a merged message's own table
};

Result<Expression> decode_expr(const NodeTables& tables, const Spans& message) {
    TableView e(tables, message);
    NodeDecoder decoder(e.nodes());
    if (!decoder.known(e.root_id())) return decode_error(text::root_id);
    return decoder.expression(e.root_id());
}

Result<ForallList> decode_forall_list(const NodeTables& tables, const Spans& message) {
    std::vector<Spans> indices;
    for_each_field(message, [&](const Field& f) {
        if (f.type == WireType::Length && f.number == forall_list::indices) indices.emplace_back(f.bytes);
    });
    TableView table(tables, message);
    NodeDecoder decoder(table.nodes());
    ForallList items;
    for (const Spans& index : indices) {
        QL_TRY_ASSIGN(auto item, decoder.index_item(index));
        items.push_back(std::move(item));
    }
    return new_forall_list(std::move(items));
}

Result<ForallList> decode_optional_forall(const NodeTables& tables, const Spans& body, std::uint32_t field) {
    std::optional<Spans> forall = read_message(body, field);
    if (!forall) return ForallList{};
    return decode_forall_list(tables, *forall);
}

Result<Constraint> decode_constraint(const NodeTables& tables, const Spans& body) {
    std::uint32_t sense = enum_value(read_scalars(body, constraint::sense)[constraint::sense]);
    if (sense < constraint::sense_offset ||
        sense > static_cast<std::uint32_t>(ConstraintSense::GreaterThanEqual) + constraint::sense_offset)
        return decode_error(text::constraint_sense);
    std::optional<Spans> left_message = read_message(body, constraint::left);
    if (!left_message) return decode_error(text::no_left);
    QL_TRY_ASSIGN(auto left, decode_expr(tables, *left_message));
    std::optional<Spans> right_message = read_message(body, constraint::right);
    if (!right_message) return decode_error(text::no_right);
    QL_TRY_ASSIGN(auto right, decode_expr(tables, *right_message));
    QL_TRY_ASSIGN(auto forall, decode_optional_forall(tables, body, constraint::forall_list));
    return build_constraint(read_string(body, constraint::name),
                            static_cast<ConstraintSense>(sense - constraint::sense_offset), std::move(left),
                            std::move(right), std::move(forall));
}

Result<CustomPenaltyTerm> decode_custom_penalty_term(const NodeTables& tables, const Spans& body) {
    std::optional<Spans> term_message = read_message(body, custom_penalty_term::term);
    if (!term_message) return decode_error(text::no_term);
    QL_TRY_ASSIGN(auto term, decode_expr(tables, *term_message));
    QL_TRY_ASSIGN(auto forall, decode_optional_forall(tables, body, custom_penalty_term::forall_list));
    return build_custom_penalty_term(read_string(body, custom_penalty_term::name), std::move(term), std::move(forall));
}

// The entries of a map field by key; a key seen again replaces the earlier value. An entry without a
// value holds the default (empty) message.
std::map<std::string, Spans> read_map(const Spans& body, std::uint32_t field) {
    std::map<std::string, Spans> out;
    for_each_field(body, [&](const Field& f) {
        if (f.number != field || f.type != WireType::Length) return;
        Spans entry(f.bytes);
        std::optional<Spans> value = read_message(entry, map_entry::value<>);
        out.insert_or_assign(read_string(entry, map_entry::key), value ? std::move(*value) : Spans());
    });
    return out;
}

Result<Problem> decode_problem(const NodeTables& tables, const Spans& body) {
    std::uint32_t sense = enum_value(read_scalars(body, problem::sense)[problem::sense]);
    if (sense != problem::sense_minimize && sense != problem::sense_maximize) return decode_error(text::problem_sense);
    std::optional<Spans> objective_message = read_message(body, problem::objective_function);
    if (!objective_message) return decode_error(text::objective);
    QL_TRY_ASSIGN(auto objective, decode_expr(tables, *objective_message));
    Problem p;
    p.name = read_string(body, problem::name);
    p.objective = std::move(objective);
    p.sense = sense == problem::sense_minimize ? ProblemSense::Minimize : ProblemSense::Maximize;
    // The constraints keep the keys of the map; each keeps the name of its own message.
    for (const auto& [key, value] : read_map(body, problem::constraints)) {
        QL_TRY_ASSIGN(auto c, decode_constraint(tables, value));
        p.constraints.emplace(key, std::move(c));
    }
    for (const auto& [key, value] : read_map(body, problem::custom_penalty_terms)) {
        QL_TRY_ASSIGN(auto t, decode_custom_penalty_term(tables, value));
        p.custom_penalty_terms.emplace(key, std::move(t));
    }
    return p;
}

// An Expr body is an expression or, failing that, a condition; only the condition's error is reported,
// unless the expression ran past the depth limit: that says nothing against the message, and the
// condition's refusal of an expression node would hide why a deep expression cannot be read.
Result<DecodedObject> decode_expr_body(const NodeTables& tables, const Spans& body) {
    TableView e(tables, body);
    NodeDecoder decoder(e.nodes());
    if (!decoder.known(e.root_id())) return decode_error(text::root_id);
    auto expression = decoder.expression(e.root_id());
    if (expression.ok()) return DecodedObject(std::move(expression).value());
    auto condition = decoder.condition(e.root_id());
    if (condition.ok()) return DecodedObject(std::move(condition).value());
    if (expression.error().message == text::too_deep) return expression.error();
    return condition.error();
}

}  // namespace

Result<DecodedObject> deserialize(std::string_view bytes) {
    NodeTables tables;
    if (!validate_header(bytes, tables)) return decode_error(text::invalid_buffer);
    std::uint64_t version = 0;
    std::uint32_t member = 0;
    Spans body;
    {
        Spans header(bytes);
        for_each_field(header, [&](const Field& f) {
            if (f.number == header::version && f.type == WireType::Varint) version = f.varint;
            if (f.type == WireType::Length && f.number >= header::problem && f.number <= header::expr)
                oneof_into(member, body, f);
        });
    }
    if (version < kSchemaVersion)
        return Error{ErrorKind::ProtobufDeserialization,
                     "the input schema has an unsupported version: " + std::to_string(version) +
                         ". The minimum supported version is " + std::to_string(kSchemaVersion) +
                         ". Please update the quenlith to generate the model."};
    if (version > kSchemaVersion)
        return Error{ErrorKind::ProtobufDeserialization,
                     "the input schema has an unsupported version: " + std::to_string(version) +
                         ". The maximum supported version is " + std::to_string(kSchemaVersion) +
                         ". Please update the quenlith to receive the model"};
    auto wrap = [](auto r) -> Result<DecodedObject> {
        if (!r.ok()) return r.error();
        return DecodedObject(std::move(r).value());
    };
    switch (member) {
    case header::problem: return wrap(decode_problem(tables, body));
    case header::constraint: return wrap(decode_constraint(tables, body));
    case header::custom_penalty_term: return wrap(decode_custom_penalty_term(tables, body));
    case header::expr: return decode_expr_body(tables, body);
    default: return decode_error(text::no_body);
    }
}

}  // namespace quenlith::model::protobuf
