#pragma once
// An optional text kept out of line. Records carry several texts that are almost always absent (a
// user LaTeX text, a description); inline optional strings cost 40 bytes each in every record and so
// in every node, this costs one pointer. Value semantics like std::optional<std::string>.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenlith::model {

class OptText {
public:
    OptText() = default;
    OptText(std::nullopt_t) {}
    OptText(std::string s) : p_(std::make_unique<std::string>(std::move(s))) {}
    OptText(const char* s) : OptText(std::string(s)) {}
    OptText(const std::optional<std::string>& o) {
        if (o) p_ = std::make_unique<std::string>(*o);
    }
    OptText(std::optional<std::string>&& o) {
        if (o) p_ = std::make_unique<std::string>(std::move(*o));
    }
    OptText(const OptText& o) : p_(o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr) {}
    OptText(OptText&&) noexcept = default;
    OptText& operator=(const OptText& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr;
        return *this;
    }
    OptText& operator=(OptText&&) noexcept = default;
    OptText& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return p_ != nullptr; }
    const std::string& operator*() const { return *p_; }
    std::string& operator*() { return *p_; }
    const std::string* operator->() const { return p_.get(); }
    std::string* operator->() { return p_.get(); }
    const std::string& value() const {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    std::string value_or(std::string fallback) const { return p_ ? *p_ : std::move(fallback); }
    void reset() { p_.reset(); }
    template <class... A>
    std::string& emplace(A&&... a) {
        p_ = std::make_unique<std::string>(std::forward<A>(a)...);
        return *p_;
    }
    operator std::optional<std::string>() const { return p_ ? std::optional<std::string>(*p_) : std::nullopt; }

    friend bool operator==(const OptText& a, const OptText& b) {
        return a.p_ ? (b.p_ && *a.p_ == *b.p_) : !b.p_;
    }
    friend bool operator==(const OptText& a, std::nullopt_t) { return !a.p_; }

private:
    std::unique_ptr<std::string> p_;
};

}  // namespace quenlith::model
