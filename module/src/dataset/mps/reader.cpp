#include "dataset/mps/reader.hpp"

#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "dataset/io_error.hpp"
#include "dataset/text.hpp"

namespace quenlith::dataset::mps {

// ---- display --------------------------------------------------------------------------------------

std::string display(const MpsParseError& e) {
    switch (e.kind) {
    case MpsErrorKind::UnknownRowName: return "Unknown row name: " + e.value;
    case MpsErrorKind::InvalidRowType: return "Invalid row type: " + e.value;
    case MpsErrorKind::InvalidBoundType: return "Invalid bound type: " + e.value;
    case MpsErrorKind::InvalidHeaderLine: return "Invalid header line: " + e.value;
    case MpsErrorKind::InvalidMarker: return "Invalid marker in COLUMN section: " + e.value;
    case MpsErrorKind::InvalidObjSense: return "Invalid OBJSENSE: " + e.value;
    case MpsErrorKind::Io: return e.value;
    case MpsErrorKind::ParseFloat: return "invalid float literal";
    case MpsErrorKind::ZeroRange: return "RANGES with 0.0 is not supported";
    case MpsErrorKind::MalformedLine: return e.value;
    case MpsErrorKind::CorruptInput: return e.value;
    case MpsErrorKind::TooLarge: return e.value;
    }
    return e.value;
}

model::Error model_error(const MpsParseError& e) { return model::value_error(display(e)); }

// ---- senses --------------------------------------------------------------------------------------

std::optional<ObjectiveSense> parse_objsense(std::string_view text) {
    if (text == "MIN") return ObjectiveSense::Minimize;
    if (text == "MAX") return ObjectiveSense::Maximize;
    return std::nullopt;
}

namespace {

// Splits a data line into its fields; more than kMaxFields are counted but not kept.
constexpr std::size_t kMaxFields = 6;
struct Fields {
    std::string_view f[kMaxFields];
    std::size_t n = 0;
};

void split(std::string_view line, Fields& out) {
    out.n = 0;
    const char* p = line.data();
    const char* e = p + line.size();
    while (p < e) {
        std::size_t sp;
        while (p < e && (sp = white_space_length(p, e)) != 0) p += sp;
        if (p >= e) break;
        const char* start = p;
        while (p < e && white_space_length(p, e) == 0) ++p;
        if (out.n < kMaxFields) out.f[out.n] = std::string_view(start, static_cast<std::size_t>(p - start));
        ++out.n;
    }
}

enum class Section { None, Rows, Columns, Rhs, Ranges, Bounds, Endata };

const char* section_name(Section s) {
    switch (s) {
    case Section::Rows: return "ROWS";
    case Section::Columns: return "COLUMNS";
    case Section::Rhs: return "RHS";
    case Section::Ranges: return "RANGES";
    case Section::Bounds: return "BOUNDS";
    default: return "";
    }
}

// ---- the reader -----------------------------------------------------------------------------------

// What RANGES rows may copy beyond the size of the file (see Reader::ranges_copied_): far more than a
// real file's RANGES rows, which copy each row once at most, and little memory for any machine.
constexpr std::uint64_t kRangesAllowance = std::uint64_t{1} << 24;

class Reader {
public:
    // Returns false at the end of the read (error_ set on a failure).
    bool line(std::string_view raw);
    std::uint64_t input_bytes = 0;  // decoded bytes read so far
    MpsInstance take() { return std::move(inst_); }
    std::optional<MpsParseError> error_;
    // Whether an ENDATA line was read: without one the input ended before the file did.
    bool endata_read = false;
    void finish();

private:
    bool fail(MpsErrorKind k, std::string_view v = {}) {
        error_ = MpsParseError{k, std::string(v)};
        return false;
    }
    bool malformed(std::string_view raw) {
        return fail(MpsErrorKind::MalformedLine, std::string("Invalid data line in ") + section_name(section_) +
                                                     " section: " + std::string(trim_white_space(raw)));
    }
    bool header(std::string_view raw);
    bool rows(std::string_view raw);
    bool columns(std::string_view raw);
    bool rhs(std::string_view raw);
    bool ranges(std::string_view raw);
    bool bounds(std::string_view raw);
    bool value(std::string_view text, double& out) {
        return parse_f64(text, out) == FloatParseError::None || fail(MpsErrorKind::ParseFloat);
    }
    // A new empty coefficient map for the row, kept in place when the row exists.
    void declare_row(NameId id);
    void set_coefficient(NameId row, NameId column, double v);
    void copy_pairs_index(std::uint32_t row_pos);
    void enable_pair_index();

