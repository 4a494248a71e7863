// The JSON form of a record: written straight into one buffer, read straight into the value.
#include <string>

#include "model/json/reader.hpp"
#include "model/json/writer.hpp"
#include "model/sample_set/record.hpp"

namespace quenlith::model {

namespace {

using json::Reader;

// Writes the object form with version 1 under "v", the shape under "dim" and the flat data.
// read_dense accepts only version 1.
void write_dense(std::string& out, const DenseArray& a) {
    out += "{\"v\":1,\"dim\":";
    json::write_u64_array(out, a.shape);
    out += ",\"data\":";
    json::write_double_array(out, a.data);
    out += '}';
}

// Writes the positional form [indices, values, shape], which read_coo's array branch reads element
// by element.
void write_coo(std::string& out, const COOFormat& c) {
    out += "[[";
    for (std::size_t i = 0; i < c.non_zero_indices.size(); ++i) {
        if (i) out += ',';
        json::write_u64_array(out, c.non_zero_indices[i]);
    }
    out += "],";
    json::write_double_array(out, c.non_zero_values);
    out += ',';
    json::write_u64_array(out, c.shape);
    out += ']';
}

// Writes {name:[sample,...]}, with the sample callback writing each element into out.
template <class Map, class F>
void write_variables(std::string& out, const Map& map, F&& sample) {
    out += '{';
    bool first = true;
    for (const auto& [name, samples] : map) {
        if (!first) out += ',';
        first = false;
        json::write_key(out, name);
        out += '[';
        for (std::size_t k = 0; k < samples.size(); ++k) {
            if (k) out += ',';
            sample(out, samples[k]);
        }
        out += ']';
    }
    out += '}';
}

// ---- reading --------------------------------------------------------------------------------------

std::string missing(std::string_view field) { return "missing field `" + std::string(field) + "`"; }
std::string duplicate(std::string_view field) { return "duplicate field `" + std::string(field) + "`"; }

// kind only names the integer type in the reader's messages. The bound is UINT64_MAX for both
// json::kUsize and json::kU64 here.
Status read_u64_list(Reader& r, std::vector<std::uint64_t>& out, const char* kind) {
    return r.read_unsigned_list(out, UINT64_MAX, kind);
}

// Appends one index list per array element, each read as unsigned integers up to UINT64_MAX.
Status read_indices(Reader& r, std::vector<std::vector<std::uint64_t>>& out) {
    QL_TRY(r.begin_array("a sequence"));
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_element());
        if (!more) break;
        out.emplace_back();
        QL_TRY(read_u64_list(r, out.back(), json::kUsize));
    }
    return r.end_array();
}

constexpr const char* kDenseArrayName = "struct DenseArray";

// The object form needs v, dim and data exactly once each and refuses any other key. The array
// form needs exactly three elements in the order v, dim, data. Either way, the shape's element
// count must equal the data length: dim [2,3] needs 6 doubles, dim [] needs 1 and dim [0,5] needs
// 0.
Result<DenseArray> read_dense(Reader& r) {
    DenseArray a;
    bool has_v = false, has_dim = false, has_data = false;
    auto read_v = [&]() -> Status {
        // v is read as an unsigned value up to 255, and then only 1 is accepted: 2 gives "unknown
        // array version: 2".
        QL_TRY_ASSIGN(std::uint64_t v, r.read_unsigned(255, json::kU8));
        if (v != 1) return r.error_at_last("unknown array version: " + std::to_string(v));
        has_v = true;
        return ok_status();
    };
    const Reader::Token t = r.peek();
    if (t == Reader::Token::Object) {
        QL_TRY(r.begin_object(kDenseArrayName));
        std::string key;
        for (;;) {
            QL_TRY_ASSIGN(bool more, r.next_key(key));
            if (!more) break;
            if (key == "v") {
                if (has_v) return r.error_at_last(duplicate(key));
                QL_TRY(read_v());
            } else if (key == "dim") {
                if (has_dim) return r.error_at_last(duplicate(key));
                QL_TRY(read_u64_list(r, a.shape, json::kUsize));
                has_dim = true;
            } else if (key == "data") {
                if (has_data) return r.error_at_last(duplicate(key));
                QL_TRY(r.read_double_list(a.data));
                has_data = true;
            } else {
                return r.error_at_last("unknown field `" + key + "`, expected one of `v`, `dim`, `data`");
            }
        }
        QL_TRY(r.end_object());
        // When several fields are missing, the first reported follows this order: v, then data,
        // then dim.
        if (!has_v) return r.error_at_last(missing("v"));
        if (!has_data) return r.error_at_last(missing("data"));
        if (!has_dim) return r.error_at_last(missing("dim"));
    } else if (t == Reader::Token::Array) {
        QL_TRY(r.begin_array(kDenseArrayName));
        int n = 0;
        // At most three elements are read, and n counts how many were present.
        for (; n < 3; ++n) {
            QL_TRY_ASSIGN(bool more, r.next_element());
            if (!more) break;
            if (n == 0) QL_TRY(read_v());
            else if (n == 1) QL_TRY(read_u64_list(r, a.shape, json::kUsize));
            else QL_TRY(r.read_double_list(a.data));
        }
        if (n < 3) {
            QL_TRY(r.end_array());
            return r.error_at_last("invalid length " + std::to_string(n) + ", expected " + kDenseArrayName +
                                   " with 3 elements");
        }
        QL_TRY(r.end_array());
    } else {
        return r.invalid_type(kDenseArrayName);
    }
    // A shape too large for element_count gets the same size message as a length mismatch.
    auto count = element_count(a.shape);
    if (!count || *count != a.data.size()) return r.error_at_last("data and dimension must match in size");
    return a;
}

