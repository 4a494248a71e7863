// The MPS reader's record on small hand-written files: number parsing, the RANGES and BOUNDS tables,
// the insertion orders with their swap-removes, binary promotion, lines across buffer ends, and the
// instance data built from the record. (The error texts and input forms are tested through load_mps.)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "check.hpp"
#include "dataset/mps/instance_data.hpp"
#include "dataset/mps/reader.hpp"
#include "dataset/text.hpp"

using namespace quenlith::dataset;
using namespace quenlith::dataset::mps;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

std::string gzip_bytes(const std::string& text) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, text.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

MpsReadResult read_bytes(const std::string& bytes) {
    char path[] = "/tmp/quenlith-mps-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return MpsParseError{MpsErrorKind::Io, "mkstemp"};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    MpsReadResult r = parse_mps_file(path);
    ::unlink(path);
    return r;
}

MpsReadResult read_text(const std::string& text) { return read_bytes(gzip_bytes(text)); }
// A whole file: the text followed by the ENDATA line without which the file is cut short.
MpsReadResult read_model(const std::string& text) { return read_text(text + "ENDATA\n"); }

std::string error_text(const MpsReadResult& r) {
    return r.ok() ? "<ok>" : display(r.error());
}

// The instance read (a failed read is reported and gives an empty instance).
MpsInstance ok(MpsReadResult r) {
    if (r.ok()) return std::move(r).value();
    quenlith::test::report_failure(__FILE__, __LINE__, "read failed: " + error_text(r));
    return MpsInstance{};
}

std::string names(const MpsInstance& in, const std::vector<NameId>& ids) {
    std::string s;
    for (NameId id : ids) s += (s.empty() ? "" : " ") + std::string(in.text(id));
    return s;
}
std::string names(const MpsInstance& in, const IdSet& set) { return names(in, set.keys()); }
template <class V>
std::string names(const MpsInstance& in, const IdMap<V>& map) {
    std::vector<NameId> ids;
    for (const auto& e : map.entries()) ids.push_back(e.first);
    return names(in, ids);
}
double get(const MpsInstance& in, const IdMap<double>& map, const char* name) {
    const double* v = map.find(in.id(name));
    return v ? *v : std::nan("");
}
// "col=value ..." of one row's coefficient map.
std::string row_text(const MpsInstance& in, const char* row) {
    std::string s;
    const RowCoefficients* c = in.rows.find(in.id(row));
    if (!c) return "<none>";
    for (const auto& [col, v] : *c) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v);
        s += (s.empty() ? "" : " ") + std::string(in.text(col)) + "=" + buf;
    }
    return s;
}

}  // namespace

QL_TEST(mps_parse_float_table) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1", 1.0}, {"+1.5", 1.5}, {"-2e3", -2000.0}, {".5", 0.5}, {"5.", 5.0}, {"1E-2", 0.01},
        {"INF", inf}, {"-Infinity", -inf}, {"+inf", inf}, {"1e400", inf}, {"-1e400", -inf},
        {"1e-400", 0.0}, {"0.0001e-320", 0.0}, {"123456789e301", inf}, {"0.000001e310", 1e304},
    };
    auto parse = [](const char* text) {
        double v = 0.0;
        return parse_f64(text, v) == FloatParseError::None ? std::optional<double>(v) : std::nullopt;
    };
    for (const Case& c : cases) {
        auto v = parse(c.text);
        QL_CHECK(v.has_value());
        if (v && *v != c.value) quenlith::test::report_failure(__FILE__, __LINE__, c.text);
    }
    QL_CHECK(std::isnan(*parse("NaN")));
    QL_CHECK(std::signbit(*parse("-nan")));
    QL_CHECK(std::signbit(*parse("-0")));
    QL_CHECK(*parse("4.9e-324") > 0);
    double v = 0.0;
    QL_CHECK(parse_f64("", v) == FloatParseError::Empty);
    for (const char* bad : {"+", "-", "e5", ".", "-.e1", "1.2.3", "1e+", "1e", "0x1p3", "+-1", "infinit", "nanx",
                            "nan(1)", "1_000", " 1", "1 "})
        QL_CHECK(parse_f64(bad, v) == FloatParseError::Invalid);
}

