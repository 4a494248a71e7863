#include "model/print/double_script.hpp"

#include <cstddef>

namespace quenlith::model {

namespace {

constexpr std::size_t kUnreadable = static_cast<std::size_t>(-1);

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The number of backslashes directly before position `at`: an odd count escapes the character there.
std::size_t backslashes_before(std::string_view t, std::size_t at) {
    std::size_t n = 0;
    while (n < at && t[at - 1 - n] == '\\') ++n;
    return n;
}

bool is_escaped(std::string_view t, std::size_t at) { return backslashes_before(t, at) % 2 == 1; }

// `end` moved back over white space, which math mode ignores; an escaped blank ("\ ") is a token.
std::size_t skip_space(std::string_view t, std::size_t end) {
    while (end > 0 && is_space(t[end - 1]) && !is_escaped(t, end - 1)) --end;
    return end;
}

// The start of the last token of t[0, end) (end > 0): a control word, a control symbol, a balanced
// group or one character; kUnreadable for an unbalanced group or a lone trailing backslash.
std::size_t token_start(std::string_view t, std::size_t end) {
    const std::size_t last = end - 1;
    const char c = t[last];
    if (is_letter(c)) {
        std::size_t first = last;
        while (first > 0 && is_letter(t[first - 1])) --first;
        return first > 0 && is_escaped(t, first) ? first - 1 : last;
    }
    if (c == '\\') return is_escaped(t, last) ? last - 1 : kUnreadable;  // "\\", else a lone backslash
    if (is_escaped(t, last)) return last - 1;                           // "\{", "\}", "\,", "\_" ...
    if (c != '}') {
        // A character written in UTF-8 (a Greek letter in "x_" + alpha, say) is one token.
        std::size_t first = last;
        while (first > 0 && (static_cast<unsigned char>(t[first]) & 0xC0) == 0x80) --first;
        return first;
    }
    std::size_t depth = 0;
    for (std::size_t p = end; p-- > 0;) {
        if ((t[p] != '{' && t[p] != '}') || is_escaped(t, p)) continue;
        if (t[p] == '}') ++depth;
        else if (--depth == 0) return p;
    }
    return kUnreadable;
}

bool is_script_mark(std::string_view t, std::size_t at) { return (t[at] == '_' || t[at] == '^') && !is_escaped(t, at); }

// A group may be the argument of a control word before it ("\text{max}", "\frac{1}{2}"): when such a
// control word follows a script mark, the script's argument begins at the control word. Otherwise the
// token at `start` stands alone.
std::size_t argument_start(std::string_view t, std::size_t start) {
    if (t[start] != '{') return start;
    std::size_t p = start;
    for (;;) {
        const std::size_t before = skip_space(t, p);
        if (before == 0) return start;
        const std::size_t s = token_start(t, before);
        if (s == kUnreadable) return start;
        if (t[s] == '{') {
            p = s;
            continue;
        }
        if (t[s] != '\\' || s + 1 >= before || !is_letter(t[s + 1])) return start;
        const std::size_t mark = skip_space(t, s);
        return mark > 0 && is_script_mark(t, mark - 1) ? s : start;
    }
}

}  // namespace

ScriptBase detail::read_script_base(std::string_view t, char script) {
    std::size_t end = skip_space(t, t.size());
    const bool text_ends_here = end == t.size();
    bool last_item = true;  // whether the script being read is the last item of the text
    bool doubled = false;
    // The atom's scripts, read back to its nucleus.
    std::size_t nucleus = 0;
    while (end > 0) {
        if (t[end - 1] == '\'' && !is_escaped(t, end - 1)) {
            // A run of primes is a superscript; TeX merges a superscript that directly follows the
            // run into it, so only a run that ends the text with nothing after it takes "^" safely.
            if (script == '^' && !(last_item && text_ends_here)) doubled = true;
            std::size_t first = end - 1;
            while (first > 0 && t[first - 1] == '\'' && !is_escaped(t, first - 1)) --first;
            end = skip_space(t, first);
            last_item = false;
            continue;
        }
        const std::size_t token = token_start(t, end);
        if (token == kUnreadable) return ScriptBase::AsIs;
        const std::size_t argument = argument_start(t, token);
        const std::size_t before = skip_space(t, argument);
        if (before == 0 || !is_script_mark(t, before - 1)) {
            nucleus = argument;
            break;
        }
        if (t[before - 1] == script) doubled = true;
        end = skip_space(t, before - 1);
        last_item = false;
    }
    if (!doubled) return ScriptBase::AsIs;
    // One control word before the nucleus and nothing before it: an accent, as far as the text tells.
    const std::size_t before = skip_space(t, nucleus);
    if (before == 0) return ScriptBase::Braced;
    const std::size_t word = token_start(t, before);
    const bool control_word = word != kUnreadable && t[word] == '\\' && word + 1 < before && is_letter(t[word + 1]);
    return control_word && skip_space(t, word) == 0 ? ScriptBase::BracedWithEmptyGroup : ScriptBase::Braced;
}

}  // namespace quenlith::model