    MpsInstance inst_;
    Fields fl_;
    Section section_ = Section::None;
    bool integer_marker_ = false;
    bool pending_sense_ = false;

    // Repeated (row, column) pairs keep their first position and take the last value. A column's
    // entries normally come in one run of consecutive lines; while a column is in its first run, a
    // repeat can only be the row's last entry, which the last column written to each row tells. Once
    // any column comes back after other lines, every pair is indexed in a hash table instead.
    std::vector<NameId> last_column_of_row_;   // by row position
    std::vector<std::uint8_t> column_seen_;    // by name id
    NameId current_column_ = kNoName;
    std::string current_column_text_;
    bool pair_index_ = false;
    std::vector<std::uint64_t> pair_keys_;     // open addressing, linear probing: (row position << 32 | column) -> slot
    std::vector<std::uint32_t> pair_pos_;
    std::size_t pair_count_ = 0;
    // The slot of the key and whether it was added now.
    std::pair<std::uint32_t*, bool> pair_slot(std::uint64_t key);
    // Removes the key (a redeclared row's old pairs), so that the index holds only live pairs.
    void pair_erase(std::uint64_t key);

    // RANGES names: for each ranged row, the number of underscores of the last name made for it. Rows
    // are never removed, so the first free name of a row only moves on, and the search starts there.
    std::vector<std::uint32_t> range_suffix_;  // by name id of the ranged row
    // What RANGES rows have copied (coefficients and name bytes). Every other part of the record grows
    // with the lines that describe it, but a RANGES line copies a whole row and a name one character
    // longer than the last: a small file could ask for more memory than any machine holds.
    std::uint64_t ranges_copied_ = 0;
};

std::uint64_t pair_key(std::uint32_t row_pos, NameId column) { return std::uint64_t{row_pos} << 32 | column; }
std::size_t pair_home(std::uint64_t key, std::size_t mask) { return mix64(key ^ hash_seed()) & mask; }

constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};

std::pair<std::uint32_t*, bool> Reader::pair_slot(std::uint64_t key) {
    if ((pair_count_ + 1) * 2 > pair_keys_.size()) {
        std::vector<std::uint64_t> keys(std::max<std::size_t>(pair_keys_.size() * 2, 1024), kEmptyKey);
        std::vector<std::uint32_t> pos(keys.size());
        const std::size_t mask = keys.size() - 1;
        for (std::size_t i = 0; i < pair_keys_.size(); ++i) {
            if (pair_keys_[i] == kEmptyKey) continue;
            std::size_t j = pair_home(pair_keys_[i], mask);
            while (keys[j] != kEmptyKey) j = (j + 1) & mask;
            keys[j] = pair_keys_[i];
            pos[j] = pair_pos_[i];
        }
        pair_keys_ = std::move(keys);
        pair_pos_ = std::move(pos);
    }
    const std::size_t mask = pair_keys_.size() - 1;
    for (std::size_t j = pair_home(key, mask);; j = (j + 1) & mask) {
        if (pair_keys_[j] == key) return {&pair_pos_[j], false};
        if (pair_keys_[j] == kEmptyKey) {
            pair_keys_[j] = key;
            ++pair_count_;
            return {&pair_pos_[j], true};
        }
    }
}

void Reader::pair_erase(std::uint64_t key) {
    if (pair_keys_.empty()) return;
    const std::size_t mask = pair_keys_.size() - 1;
    std::size_t hole = pair_home(key, mask);
    while (pair_keys_[hole] != key) {
        if (pair_keys_[hole] == kEmptyKey) return;
        hole = (hole + 1) & mask;
    }
    // Backward shift: a later entry of the probe run moves into the hole when the hole lies between
    // its home slot and its slot.
    for (std::size_t j = (hole + 1) & mask; pair_keys_[j] != kEmptyKey; j = (j + 1) & mask) {
        if (((j - pair_home(pair_keys_[j], mask)) & mask) >= ((j - hole) & mask)) {
            pair_keys_[hole] = pair_keys_[j];
            pair_pos_[hole] = pair_pos_[j];
            hole = j;
        }
    }
    pair_keys_[hole] = kEmptyKey;
    --pair_count_;
}

void Reader::copy_pairs_index(std::uint32_t row_pos) {
    const auto& coefs = inst_.rows.at(row_pos).second;
    for (std::uint32_t k = 0; k < coefs.size(); ++k) *pair_slot(pair_key(row_pos, coefs[k].first)).first = k;
}

void Reader::enable_pair_index() {
    pair_index_ = true;
    for (std::uint32_t r = 0; r < inst_.rows.size(); ++r) copy_pairs_index(r);
}

void Reader::declare_row(NameId id) {
    const std::uint32_t p = inst_.rows.position(id);
    if (p != kAbsent) {
        auto& coefs = inst_.rows.at(p).second;
        if (pair_index_)
            for (const auto& [column, value] : coefs) pair_erase(pair_key(p, column));
        coefs.clear();
        last_column_of_row_[p] = kNoName;
        return;
    }
    inst_.rows.insert_or_assign(id, RowCoefficients{});
    last_column_of_row_.push_back(kNoName);
}

void Reader::set_coefficient(NameId row, NameId column, double v) {
    const std::uint32_t p = inst_.rows.position(row);
    auto& coefs = inst_.rows.at(p).second;
    if (pair_index_) {
        auto [slot, added] = pair_slot(pair_key(p, column));
        if (!added) {
            coefs[*slot].second = v;
            return;
        }
        *slot = static_cast<std::uint32_t>(coefs.size());
    } else if (last_column_of_row_[p] == column) {
        coefs.back().second = v;
        return;
    }
    coefs.emplace_back(column, v);
    last_column_of_row_[p] = column;
}

bool Reader::line(std::string_view raw) {
    const std::string_view t = trim_white_space(raw);
    if (t.empty()) return true;
    if (raw[0] == '*') return true;
    if (raw[0] != ' ') return header(raw);

    split(raw, fl_);
    if (pending_sense_) {
        auto s = parse_objsense(fl_.f[0]);
        if (!s) return fail(MpsErrorKind::InvalidObjSense, fl_.f[0]);
        inst_.sense = *s;
        pending_sense_ = false;
        return true;
    }
    switch (section_) {
    case Section::None: return fail(MpsErrorKind::InvalidHeaderLine, raw);
    case Section::Rows: return rows(raw);
    case Section::Columns: return columns(raw);
    case Section::Rhs: return rhs(raw);
    case Section::Ranges: return ranges(raw);
    case Section::Bounds: return bounds(raw);
    case Section::Endata: return false;  // the first data line after ENDATA ends the read
    }
    return true;
}

bool Reader::header(std::string_view raw) {
    current_column_ = kNoName;  // a column's run ends at any header line
    if (raw.substr(0, 4) == "NAME") {
        inst_.name = std::string(trim_white_space(raw.substr(4)));
        return true;
    }
    if (raw.substr(0, 8) == "OBJSENSE") {
        const std::string_view rest = trim_white_space(raw.substr(8));
        if (rest.empty()) {
            pending_sense_ = true;
            return true;
        }
        auto s = parse_objsense(rest);
        if (!s) return fail(MpsErrorKind::InvalidObjSense, rest);
        inst_.sense = *s;
        return true;
    }
    const std::string_view t = trim_white_space(raw);
    if (t == "ROWS") section_ = Section::Rows;
    else if (t == "COLUMNS") section_ = Section::Columns;
    else if (t == "RHS") section_ = Section::Rhs;
    else if (t == "RANGES") section_ = Section::Ranges;
    else if (t == "BOUNDS") section_ = Section::Bounds;
    else if (t == "ENDATA") {
        section_ = Section::Endata;
        endata_read = true;
    } else return fail(MpsErrorKind::InvalidHeaderLine, t);
    return true;
}

bool Reader::rows(std::string_view raw) {
    if (fl_.n != 2) return malformed(raw);
    const NameId id = inst_.names.intern(fl_.f[1]);
    declare_row(id);
    const std::string_view type = fl_.f[0];
    if (type == "N") {
        if (inst_.objective_name == kNoName) inst_.objective_name = id;
    } else if (type == "E") {
        inst_.equality_rows.insert(id);
    } else if (type == "G") {
        inst_.greater_rows.insert(id);
    } else if (type == "L") {
        inst_.less_rows.insert(id);
    } else {
        return fail(MpsErrorKind::InvalidRowType, type);
    }
    return true;
}

bool Reader::columns(std::string_view raw) {
    if (fl_.n != 3 && fl_.n != 5) return malformed(raw);
    if (fl_.f[1] == "'MARKER'") {
        if (fl_.f[2] == "'INTORG'") integer_marker_ = true;
        else if (fl_.f[2] == "'INTEND'") integer_marker_ = false;
        else return fail(MpsErrorKind::InvalidMarker, fl_.f[2]);
        return true;
    }
    NameId col;
    if (current_column_ != kNoName && fl_.f[0] == current_column_text_) {
        col = current_column_;
    } else {
        col = inst_.names.intern(fl_.f[0]);
        if (col >= column_seen_.size()) column_seen_.resize(std::max<std::size_t>(col + 1, column_seen_.size() * 2), 0);
        // A column that comes back after other lines may repeat any earlier pair.
        if (column_seen_[col] && !pair_index_) enable_pair_index();
        column_seen_[col] = 1;
        current_column_ = col;
        current_column_text_.assign(fl_.f[0]);
    }
    if (integer_marker_) inst_.integer_columns.insert(col);
    else inst_.continuous_columns.insert(col);
    for (std::size_t k = 1; k + 1 < fl_.n; k += 2) {
        double v;
        if (!value(fl_.f[k + 1], v)) return false;
        const NameId row = inst_.names.find(fl_.f[k]);
        if (row != kNoName && row == inst_.objective_name) {
            inst_.objective.insert_or_assign(col, v);
            continue;
        }
        if (row == kNoName || !inst_.rows.contains(row)) return fail(MpsErrorKind::UnknownRowName, fl_.f[k]);
        set_coefficient(row, col, v);
    }
    return true;
}

bool Reader::rhs(std::string_view raw) {
    if (fl_.n != 3 && fl_.n != 5) return malformed(raw);
    for (std::size_t k = 1; k + 1 < fl_.n; k += 2) {
        double v;
        if (!value(fl_.f[k + 1], v)) return false;
        inst_.rhs.insert_or_assign(inst_.names.intern(fl_.f[k]), v);
    }
    return true;
}

bool Reader::ranges(std::string_view raw) {
    if (fl_.n != 3 && fl_.n != 5) return malformed(raw);
    for (std::size_t k = 1; k + 1 < fl_.n; k += 2) {
        double r;
        if (!value(fl_.f[k + 1], r)) return false;
        if (r == 0.0) return fail(MpsErrorKind::ZeroRange);
        const std::string_view row_text = fl_.f[k];
        const NameId row = inst_.names.find(row_text);
        if (row == kNoName || !inst_.rows.contains(row)) return fail(MpsErrorKind::UnknownRowName, row_text);
        // The new row's name: the row's name and the fewest underscores (at least one) that no row has.
        if (row >= range_suffix_.size()) range_suffix_.resize(std::max<std::size_t>(row + 1, range_suffix_.size() * 2), 0);
        std::uint32_t underscores = range_suffix_[row] + 1;
        std::string new_name(row_text);
        new_name.append(underscores, '_');
        for (;;) {
            const NameId existing = inst_.names.find(new_name);
            if (existing == kNoName || !inst_.rows.contains(existing)) break;
            new_name += '_';
            ++underscores;
        }
        const RowCoefficients& ranged = *inst_.rows.find(row);
        ranges_copied_ += ranged.size() + new_name.size();
        if (ranges_copied_ > kRangesAllowance + input_bytes)
            return fail(MpsErrorKind::TooLarge, "RANGES rows copy more than the file's size allows");
        range_suffix_[row] = underscores;
        const NameId new_row = inst_.names.intern(new_name);
        RowCoefficients copy = ranged;
        declare_row(new_row);
        const std::uint32_t np = inst_.rows.position(new_row);
        inst_.rows.at(np).second = std::move(copy);
        last_column_of_row_[np] = kNoName;
        if (pair_index_) copy_pairs_index(np);

        const double* rhs0p = inst_.rhs.find(row);
        const double rhs0 = rhs0p ? *rhs0p : 0.0;
        const double mag = std::fabs(r);
        if (inst_.equality_rows.contains(row)) {
            inst_.equality_rows.swap_remove(row);
            if (r > 0) {
                inst_.greater_rows.insert(row);
                inst_.less_rows.insert(new_row);
                inst_.rhs.insert_or_assign(new_row, rhs0 + mag);
            } else if (r < 0) {
                inst_.less_rows.insert(row);
                inst_.greater_rows.insert(new_row);
                inst_.rhs.insert_or_assign(new_row, rhs0 - mag);
            }
        } else if (inst_.greater_rows.contains(row)) {
            inst_.less_rows.insert(new_row);
            inst_.rhs.insert_or_assign(new_row, rhs0 + mag);
        } else if (inst_.less_rows.contains(row)) {
            inst_.greater_rows.insert(new_row);
            inst_.rhs.insert_or_assign(new_row, rhs0 - mag);
        }
    }
    return true;
}

bool Reader::bounds(std::string_view raw) {
    enum { LO, UP, FX, MI, BV, FR, PL, UI, LI } type;
    const std::string_view t = fl_.f[0];
    if (t == "LO") type = LO;
    else if (t == "UP") type = UP;
    else if (t == "FX") type = FX;
    else if (t == "MI") type = MI;
    else if (t == "BV") type = BV;
    else if (t == "FR") type = FR;
    else if (t == "PL") type = PL;
    else if (t == "UI") type = UI;
    else if (t == "LI") type = LI;
    else return fail(MpsErrorKind::InvalidBoundType, t);
    if (type == PL) return true;
    const bool needs_value = type == LO || type == UP || type == FX || type == UI || type == LI;
    if (fl_.n < 3 || (needs_value && fl_.n < 4)) return malformed(raw);
    double v = 0;
    if (needs_value && !value(fl_.f[3], v)) return false;
    const NameId col = inst_.names.intern(fl_.f[2]);
    constexpr double inf = std::numeric_limits<double>::infinity();
    switch (type) {
    case LO: inst_.lower_bounds.insert_or_assign(col, v); break;
    case UP: inst_.upper_bounds.insert_or_assign(col, v); break;
    case FX:
        inst_.lower_bounds.insert_or_assign(col, v);
        inst_.upper_bounds.insert_or_assign(col, v);
        break;
    case MI: inst_.lower_bounds.insert_or_assign(col, -inf); break;
    case BV:
        inst_.integer_columns.swap_remove(col);
        inst_.continuous_columns.swap_remove(col);
        inst_.binary_columns.insert(col);
        break;
    case FR:
        inst_.lower_bounds.insert_or_assign(col, -inf);
        inst_.upper_bounds.insert_or_assign(col, inf);
        break;
    case UI:
    case LI:
        inst_.integer_columns.insert(col);
        inst_.continuous_columns.swap_remove(col);
        (type == UI ? inst_.upper_bounds : inst_.lower_bounds).insert_or_assign(col, v);
        break;
    case PL: break;
    }
    return true;
}

void Reader::finish() {
    // Integer columns bounded to [0, 1] are binary. Promotion follows the order of the upper bounds.
    for (const auto& [col, up] : inst_.upper_bounds.entries()) {
        if (up != 1.0) continue;
        const double* lo = inst_.lower_bounds.find(col);
        if (lo && *lo != 0.0) continue;
        if (!inst_.integer_columns.contains(col)) continue;
        inst_.integer_columns.swap_remove(col);
        inst_.binary_columns.insert(col);
    }
}

}  // namespace

MpsReadResult parse_mps(LineInput& input, std::string_view path) {
    Reader reader;
    std::string_view raw;
    while (input.next(raw)) {
        reader.input_bytes = input.bytes();
        if (!reader.line(raw)) break;
    }
    // Without an ENDATA line the file ended early. When it stopped inside a line or inside its
    // compressed data, the half line's own error or the decoder's would hide that (and the file's
    // name): a cut is reported as a cut. A complete line that is not valid keeps its own error.
    if (!reader.endata_read && (input.cut_short() || (!reader.error_ && !input.error())))
        return MpsParseError{MpsErrorKind::CorruptInput,
                             "unexpected end of file before ENDATA: " + std::string(path)};
    if (reader.error_) return *reader.error_;
    if (input.error()) return *input.error();
    reader.finish();
    return reader.take();
}

MpsReadResult parse_mps_file(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return MpsParseError{MpsErrorKind::Io, kNulInFileName};
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return MpsParseError{MpsErrorKind::Io, IoError::opening(errno, path).text()};
    LineInput input(fd);
    return parse_mps(input, path);
}

}  // namespace quenlith::dataset::mps
