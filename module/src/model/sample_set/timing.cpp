/*
 * Compares the three timing records, prints them as Python-style text and writes or reads them as
 * JSON, all driven by each struct's kName, kFieldNames and kFields tables. Field names and order
 * therefore come from the header. SolvingTime and SystemTime go through generic helpers over those
 * tables; MeasuringTime nests the two and adds total, with its own writer and reader. The readers
 * accept either an object keyed by field name or an array giving the fields in order, and the
 * reader's finish step runs after the value.
 */
#include "model/sample_set/timing.hpp"

#include "model/core/float_text.hpp"
#include "model/json/reader.hpp"
#include "model/json/writer.hpp"

namespace quenlith::model {

namespace {

using json::Reader;

// Two records are equal when every field matches under eq_time, so two absent times match and a
// NaN time never equals anything.
template <class T>
bool eq_fields(const T& a, const T& b) {
    for (auto f : T::kFields)
        if (!eq_time(a.*f, b.*f)) return false;
    return true;
}

// An absent time prints as None, matching the Python-style text built below.
void fmt_time(std::string& out, const OptionalTime& v) {
    if (v) {
        fmt_plain_double(out, *v);
    } else {
        out += "None";
    }
}

template <class T>
void fmt_fields(std::string& out, const T& t) {
    out += T::kName;
    out += '(';
    for (std::size_t i = 0; i < T::kFields.size(); ++i) {
        if (i) out += ", ";
        out += T::kFieldNames[i];
        out += '=';
        fmt_time(out, t.*T::kFields[i]);
    }
    out += ')';
}

// Writes every field, absent ones included, in table order; write_optional_double decides how an
// absent value appears.
template <class T>
void write_fields(std::string& out, const T& t) {
    out += '{';
    for (std::size_t i = 0; i < T::kFields.size(); ++i) {
        if (i) out += ',';
        json::write_key(out, T::kFieldNames[i]);
        json::write_optional_double(out, t.*T::kFields[i]);
    }
    out += '}';
}

void write_measuring(std::string& out, const MeasuringTime& t) {
    out += "{\"solve\":";
    write_fields(out, t.solve);
    out += ",\"system\":";
    write_fields(out, t.system);
    out += ",\"total\":";
    json::write_optional_double(out, t.total);
    out += '}';
}

// Reads a record in its object or array form. `field(i)` reads field i's value; `required(i)` says
// whether a missing member is an error (reported in field order).
template <std::size_t N, class ReadField, class Required>
Status read_struct(Reader& r, const std::string& name, const std::array<const char*, N>& names, ReadField&& field,
                   Required&& required) {
    // The array form must give at least N elements in field order. For example, [1.0, 2.0] for a
    // three-field SolvingTime reports invalid length 2, expected struct PySolvingTime with 3
    // elements.
    const Reader::Token t = r.peek();
    if (t == Reader::Token::Array) {
        QL_TRY(r.begin_array(name));
        std::size_t n = 0;
        for (; n < N; ++n) {
            QL_TRY_ASSIGN(bool more, r.next_element());
            if (!more) break;
            QL_TRY(field(n));
        }
        if (n < N) {
            QL_TRY(r.end_array());
            return r.error_at_last("invalid length " + std::to_string(n) + ", expected " + name + " with " +
                                   std::to_string(N) + " elements");
        }
        return r.end_array();
    }
    if (t != Reader::Token::Object) return r.invalid_type(name);
    QL_TRY(r.begin_object(name));
    // In object form, unknown keys are skipped and a repeated known key is an error. After the
    // object closes, the first absent field in table order for which required(i) holds is
    // reported.
    std::array<bool, N> seen{};
    std::string key;
    for (;;) {
        QL_TRY_ASSIGN(bool more, r.next_key(key));
        if (!more) break;
        // f stays N when the key names no field.
        std::size_t f = N;
        for (std::size_t i = 0; i < N; ++i)
            if (key == names[i]) f = i;
        if (f == N) {
            QL_TRY(r.skip_value());
            continue;
        }
        if (seen[f]) return r.error_at_last("duplicate field `" + key + "`");
        seen[f] = true;
        QL_TRY(field(f));
    }
    QL_TRY(r.end_object());
    for (std::size_t i = 0; i < N; ++i)
        if (!seen[i] && required(i)) return r.error_at_last(std::string("missing field `") + names[i] + "`");
    return ok_status();
}

template <class T>
Status read_times(Reader& r, T& t) {
    // Every field of the flat records is optional: a missing member leaves it absent.
    return read_struct(
        r, std::string("struct Py") + T::kName, T::kFieldNames,
        [&](std::size_t i) -> Status {
            QL_TRY_ASSIGN(t.*T::kFields[i], r.read_optional_double());
            return ok_status();
        },
        [](std::size_t) { return false; });
}

Status read_measuring(Reader& r, MeasuringTime& t) {
    static constexpr std::array<const char*, 3> kNames = {"solve", "system", "total"};
    return read_struct(
        r, "struct PyMeasuringTime", kNames,
        [&](std::size_t i) -> Status {
            if (i == 0) return read_times(r, t.solve);
            if (i == 1) return read_times(r, t.system);
            QL_TRY_ASSIGN(t.total, r.read_optional_double());
            return ok_status();
        },
        [](std::size_t i) { return i < 2; });
}

template <class T, class F>
Result<T> read_whole(std::string_view text, F&& read) {
    Reader r(text);
    T t;
    QL_TRY(read(r, t));
    // After the value, finish runs; its error, if any, is returned instead of the record.
    QL_TRY(r.finish());
    return t;
}

template <class T, class F>
std::string to_text(const T& t, F&& write) {
    std::string out;
    out.reserve(128);
    write(out, t);
    return out;
}

}  // namespace

bool eq_solving_time(const SolvingTime& a, const SolvingTime& b) { return eq_fields(a, b); }
bool eq_system_time(const SystemTime& a, const SystemTime& b) { return eq_fields(a, b); }
bool eq_measuring_time(const MeasuringTime& a, const MeasuringTime& b) {
    return eq_fields(a.solve, b.solve) && eq_fields(a.system, b.system) && eq_time(a.total, b.total);
}

std::string solving_time_to_string(const SolvingTime& t) { return to_text(t, &fmt_fields<SolvingTime>); }
std::string system_time_to_string(const SystemTime& t) { return to_text(t, &fmt_fields<SystemTime>); }
// Nests the two records' own text forms, e.g. MeasuringTime(solve=SolvingTime(...),
// system=SystemTime(...), total=None).
std::string measuring_time_to_string(const MeasuringTime& t) {
    std::string out = "MeasuringTime(solve=";
    fmt_fields(out, t.solve);
    out += ", system=";
    fmt_fields(out, t.system);
    out += ", total=";
    fmt_time(out, t.total);
    out += ')';
    return out;
}

std::string solving_time_to_json(const SolvingTime& t) { return to_text(t, &write_fields<SolvingTime>); }
std::string system_time_to_json(const SystemTime& t) { return to_text(t, &write_fields<SystemTime>); }
std::string measuring_time_to_json(const MeasuringTime& t) { return to_text(t, &write_measuring); }

Result<SolvingTime> solving_time_from_json(std::string_view text) {
    return read_whole<SolvingTime>(text, &read_times<SolvingTime>);
}
Result<SystemTime> system_time_from_json(std::string_view text) {
    return read_whole<SystemTime>(text, &read_times<SystemTime>);
}
Result<MeasuringTime> measuring_time_from_json(std::string_view text) {
    return read_whole<MeasuringTime>(text, &read_measuring);
}

}  // namespace quenlith::model
