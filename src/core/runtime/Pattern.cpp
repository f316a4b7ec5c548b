// ECMAScript value patterns, matched by RE2 in time linear in the text.
//
// The patterns are translated to RE2's syntax in Latin-1 mode, so that every byte is one
// character as for std::regex over char in the classic locale: \s is spelt out with the
// vertical tab that RE2 leaves out, and '.' excludes both line terminators.
#include "core/runtime/Runtime.h"

#include <re2/re2.h>

#include <cstring>
#include <vector>

namespace Merivant {
namespace OVK {
namespace detail {

namespace {

const char* const kSpace = "\\t\\n\\x0B\\f\\r ";

[[noreturn]] void unsupported(const std::string& pattern) {
    throw MerivantOVKException("Unsupported value pattern " + pattern);
}

std::string translate(const std::string& p) {
    std::string out;
    bool inClass = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char ch = p[i];
        if (ch == '\\') {
            if (i + 1 >= p.size()) unsupported(p);
            char e = p[++i];
            if (e == 's') {
                out += inClass ? kSpace : std::string("[") + kSpace + "]";
            } else if (e == 'S') {
                if (inClass) unsupported(p);
                out += std::string("[^") + kSpace + "]";
            } else if ((e >= '1' && e <= '9') || e == 'b' || e == 'B' || e == 'c' || e == 'u') {
                unsupported(p);  // back references, word boundaries and escapes RE2 reads otherwise
            } else {
                out += '\\';
                out += e;
            }
        } else if (inClass) {
            if (ch == ']') inClass = false;
            out += ch;
        } else if (ch == '[') {
            inClass = true;
            out += ch;
            if (i + 1 < p.size() && p[i + 1] == '^') out += p[++i];
            if (i + 1 < p.size() && p[i + 1] == ']') unsupported(p);  // ECMAScript's empty classes
        } else if (ch == '.') {
            out += "[^\\n\\r]";
        } else if (ch == '(' && i + 1 < p.size() && p[i + 1] == '?') {
            unsupported(p);  // lookarounds
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

namespace {

bool isSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// A top-level alternative that a plain scan decides: `L\S+` (the text starts with the literal
// L, and what follows is not empty and holds no blank) or `\S+L\S+` (no blank, and L found
// after the first character with at least one after it).
struct Shortcut {
    std::string literal;
    bool infix;
    bool accepts(const std::string& text) const {
        for (char ch : text)
            if (isSpace(ch)) return false;
        if (!infix) return text.size() > literal.size() && text.compare(0, literal.size(), literal) == 0;
        for (size_t at = text.find(literal, 1); at != std::string::npos; at = text.find(literal, at + 1))
            if (at + literal.size() < text.size()) return true;
        return false;
    }
};

bool isLiteral(const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s)
        if (std::strchr("\\^$.|?*+()[]{}", ch) || isSpace(ch)) return false;
    return true;
}

// The shortcuts of the pattern's top-level alternatives, each written in parentheses.
std::vector<Shortcut> shortcuts(const std::string& p) {
    std::vector<Shortcut> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); ++i) {
        const char ch = i < p.size() ? p[i] : '|';
        if (ch == '\\') {
            ++i;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == '[') {
            for (++i; i < p.size() && p[i] != ']'; ++i)  // a class: its brackets and bars are its own
                if (p[i] == '\\') ++i;
        } else if (ch == '|' && depth == 0) {
            std::string alt = p.substr(start, i - start);
            start = i + 1;
            if (alt.size() < 2 || alt.front() != '(' || alt.back() != ')') continue;
            alt = alt.substr(1, alt.size() - 2);
            const std::string any = "\\S+";
            if (alt.size() <= any.size() || alt.compare(alt.size() - any.size(), any.size(), any) != 0) continue;
            alt.resize(alt.size() - any.size());
            const bool infix = alt.compare(0, any.size(), any) == 0;
            if (infix) alt.erase(0, any.size());
            if (isLiteral(alt)) out.push_back(Shortcut{alt, infix});
        }
    }
    return out;
}

}  // namespace

struct Pattern::Engine {
    re2::RE2 re;
    std::vector<Shortcut> shortcuts;  // a text one of them accepts matches without the engine
    Engine(const std::string& translated, const RE2::Options& options, std::vector<Shortcut> s)
        : re(translated, options), shortcuts(std::move(s)) {}
};

Pattern::Pattern(const std::string& ecmaScript) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    m_engine = std::make_unique<Engine>(translate(ecmaScript), options, shortcuts(ecmaScript));
    if (!m_engine->re.ok()) unsupported(ecmaScript);
}

Pattern::~Pattern() = default;

bool Pattern::matches(const std::string& text) const {
    for (const Shortcut& s : m_engine->shortcuts)
        if (s.accepts(text)) return true;
    return RE2::FullMatch(text, m_engine->re);
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
