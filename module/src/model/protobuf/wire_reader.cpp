#include "model/protobuf/wire_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>

namespace quenlith::model::protobuf {

namespace {

// Messages and skipped groups may nest this deep at most.
constexpr int kMaxNesting = 100;

// ---- low-level reading ----------------------------------------------------------------------------
// Each reader has an inline path for the common case and an out-of-line one for the rest.

// A varint of at most ten bytes that fits 64 bits (the tenth byte holds only the 64th bit): where the
// bytes after it begin (null if malformed) and its value. Out of line, the callers' positions stay
// in registers: nothing takes their address.
struct Varint {
    const char* next;
    std::uint64_t value;
};

[[gnu::noinline]] Varint read_long_varint(const char* p, const char* end) {
    std::uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
        if (p == end) return {nullptr, 0};
        auto b = static_cast<std::uint8_t>(*p++);
        if (i == 9 && b > 1) return {nullptr, 0};
        v |= std::uint64_t{b & 0x7Fu} << (7 * i);
        if (!(b & 0x80)) return {p, v};
    }
    return {nullptr, 0};
}

[[gnu::always_inline]] inline bool read_varint(const char*& p, const char* end, std::uint64_t& out) {
    if (p != end && static_cast<std::uint8_t>(*p) < 0x80) {
        out = static_cast<std::uint8_t>(*p++);
        return true;
    }
    const Varint v = read_long_varint(p, end);
    p = v.next;
    out = v.value;
    return v.next != nullptr;
}

// Skips a varint, with the same checks. `readable` is the end of the whole buffer: where it has eight
// more bytes (even past the end of the current message), the varint's length is found by one load,
// without a branch per byte.
[[gnu::always_inline]] inline bool skip_varint(const char*& p, const char* end, const char* readable) {
    if constexpr (std::endian::native == std::endian::little) {
        if (readable - p >= 8) [[likely]] {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (const std::uint64_t last = ~word & 0x8080808080808080u) [[likely]] {
                const auto n = static_cast<std::ptrdiff_t>(std::countr_zero(last) / 8 + 1);
                if (n > end - p) return false;
                p += n;
                return true;
            }
        }
    }
    const Varint v = read_long_varint(p, end);
    p = v.next;
    return v.next != nullptr;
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

[[gnu::always_inline]] inline bool read_length(const char*& p, const char* end, std::string_view& out) {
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

bool valid_packed(std::string_view s, const char* readable) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end)
        if (!skip_varint(p, end, readable)) return false;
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

// ---- the schema as the validator sees it ------------------------------------------------------------
// One type per message shape, made from the schema's description, so that each message is checked by
// a loop of its own, with its fields known to the compiler (the node messages, nearly all of the
// bytes, need no table look-ups).

enum class Kind : std::uint8_t {
    Varint,
    String,
    Message,
    RepeatedUint64,
    Nodes,   // the node table of an Expr or ForallList: ExprNode messages, recorded
    RootId,  // an Expr's root id: a varint, recorded
};

template <std::uint32_t Number, Kind K, class Child = void>
struct F {
    static constexpr std::uint32_t number = Number;
    static constexpr Kind kind = K;
    using child = Child;
};

template <class... Fields>
struct Msg {
    // Bit n: field n is known (every field number of the schema is below 32).
    static constexpr std::uint32_t known = ((std::uint32_t{1} << Fields::number) | ... | 0u);
    static constexpr bool records = ((Fields::kind == Kind::Nodes) || ...);
};

// The reader's view of a field of the schema: how its value is checked.
template <class Owner, auto Field>
constexpr Kind kind_of() {
    if constexpr (std::is_same_v<child_of<Field>, ExprNodeMessage>) return Kind::Nodes;
    else if constexpr (Field.type == FieldType::Message) return Kind::Message;
    else if constexpr (Field.type == FieldType::String) return Kind::String;
    else if constexpr (Field.label == Label::Repeated) return Kind::RepeatedUint64;
    else if constexpr (std::is_same_v<Owner, ExprMessage> && Field.number == expr::root_id) return Kind::RootId;
    else return Kind::Varint;
}

template <class Message>
struct ShapeOf;

template <class Owner, auto... Fields>
struct ShapeOfFields {
    using type = Msg<F<Fields.number, kind_of<Owner, Fields>(), typename ShapeOf<child_of<Fields>>::type>...>;
};

// The shape of a message of the schema, its message fields' shapes within.
template <class Message>
struct ShapeOf {
    using type = typename Message::template with_fields<ShapeOfFields>::type;
};
template <>
struct ShapeOf<void> {
    using type = void;
};

using HeaderMsg = ShapeOf<HeaderMessage>::type;

// ---- the validation pass ----------------------------------------------------------------------------

struct Pass {
    NodeTables& tables;
    const char* readable;  // the end of the whole buffer
};

template <class... Fields>
bool validate(Msg<Fields...>, const char* p, const char* end, int depth, Pass& pass);

// The key of a field of this number and wire type (numbers up to 15 fit one byte).
constexpr std::uint64_t key_of(std::uint32_t number, WireType type) {
    return std::uint64_t{number} << 3 | static_cast<unsigned>(type);
}

// Checks the member message of a oneof-only message (a node) that is one field with a key and a length
// of one byte each, spanning the message: the usual node, checked without the loop over its fields.
// Whether the message has that form; if so, `ok` tells whether it is well formed.
template <class Fd>
[[gnu::always_inline]] inline bool try_member(std::uint64_t key, const char* body, const char* end, int depth,
                                              Pass& pass, bool& ok) {
    if (key != key_of(Fd::number, WireType::Length)) return false;
    ok = validate(typename Fd::child{}, body, end, depth, pass);
    return true;
}

template <class... Members>
[[gnu::always_inline]] inline bool single_member(Msg<Members...>, std::string_view node, int depth, Pass& pass,
                                                 bool& ok) {
    if (node.size() < 2) return false;
    const auto key = static_cast<std::uint8_t>(node[0]);
    const auto length = static_cast<std::uint8_t>(node[1]);
    if (length >= 0x80 || length != node.size() - 2) return false;
    const char* body = node.data() + 2;
    return (try_member<Members>(key, body, body + length, depth, pass, ok) || ...);
}

// The value of known field `Fd` after a key of the field's wire type (for a repeated field, the
// packed form).
template <class Fd>
[[gnu::always_inline]] inline bool read_value(const char*& p, const char* end, int depth, Pass& pass) {
    std::uint64_t v;
    std::string_view s;
    if constexpr (Fd::kind == Kind::Varint) {
        return skip_varint(p, end, pass.readable);
    } else if constexpr (Fd::kind == Kind::RootId) {
        if (!read_varint(p, end, v)) return false;
        pass.tables.set_root(v);
        return true;
    } else if constexpr (Fd::kind == Kind::String) {
        return read_length(p, end, s) && valid_utf8(s);
    } else if constexpr (Fd::kind == Kind::Message) {
        return read_length(p, end, s) && validate(typename Fd::child{}, s.data(), s.data() + s.size(), depth + 1, pass);
    } else if constexpr (Fd::kind == Kind::Nodes) {
        if (!read_length(p, end, s)) return false;
        bool ok = false;
        if (!(depth + 1 <= kMaxNesting && single_member(typename Fd::child{}, s, depth + 2, pass, ok)))
            ok = validate(typename Fd::child{}, s.data(), s.data() + s.size(), depth + 1, pass);
        if (!ok) return false;
        pass.tables.add_node(s);
        return true;
    } else {
        static_assert(Fd::kind == Kind::RepeatedUint64);
        return read_length(p, end, s) && valid_packed(s, pass.readable);
    }
}

template <class Fd>
constexpr WireType wire_type_of() {
    return Fd::kind == Kind::Varint || Fd::kind == Kind::RootId ? WireType::Varint : WireType::Length;
}

// Reads field `Fd` if the key is one of its keys: sets `ok` to whether its value is well formed.
template <class Fd>
[[gnu::always_inline]] inline bool try_field(std::uint64_t key, const char*& p, const char* end, int depth,
                                             Pass& pass, bool& ok) {
    if (key == key_of(Fd::number, wire_type_of<Fd>())) {
        ok = read_value<Fd>(p, end, depth, pass);
        return true;
    }
    if constexpr (Fd::kind == Kind::RepeatedUint64) {
        if (key == key_of(Fd::number, WireType::Varint)) {
            ok = skip_varint(p, end, pass.readable);
            return true;
        }
    }
    return false;
}

// A key that names no field of the message with its wire type: a malformed key or a known field
// with another wire type is refused (null), an unknown field is skipped (where the bytes after it begin).
[[gnu::noinline]] const char* other_field(std::uint64_t key, const char* p, const char* end, int depth,
                                          std::uint32_t known) {
    const std::uint64_t number = key >> 3;
    const unsigned wt = key & 7;
    if (number == 0 || number > 0xFFFFFFFFu || wt > 5) return nullptr;
    if (number < 32 && (known >> number & 1)) return nullptr;
    if (!skip_field(p, end, static_cast<std::uint32_t>(number), static_cast<WireType>(wt), depth)) return nullptr;
    return p;
}

template <class... Fields>
bool validate(Msg<Fields...>, const char* p, const char* end, int depth, Pass& pass) {
    using Self = Msg<Fields...>;
    if (depth > kMaxNesting) return false;
    if constexpr (Self::records) pass.tables.open(p, static_cast<std::size_t>(end - p));
    while (p < end) {
        std::uint64_t key;
        if (!read_varint(p, end, key)) return false;
        bool ok = false;
        if ((try_field<Fields>(key, p, end, depth, pass, ok) || ...)) {
            if (!ok) return false;
        } else if (!(p = other_field(key, p, end, depth, Self::known))) {
            return false;
        }
    }
    if constexpr (Self::records) pass.tables.close();
    return true;
}

}  // namespace

bool validate_header(std::string_view bytes, NodeTables& tables) {
    tables.clear();
    Pass pass{tables, bytes.data() + bytes.size()};
    return validate(HeaderMsg{}, bytes.data(), bytes.data() + bytes.size(), 1, pass);
}

NodeTables::Table NodeTables::find(std::string_view occurrence) const {
    const char* start = occurrence.data();
    auto it = std::lower_bound(messages_.begin(), messages_.end(), start,
                               [](const Message& m, const char* s) { return std::less<>{}(m.start, s); });
    Table t;
    if (it == messages_.end() || it->start != start) return t;
    t.nodes = std::span<const std::string_view>(nodes_.data() + it->begin, it->end - it->begin);
    if (it->has_root) t.root_id = it->root_id;
    return t;
}

void detail::skip_validated(const char*& p, const char* end, std::uint32_t field, WireType type) {
    skip_field(p, end, field, type, 0);
}

}  // namespace quenlith::model::protobuf
