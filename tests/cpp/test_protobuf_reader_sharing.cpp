// What the reader shares instead of rebuilding: a node id referenced twice is one node, every
// subscript over the same placeholder or decision variable shows the same record (one box per
// variable, not one per subscript), and so do the bounds, sets and array lengths over one subscript.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "check.hpp"
#include "model/protobuf/deserialize.hpp"

using namespace quenlith::model;

namespace {

// ---- a few bytes of the format, written by hand -----------------------------------------------------

void varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}
void field(std::string& out, std::uint32_t number, std::uint64_t v) {
    varint(out, std::uint64_t{number} << 3);
    varint(out, v);
}
void field(std::string& out, std::uint32_t number, const std::string& bytes) {
    varint(out, (std::uint64_t{number} << 3) | 2);
    varint(out, bytes.size());
    out += bytes;
}
std::string packed(const std::vector<std::uint64_t>& ids) {
    std::string out;
    for (std::uint64_t id : ids) varint(out, id);
    return out;
}
// An ExprNode holding one member of its oneof.
std::string node(std::uint32_t member, const std::string& body) {
    std::string out;
    field(out, member, body);
    return out;
}
std::string integer(std::uint64_t v) {
    std::string b;
    field(b, 1, 2);  // INTEGER
    field(b, 2, v);
    return node(1, b);
}
std::string placeholder(const std::string& name, std::uint64_t ndim) {
    std::string b;
    field(b, 1, name);
    field(b, 2, ndim);
    return node(2, b);
}
std::string subscript(std::uint64_t variable, std::uint64_t index) {
    std::string b;
    field(b, 3, variable);
    field(b, 4, packed({index}));
    return node(9, b);
}

// c[0] + x[0] + c[1] + x[1] + c[0], where the last term refers to the first one's node again.
std::string sum_bytes() {
    std::vector<std::string> nodes;
    nodes.push_back(placeholder("c", 1));  // 0
    nodes.push_back(integer(3));  // 1
    std::string x;
    field(x, 1, 1);  // BINARY
    field(x, 2, std::string("x"));
    field(x, 3, packed({1}));
    nodes.push_back(node(3, x));         // 2: binary variable x, shape [3]
    nodes.push_back(integer(0));         // 3
    nodes.push_back(subscript(0, 3));    // 4: c[0]
    nodes.push_back(subscript(2, 3));    // 5: x[0]
    nodes.push_back(integer(1));         // 6
    nodes.push_back(subscript(0, 6));    // 7: c[1]
    nodes.push_back(subscript(2, 6));    // 8: x[1]
    std::string add;
    field(add, 1, 1);  // ADD
    field(add, 2, packed({4, 5, 7, 8, 4}));
    nodes.push_back(node(7, add));  // 9
    std::string expr;
    field(expr, 2, 9);
    for (const std::string& n : nodes) field(expr, 3, n);
    std::string header;
    field(header, 2, 1);  // version
    field(header, 6, expr);
    return header;
}

// Bounds of two variables, sets of two elements and arrays of two lengths, all over the subscript
// p[0] (node 2): x + y + i + j + len(p[0], 0) + len(p[0], 0).
std::string shared_subscript_bytes() {
    std::vector<std::string> nodes;
    nodes.push_back(placeholder("p", 2));  // 0
    nodes.push_back(integer(0));        // 1
    nodes.push_back(subscript(0, 1));   // 2: p[0]
    std::string bound;
    field(bound, 1, 3);  // a subscripted placeholder
    field(bound, 2, 2);
    for (const char* name : {"x", "y"}) {
        std::string v;
        field(v, 1, 2);  // INTEGER
        field(v, 2, std::string(name));
        field(v, 4, bound);
        field(v, 5, bound);
        nodes.push_back(node(3, v));    // 3, 4
    }
    for (const char* name : {"i", "j"}) {
        std::string el;
        field(el, 1, std::string(name));
        field(el, 3, bound);
        nodes.push_back(node(8, el));   // 5, 6
    }
    for (int k = 0; k < 2; ++k) {
        std::string length;
        field(length, 1, 3);  // a subscripted placeholder
        field(length, 2, 2);
        nodes.push_back(node(4, length));  // 7, 8
    }
    std::string add;
    field(add, 1, 1);  // ADD
    field(add, 2, packed({3, 4, 5, 6, 7, 8}));
    nodes.push_back(node(7, add));  // 9
    std::string expr;
    field(expr, 2, 9);
    for (const std::string& n : nodes) field(expr, 3, n);
    std::string header;
    field(header, 2, 1);
    field(header, 6, expr);
    return header;
}

