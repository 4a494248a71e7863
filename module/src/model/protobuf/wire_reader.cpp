#include "model/protobuf/wire_reader.hpp"

#include <array>
#include <initializer_list>

namespace quenlith::model::protobuf {

namespace {

// ---- the schema as the validator sees it ------------------------------------------------------------

enum class Kind : std::uint8_t { Varint, String, Message, RepeatedUint64 };

struct MessageDesc;

struct FieldDesc {
    std::uint32_t number = 0;  // 0: no such field
    Kind kind = Kind::Varint;
    const MessageDesc* message = nullptr;
};

// The schema's field numbers are all small: a message's fields are found by number in a table.
constexpr std::uint32_t kMaxFieldNumber = 15;

struct MessageDesc {
    std::array<FieldDesc, kMaxFieldNumber + 1> by_number{};  // number 0: no such field
    constexpr MessageDesc(std::initializer_list<FieldDesc> fields) {
        for (const FieldDesc& f : fields) by_number[f.number] = f;
    }
    const FieldDesc* find(std::uint32_t number) const {
        if (number > kMaxFieldNumber || by_number[number].number == 0) return nullptr;
        return &by_number[number];
    }
};

extern const MessageDesc kHeader, kProblem, kConstraint, kPenalty, kConstraintEntry, kPenaltyEntry, kExpr,
    kForallList, kIndex, kExprNode, kNumberLit, kPlaceholder, kDecisionVar, kBound, kArrayLength, kUnaryOp,
    kBinaryOp, kCommutativeOp, kElement, kRange, kSubscript, kReductionOp;

constexpr Kind V = Kind::Varint, S = Kind::String, M = Kind::Message, R = Kind::RepeatedUint64;

const MessageDesc kHeader{{header::id, S}, {header::version, V}, {header::problem, M, &kProblem},
                           {header::constraint, M, &kConstraint}, {header::custom_penalty_term, M, &kPenalty},
                           {header::expr, M, &kExpr}};
const MessageDesc kProblem{{problem::id, S}, {problem::name, S}, {problem::sense, V},
                            {problem::objective_function, M, &kExpr}, {problem::constraints, M, &kConstraintEntry},
                            {problem::custom_penalty_terms, M, &kPenaltyEntry}};
const MessageDesc kConstraintEntry{{map_entry::key, S}, {map_entry::value, M, &kConstraint}};
const MessageDesc kPenaltyEntry{{map_entry::key, S}, {map_entry::value, M, &kPenalty}};
const MessageDesc kConstraint{{constraint::id, S}, {constraint::name, S}, {constraint::sense, V},
                               {constraint::left, M, &kExpr}, {constraint::right, M, &kExpr},
                               {constraint::forall_list, M, &kForallList}};
const MessageDesc kPenalty{{custom_penalty_term::id, S}, {custom_penalty_term::name, S},
                            {custom_penalty_term::term, M, &kExpr},
                            {custom_penalty_term::forall_list, M, &kForallList}};
const MessageDesc kExpr{{expr::id, S}, {expr::root_id, V}, {expr::expr_nodes, M, &kExprNode}};
const MessageDesc kForallList{{forall_list::indices, M, &kIndex}, {forall_list::expr_nodes, M, &kExprNode}};
const MessageDesc kIndex{{index::element_id, V}, {index::condition_id, V}};
const MessageDesc kExprNode{{expr_node::number_lit, M, &kNumberLit}, {expr_node::placeholder, M, &kPlaceholder},
                             {expr_node::decision_var, M, &kDecisionVar}, {expr_node::array_length, M, &kArrayLength},
                             {expr_node::unary_op, M, &kUnaryOp}, {expr_node::binary_op, M, &kBinaryOp},
                             {expr_node::commutative_op, M, &kCommutativeOp}, {expr_node::element, M, &kElement},
                             {expr_node::subscript, M, &kSubscript}, {expr_node::reduction_op, M, &kReductionOp}};
const MessageDesc kNumberLit{{number_lit::type, V}, {number_lit::value, V}};
const MessageDesc kPlaceholder{{placeholder::name, S}, {placeholder::ndim, V}};
const MessageDesc kDecisionVar{{decision_var::type, V}, {decision_var::name, S}, {decision_var::shape_ids, R},
                                {decision_var::lower_bound, M, &kBound}, {decision_var::upper_bound, M, &kBound}};
const MessageDesc kBound{{bound::type, V}, {bound::bound_id, V}};
const MessageDesc kArrayLength{{array_length::type, V}, {array_length::array_id, V}, {array_length::axis, V}};
const MessageDesc kUnaryOp{{unary_op::kind, V}, {unary_op::operand_id, V}};
const MessageDesc kBinaryOp{{binary_op::kind, V}, {binary_op::left_id, V}, {binary_op::right_id, V}};
const MessageDesc kCommutativeOp{{commutative_op::kind, V}, {commutative_op::term_ids, R}};
const MessageDesc kElement{{element::name, S}, {element::ndim, V}, {element::bound, M, &kBound},
                            {element::range, M, &kRange}};
const MessageDesc kRange{{range::start_id, V}, {range::end_id, V}};
const MessageDesc kSubscript{{subscript::ndim, V}, {subscript::type, V}, {subscript::variable_id, V},
                              {subscript::subscript_ids, R}};
const MessageDesc kReductionOp{{reduction_op::kind, V}, {reduction_op::index, M, &kIndex},
                                {reduction_op::operand_id, V}};

// Messages and skipped groups may nest this deep at most.
constexpr int kMaxNesting = 100;

// ---- low-level reading ----------------------------------------------------------------------------

// A varint of at most ten bytes that fits 64 bits.
bool read_varint(const char*& p, const char* end, std::uint64_t& out) {
    if (p != end && static_cast<std::uint8_t>(*p) < 0x80) {  // the common one-byte varint
        out = static_cast<std::uint8_t>(*p++);
        return true;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
        if (p == end) return false;
        auto b = static_cast<std::uint8_t>(*p++);
        if (i == 9 && b > 1) return false;  // the tenth byte holds only the 64th bit
        v |= std::uint64_t{b & 0x7Fu} << (7 * i);
        if (!(b & 0x80)) {
            out = v;
            return true;
        }
    }
    return false;
}

bool read_key(const char*& p, const char* end, std::uint32_t& field, WireType& type) {
    std::uint64_t key = 0;
    if (!read_varint(p, end, key)) return false;
    std::uint64_t number = key >> 3;
    unsigned wt = key & 7;
    if (number == 0 || number > 0xFFFFFFFFu || wt > 5) return false;
    field = static_cast<std::uint32_t>(number);
    type = static_cast<WireType>(wt);
    return true;
}

bool read_length(const char*& p, const char* end, std::string_view& out) {
    std::uint64_t n = 0;
    if (!read_varint(p, end, n)) return false;
    if (n > static_cast<std::uint64_t>(end - p)) return false;
    out = std::string_view(p, static_cast<std::size_t>(n));
    p += n;
    return true;
}

bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = p[k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

bool valid_packed(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    std::uint64_t v;
    while (p < end)
        if (!read_varint(p, end, v)) return false;
    return true;
}

bool skip_field(const char*& p, const char* end, std::uint32_t field, WireType type, int depth);

// Skips the rest of a group opened by `field`, up to and including its end-group key.
bool skip_group(const char*& p, const char* end, std::uint32_t field, int depth) {
    if (depth > kMaxNesting) return false;
    while (p < end) {
        std::uint32_t f;
        WireType t;
        if (!read_key(p, end, f, t)) return false;
        if (t == WireType::EndGroup) return f == field;
        if (!skip_field(p, end, f, t, depth)) return false;
    }
    return false;  // the group is never closed
}

bool skip_field(const char*& p, const char* end, std::uint32_t field, WireType type, int depth) {
    std::uint64_t v;
    std::string_view s;
    switch (type) {
    case WireType::Varint: return read_varint(p, end, v);
    case WireType::Fixed64:
        if (end - p < 8) return false;
        p += 8;
        return true;
    case WireType::Fixed32:
        if (end - p < 4) return false;
        p += 4;
        return true;
    case WireType::Length: return read_length(p, end, s);
    case WireType::StartGroup: return skip_group(p, end, field, depth + 1);
    case WireType::EndGroup: return false;  // closes no group that this message opened
    }
    return false;
}

bool validate(std::string_view bytes, const MessageDesc& desc, int depth) {
    if (depth > kMaxNesting) return false;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        std::uint32_t field;
        WireType type;
        if (!read_key(p, end, field, type)) return false;
        const FieldDesc* known = desc.find(field);
        if (!known) {
            if (!skip_field(p, end, field, type, depth)) return false;
            continue;
        }
        std::uint64_t v;
        std::string_view s;
        switch (known->kind) {
        case Kind::Varint:
            if (type != WireType::Varint || !read_varint(p, end, v)) return false;
            break;
        case Kind::String:
            if (type != WireType::Length || !read_length(p, end, s) || !valid_utf8(s)) return false;
            break;
        case Kind::Message:
            if (type != WireType::Length || !read_length(p, end, s) || !validate(s, *known->message, depth + 1))
                return false;
            break;
        case Kind::RepeatedUint64:
            if (type == WireType::Varint) {
                if (!read_varint(p, end, v)) return false;
            } else if (type == WireType::Length) {
                if (!read_length(p, end, s) || !valid_packed(s)) return false;
            } else {
                return false;
            }
            break;
        }
    }
    return true;
}

}  // namespace

bool validate_header(std::string_view bytes) { return validate(bytes, kHeader, 1); }

void detail::skip_validated(const char*& p, const char* end, std::uint32_t field, WireType type) {
    skip_field(p, end, field, type, 0);
}

}  // namespace quenlith::model::protobuf