// The array form reads by position and the object form by name. Unlike read_dense, the object form
// skips unknown keys. The index, value and shape lengths are not compared with one another.
Result<COOFormat> read_coo(Reader& r) {
    COOFormat c;
    const Reader::Token t = r.peek();
    if (t == Reader::Token::Array) {
        QL_TRY(r.begin_array("struct COOFormat"));
        int n = 0;
        for (; n < 3; ++n) {
            QL_TRY_ASSIGN(bool more, r.next_element());
            if (!more) break;
            if (n == 0) QL_TRY(read_indices(r, c.non_zero_indices));
            else if (n == 1) QL_TRY(r.read_double_list(c.non_zero_values));
            else QL_TRY(read_u64_list(r, c.shape, json::kUsize));
        }
        if (n < 3) {
            QL_TRY(r.end_array());
            return r.error_at_last("invalid length " + std::to_string(n) + ", expected struct COOFormat with 3 elements");
        }
        QL_TRY(r.end_array());
        return c;
    }
    if (t != Reader::Token::Object) return r.invalid_type("struct COOFormat");
    QL_TRY(r.begin_object("struct COOFormat"));
    bool has[3] = {false, false, false};
    static constexpr const char* kNames[3] = {"non_zero_indices", "non_zero_values", "shape"};
    std::string key;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(key));
        if (!more) break;
        int f = -1;
        for (int i = 0; i < 3; ++i)
            if (key == kNames[i]) f = i;
        if (f < 0) {
            QL_TRY(r.skip_value());
            continue;
        }
        // A repeated known key is refused before its value is read.
        if (has[f]) return r.error_at_last(duplicate(key));
        has[f] = true;
        if (f == 0) QL_TRY(read_indices(r, c.non_zero_indices));
        else if (f == 1) QL_TRY(r.read_double_list(c.non_zero_values));
        else QL_TRY(read_u64_list(r, c.shape, json::kUsize));
    }
    QL_TRY(r.end_object());
    // Missing keys are reported in kNames order.
    for (int i = 0; i < 3; ++i)
        if (!has[i]) return r.error_at_last(missing(kNames[i]));
    return c;
}

// Each array element is turned into one T by the sample reader. The first failing element ends the
// whole read.
template <class T>
Status read_variables(Reader& r, std::map<std::string, std::vector<T>>& out, Result<T> (*sample)(Reader&)) {
    QL_TRY(r.begin_object("a map"));
    std::string name;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(name));
        if (!more) break;
        std::vector<T> samples;
        QL_TRY(r.begin_array("a sequence"));
        for (;;) {
            QL_TRY_ASSIGN(bool item, r.next_element());
            if (!item) break;
            QL_TRY_ASSIGN(T v, sample(r));
            samples.push_back(std::move(v));
        }
        QL_TRY(r.end_array());
        out[name] = std::move(samples);  // a repeated name keeps the later list
    }
    return r.end_object();
}

// The caller has just opened the object, so the next token should be its first key. "Sparse" maps
// to kSparse and "Dense" maps to kDense; any other name is an error.
Result<int> read_solution_variant(Reader& r, std::string& name) {
    // The variant name is the object's first key.
    if (r.peek() != Reader::Token::String) return r.invalid_type("variant identifier");
    QL_TRY_ASSIGN(bool more, r.next_key(name));
    if (!more) return r.error_at_next("expected value");
    if (name == "Sparse") return static_cast<int>(kSparse);
    if (name == "Dense") return static_cast<int>(kDense);
    return r.error_at_last("unknown variant `" + name + "`, expected `Sparse` or `Dense`");
}

