/*
 * Compares, writes and derives sample sets. feasible_samples and lowest_samples select samples
 * through is_feasible. separate_by_run splits a set by run identifier and gives each group a fresh
 * set identifier. concat_sample_sets joins sets under one fresh identifier. In both directions,
 * run information and run times move with the samples of their run.
 */
#include "model/experimental/sample_set.hpp"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "model/core/random_id.hpp"

namespace quenlith::model::exp {

bool sample_sets_equal(const SampleSet& a, const SampleSet& b) {
    // Samples compare in order, unlike the maps below, whose entry order plays no part.
    if (a.data.size() != b.data.size()) return false;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        if (!samples_equal(a.data[i], b.data[i])) return false;
    return a.set_id == b.set_id && info_maps_equal(a.set_info, b.set_info) && info_maps_equal(a.run_info, b.run_info) &&
           measuring_times_equal(a.measuring_time, b.measuring_time) &&
           name_maps_equal(a.run_times, b.run_times,
                           [](const MeasuringTime& x, const MeasuringTime& y) { return measuring_times_equal(x, y); });
}

void append_sample_set_text(std::string& out, const SampleSet& s, bool repr) {
    out += "SampleSet(data=[";
    for (std::size_t i = 0; i < s.data.size(); ++i) {
        if (i) out += ", ";
        append_sample_text(out, s.data[i], repr);
    }
    out += "], set_id=\"";
    out += s.set_id;
    out += "\", set_info={";
    append_info_map_entries(out, s.set_info);
    out += "}, run_info={";
    append_info_map_entries(out, s.run_info);
    out += "}, measuring_time=";
    append_measuring_time_text(out, s.measuring_time);
    out += ", run_times={";
    append_sorted_entries(out, s.run_times,
                          [](std::string& o, const MeasuringTime& t) { append_measuring_time_text(o, t); });
    out += "})";
}

SampleSet new_empty_sample_set() {
    SampleSet s;
    s.set_id = ::quenlith::model::new_uuid_v4();
    return s;
}

SampleSet feasible_samples(const SampleSet& s, double epsilon) {
    SampleSet r;
    for (const Sample& x : s.data)
        if (is_feasible(x, epsilon)) r.data.push_back(x);
    // The result keeps the source's set identifier, unlike the sets made by separate_by_run and
    // concat_sample_sets.
    r.set_id = s.set_id;
    r.set_info = s.set_info;
    r.run_info = s.run_info;
    r.measuring_time = s.measuring_time;
    r.run_times = s.run_times;
    return r;
}

std::vector<std::size_t> lowest_samples(const SampleSet& s, double epsilon) {
    std::vector<std::size_t> feasible;
    for (std::size_t i = 0; i < s.data.size(); ++i)
        if (is_feasible(s.data[i], epsilon)) feasible.push_back(i);
    if (feasible.empty()) return {};
    double minimum = s.data[feasible[0]].eval.objective;
    // fmin skips a NaN operand when the other is a number, so the minimum is NaN only if every
    // feasible objective is NaN.
    for (std::size_t k = 1; k < feasible.size(); ++k) minimum = std::fmin(minimum, s.data[feasible[k]].eval.objective);
    std::vector<std::size_t> kept;
    for (std::size_t i : feasible)
        if (s.data[i].eval.objective - epsilon <= minimum) kept.push_back(i);
    return kept;
}

NameMap<SampleSet> separate_by_run(const SampleSet& s) {
    NameMap<SampleSet> groups;
    std::unordered_map<std::string_view, std::size_t> position;
    // Group positions are looked up by the source's run identifiers, which outlive this call.
    for (const Sample& x : s.data) {
        auto it = position.find(x.run_id);
        if (it != position.end()) {
            // A later sample of a known run joins that run's group; the group's maps were filled
            // when the run first appeared.
            groups.value(it->second).data.push_back(x);
            continue;
        }
        SampleSet g;
        g.data.push_back(x);
        g.set_id = ::quenlith::model::new_uuid_v4();
        g.set_info = s.set_info;
        // A group holds only its own run's information and time; a run without an entry gets empty
        // maps.
        if (const InfoValue* info = s.run_info.find(x.run_id)) g.run_info.append(x.run_id, *info);
        if (const MeasuringTime* t = s.run_times.find(x.run_id)) g.run_times.append(x.run_id, *t);
        position.emplace(x.run_id, groups.size());
        groups.append(x.run_id, std::move(g));
    }
    return groups;
}

SampleSet concat_sample_sets(std::vector<SampleSet> family) {
    SampleSet r = new_empty_sample_set();
    std::size_t total = 0;
    for (const SampleSet& s : family) total += s.data.size();
    r.data.reserve(total);
    // These map each run name to its position in the result's maps, so a name met again is found
    // without a linear search.
    std::unordered_map<std::string, std::size_t> info_at, times_at;
    for (SampleSet& s : family) {
        // Samples are moved out of family, which the call owns by value.
        for (Sample& x : s.data) r.data.push_back(std::move(x));
        for (std::size_t i = 0; i < s.run_info.size(); ++i) {
            auto [it, fresh] = info_at.try_emplace(s.run_info.key(i), r.run_info.size());
            if (fresh) {
                r.run_info.append(s.run_info.key(i), std::move(s.run_info.value(i)));
            } else {
                // A later set's run information replaces an earlier set's for the same run.
                r.run_info.value(it->second) = std::move(s.run_info.value(i));
            }
        }
        for (std::size_t i = 0; i < s.run_times.size(); ++i) {
            auto [it, fresh] = times_at.try_emplace(s.run_times.key(i), r.run_times.size());
            if (fresh) {
                r.run_times.append(s.run_times.key(i), s.run_times.value(i));
            } else {
                // The same run in several sets has its times added together through
                // merge_measuring_time.
                merge_measuring_time(r.run_times.value(it->second), s.run_times.value(i));
            }
        }
    }
    return r;
}

}  // namespace quenlith::model::exp
