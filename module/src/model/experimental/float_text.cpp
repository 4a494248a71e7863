#include "model/experimental/float_text.hpp"

#include <charconv>
#include <cmath>

namespace quenlith::model::exp {

void append_float_text(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    // The fixed form without a precision is the shortest round trip; the longest such text (the
    // smallest subnormal) has a little over 320 characters.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr);
}

std::string float_text(double v) {
    std::string s;
    append_float_text(s, v);
    return s;
}

}  // namespace quenlith::model::exp