QL_TEST(mps_header_lines_and_sense) {
    {
        const auto& in = ok(read_model("NAME   my model  \nOBJSENSE MAX\nROWS\n N obj\n"));
        QL_CHECK_EQ(in.name, std::string("my model"));
        QL_CHECK(in.sense == ObjectiveSense::Maximize);
    }
    {
        const auto r = read_model("NAME\nOBJSENSE\nROWS\n    MAX\n N obj\n");
        const auto& in = ok(r);
        QL_CHECK_EQ(in.name, std::string(""));
        QL_CHECK(in.sense == ObjectiveSense::Maximize);
        QL_CHECK_EQ(names(in, in.rows), std::string("obj"));
    }
    {
        const auto& in = ok(read_model("NAME a\nNAME b\nOBJSENSE MIN\n\tROWS\n N obj\n"));
        QL_CHECK_EQ(in.name, std::string("b"));
        QL_CHECK(in.sense == ObjectiveSense::Minimize);
        QL_CHECK_EQ(names(in, in.rows), std::string("obj"));
    }
    // Comments count only in the first column; blank lines of any white space are skipped.
    {
        const auto r = read_text("* comment\nROWS\n  \t \n N obj\n * not a comment\n");
        QL_CHECK_EQ(error_text(r), std::string("Invalid data line in ROWS section: * not a comment"));
    }
}

QL_TEST(mps_rows_and_columns) {
    // Two N rows: the first is the objective; the second is a row of no type with its own coefficients.
    const auto& in = ok(read_model(
        "ROWS\n N obj\n N free\n L c1\n G c1\n E c2\nCOLUMNS\n"
        " x obj 1 free 2\n x c1 3\n"
        " M 'MARKER' 'INTORG'\n y c2 4 c1 5\n M 'MARKER' 'INTEND'\n z obj 7\n"));
    QL_CHECK_EQ(names(in, in.rows), std::string("obj free c1 c2"));
    QL_CHECK_EQ(std::string(in.text(in.objective_name)), std::string("obj"));
    QL_CHECK_EQ(names(in, in.objective), std::string("x z"));
    QL_CHECK_EQ(row_text(in, "free"), std::string("x=2"));
    QL_CHECK_EQ(row_text(in, "c1"), std::string("x=3 y=5"));
    QL_CHECK_EQ(row_text(in, "obj"), std::string(""));
    QL_CHECK_EQ(names(in, in.less_rows), std::string("c1"));
    QL_CHECK_EQ(names(in, in.greater_rows), std::string("c1"));
    QL_CHECK_EQ(names(in, in.equality_rows), std::string("c2"));
    QL_CHECK_EQ(names(in, in.continuous_columns), std::string("x z"));
    QL_CHECK_EQ(names(in, in.integer_columns), std::string("y"));
}

QL_TEST(mps_repeated_pairs_and_rows) {
    // A repeated (row, column) pair keeps its first position and takes the last value, within a
    // column's run and when the column comes back later.
    const std::string rows = "ROWS\n N obj\n L r\n L s\nCOLUMNS\n";
    {
        const auto& in = ok(read_model(rows + " x r 1 s 2\n x r 3\n y r 4\n"));
        QL_CHECK_EQ(row_text(in, "r"), std::string("x=3 y=4"));
    }
    {
        const auto& in = ok(read_model(rows + " x r 1 s 2\n y r 4\n x r 5 s 6\n z s 7\n z s 8\n"));
        QL_CHECK_EQ(row_text(in, "r"), std::string("x=5 y=4"));
        QL_CHECK_EQ(row_text(in, "s"), std::string("x=6 z=8"));
    }
    {
        const auto& in = ok(read_model(rows + " x r 1\nRHS\n rhs r 1\nCOLUMNS\n x r 2\n"));
        QL_CHECK_EQ(row_text(in, "r"), std::string("x=2"));
    }
    // A row declared again gets an empty map in its old position.
    {
        const auto& in = ok(read_model(rows + " x r 1 s 2\n y s 3\nROWS\n G r\nCOLUMNS\n y r 9\n x r 8\n"));
        QL_CHECK_EQ(names(in, in.rows), std::string("obj r s"));
        QL_CHECK_EQ(row_text(in, "r"), std::string("y=9 x=8"));
        QL_CHECK_EQ(row_text(in, "s"), std::string("x=2 y=3"));
        QL_CHECK_EQ(names(in, in.greater_rows), std::string("r"));
    }
    // The same after the pair index has been switched on (x came back before the redeclaration).
    {
        const auto& in = ok(read_model(rows + " x r 1\n y s 3\n x s 2\nROWS\n G r\nCOLUMNS\n y r 9\n y r 7\n"));
        QL_CHECK_EQ(row_text(in, "r"), std::string("y=7"));
        QL_CHECK_EQ(row_text(in, "s"), std::string("y=3 x=2"));
    }
}

