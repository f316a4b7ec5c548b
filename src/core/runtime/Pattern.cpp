// ECMAScript value patterns, matched by RE2 in time linear in the text.
//
// The patterns are translated to RE2's syntax in Latin-1 mode, so that every byte is one
// character as for std::regex over char in the classic locale: \s is spelt out with the
// vertical tab that RE2 leaves out, and '.' excludes both line terminators.
#include "core/runtime/Runtime.h"

#include <re2/re2.h>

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

struct Pattern::Engine {
    re2::RE2 re;
    explicit Engine(const std::string& translated, const RE2::Options& options) : re(translated, options) {}
};

Pattern::Pattern(const std::string& ecmaScript) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    m_engine = std::make_unique<Engine>(translate(ecmaScript), options);
    if (!m_engine->re.ok()) unsupported(ecmaScript);
}

Pattern::~Pattern() = default;

bool Pattern::matches(const std::string& text) const { return RE2::FullMatch(text, m_engine->re); }

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
