#include "dataset/qplib/reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "dataset/text.hpp"

namespace quenlith::dataset {

QplibFile& QplibFile::operator=(QplibFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

QplibFile::~QplibFile() {
    if (fd_ >= 0) ::close(fd_);
}

QplibResult<QplibFile> open_qplib_file(const std::string& path) {
    // A path with an embedded NUL names no file; the system would see a shorter one.
    if (path.find('\0') != std::string::npos) return QplibParseError::io(ENOENT);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return QplibParseError::io(errno, path);
    return QplibFile(fd);
}

void clamp_lower_to_infinity(std::vector<double>& values, double threshold) {
    for (double& v : values)
        if (std::fabs(v) >= threshold) v = -std::numeric_limits<double>::infinity();
}

void clamp_upper_to_infinity(std::vector<double>& values, double threshold) {
    for (double& v : values)
        if (std::fabs(v) >= threshold) v = std::numeric_limits<double>::infinity();
}

namespace {

constexpr std::size_t kBufferSize = 8192;
// A line longer than the file, or than this from a stream of unknown size (a device or a pipe that
// never sends a line feed), is treated as a failed read rather than held in memory without end.
constexpr std::uint64_t kStreamLineLimit = std::uint64_t{1} << 26;
// Variables and constraints each cost memory before any line mentions them (dense bound lists, one
// term record per constraint and kind group, and in the result a Python object per variable and about
// eighteen lists per constraint: some 170 bytes and 1.9 kB). Their counts are therefore capped by what
// a file of the given size can describe, so that a corrupt count fails in order instead of exhausting
// memory: a fixed allowance that any machine holds, and beyond it one variable per entry line of at
// least four bytes ("i v" and a line feed) and one constraint per entry line of at least six bytes
// ("k i v" and a line feed): beyond the allowance, a variable or constraint that no line mentions is
// not what a real file holds.
struct CountLimit {
    std::uint64_t allowance;
    std::uint64_t bytes_per_item;
};
constexpr CountLimit kVariableLimit = {std::uint64_t{1} << 20, 4};
constexpr CountLimit kConstraintLimit = {std::uint64_t{1} << 16, 6};

class Reader {
public:
    Reader(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

    bool parse(QplibInstance& out);
    QplibParseError take_error() { return std::move(error_); }

private:
    // ---- lines ------------------------------------------------------------------------------------
    // A line ended by a line feed, the last line without one, the end, or a failed read.
    enum class Raw { Line, LastLine, End, Failed };
    Raw read_raw_line();
    bool read_significant_line();
    // ---- first-token lines ------------------------------------------------------------------------
    bool read_first_token(std::string_view& token);
    bool read_count(std::uint64_t& out);
    // A count of variables or constraints, which allocations will follow.
    bool read_limited_count(std::uint64_t& out, CountLimit limit);
    bool read_signed_count(std::int32_t& out);
    bool read_real(double& out);
    bool read_problem_type(QplibProblemType& out);
    bool read_sense(ObjectiveSense& out);
    // ---- entry lines ------------------------------------------------------------------------------
    bool read_fields(std::size_t pieces);
    bool field_u64(std::size_t k, std::uint64_t& out);
    bool field_f64(std::size_t k, double& out);
    bool field_var_type(std::size_t k, QplibVarType& out);
    // 1-based index in 1..upper, turned 0-based.
    bool check_index(std::uint64_t index, std::uint64_t upper, std::uint64_t& out);
    // 1-based index with no upper end (maps that are passed on as read).
    bool check_index_from_one(std::uint64_t index, std::uint64_t& out);
    // ---- sections ---------------------------------------------------------------------------------
    bool read_quadratic_map(std::uint64_t n, QplibQuadraticMap& out);
    bool read_index_value_map(std::uint64_t upper, bool bounded, QplibLinearMap& out);
    bool read_dense_list(std::uint64_t len, std::vector<double>& out);
    bool read_name_map(QplibNameMap& out);
    bool read_constraint_quadratic(std::uint64_t n, std::uint64_t m, std::vector<QplibQuadraticMap>& out);
    bool read_constraint_linear(std::uint64_t n, std::uint64_t m, std::vector<QplibLinearMap>& out);
    bool read_var_types(std::uint64_t n, QplibVarType& default_type, std::vector<QplibVarType>& out);

    bool fail(QplibParseError e) {
        error_ = std::move(e);
        return false;
    }
    bool fail_here(QplibParseError e) { return fail(with_line(std::move(e), counter_)); }
    std::size_t reserve_hint(std::uint64_t count) const {
        // Room for the listed entries, but never more than the file could hold (an entry line takes
        // at least four bytes).
        return static_cast<std::size_t>(std::min<std::uint64_t>(count, file_size_ / 4 + 16));
    }

    int fd_;
    std::uint64_t file_size_;
    char buf_[kBufferSize];
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool read_failed_ = false;
    std::uint64_t counter_ = 0;
    std::string line_;
    std::string_view fields_[5];
    std::size_t nfields_ = 0;
    QplibParseError error_;
};

Reader::Raw Reader::read_raw_line() {
    line_.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_) {
            if (at_end_) break;
            ssize_t got;
            do {
                got = ::read(fd_, buf_, kBufferSize);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                at_end_ = true;
                read_failed_ = true;
                return Raw::Failed;
            }
            if (got == 0) {
                at_end_ = true;
                break;
            }
            pos_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        any = true;
        const char* start = buf_ + pos_;
        const void* nl = std::memchr(start, '\n', end_ - pos_);
        if (nl) {
            const std::size_t len = static_cast<const char*>(nl) - start;
            line_.append(start, len);
            pos_ += len + 1;
            return Raw::Line;
        }
        line_.append(start, end_ - pos_);
        pos_ = end_;
        if (line_.size() > std::max(file_size_, kStreamLineLimit)) {
            at_end_ = true;
            read_failed_ = true;
            return Raw::Failed;
        }
    }
    return any ? Raw::LastLine : Raw::End;
}

bool Reader::read_significant_line() {
    for (;;) {
        if (read_failed_) return fail(QplibParseError::at_line(QplibParseError::Kind::UnexpectedEof, counter_));
        Raw r = read_raw_line();
        if (r == Raw::End || r == Raw::Failed)
            return fail(QplibParseError::at_line(QplibParseError::Kind::UnexpectedEof, counter_));
        // A line that is not valid UTF-8 ends the input like a failed read: consumed, not counted.
        if (!is_valid_utf8(line_)) return fail(QplibParseError::at_line(QplibParseError::Kind::UnexpectedEof, counter_));
        // Only a line feed takes a carriage return before it along: a lone one stays in the line.
        if (r == Raw::Line && !line_.empty() && line_.back() == '\r') line_.pop_back();
        ++counter_;
        std::size_t first = skip_white_space(line_, 0);
        if (first == line_.size()) continue;  // blank
        const char c = line_[first];
        if (c == '#' || c == '!' || c == '%') continue;  // comment
        return true;
    }
}

bool Reader::read_first_token(std::string_view& token) {
    if (!read_significant_line()) return false;
    std::string_view line(line_);
    std::size_t start = skip_white_space(line, 0);
    if (start == line.size()) return fail(QplibParseError::at_line(QplibParseError::Kind::LineFormat, counter_));
    std::size_t stop = start;
    while (stop < line.size() && white_space_length(line, stop) == 0) ++stop;
    token = line.substr(start, stop - start);
    return true;
}

bool Reader::read_count(std::uint64_t& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    IntParseError e = parse_u64(token, out);
    if (e != IntParseError::None) return fail_here(QplibParseError::parse_int(e));
    return true;
}

bool Reader::read_limited_count(std::uint64_t& out, CountLimit limit) {
    if (!read_count(out)) return false;
    if (out > limit.allowance + file_size_ / limit.bytes_per_item)
        return fail_here(QplibParseError::count_too_large(out, file_size_));
    return true;
}

bool Reader::read_signed_count(std::int32_t& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    IntParseError e = parse_i32(token, out);
    if (e != IntParseError::None) return fail_here(QplibParseError::parse_int(e));
    return true;
}

bool Reader::read_real(double& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    FloatParseError e = parse_f64(token, out);
    if (e != FloatParseError::None) return fail_here(QplibParseError::parse_float(e));
    return true;
}

bool Reader::read_problem_type(QplibProblemType& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    auto invalid = [&] { return fail_here(QplibParseError::invalid_token(QplibParseError::Kind::InvalidProblemType, std::string(token))); };
    // The first three characters decide; a non-ASCII character is valid at no position (and a token
    // of fewer than three characters is refused the same way).
    if (token.size() < 3) return invalid();
    char c[3];
    for (int k = 0; k < 3; ++k) {
        unsigned char b = static_cast<unsigned char>(token[k]);
        if (b >= 0x80) return invalid();
        c[k] = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
    }
    switch (c[0]) {
    case 'L': out.objective = QplibObjectiveCode::L; break;
    case 'D': out.objective = QplibObjectiveCode::D; break;
    case 'C': out.objective = QplibObjectiveCode::C; break;
    case 'Q': out.objective = QplibObjectiveCode::Q; break;
    default: return invalid();
    }
    switch (c[1]) {
    case 'C': out.variables = QplibVariablesCode::C; break;
    case 'B': out.variables = QplibVariablesCode::B; break;
    case 'M': out.variables = QplibVariablesCode::M; break;
    case 'I': out.variables = QplibVariablesCode::I; break;
    case 'G': out.variables = QplibVariablesCode::G; break;
    default: return invalid();
    }
    switch (c[2]) {
    case 'N': out.constraints = QplibConstraintsCode::N; break;
    case 'B': out.constraints = QplibConstraintsCode::B; break;
    case 'L': out.constraints = QplibConstraintsCode::L; break;
    case 'D': out.constraints = QplibConstraintsCode::D; break;
    case 'C': out.constraints = QplibConstraintsCode::C; break;
    case 'Q': out.constraints = QplibConstraintsCode::Q; break;
    default: return invalid();
    }
    return true;
}

bool Reader::read_sense(ObjectiveSense& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    if (equals_ignoring_case(token, "minimize")) out = ObjectiveSense::Minimize;
    else if (equals_ignoring_case(token, "maximize")) out = ObjectiveSense::Maximize;
    else return fail_here(QplibParseError::invalid_token(QplibParseError::Kind::InvalidObjSense, std::string(token)));
    return true;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool Reader::read_fields(std::size_t pieces) {
    if (!read_significant_line()) return false;
    std::string_view rest(line_);
    nfields_ = 0;
    const std::size_t used = pieces - 1;
    // Split at single separators into at most `pieces` pieces (the last one unsplit); stop before the
    // first piece that starts a comment. Only the fields used are kept.
    for (std::size_t k = 0; k < pieces; ++k) {
        std::string_view piece;
        if (k + 1 == pieces) {
            piece = rest;
        } else {
            std::size_t s = 0;
            while (s < rest.size() && !is_separator(rest[s])) ++s;
            piece = rest.substr(0, s);
        }
        std::size_t first = skip_white_space(piece, 0);
        if (first < piece.size() && (piece[first] == '#' || piece[first] == '!' || piece[first] == '%')) break;
        if (nfields_ < used) fields_[nfields_++] = piece;
        if (k + 1 == pieces || piece.size() == rest.size()) break;
        rest.remove_prefix(piece.size() + 1);
    }
    if (nfields_ < used) return fail(QplibParseError::at_line(QplibParseError::Kind::LineFormat, counter_));
    return true;
}

bool Reader::field_u64(std::size_t k, std::uint64_t& out) {
    IntParseError e = parse_u64(fields_[k], out);
    if (e != IntParseError::None) return fail_here(QplibParseError::parse_int(e));
    return true;
}

bool Reader::field_f64(std::size_t k, double& out) {
    FloatParseError e = parse_f64(fields_[k], out);
    if (e != FloatParseError::None) return fail_here(QplibParseError::parse_float(e));
    return true;
}

bool parse_var_type(std::string_view token, QplibVarType& out) {
    if (token == "0") out = QplibVarType::Continuous;
    else if (token == "1") out = QplibVarType::Integer;
    else if (token == "2") out = QplibVarType::Binary;
    else return false;
    return true;
}

bool Reader::field_var_type(std::size_t k, QplibVarType& out) {
    if (!parse_var_type(fields_[k], out))
        return fail_here(QplibParseError::invalid_token(QplibParseError::Kind::InvalidVariableType, std::string(fields_[k])));
    return true;
}

bool Reader::check_index(std::uint64_t index, std::uint64_t upper, std::uint64_t& out) {
    if (index == 0 || index > upper) return fail_here(QplibParseError::index_out_of_range(index, upper, true));
    out = index - 1;
    return true;
}

bool Reader::check_index_from_one(std::uint64_t index, std::uint64_t& out) {
    if (index == 0) return fail_here(QplibParseError::index_out_of_range(index, 0, false));
    out = index - 1;
    return true;
}

// Sorts the entries by key and keeps, for a repeated key, the entry of the last line. Entries usually
// come sorted already, which costs one pass.
template <class Entry, class Key>
void normalize_map(std::vector<Entry>& v, Key key) {
    bool sorted = true;
    for (std::size_t k = 1; k < v.size() && sorted; ++k) sorted = key(v[k - 1]) < key(v[k]);
    if (sorted) return;
    std::stable_sort(v.begin(), v.end(), [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
    std::size_t w = 0;
    for (std::size_t r = 0; r < v.size(); ++r) {
        if (r + 1 < v.size() && !(key(v[r]) < key(v[r + 1]))) continue;  // a later line repeats the key
        if (w != r) v[w] = std::move(v[r]);
        ++w;
    }
    v.resize(w);
}

auto quadratic_key = [](const QplibQuadraticEntry& e) { return std::pair(e.i, e.j); };
auto linear_key = [](const QplibLinearEntry& e) { return e.index; };

bool Reader::read_quadratic_map(std::uint64_t n, QplibQuadraticMap& out) {
    std::uint64_t count;
    if (!read_count(count)) return false;
    out.reserve(reserve_hint(count));
    for (std::uint64_t t = 0; t < count; ++t) {
        std::uint64_t i, j;
        double v = 0.0;
        if (!read_fields(4) || !field_u64(0, i) || !field_u64(1, j) || !field_f64(2, v)) return false;
        if (!check_index(i, n, i) || !check_index(j, n, j)) return false;
        out.push_back({i, j, v});
    }
    normalize_map(out, quadratic_key);
    return true;
}

bool Reader::read_index_value_map(std::uint64_t upper, bool bounded, QplibLinearMap& out) {
    std::uint64_t count;
    if (!read_count(count)) return false;
    out.reserve(reserve_hint(count));
    for (std::uint64_t t = 0; t < count; ++t) {
        std::uint64_t i;
        double v = 0.0;
        if (!read_fields(3) || !field_u64(0, i) || !field_f64(1, v)) return false;
        if (!(bounded ? check_index(i, upper, i) : check_index_from_one(i, i))) return false;
        out.push_back({i, v});
    }
    normalize_map(out, linear_key);
    return true;
}

bool Reader::read_dense_list(std::uint64_t len, std::vector<double>& out) {
    double def;
    std::int32_t count;
    if (!read_real(def) || !read_signed_count(count)) return false;
    out.assign(static_cast<std::size_t>(len), def);
    for (std::int32_t t = 0; t < count; ++t) {
        std::uint64_t i;
        double v = 0.0;
        if (!read_fields(3) || !field_u64(0, i) || !field_f64(1, v) || !check_index(i, len, i)) return false;
        out[static_cast<std::size_t>(i)] = v;
    }
    return true;
}

bool Reader::read_name_map(QplibNameMap& out) {
    std::uint64_t count;
    if (!read_count(count)) return false;
    out.reserve(reserve_hint(count));
    for (std::uint64_t t = 0; t < count; ++t) {
        std::uint64_t i;
        if (!read_fields(3) || !field_u64(0, i) || !check_index_from_one(i, i)) return false;
        out.emplace_back(i, std::string(fields_[1]));
    }
    normalize_map(out, [](const std::pair<std::uint64_t, std::string>& e) { return e.first; });
    return true;
}

bool Reader::read_constraint_quadratic(std::uint64_t n, std::uint64_t m, std::vector<QplibQuadraticMap>& out) {
    std::int32_t count;
    if (!read_signed_count(count)) return false;
    out.assign(static_cast<std::size_t>(m), {});
    for (std::int32_t t = 0; t < count; ++t) {
        std::uint64_t k, i, j;
        double v = 0.0;
        if (!read_fields(5) || !field_u64(0, k) || !field_u64(1, i) || !field_u64(2, j) || !field_f64(3, v))
            return false;
        if (!check_index(k, m, k) || !check_index(i, n, i) || !check_index(j, n, j)) return false;
        out[static_cast<std::size_t>(k)].push_back({i, j, v});
    }
    for (auto& map : out) normalize_map(map, quadratic_key);
    return true;
}

bool Reader::read_constraint_linear(std::uint64_t n, std::uint64_t m, std::vector<QplibLinearMap>& out) {
    std::int32_t count;
    if (!read_signed_count(count)) return false;
    out.assign(static_cast<std::size_t>(m), {});
    for (std::int32_t t = 0; t < count; ++t) {
        std::uint64_t k, i;
        double v = 0.0;
        if (!read_fields(4) || !field_u64(0, k) || !field_u64(1, i) || !field_f64(2, v)) return false;
        if (!check_index(k, m, k) || !check_index(i, n, i)) return false;
        out[static_cast<std::size_t>(k)].push_back({i, v});
    }
    for (auto& map : out) normalize_map(map, linear_key);
    return true;
}

bool Reader::read_var_types(std::uint64_t n, QplibVarType& default_type, std::vector<QplibVarType>& out) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    if (!parse_var_type(token, default_type))
        return fail_here(QplibParseError::invalid_token(QplibParseError::Kind::InvalidVariableType, std::string(token)));
    out.assign(static_cast<std::size_t>(n), default_type);
    std::int32_t count;
    if (!read_signed_count(count)) return false;
    for (std::int32_t t = 0; t < count; ++t) {
        std::uint64_t i;
        QplibVarType type;
        if (!read_fields(3) || !field_u64(0, i) || !field_var_type(1, type) || !check_index(i, n, i)) return false;
        out[static_cast<std::size_t>(i)] = type;
    }
    return true;
}

// Only integer variables bounded by exactly 0 and 1 are binary in disguise. A variable fixed at 0 or
// at 1 stays integer with its bounds: as a binary it would lose them and become free to move.
void promote_binary_integers(QplibInstance& r) {
    for (std::size_t k = 0; k < r.var_types.size(); ++k)
        if (r.var_types[k] == QplibVarType::Integer && r.var_lower[k] == 0.0 && r.var_upper[k] == 1.0)
            r.var_types[k] = QplibVarType::Binary;
}

void finite_entries(const std::vector<double>& dense, double infinity, std::vector<std::uint64_t>& indices,
                    std::vector<double>& values) {
    for (std::size_t k = 0; k < dense.size(); ++k) {
        if (std::fabs(dense[k]) != infinity) {
            indices.push_back(k);
            values.push_back(dense[k]);
        }
    }
}

bool Reader::parse(QplibInstance& r) {
    std::string_view token;
    if (!read_first_token(token)) return false;
    r.name = std::string(token);
    if (!read_problem_type(r.problem_type) || !read_sense(r.sense)) return false;
    if (!read_limited_count(r.num_vars, kVariableLimit)) return false;
    const std::uint64_t n = r.num_vars;
    const QplibProblemType type = r.problem_type;
    if (type.has_constraints() && !read_limited_count(r.num_constraints, kConstraintLimit)) return false;
    const std::uint64_t m = r.num_constraints;

    if (type.has_objective_quadratic() && !read_quadratic_map(n, r.objective_quadratic)) return false;
    if (!read_real(r.objective_linear_default) || !read_index_value_map(n, true, r.objective_linear)) return false;
    if (!read_real(r.objective_constant)) return false;

    if (type.has_constraint_quadratic() && !read_constraint_quadratic(n, m, r.constraint_quadratic)) return false;
    if (type.has_constraints() && !read_constraint_linear(n, m, r.constraint_linear)) return false;

    if (!read_real(r.infinity)) return false;
    if (type.has_constraints()) {
        std::vector<double> dense;
        if (!read_dense_list(m, dense)) return false;
        finite_entries(dense, r.infinity, r.constraint_lower_indices, r.constraint_lower_values);
        if (!read_dense_list(m, dense)) return false;
        finite_entries(dense, r.infinity, r.constraint_upper_indices, r.constraint_upper_values);
    }

    if (type.variables == QplibVariablesCode::B) {
        r.var_lower.assign(static_cast<std::size_t>(n), 0.0);
        r.var_upper.assign(static_cast<std::size_t>(n), 1.0);
    } else {
        if (!read_dense_list(n, r.var_lower) || !read_dense_list(n, r.var_upper)) return false;
    }

    switch (type.variables) {
    case QplibVariablesCode::C: r.var_types.assign(static_cast<std::size_t>(n), QplibVarType::Continuous); break;
    case QplibVariablesCode::B: r.var_types.assign(static_cast<std::size_t>(n), QplibVarType::Binary); break;
    case QplibVariablesCode::I:
        r.var_types.assign(static_cast<std::size_t>(n), QplibVarType::Integer);
        promote_binary_integers(r);
        break;
    case QplibVariablesCode::M:
    case QplibVariablesCode::G: {
        QplibVarType default_type;
        if (!read_var_types(n, default_type, r.var_types)) return false;
        break;
    }
    }

    // Starting points and names are passed on as listed; their indices only need a 0-based form.
    if (!read_real(r.default_starting_x) || !read_index_value_map(0, false, r.starting_x)) return false;
    if (type.has_constraints()) {
        if (!read_real(r.default_starting_y) || !read_index_value_map(0, false, r.starting_y)) return false;
    }
    if (!read_real(r.default_starting_z) || !read_index_value_map(0, false, r.starting_z)) return false;
    if (!read_name_map(r.var_names) || !read_name_map(r.constr_names)) return false;
    return true;
}

}  // namespace

QplibResult<QplibInstance> qplib_parse(QplibFile file) {
    struct stat st {};
    std::uint64_t size = 0;
    if (::fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::uint64_t>(st.st_size);
    auto reader = std::make_unique<Reader>(file.fd(), size);
    QplibInstance instance;
    if (!reader->parse(instance)) return reader->take_error();
    return instance;
}

}  // namespace quenlith::dataset