QL_TEST(mps_repeated_pairs_against_a_plain_model) {
    // Columns that come back, rows declared again, repeated pairs: the reader's rows against a plain
    // list model (first position, last value; a declared row starts empty), over many pseudo-random lines.
    const int nrows = 7, ncols = 60;
    std::vector<std::vector<std::pair<std::string, int>>> model(nrows);
    std::string text = "ROWS\n N obj\n";
    for (int r = 0; r < nrows; ++r) text += " L r" + std::to_string(r) + "\n";
    text += "COLUMNS\n";
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 6000; ++step) {
        const int r = static_cast<int>(next(nrows));
        if (next(40) == 0) {
            text += "ROWS\n L r" + std::to_string(r) + "\nCOLUMNS\n";
            model[r].clear();
            continue;
        }
        const std::string col = "c" + std::to_string(next(ncols));
        const int value = step;
        text += " " + col + " r" + std::to_string(r) + " " + std::to_string(value) + "\n";
        auto& row = model[r];
        auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == col; });
        if (it != row.end()) it->second = value;
        else row.emplace_back(col, value);
    }
    const auto& in = ok(read_model(text));
    for (int r = 0; r < nrows; ++r) {
        std::string expected;
        for (const auto& [col, value] : model[r]) expected += (expected.empty() ? "" : " ") + col + "=" + std::to_string(value);
        const std::string name = "r" + std::to_string(r);
        QL_CHECK_EQ(row_text(in, name.c_str()), expected);
    }
}

QL_TEST(mps_range_names_take_the_first_free_name) {
    // r_ is free, r__ is declared, r___ is free; then r____ is declared after two ranges.
    const auto& in = ok(read_model("ROWS\n N obj\n E r\n L r__\nRANGES\n a r 1\n a r 1\nROWS\n L r____\n"
                                  "RANGES\n a r 1\n a r 1\n"));
    QL_CHECK_EQ(names(in, in.rows), std::string("obj r r__ r_ r___ r____ r_____ r______"));
}

QL_TEST(mps_ranges_table) {
    struct Case {
        const char* type;  // of row r
        const char* range;
        const char* rhs;   // RHS line or ""
        const char* r_set;  // which set r is in afterwards: E, L, G or -
        const char* new_set;
        double new_rhs;     // NaN: none
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"E", "4", " rhs r 10\n", "G", "L", 14},
        {"E", "-4", " rhs r 10\n", "L", "G", 6},
        {"G", "4", " rhs r 10\n", "G", "L", 14},
        {"G", "-4", " rhs r 10\n", "G", "L", 14},
        {"L", "4", " rhs r 10\n", "L", "G", 6},
        {"L", "-4", " rhs r 10\n", "L", "G", 6},
        {"E", "4", "", "G", "L", 4},
        {"N", "4", " rhs r 10\n", "-", "-", none},
    };
    for (const Case& c : cases) {
        std::string text = std::string("ROWS\n N obj\n ") + c.type + " r\nCOLUMNS\n x r 1\n y r 2\nRHS\n" + c.rhs +
                           "RANGES\n rng r " + c.range + "\n";
        const auto r = read_model(text);
        const auto& in = ok(r);
        // The objective row is declared first; an N row ranged is a second N row.
        auto set_of = [&](const char* name) {
            const NameId id = in.id(name);
            if (in.equality_rows.contains(id)) return std::string("E");
            if (in.less_rows.contains(id)) return std::string("L");
            if (in.greater_rows.contains(id)) return std::string("G");
            return std::string("-");
        };
        const std::string where = std::string(c.type) + " " + c.range + " " + c.rhs;
        if (set_of("r") != c.r_set || set_of("r_") != c.new_set)
            quenlith::test::report_failure(__FILE__, __LINE__, where + ": " + set_of("r") + set_of("r_"));
        const double got = get(in, in.rhs, "r_");
        if (!(got == c.new_rhs || (std::isnan(got) && std::isnan(c.new_rhs))))
            quenlith::test::report_failure(__FILE__, __LINE__, where + ": rhs " + std::to_string(got));
        QL_CHECK_EQ(names(in, in.rows), std::string("obj r r_"));
        QL_CHECK_EQ(row_text(in, "r_"), std::string("x=1 y=2"));
    }
    // A second range on the same row makes r__; RANGES before RHS uses what is known then.
    const auto& in = ok(read_model("ROWS\n N obj\n E r\n L r_x\nRHS\n rhs r 1\nRANGES\n rng r 2\nRHS\n rhs r 5\n"
                                  "RANGES\n rng r 3\n"));
    QL_CHECK_EQ(names(in, in.rows), std::string("obj r r_x r_ r__"));
    QL_CHECK_EQ(get(in, in.rhs, "r_"), 3.0);
    // r is a G row after the first range, so the second makes an L row at the new right-hand side + 3.
    QL_CHECK_EQ(get(in, in.rhs, "r__"), 8.0);
    QL_CHECK_EQ(names(in, in.less_rows), std::string("r_x r_ r__"));
}

