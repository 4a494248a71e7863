#pragma once
// A script appended to a LaTeX text that would be the second script of its kind on the text's last
// atom, which TeX and MathJax refuse ("Double subscript"): user LaTeX texts such as "w_{\max}" meet
// this as soon as the printer subscripts or raises them, and braces around the text mend it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenlith::model {

enum class ScriptBase : std::uint8_t {
    AsIs,    // the script may follow the text
    Braced,  // "{" + text + "}": the last atom already carries a script of that kind
    // "{" + text + "{}}": the same, and the text is one atom that a control word makes of its argument
    // (an accent, as in "\hat{x}_i"), or one accent atom through groups ("{\hat{x}}_i", "{\hat{x}_i}");
    // TeX takes braces around an accent alone for the accent itself, scripts included, so the empty
    // group keeps the braces a group of their own.
    BracedWithEmptyGroup,
};

// How `base` must be written for a script of kind `script` ('_' or '^') to follow it. The text is read
// from its end as TeX reads math: a script's argument is one token, a balanced group, or a control
// word with the groups that follow it ("x_\text{max}"); a run of primes is a superscript, except that
// a run ending the text merges with a superscript that follows it ("x'^{2}" is valid); a group is an
// atom of its own ("{x_1}" carries no script), except a group that holds one accent atom, which TeX
// takes for that atom, scripts included ("{\hat{x}_i}" carries "_i"). \sb and \sp are "_" and "^".
// A text that cannot be read that way (unbalanced braces, a lone trailing backslash) is left as it is.
namespace detail {
ScriptBase read_script_base(std::string_view base, char script);
}
// The bytes that may start a script: "_", "^", a prime, and the backslash of \sb or \sp.
inline constexpr auto kScriptBytes = [] {
    std::array<bool, 256> bytes{};
    for (unsigned char c : {'_', '^', '\'', '\\'}) bytes[c] = true;
    return bytes;
}();

inline ScriptBase script_base(std::string_view base, char script) {
    // Only a script mark of that kind (or its name, \sb or \sp) or a prime can double, and most texts
    // have none (a name, the printer's "c_{k}" raised to a power): one pass over the bytes tells it
    // before any reading.
    const char other = script == '_' ? '^' : '_';
    const char name = script == '_' ? 'b' : 'p';
    for (std::size_t k = 0; k < base.size(); ++k) {
        const char c = base[k];
        if (!kScriptBytes[static_cast<unsigned char>(c)] || c == other) continue;
        if (c != '\\' || (k + 2 < base.size() && base[k + 1] == 's' && base[k + 2] == name))
            return detail::read_script_base(base, script);
    }
    return ScriptBase::AsIs;
}

}  // namespace quenlith::model
