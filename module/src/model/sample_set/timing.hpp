#pragma once
// The classic timing records: optional stage times of the solver (SolvingTime), of the cloud service
// (SystemTime), and both with a total (MeasuringTime). No unit; values are kept as given.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/core/result.hpp"

namespace quenlith::model {

using OptionalTime = std::optional<double>;

struct SolvingTime {
    OptionalTime preprocess, solve, postprocess;

    static constexpr const char* kName = "SolvingTime";
    static constexpr std::array<const char*, 3> kFieldNames = {"preprocess", "solve", "postprocess"};
    static constexpr std::array<OptionalTime SolvingTime::*, 3> kFields = {
        &SolvingTime::preprocess, &SolvingTime::solve, &SolvingTime::postprocess};
};

struct SystemTime {
    OptionalTime post_problem_and_instance_data, request_queue, fetch_problem_and_instance_data, fetch_result,
        deserialize_solution;

    static constexpr const char* kName = "SystemTime";
    static constexpr std::array<const char*, 5> kFieldNames = {
        "post_problem_and_instance_data", "request_queue", "fetch_problem_and_instance_data", "fetch_result",
        "deserialize_solution"};
    static constexpr std::array<OptionalTime SystemTime::*, 5> kFields = {
        &SystemTime::post_problem_and_instance_data, &SystemTime::request_queue,
        &SystemTime::fetch_problem_and_instance_data, &SystemTime::fetch_result, &SystemTime::deserialize_solution};
};

struct MeasuringTime {
    SolvingTime solve;
    SystemTime system;
    OptionalTime total;
};

// Both absent, or both present and equal as doubles.
inline bool eq_time(const OptionalTime& a, const OptionalTime& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}
bool eq_solving_time(const SolvingTime& a, const SolvingTime& b);
bool eq_system_time(const SystemTime& a, const SystemTime& b);
bool eq_measuring_time(const MeasuringTime& a, const MeasuringTime& b);

// "SolvingTime(preprocess=None, solve=2.5, postprocess=None)"; times in plain decimal.
std::string solving_time_to_string(const SolvingTime& t);
std::string system_time_to_string(const SystemTime& t);
std::string measuring_time_to_string(const MeasuringTime& t);

std::string solving_time_to_json(const SolvingTime& t);
std::string system_time_to_json(const SystemTime& t);
std::string measuring_time_to_json(const MeasuringTime& t);
Result<SolvingTime> solving_time_from_json(std::string_view text);
Result<SystemTime> system_time_from_json(std::string_view text);
Result<MeasuringTime> measuring_time_from_json(std::string_view text);

}  // namespace quenlith::model