QL_TEST(mps_bounds_table) {
    struct Case {
        const char* line;
        double lower, upper;  // NaN: no entry
        const char* kind;      // the set x is in afterwards: B, I, C or several
    };
    const double none = std::nan("");
    const Case cases[] = {
        {" LO bnd x -2\n", -2, none, "C"},
        {" UP bnd x 3\n", none, 3, "C"},
        {" FX bnd x 4\n", 4, 4, "C"},
        {" MI bnd x\n", -inf, none, "C"},
        {" MI bnd x 5\n", -inf, none, "C"},
        {" UP bnd x 3\n MI bnd x\n", -inf, 3, "C"},
        {" FR bnd x\n", -inf, inf, "C"},
        {" PL bnd x\n", none, none, "C"},
        {" PL\n", none, none, "C"},
        {" BV bnd x\n", none, none, "B"},
        {" BV bnd x 7\n", none, none, "B"},
        {" UI bnd x 5\n", none, 5, "I"},
        {" LI bnd x -5\n", -5, none, "I"},
        {" UP bnd x 1\n UP bnd x 2\n", none, 2, "C"},
        // Only integer columns are promoted, and only with bounds exactly 0 and 1.
        {" UI bnd x 1\n", none, 1, "B"},
        {" UI bnd x 1\n LO bnd x 0\n", 0, 1, "B"},
        {" UI bnd x 1\n LO bnd x -0.0\n", 0, 1, "B"},
        {" UI bnd x 1\n LO bnd x -1\n", -1, 1, "I"},
        {" UI bnd x 2\n", none, 2, "I"},
        {" UP bnd x 1\n", none, 1, "C"},
        {" BV bnd x\n UI bnd x 4\n", none, 4, "BI"},
    };
    for (const Case& c : cases) {
        const auto r = read_model(std::string("ROWS\n N obj\nCOLUMNS\n x obj 1\nBOUNDS\n") + c.line);
        const auto& in = ok(r);
        const double lo = get(in, in.lower_bounds, "x"), up = get(in, in.upper_bounds, "x");
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        std::string kind;
        if (in.binary_columns.contains(in.id("x"))) kind += "B";
        if (in.integer_columns.contains(in.id("x"))) kind += "I";
        if (in.continuous_columns.contains(in.id("x"))) kind += "C";
        if (!same(lo, c.lower) || !same(up, c.upper) || kind != c.kind)
            quenlith::test::report_failure(__FILE__, __LINE__, std::string(c.line) + " -> " + kind);
        if (std::string(c.line).find("-0.0") != std::string::npos) QL_CHECK(std::signbit(lo));
    }
    // A column named only in BOUNDS is stored all the same.
    const auto& in = ok(read_model("BOUNDS\n UP bnd ghost 4\n LI bnd g2 1\n"));
    QL_CHECK_EQ(get(in, in.upper_bounds, "ghost"), 4.0);
    QL_CHECK_EQ(names(in, in.integer_columns), std::string("g2"));
}