const void* variable_record(const Expression& e) {
    return std::visit([](const auto& box) -> const void* { return &box.get(); }, e.get<Subscript>().variable);
}

// The decoded message's expression, checked to be a sum of `n` terms; an empty handle when it is not.
Expression decoded_sum(const std::string& bytes, std::size_t n) {
    auto decoded = protobuf::deserialize(bytes);
    QL_CHECK(decoded.ok());
    if (!decoded.ok()) return {};
    const auto* sum = std::get_if<Expression>(&decoded.value());
    QL_CHECK(sum != nullptr);
    if (!sum) return {};
    QL_CHECK_EQ(sum->get<CommutativeOp>().terms.size(), n);
    if (sum->get<CommutativeOp>().terms.size() != n) return {};
    return *sum;
}

}  // namespace

QL_TEST(protobuf_reader_shares_nodes_and_variables) {
    const Expression sum = decoded_sum(sum_bytes(), 5);
    if (sum.empty()) return;
    const TermList& terms = sum.get<CommutativeOp>().terms;
    struct {
        std::size_t a, b;
        bool same_node;      // one node for both terms
        bool same_variable;  // the two subscripts show one variable record
    } cases[] = {
        {0, 4, true, true},    // the same node id, referenced twice
        {0, 2, false, true},   // c[0] and c[1]
        {1, 3, false, true},   // x[0] and x[1]
        {0, 1, false, false},  // c[0] and x[0]
    };
    for (const auto& c : cases) {
        QL_CHECK_EQ(terms[c.a].ptr().get() == terms[c.b].ptr().get(), c.same_node);
        QL_CHECK_EQ(variable_record(terms[c.a]) == variable_record(terms[c.b]), c.same_variable);
    }
    QL_CHECK_EQ(terms[1].get<Subscript>().ndim, std::uint64_t{0});
}

QL_TEST(protobuf_reader_shares_the_forms_of_a_subscript) {
    const Expression sum = decoded_sum(shared_subscript_bytes(), 6);
    if (sum.empty()) return;
    const TermList& terms = sum.get<CommutativeOp>().terms;
    auto lower = [](const Expression& e) { return &std::get<kBoundSubscript>(e.get<DecisionVar>().lower_bound).get(); };
    auto upper = [](const Expression& e) { return &std::get<kBoundSubscript>(e.get<DecisionVar>().upper_bound).get(); };
    auto set = [](const Expression& e) { return &std::get<kBelongToSubscript>(e.get<Element>().belong_to).get(); };
    auto array = [](const Expression& e) { return &std::get<kArraySubscript>(e.get<ArrayLength>().array).get(); };
    struct {
        const Subscript* a;
        const Subscript* b;
    } cases[] = {
        {lower(terms[0]), lower(terms[1])},  // the lower bounds of x and y
        {lower(terms[0]), upper(terms[0])},  // x's two bounds
        {set(terms[2]), set(terms[3])},      // the sets of i and j
        {array(terms[4]), array(terms[5])},  // the arrays of the two lengths
    };
    for (const auto& c : cases) QL_CHECK(c.a == c.b);
    QL_CHECK_EQ(lower(terms[0])->ndim, std::uint64_t{1});
}
