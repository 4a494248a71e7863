/*
 * Turns the embedded JSON tables of per-instance counts into Stat rows. read_statistics_table
 * walks the outer map from name to record. For each record it peeks at the next token to choose
 * read_stat_array or read_stat_object, and both fill the six values in the same field order. Each
 * call parses the text afresh, and the first failure from the JSON reader is returned unchanged.
 */
#include "dataset/statistics.hpp"

#include <unordered_map>

#include "model/json/reader.hpp"

namespace quenlith::dataset {

// The embedded table texts, chosen by collection in instance_statistics.
extern const std::string_view kMiplibStatisticsJson;
extern const std::string_view kQplibStatisticsJson;

namespace {

using model::json::Reader;

// Demands exactly six values, and running short stops at the missing index: a four-element array
// yields "invalid length 4, expected struct Stat with 6 elements".
model::Result<Stat> read_stat_array(Reader& r) {
    Stat s;
    QL_TRY(r.begin_array("struct Stat"));
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        QL_TRY_ASSIGN(bool more, r.next_element());
        if (!more)
            return r.error_at_next("invalid length " + std::to_string(i) + ", expected struct Stat with 6 elements");
        QL_TRY_ASSIGN(s.values[i], r.read_unsigned(UINT64_MAX, model::json::kU64));
    }
    QL_TRY(r.end_array());
    return s;
}

// Each key is matched against the six names by a linear search, and unknown members are skipped
// with their values consumed. Missing fields are checked only after the closing brace. A MIPLIB
// record spelled with "variables" therefore skips that member and then fails with missing field
// `variable`.
model::Result<Stat> read_stat_object(Reader& r, const std::array<const char*, 6>& fields) {
    Stat s;
    std::array<bool, 6> seen{};
    QL_TRY(r.begin_object("struct Stat"));
    std::string key;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(key));
        if (!more) break;
        std::size_t i = 0;
        while (i < fields.size() && key != fields[i]) ++i;
        if (i == fields.size()) {
            QL_TRY(r.skip_value());
            continue;
        }
        // A known name given twice is an error, not a replacement.
        if (seen[i]) return r.error_at_last(std::string("duplicate field `") + fields[i] + "`");
        seen[i] = true;
        QL_TRY_ASSIGN(s.values[i], r.read_unsigned(UINT64_MAX, model::json::kU64));
    }
    QL_TRY(r.end_object());
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!seen[i]) return r.error_at_last(std::string("missing field `") + fields[i] + "`");
    return s;
}

}  // namespace

const std::array<const char*, 6>& statistics_field_names(Collection c) {
    static constexpr std::array<const char*, 6> kMiplib = {"variable", "constraint", "binary",
                                                           "integer", "continuous", "non_zero"};
    static constexpr std::array<const char*, 6> kQplib = {"variables", "constraints", "binary",
                                                          "integer", "continuous", "non_zero"};
    return c == Collection::Miplib ? kMiplib : kQplib;
}

model::Result<std::vector<Stat>> read_statistics_table(std::string_view json,
                                                       const std::array<const char*, 6>& fields) {
    Reader r(json);
    std::vector<Stat> rows;
    std::unordered_map<std::string, std::size_t> position;
    QL_TRY(r.begin_object("a map"));
    std::string name;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(name));
        if (!more) break;
        model::Result<Stat> stat = r.peek() == Reader::Token::Array ? read_stat_array(r) : read_stat_object(r, fields);
        if (!stat.ok()) return std::move(stat).error();
        stat->name = name;
        // The map remembers each name's row. Keys a, b, a give two rows: a holds its second record
        // but keeps its first position.
        auto [at, fresh] = position.try_emplace(name, rows.size());
        if (fresh)
            rows.push_back(std::move(stat).value());
        else
            rows[at->second] = std::move(stat).value();
    }
    QL_TRY(r.end_object());
    QL_TRY(r.finish());
    return rows;
}

model::Result<std::vector<Stat>> instance_statistics(Collection c) {
    return read_statistics_table(c == Collection::Miplib ? kMiplibStatisticsJson : kQplibStatisticsJson,
                                 statistics_field_names(c));
}

}  // namespace quenlith::dataset
