// The JSON form of an evaluation: written field by field, read straight into the value.
#include <string>

#include "model/json/reader.hpp"
#include "model/json/writer.hpp"
#include "model/sample_set/evaluation.hpp"

namespace quenlith::model {

namespace {

using json::Reader;

// Writes the map as one JSON object, each name keyed to its array of doubles, in the map's byte
// order of names.
void write_named(std::string& out, const NamedValues& m) {
    out += '{';
    bool first = true;
    for (const auto& [name, values] : m) {
        if (!first) out += ',';
        first = false;
        json::write_key(out, name);
        json::write_double_array(out, values);
    }
    out += '}';
}

// Adds into out without clearing it first. A reader error returns at once through QL_TRY and
// leaves out partly filled.
Status read_named(Reader& r, NamedValues& out) {
    QL_TRY(r.begin_object("a map"));
    std::string name;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(name));
        if (!more) break;
        std::vector<double> values;
        QL_TRY(r.read_double_list(values));
        out[name] = std::move(values);  // a repeated name keeps the later list
    }
    return r.end_object();
}

// Each name maps to an array of index arrays, each read as unsigned integers up to UINT64_MAX.
// Tuple lengths are not compared with one another here.
Status read_forall(Reader& r, std::map<std::string, IndexTuples>& out) {
    QL_TRY(r.begin_object("a map"));
    std::string name;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(name));
        if (!more) break;
        IndexTuples tuples;
        QL_TRY(r.begin_array("a sequence"));
        for (;;) {
            QL_TRY_ASSIGN(bool item, r.next_element());
            if (!item) break;
            tuples.emplace_back();
            QL_TRY(r.read_unsigned_list(tuples.back(), UINT64_MAX, json::kU64));
        }
        QL_TRY(r.end_array());
        out[name] = std::move(tuples);
    }
    return r.end_object();
}

// Appends one map per array element, in order, so element j becomes the constraint values of
// sample j.
Status read_values(Reader& r, std::vector<NamedValues>& out) {
    QL_TRY(r.begin_array("a sequence"));
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_element());
        if (!more) break;
        out.emplace_back();
        QL_TRY(read_named(r, out.back()));
    }
    return r.end_array();
}

// Position i is both the field that read_field case i fills and the element order the array form
// expects. The object form matches its keys against these names.
constexpr const char* kFields[6] = {"energy", "objective", "constraint_violations",
                                    "constraint_forall", "constraint_values", "penalty"};

// Any f outside 0 to 4 reads the penalty. Both callers pass only 0 to 5.
Status read_field(Reader& r, Evaluation& e, int f) {
    switch (f) {
    case 0: return r.read_double_list(e.energy);
    case 1: return r.read_double_list(e.objective);
    case 2: return read_named(r, e.constraint_violations);
    case 3: return read_forall(r, e.constraint_forall);
    case 4: return read_values(r, e.constraint_values);
    default: return read_named(r, e.penalty);
    }
}

}  // namespace

// Always writes the object form with all six keys in kFields order, which evaluation_from_json
// reads back. constraint_forall is written inline because each value is an array of
// unsigned-integer arrays.
std::string evaluation_to_json(const Evaluation& e) {
    std::string out;
    out.reserve(128);
    out += "{\"energy\":";
    json::write_double_array(out, e.energy);
    out += ",\"objective\":";
    json::write_double_array(out, e.objective);
    out += ",\"constraint_violations\":";
    write_named(out, e.constraint_violations);
    out += ",\"constraint_forall\":{";
    bool first = true;
    for (const auto& [name, tuples] : e.constraint_forall) {
        if (!first) out += ',';
        first = false;
        json::write_key(out, name);
        out += '[';
        for (std::size_t i = 0; i < tuples.size(); ++i) {
            if (i) out += ',';
            json::write_u64_array(out, tuples[i]);
        }
        out += ']';
    }
    out += "},\"constraint_values\":[";
    for (std::size_t i = 0; i < e.constraint_values.size(); ++i) {
        if (i) out += ',';
        write_named(out, e.constraint_values[i]);
    }
    out += "],\"penalty\":";
    write_named(out, e.penalty);
    out += '}';
    return out;
}

// Accepts either a six-element array in field order or an object holding all six keys. In the
// object, unknown keys are skipped and a repeated known key is an error.
Result<Evaluation> evaluation_from_json(std::string_view text) {
    Reader r(text);
    Evaluation e;
    constexpr const char* kName = "struct PyEvaluation";
    const Reader::Token t = r.peek();
    if (t == Reader::Token::Array) {
        QL_TRY(r.begin_array(kName));
        int n = 0;
        // At most six elements are read here, each into the field of its position.
        for (; n < 6; ++n) {
            QL_TRY_ASSIGN(bool more, r.next_element());
            if (!more) break;
            QL_TRY(read_field(r, e, n));
        }
        // With fewer than six elements the array is still closed before the length error is
        // returned. For example, [[1.0],[2.0]] stops at n = 2 and gives "invalid length 2, ...".
        if (n < 6) {
            QL_TRY(r.end_array());
            return r.error_at_last("invalid length " + std::to_string(n) + ", expected " + kName + " with 6 elements");
        }
        QL_TRY(r.end_array());
    } else if (t == Reader::Token::Object) {
        QL_TRY(r.begin_object(kName));
        bool seen[6] = {};
        std::string key;
        for (;;) {
            QL_TRY_ASSIGN(bool more, r.next_key(key));
            if (!more) break;
            int f = -1;
            // The scan has no break, but the six names are distinct, so at most one index matches.
            for (int i = 0; i < 6; ++i)
                if (key == kFields[i]) f = i;
            if (f < 0) {
                QL_TRY(r.skip_value());
                continue;
            }
            if (seen[f]) return r.error_at_last("duplicate field `" + key + "`");
            seen[f] = true;
            QL_TRY(read_field(r, e, f));
        }
        QL_TRY(r.end_object());
        // Missing fields are checked in kFields order, so the first one missing in that order is
        // the one reported.
        for (int i = 0; i < 6; ++i)
            if (!seen[i]) return r.error_at_last(std::string("missing field `") + kFields[i] + "`");
    } else {
        return r.invalid_type(kName);
    }
    QL_TRY(r.finish());
    return e;
}

}  // namespace quenlith::model
