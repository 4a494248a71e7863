#pragma once
// A value or an error of the dataset layer: failures travel as values up to the Python boundary.
#include <utility>
#include <variant>

namespace quenlith::dataset {

struct Done {};

template <class T, class E>
class [[nodiscard]] Expected {
public:
    Expected(T v) : v_(std::in_place_index<0>, std::move(v)) {}
    Expected(E e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& value() const& { return std::get<0>(v_); }
    E& error() & { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }
    const E& error() const& { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

}  // namespace quenlith::dataset