QL_TEST(mps_swap_remove_orders) {
    // BV on a continuous column moves the last continuous column into its place.
    const auto& in = ok(read_model("ROWS\n N obj\nCOLUMNS\n a obj 1\n b obj 1\n c obj 1\n d obj 1\n"
                                  "BOUNDS\n BV bnd b\n UI bnd a 3\n"));
    QL_CHECK_EQ(names(in, in.continuous_columns), std::string("c d"));
    QL_CHECK_EQ(names(in, in.binary_columns), std::string("b"));
    QL_CHECK_EQ(names(in, in.integer_columns), std::string("a"));
    // Promotion follows the order of the upper-bound map and swap-removes from the integer columns.
    const auto& p = ok(read_model("ROWS\n N obj\nCOLUMNS\n M 'MARKER' 'INTORG'\n i1 obj 1\n i2 obj 1\n i3 obj 1\n"
                                 " i4 obj 1\n M 'MARKER' 'INTEND'\nBOUNDS\n UP bnd i3 1\n UP bnd i1 1\n UP bnd i2 5\n"));
    QL_CHECK_EQ(names(p, p.binary_columns), std::string("i3 i1"));
    QL_CHECK_EQ(names(p, p.integer_columns), std::string("i4 i2"));
    // Removing an E row by RANGES swap-removes it from the equality rows.
    const auto& q = ok(read_model("ROWS\n N obj\n E e1\n E e2\n E e3\nRANGES\n rng e1 1\n"));
    QL_CHECK_EQ(names(q, q.equality_rows), std::string("e3 e2"));
}

QL_TEST(mps_endata) {
    const auto& in = ok(read_text("ROWS\n N obj\n L c\nENDATA\n this line ends the read\nNONSENSE\n"));
    QL_CHECK_EQ(names(in, in.rows), std::string("obj c"));
    const auto& re = ok(read_text("ROWS\n N obj\nENDATA\nROWS\n L c\n"));
    QL_CHECK_EQ(names(re, re.rows), std::string("obj c"));
    QL_CHECK_EQ(error_text(read_text("ROWS\n N obj\nENDATA\nNONSENSE\n")),
                std::string("Invalid header line: NONSENSE"));
    // Without an ENDATA line the file was cut short.
    const std::string cut = error_text(read_text("ROWS\n N obj\n L c\n"));
    QL_CHECK_EQ(cut.rfind("unexpected end of file before ENDATA: /tmp/quenlith-mps-", 0), std::size_t{0});
}

QL_TEST(mps_long_lines_cross_buffers) {
    // Lines longer than the decoder's buffer, and many short lines across buffer ends.
    std::string name(700000, 'n');
    std::string text = "NAME " + name + "\nROWS\n N obj\n";
    for (int i = 0; i < 50000; ++i) text += " L row" + std::to_string(i) + "\n";
    const auto& in = ok(read_model(text));
    QL_CHECK_EQ(in.name, name);
    QL_CHECK_EQ(in.rows.size(), 50001u);
    QL_CHECK_EQ(std::string(in.text(in.rows.at(50000).first)), std::string("row49999"));
}

QL_TEST(mps_instance_data) {
    const auto r = read_model(
        "NAME inst\nOBJSENSE MAX\nROWS\n N obj\n E e\n L l\n G g\nCOLUMNS\n"
        " M 'MARKER' 'INTORG'\n i1 e 1 l 2\n i2 g 3 obj 4\n b1 e 5\n M 'MARKER' 'INTEND'\n"
        " r1 obj 6 e 7\n r2 l 8 g 9\n r3 g 10\nRHS\n rhs e 11 obj 12\n rhs l 13\n"
        "BOUNDS\n UP bnd b1 1\n UP bnd r1 -5\n UP bnd r2 0\n LO bnd r3 -2\n UP bnd i1 4\n LO bnd i2 -1\n");
    const auto& in = ok(r);
    const MpsInstanceData d = build_mps_instance_data(in);
    QL_CHECK(d.sense == ObjectiveSense::Maximize);
    QL_CHECK_EQ(d.name, std::string("inst"));
    QL_CHECK_EQ(d.nb, 1u);
    QL_CHECK_EQ(d.ni, 2u);
    QL_CHECK_EQ(d.nr, 3u);
    QL_CHECK(d.b == (std::vector<double>{12, 11, 13, 0}));
    QL_CHECK(d.eq_idx == (std::vector<std::uint64_t>{1}));
    QL_CHECK(d.lte_idx == (std::vector<std::uint64_t>{2}));
    QL_CHECK(d.gte_idx == (std::vector<std::uint64_t>{3}));
    QL_CHECK(d.li == (std::vector<double>{0, -1}));
    QL_CHECK(d.ui == (std::vector<double>{4, inf}));
    QL_CHECK(d.lr == (std::vector<double>{-inf, 0, -2}));
    QL_CHECK(d.ur == (std::vector<double>{-5, 0, inf}));
    QL_CHECK(d.cb.empty());
    QL_CHECK(d.ci == (std::vector<double>{0, 4}));
    QL_CHECK(d.cr == (std::vector<double>{6, 0, 0}));
    // Row 0 (the objective) has empty lists; row e holds b1 (binary), i1 (integer), r1 (real).
    QL_CHECK(d.binary.offsets == (std::vector<std::uint64_t>{0, 0, 1, 1, 1}));
    QL_CHECK(d.binary.coefficients == (std::vector<double>{5}));
    QL_CHECK(d.integer.offsets == (std::vector<std::uint64_t>{0, 0, 1, 2, 3}));
    QL_CHECK(d.integer.coefficients == (std::vector<double>{1, 2, 3}));
    QL_CHECK(d.integer.columns == (std::vector<std::uint64_t>{0, 0, 1}));
    QL_CHECK(d.real.offsets == (std::vector<std::uint64_t>{0, 0, 1, 2, 4}));
    QL_CHECK(d.real.coefficients == (std::vector<double>{7, 8, 9, 10}));
    QL_CHECK(d.real.columns == (std::vector<std::uint64_t>{0, 1, 1, 2}));
    // An empty model.
    const MpsInstanceData e = build_mps_instance_data(ok(read_bytes("ENDATA\n")));
    QL_CHECK(e.nb == 0 && e.ni == 0 && e.nr == 0 && e.b.empty() && e.eq_idx.empty() && e.binary.rows() == 0);
}

