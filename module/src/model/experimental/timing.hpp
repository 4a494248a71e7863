#pragma once
// How long the phases of a solve took: six solving phases (always present) and five optional times of
// the surrounding service.
#include <array>
#include <optional>
#include <string>

namespace quenlith::model::exp {

struct SolvingTime {
    // compiling, transpiling, preprocess, solving, decoding, postprocess
    std::array<double, 6> fields{};
};

struct SystemTime {
    // posting, request queuing, fetching problem, fetching result, deserialize
    std::array<std::optional<double>, 5> fields{};
};

struct MeasuringTime {
    SolvingTime solving_time;
    SystemTime system_time;
};

inline constexpr std::array<const char*, 6> kSolvingTimeFields = {
    "compiling_time", "transpiling_time", "preprocess_time", "solving_time", "decoding_time", "postprocess_time"};
inline constexpr std::array<const char*, 5> kSystemTimeFields = {
    "posting_time", "request_queuing_time", "fetching_problem_time", "fetching_result_time", "deserialize_time"};

double solving_total(const SolvingTime& t);
// The solving total plus every present system time, in field order.
double measuring_total(const MeasuringTime& t);

bool solving_times_equal(const SolvingTime& a, const SolvingTime& b);
bool system_times_equal(const SystemTime& a, const SystemTime& b);
bool measuring_times_equal(const MeasuringTime& a, const MeasuringTime& b);

// Adds t into e field by field; an optional field is the sum when both are present, the present one
// when only one is.
void merge_measuring_time(MeasuringTime& e, const MeasuringTime& t);

void append_solving_time_text(std::string& out, const SolvingTime& t);
void append_system_time_text(std::string& out, const SystemTime& t);
void append_measuring_time_text(std::string& out, const MeasuringTime& t);

}  // namespace quenlith::model::exp
