// Value texts, conversions and the checks of the value types.
#include "core/runtime/Runtime.h"

#include <langinfo.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Merivant {
namespace OVK {
namespace detail {

void raiseDepth(const char* what, const char* name) {
    throw MerivantOVKException(std::string("Failed to ") + what + " " + name + ": nesting deeper than " +
                               std::to_string(kMaxDepth) + " levels");
}

void raiseRequired(const char* attr, const char* elem) {
    throw MerivantOVKValidationException(std::string("Attribut ") + attr + " in " + elem + " is required");
}

void raiseNoValue(const char* member) { throw MerivantOVKException(std::string(member) + " has no value"); }

void checkAllowed(const TextSet& allowed, const std::string& value, const char* typeName) {
    if (!allowed.empty() && allowed.find(value) == allowed.end())
        throw MerivantOVKValidationException(std::string("Invalid ") + typeName + " value: " + value);
}

// The default format of an output stream for a double: printf's %g with six significant digits.
std::string formatFloat(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string formatDoubleFixed6(double v) {
    char buf[512];  // the largest double has 309 integer digits
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

std::string formatInt(long long v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parseBool(const char* text) {
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) return true;
    if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) return false;
    throw MerivantOVKException(std::string(text) + " is not a correct boolen value");
}

namespace {

bool isDigit(char ch) { return static_cast<unsigned>(ch - '0') < 10; }

// Texts that std::from_chars reads exactly as the C library's conversions do: a digit first,
// after an optional minus (no blanks, no plus sign, no "inf" or "nan"); for floating-point
// values also no hexadecimal prefix, and the locale's decimal point a full stop.
bool plainDecimal(const char* s, bool floating) {
    if (*s == '-') ++s;
    if (!isDigit(s[0])) return false;
    if (!floating) return true;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return false;
    const char* radix = nl_langinfo(RADIXCHAR);
    return radix[0] == '.' && radix[1] == '\0';
}

// The end of the longest prefix that can belong to a decimal number.
const char* numberEnd(const char* s) {
    while (isDigit(*s) || *s == '.' || *s == '-' || *s == '+' || *s == 'e' || *s == 'E') ++s;
    return s;
}

template <class T>
bool fastInteger(const char* s, T& v) {
    if (!plainDecimal(s, false)) return false;
    const auto r = std::from_chars(s, numberEnd(s), v);
    return r.ec == std::errc();
}

// Only normal numbers and exact zeros: where the C library reports a range error (overflow,
// underflow to a subnormal number or to zero) the standard conversion runs and raises.
template <class T>
bool fastFloating(const char* s, T& v) {
    if (!plainDecimal(s, true)) return false;
    const auto r = std::from_chars(s, numberEnd(s), v);
    if (r.ec != std::errc()) return false;
    if (v == 0) {
        for (const char* p = s; p != r.ptr && *p != 'e' && *p != 'E'; ++p)
            if (isDigit(*p) && *p != '0') return false;
        return true;
    }
    return std::isnormal(v);
}

}  // namespace

int parseInt(const char* text) {
    int v;
    return fastInteger(text, v) ? v : std::stoi(text);
}

long long parseLong(const char* text) {
    long long v;
    return fastInteger(text, v) ? v : std::stoll(text);
}

float parseFloat(const char* text) {
    float v;
    return fastFloating(text, v) ? v : std::stof(text);
}

double parseDouble(const char* text) {
    double v;
    return fastFloating(text, v) ? v : std::stod(text);
}

void checkPattern(const std::string& value, const char* className, const std::string& pattern,
                  const Pattern& compiled) {
    if (!compiled.matches(value))
        throw MerivantOVKValidationException(std::string("Invalid ") + className + " value " + value +
                                             " with pattern " + pattern);
}

void checkOwnPattern(const std::string& value, const std::string& pattern, const Pattern& compiled) {
    if (!compiled.matches(value))
        throw MerivantOVKValidationException("Invalid value " + value + " with pattern " + pattern);
}

void checkText(const std::string& value, const char* className, const TextSet& allowed,
               const std::string& pattern, const Pattern& (*compiled)()) {
    checkAllowed(allowed, value, className);
    if (!pattern.empty()) checkPattern(value, className, pattern, compiled());
}

namespace {
[[noreturn]] void raiseRange(const char* className, const std::string& value, const char* range) {
    throw MerivantOVKValidationException(std::string("Invalid ") + className + " value " + value + range);
}
}  // namespace

void checkNonNegative(long long v, const char* className) {
    if (v < 0) raiseRange(className, std::to_string(v), " (allowed range: 0 and above)");
}
void checkNonNegative(float v, const char* className) {
    if (v < 0) raiseRange(className, std::to_string(v), " (allowed range: 0 and above)");
}
void checkPositive(long long v, const char* className) {
    if (v <= 0) raiseRange(className, std::to_string(v), " (allowed range: 1 and above)");
}
void checkPositive(float v, const char* className) {
    if (v <= 0) raiseRange(className, std::to_string(v), " (allowed range: above 0)");
}
void checkPercentFraction(float v, const char* className) {
    if (v < 0) raiseRange(className, std::to_string(v), " (allowed range: 0 and above)");
    if (v > 1) raiseRange(className, std::to_string(v), " (allowed range: up to 1)");
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