QL_TEST(mps_column_bounds_table) {
    // (lower entry, upper entry) -> (lower, upper); NaN: no entry.
    const double none = std::nan("");
    struct Case { double lo, up, want_lo, want_up; };
    const Case cases[] = {
        {none, -5, -inf, -5}, {none, 0, 0, 0}, {none, -0.0, 0, 0}, {none, 3, 0, 3}, {-2, none, -2, inf},
        {none, none, 0, inf}, {1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        MpsInstance in;
        const NameId x = in.names.intern("x");
        in.continuous_columns.insert(x);
        if (!std::isnan(c.lo)) in.lower_bounds.insert_or_assign(x, c.lo);
        if (!std::isnan(c.up)) in.upper_bounds.insert_or_assign(x, c.up);
        std::vector<double> lo, up;
        column_bounds(in.continuous_columns, in.lower_bounds, in.upper_bounds, lo, up);
        QL_CHECK(lo.size() == 1 && lo[0] == c.want_lo && up[0] == c.want_up);
    }
    // A NaN upper bound alone frees the column below, as a negative one does.
    MpsInstance in;
    const NameId x = in.names.intern("x");
    in.continuous_columns.insert(x);
    in.upper_bounds.insert_or_assign(x, std::nan(""));
    std::vector<double> lo, up;
    column_bounds(in.continuous_columns, in.lower_bounds, in.upper_bounds, lo, up);
    QL_CHECK(lo[0] == -inf && std::isnan(up[0]));
}

QL_TEST(mps_name_table) {
    // Names that share their first eight bytes, differ only in length or in a NUL byte, and enough of
    // them to grow the table several times.
    NameTable t;
    std::vector<std::string> names = {"a", std::string("a\0", 2), "abcdefgh", "abcdefghi", "abcdefghj", "", "x y"};
    for (int k = 0; k < 20000; ++k) names.push_back("row" + std::to_string(k));
    for (int k = 0; k < 2000; ++k) names.push_back("a_long_shared_prefix_" + std::to_string(k));
    for (std::size_t i = 0; i < names.size(); ++i) QL_CHECK_EQ(t.intern(names[i]), static_cast<NameId>(i));
    QL_CHECK_EQ(t.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        QL_CHECK_EQ(t.find(names[i]), static_cast<NameId>(i));
        QL_CHECK_EQ(t.intern(names[i]), static_cast<NameId>(i));
        QL_CHECK(t.name(static_cast<NameId>(i)) == names[i]);
    }
    QL_CHECK_EQ(t.find("abcdefghk"), kNoName);
    QL_CHECK_EQ(t.find(std::string("a\0\0", 3)), kNoName);
    QL_CHECK_EQ(t.find("row20000"), kNoName);
}
