#include "model/print/double_script.hpp"

#include <cstddef>

namespace quenlith::model {

namespace {

constexpr std::size_t kUnreadable = static_cast<std::size_t>(-1);
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The accents TeX makes accent atoms of (amsmath's \dddot and \ddddot build a group instead).
constexpr std::string_view kAccents[] = {"hat",  "check", "tilde", "acute",   "grave",     "dot",     "ddot",
                                         "breve", "bar",  "vec",   "widehat", "widetilde", "mathring"};

// Groups nested deeper than this around an accent are not looked into: such a text keeps its form.
constexpr int kMaxGroupDepth = 32;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_accent(std::string_view name) {
    for (std::string_view accent : kAccents)
        if (name == accent) return true;
    return false;
}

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

bool is_control_word(std::string_view t, std::size_t start, std::size_t end) {
    return start != kUnreadable && t[start] == '\\' && start + 1 < end && is_letter(t[start + 1]);
}

// \sb or \sp ending at `end` (after a 'b' or a 'p'): '_' or '^', or 0; `start` is set to where it begins.
char named_script_mark_before(std::string_view t, std::size_t end, std::size_t& start) {
    const char c = t[end - 1];
    const std::size_t word = token_start(t, end);
    if (word == kUnreadable || t.substr(word, end - word) != (c == 'b' ? "\\sb" : "\\sp")) return 0;
    start = word;
    return c == 'b' ? '_' : '^';
}

// The script mark that ends at `end`, '_' or '^' (plain TeX's \sb and \sp are the same marks), or 0;
// `start` is set to where it begins.
inline char script_mark_before(std::string_view t, std::size_t end, std::size_t& start) {
    if (end == 0) return 0;
    const char c = t[end - 1];
    if (c == '_' || c == '^') {
        if (is_escaped(t, end - 1)) return 0;
        start = end - 1;
        return c;
    }
    return c == 'b' || c == 'p' ? named_script_mark_before(t, end, start) : 0;
}

bool follows_script_mark(std::string_view t, std::size_t end) {
    std::size_t start = 0;
    return script_mark_before(t, end, start) != 0;
}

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
        if (!is_control_word(t, s, before)) return start;
        return follows_script_mark(t, skip_space(t, s)) ? s : start;
    }
}

// The last atom of a text read back from its end: its scripts, then its nucleus.
struct LastAtom {
    bool readable = true;
    bool scripted = false;  // whether it carries a script of the kind asked
    std::size_t nucleus = 0, nucleus_end = 0;
    std::size_t word = kNone, word_end = kNone;  // a control word directly before the nucleus
    bool alone = false;                          // nothing before the nucleus (and that control word)
};

// `at_text_end`: whether a script that follows the text follows its last character (not a brace).
LastAtom last_atom(std::string_view t, char script, bool at_text_end) {
    LastAtom a;
    std::size_t end = skip_space(t, t.size());
    const bool text_ends_here = at_text_end && end == t.size();
    bool last_item = true;  // whether the script being read is the last item of the text
    while (end > 0) {
        if (t[end - 1] == '\'' && !is_escaped(t, end - 1)) {
            // A run of primes is a superscript; TeX merges a superscript that directly follows the
            // run into it, so only a run that ends the text with nothing after it takes "^" safely.
            if (script == '^' && !(last_item && text_ends_here)) a.scripted = true;
            std::size_t first = end - 1;
            while (first > 0 && t[first - 1] == '\'' && !is_escaped(t, first - 1)) --first;
            end = skip_space(t, first);
            last_item = false;
            continue;
        }
        const std::size_t token = token_start(t, end);
        if (token == kUnreadable) {
            a.readable = false;
            return a;
        }
        const std::size_t argument = argument_start(t, token);
        std::size_t mark = 0;
        const char kind = script_mark_before(t, skip_space(t, argument), mark);
        if (kind == 0) {
            a.nucleus = argument;
            a.nucleus_end = end;
            break;
        }
        if (kind == script) a.scripted = true;
        end = skip_space(t, mark);
        last_item = false;
    }
    return a;
}

// What stands before the nucleus of `a`, read only where it matters.
void read_before_nucleus(std::string_view t, LastAtom& a) {
    const std::size_t before = skip_space(t, a.nucleus);
    if (before == 0) {
        a.alone = true;
        return;
    }
    const std::size_t word = token_start(t, before);
    if (is_control_word(t, word, before)) {
        a.word = word;
        a.word_end = before;
        a.alone = skip_space(t, word) == 0;
    }
}

// Whether `t` names an accent anywhere in it.
bool holds_accent(std::string_view t) {
    for (std::size_t p = 0; p < t.size(); ++p) {
        if (t[p] != '\\') continue;
        std::size_t end = p + 1;
        while (end < t.size() && is_letter(t[end])) ++end;
        if (is_accent(t.substr(p + 1, end - p - 1))) return true;
        p = end > p + 1 ? end - 1 : p + 1;  // "\\" and "\{" are escapes, not the start of a name
    }
    return false;
}

// Whether the last atom `a` of `t` is one accent made of its argument, with nothing before it.
bool is_accent_atom(std::string_view t, const LastAtom& a) {
    return a.alone && a.word != kNone && is_accent(t.substr(a.word + 1, a.word_end - a.word - 1)) &&
           !holds_accent(t.substr(a.nucleus, a.nucleus_end - a.nucleus));
}

// Whether the group `g` ("{...}") holds one accent atom (or a group that does, and so on): TeX takes
// such a group for the accent atom itself, scripts included. `scripted` is set when that atom carries
// a script of the kind asked. An accent whose argument holds another accent is built otherwise by
// amsmath, so it does not count.
bool is_accent_group(std::string_view g, char script, bool& scripted) {
    bool carried = false;
    for (int depth = 0; depth < kMaxGroupDepth; ++depth) {
        const std::string_view content = g.substr(1, g.size() - 2);
        LastAtom a = last_atom(content, script, false);
        if (!a.readable) return false;
        read_before_nucleus(content, a);
        if (!a.alone) return false;
        carried = carried || a.scripted;
        if (a.word != kNone) {
            if (!is_accent_atom(content, a)) return false;
            scripted = scripted || carried;
            return true;
        }
        if (a.nucleus == a.nucleus_end || content[a.nucleus] != '{') return false;
        g = content.substr(a.nucleus, a.nucleus_end - a.nucleus);
    }
    return false;
}

}  // namespace

ScriptBase detail::read_script_base(std::string_view t, char script) {
    LastAtom a = last_atom(t, script, true);
    if (!a.readable) return ScriptBase::AsIs;
    bool doubled = a.scripted;
    const bool group = a.nucleus < a.nucleus_end && t[a.nucleus] == '{';
    if (!doubled && !group) return ScriptBase::AsIs;
    read_before_nucleus(t, a);
    // A group standing alone as the nucleus (no control word takes it as argument) may be an accent.
    const bool accent_group = group && a.word == kNone &&
                              is_accent_group(t.substr(a.nucleus, a.nucleus_end - a.nucleus), script, doubled);
    if (!doubled) return ScriptBase::AsIs;
    // The text is one atom made by a control word of its argument ("\hat{x}_i", as far as the text
    // tells), or one accent through groups ("{\hat{x}}_i"): braces alone would be taken for it.
    return a.alone && (a.word != kNone || accent_group) ? ScriptBase::BracedWithEmptyGroup : ScriptBase::Braced;
}

}  // namespace quenlith::model
