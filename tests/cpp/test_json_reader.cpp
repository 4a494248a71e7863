// The streaming JSON reader and the compact writer, through their own API (the dataset layer reads
// its tables with them).
#include <string>
#include <vector>

#include "check.hpp"
#include "model/json/reader.hpp"
#include "model/json/writer.hpp"

using namespace quenlith::model;
using json::Reader;

namespace {

// Reads {"name": [numbers...], ...} into pairs; the error text when reading fails.
std::string read_table(std::string_view text, std::vector<std::pair<std::string, std::vector<double>>>& out) {
    // The reader works over the given text, which must outlive it.
    Reader r(text);
    // The lambda lets QL_TRY and QL_TRY_ASSIGN return early with a Status; its error message, or
    // an empty string, becomes the result.
    auto body = [&]() -> Status {
        QL_TRY(r.begin_object("a map"));
        std::string key;
        for (;;) {
            // next_key yields false once the object's closing brace is reached.
            QL_TRY_ASSIGN(bool more, r.next_key(key));
            if (!more) break;
            std::vector<double> values;
            QL_TRY(r.read_double_list(values));
            out.emplace_back(key, std::move(values));
        }
        QL_TRY(r.end_object());
        // finish fails if anything but whitespace follows the value.
        return r.finish();
    };
    auto st = body();
    return st ? std::string() : st.error().message;
}

}  // namespace

QL_TEST(json_reader_reads_a_table) {
    std::vector<std::pair<std::string, std::vector<double>>> t;
    QL_CHECK_EQ(read_table(" {\"a\" : [1, 2.5e1, -3] ,\n \"b\":[]} ", t), std::string());
    QL_CHECK_EQ(t.size(), 2u);
    QL_CHECK_EQ(t[0].first, std::string("a"));
    QL_CHECK(t[0].second == (std::vector<double>{1.0, 25.0, -3.0}));
    QL_CHECK(t[1].second.empty());
}

QL_TEST(json_reader_reports_positions) {
    std::vector<std::pair<std::string, std::vector<double>>> t;
    // Positions are 1-based and point at the offending character, as with the ']' after the comma
    // at column 9.
    QL_CHECK_EQ(read_table("{\"a\":[1,]}", t), std::string("trailing comma at line 1 column 9"));
    QL_CHECK_EQ(read_table("{\n\"a\":[true]}", t), std::string("invalid type: boolean `true`, expected f64 at line 2 column 9"));
    QL_CHECK_EQ(read_table("{\"a\":[]} 1", t), std::string("trailing characters at line 1 column 10"));
    QL_CHECK_EQ(read_table("[]", t), std::string("invalid type: sequence, expected a map at line 1 column 1"));
}

QL_TEST(json_reader_skips_and_limits_depth) {
    Reader ok("[[[{\"x\":[null,true,\"s\\u00e9\"]}]]]");
    QL_CHECK(static_cast<bool>(ok.skip_value()));
    QL_CHECK(static_cast<bool>(ok.finish()));
    std::string deep(200, '[');
    Reader r(deep);
    auto st = r.skip_value();
    QL_CHECK(!st);
    // The error falls on the 128th bracket, so that bracket is the first to pass the depth limit.
    QL_CHECK_EQ(st.error().message, std::string("recursion limit exceeded at line 1 column 128"));
}

QL_TEST(json_reader_unsigned_ranges) {
    Reader r("[255,256,-1,1.5]");
    QL_CHECK(static_cast<bool>(r.begin_array("a sequence")));
    QL_CHECK(*r.next_element());
    QL_CHECK_EQ(*r.read_unsigned(255, json::kU8), 255u);
    QL_CHECK(*r.next_element());
    // The first argument is the upper bound, and json::kU8 names the type in the message.
    auto big = r.read_unsigned(255, json::kU8);
    QL_CHECK_EQ(big.error().message, std::string("invalid value: integer `256`, expected u8 at line 1 column 8"));
}

QL_TEST(json_writer_leaves) {
    std::string out;
    json::write_key(out, "a\"\x01");
    // 1e16 and 1e-6 are written in exponent form, while 1e15 and 1e-5 are written as plain
    // decimals. Integral values keep ".0", and negative zero keeps its sign.
    json::write_double_array(out, std::vector<double>{1e16, 1e15, 1e-5, 1e-6, 3.0, -0.0});
    QL_CHECK_EQ(out, std::string("\"a\\\"\\u0001\":[1e16,1000000000000000.0,0.00001,1e-6,3.0,-0.0]"));
}