// A bare string is a unit variant and is refused even when it is "Sparse" or "Dense", because both
// variants carry a map. An unknown string gets the unknown-variant message instead. End of input
// and any other token kind get separate messages.
Result<Solution> read_solution_json(Reader& r) {
    const Reader::Token t = r.peek();
    if (t == Reader::Token::String) {
        QL_TRY_ASSIGN(std::string name, r.read_string());
        if (name != "Sparse" && name != "Dense")
            return r.error_at_last("unknown variant `" + name + "`, expected `Sparse` or `Dense`");
        return r.error_at_last("invalid type: unit variant, expected newtype variant");
    }
    if (t == Reader::Token::End) return r.error_at_last("EOF while parsing a value");
    if (t != Reader::Token::Object) return r.error_at_next("expected value");
    QL_TRY(r.begin_object("enum Solution"));
    // A key that is not a string is refused by the key reader itself.
    std::string name;
    QL_TRY_ASSIGN(int variant, read_solution_variant(r, name));
    // s starts as an empty SparseSolution, alternative 0. The sparse map is assigned into it, and
    // the dense map is placed with emplace<kDense>.
    Solution s;
    if (variant == static_cast<int>(kSparse)) {
        SparseSolution m;
        QL_TRY(read_variables<COOFormat>(r, m, &read_coo));
        s = std::move(m);
    } else {
        DenseSolution m;
        QL_TRY(read_variables<DenseArray>(r, m, &read_dense));
        s.emplace<kDense>(std::move(m));
    }
    // One member only: the object must close now.
    if (r.peek() == Reader::Token::End) return r.error_at_last("EOF while parsing an object");
    // Only one variant key is allowed: {"Sparse":{},"Dense":{}} fails here with "expected value"
    // because the next token is not '}'.
    if (!r.next_is('}')) return r.error_at_next("expected value");
    QL_TRY(r.end_object());
    return s;
}

// The array form is [solution, num_occurrences]. The object form skips unknown keys, refuses
// repeats and requires both fields. num_occurrences is not compared with the number of samples.
Status read_record_fields(Reader& r, Record& rec) {
    const Reader::Token t = r.peek();
    if (t == Reader::Token::Array) {
        QL_TRY(r.begin_array("struct PyRecord"));
        int n = 0;
        for (; n < 2; ++n) {
            QL_TRY_ASSIGN(bool more, r.next_element());
            if (!more) break;
            if (n == 0) {
                // The solution read is assigned into rec.solution, and an error returns at once.
                QL_TRY_ASSIGN(rec.solution, read_solution_json(r));
            } else {
                QL_TRY(read_u64_list(r, rec.num_occurrences, json::kU64));
            }
        }
        if (n < 2) {
            QL_TRY(r.end_array());
            return r.error_at_last("invalid length " + std::to_string(n) + ", expected struct PyRecord with 2 elements");
        }
        return r.end_array();
    }
    if (t != Reader::Token::Object) return r.invalid_type("struct PyRecord");
    QL_TRY(r.begin_object("struct PyRecord"));
    bool has_solution = false, has_counts = false;
    std::string key;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(key));
        if (!more) break;
        if (key == "solution") {
            if (has_solution) return r.error_at_last(duplicate(key));
            QL_TRY_ASSIGN(rec.solution, read_solution_json(r));
            has_solution = true;
        } else if (key == "num_occurrences") {
            if (has_counts) return r.error_at_last(duplicate(key));
            QL_TRY(read_u64_list(r, rec.num_occurrences, json::kU64));
            has_counts = true;
        } else {
            QL_TRY(r.skip_value());
        }
    }
    QL_TRY(r.end_object());
    // If both fields are missing, "solution" is reported.
    if (!has_solution) return r.error_at_last(missing("solution"));
    if (!has_counts) return r.error_at_last(missing("num_occurrences"));
    return ok_status();
}

}  // namespace

// Always writes the object form, with the solution under the single key of the variant it holds.
std::string record_to_json(const Record& r) {
    std::string out;
    out.reserve(128);
    out += "{\"solution\":{";
    if (r.solution.index() == kSparse) {
        out += "\"Sparse\":";
        write_variables(out, std::get<kSparse>(r.solution), &write_coo);
    } else {
        out += "\"Dense\":";
        write_variables(out, std::get<kDense>(r.solution), &write_dense);
    }
    out += "},\"num_occurrences\":";
    json::write_u64_array(out, r.num_occurrences);
    out += '}';
    return out;
}

// finish runs only after the record is fully read, and any error from it is returned instead of
// the record.
Result<Record> record_from_json(std::string_view text) {
    Reader r(text);
    Record rec;
    QL_TRY(read_record_fields(r, rec));
    QL_TRY(r.finish());
    return rec;
}

}  // namespace quenlith::model
