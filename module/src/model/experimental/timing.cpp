/*
 * Totals, compares, merges and writes timing records. Solving times are plain doubles that are
 * always present, while each system time is optional. Totals and merges add only the present
 * values. The text form writes each field under the name at the same position of
 * kSolvingTimeFields or kSystemTimeFields.
 */
#include "model/experimental/timing.hpp"

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

double solving_total(const SolvingTime& t) {
    // The sum starts from the first field rather than from 0.0, so fields[0] is read
    // unconditionally.
    double s = t.fields[0];
    for (std::size_t i = 1; i < t.fields.size(); ++i) s += t.fields[i];
    return s;
}

double measuring_total(const MeasuringTime& t) {
    double s = solving_total(t.solving_time);
    for (const auto& f : t.system_time.fields)
        if (f) s += *f;
    return s;
}

bool solving_times_equal(const SolvingTime& a, const SolvingTime& b) {
    for (std::size_t i = 0; i < a.fields.size(); ++i)
        if (!(a.fields[i] == b.fields[i])) return false;
    return true;
}

bool system_times_equal(const SystemTime& a, const SystemTime& b) {
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        const auto &x = a.fields[i], &y = b.fields[i];
        // An absent field equals only another absent field.
        if (x.has_value() != y.has_value()) return false;
        if (x && !(*x == *y)) return false;
    }
    return true;
}

bool measuring_times_equal(const MeasuringTime& a, const MeasuringTime& b) {
    return solving_times_equal(a.solving_time, b.solving_time) && system_times_equal(a.system_time, b.system_time);
}

void merge_measuring_time(MeasuringTime& e, const MeasuringTime& t) {
    for (std::size_t i = 0; i < e.solving_time.fields.size(); ++i) e.solving_time.fields[i] += t.solving_time.fields[i];
    for (std::size_t i = 0; i < e.system_time.fields.size(); ++i) {
        auto& x = e.system_time.fields[i];
        const auto& y = t.system_time.fields[i];
        if (x && y) {
            *x += *y;
        } else if (y) {
            // An absent field takes the other record's value, and a present field is unchanged by
            // an absent one: None + 2.0 gives 2.0, 1.0 + None gives 1.0, and 1.0 + 2.0 gives 3.0.
            x = y;
        }
    }
}

void append_solving_time_text(std::string& out, const SolvingTime& t) {
    out += "SolvingTime(";
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (i) out += ", ";
        out += kSolvingTimeFields[i];
        out += '=';
        ::quenlith::model::fmt_plain_double(out, t.fields[i]);
    }
    out += ')';
}

void append_system_time_text(std::string& out, const SystemTime& t) {
    out += "SystemTime(";
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (i) out += ", ";
        out += kSystemTimeFields[i];
        out += '=';
        if (t.fields[i]) {
            ::quenlith::model::fmt_plain_double(out, *t.fields[i]);
        } else {
            // Absent system times are written as None.
            out += "None";
        }
    }
    out += ')';
}

void append_measuring_time_text(std::string& out, const MeasuringTime& t) {
    out += "MeasuringTime(solving_time=";
    append_solving_time_text(out, t.solving_time);
    out += ", system_time=";
    append_system_time_text(out, t.system_time);
    out += ')';
}

}  // namespace quenlith::model::exp
