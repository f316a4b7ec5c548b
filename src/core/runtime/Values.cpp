// Value texts, conversions and the checks of the value types.
#include "core/runtime/Runtime.h"

#include <langinfo.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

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

AllowedIndex::AllowedIndex(const TextSet& values) : m_count(values.size()) {
    size_t size = 4;
    while (size < 2 * m_count) size *= 2;
    m_mask = size - 1;
    m_slots.assign(size, nullptr);
    for (const std::string& v : values) {
        size_t i = textHash(v.data(), v.size()) & m_mask;
        while (m_slots[i]) i = (i + 1) & m_mask;
        m_slots[i] = &v;
    }
}

bool AllowedIndex::contains(const std::string& value) const {
    for (size_t i = textHash(value.data(), value.size()) & m_mask; m_slots[i]; i = (i + 1) & m_mask)
        if (*m_slots[i] == value) return true;
    return false;
}

void checkAllowed(const AllowedIndex& allowed, const std::string& value, const char* typeName) {
    if (!allowed.empty() && !allowed.contains(value))
        throw MerivantOVKValidationException(std::string("Invalid ") + typeName + " value: " + value);
}

namespace {

// The doubles nearest to 1e-50 ... 1e50.
constexpr double kPowersOfTen[] = {
    1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38,
    1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25,
    1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
    1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4,
    1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20,
    1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36,
    1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50,
};
double powerOfTen(int k) { return kPowersOfTen[k + 50]; }

// printf's %g with six significant digits for finite non-zero floats, without its cost: the
// value is scaled to six integer digits in double arithmetic, whose error (a few units in the
// 16th digit) cannot change the rounding unless the scaled value lies next to a half; there,
// and for zeros, infinities and NaN, the exact conversion decides (false).
bool fastGeneral6(float f, char* buf, size_t& length) {
    const double v = f;
    if (v == 0 || !std::isfinite(v)) return false;
    const bool negative = v < 0;
    const double a = negative ? -v : v;
    int e2;
    std::frexp(a, &e2);
    int e10 = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398119521));
    double s = a * powerOfTen(5 - e10);
    if (s >= 1e6) s = a * powerOfTen(5 - ++e10);
    else if (s < 1e5) s = a * powerOfTen(5 - --e10);
    uint32_t d = static_cast<uint32_t>(s);
    const double fraction = s - d;
    if (std::fabs(fraction - 0.5) < 1e-7 || d < 100000 || d > 999999) return false;
    if (fraction > 0.5 && ++d == 1000000) {
        d = 100000;
        ++e10;
    }
    char digits[6];
    for (int i = 5; i >= 0; --i, d /= 10) digits[i] = static_cast<char>('0' + d % 10);
    int significant = 6;  // trailing zeros are not written
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    char* p = buf;
    if (negative) *p++ = '-';
    auto put = [&p](const char* from, int n) {
        std::memcpy(p, from, static_cast<size_t>(n));
        p += n;
    };
    if (e10 < -4 || e10 >= 6) {
        *p++ = digits[0];
        if (significant > 1) {
            *p++ = '.';
            put(digits + 1, significant - 1);
        }
        *p++ = 'e';
        *p++ = e10 < 0 ? '-' : '+';
        const int x = e10 < 0 ? -e10 : e10;  // at most 45 for a float
        *p++ = static_cast<char>('0' + x / 10);
        *p++ = static_cast<char>('0' + x % 10);
    } else if (e10 >= 0) {
        put(digits, e10 + 1);
        if (significant > e10 + 1) {
            *p++ = '.';
            put(digits + e10 + 1, significant - e10 - 1);
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > e10; --i) *p++ = '0';
        put(digits, significant);
    }
    length = static_cast<size_t>(p - buf);
    return true;
}

}  // namespace

// The default format of an output stream for a double: printf's %g with six significant digits.
size_t formatFloat(float v, char* buf) {
    size_t length;
    if (fastGeneral6(v, buf, length)) return length;
    auto r = std::to_chars(buf, buf + 32, static_cast<double>(v), std::chars_format::general, 6);
    return static_cast<size_t>(r.ptr - buf);
}

std::string formatFloat(float v) {
    char buf[32];
    return std::string(buf, formatFloat(v, buf));
}

size_t formatInt(long long v, char* buf) {
    auto r = std::to_chars(buf, buf + 32, v);
    return static_cast<size_t>(r.ptr - buf);
}

std::string formatDoubleFixed6(double v) {
    char buf[512];  // the largest double has 309 integer digits
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

std::string formatInt(long long v) {
    char buf[32];
    return std::string(buf, formatInt(v, buf));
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
// values also no hexadecimal prefix.
bool plainDecimal(const char* s, bool floating) {
    if (*s == '-') ++s;
    if (!isDigit(s[0])) return false;
    return !floating || !(s[0] == '0' && (s[1] == 'x' || s[1] == 'X'));
}

// Whether the locale's decimal point is the full stop. A text of a number and nothing else, and
// without a full stop, reads the same whatever the locale; any other depends on it.
bool pointIsRadix() {
    const char* radix = nl_langinfo(RADIXCHAR);
    return radix[0] == '.' && radix[1] == '\0';
}

// The end of the longest prefix that can belong to a decimal number; `point` tells whether
// it holds a full stop.
const char* numberEnd(const char* s, bool& point) {
    point = false;
    for (;; ++s) {
        if (*s == '.') point = true;
        else if (!(isDigit(*s) || *s == '-' || *s == '+' || *s == 'e' || *s == 'E')) return s;
    }
}

template <class T>
bool fastInteger(const char* s, T& v) {
    if (!plainDecimal(s, false)) return false;
    bool point;
    const auto r = std::from_chars(s, numberEnd(s, point), v);
    return r.ec == std::errc();
}

// A short decimal without exponent, "-ddd.ddd": when its digits make an integer m that the
// type holds exactly and there are at most k fraction digits whose power of ten it holds
// exactly too, m / 10^k is one correctly rounded division, the value every correct
// conversion gives.
template <class T>
bool shortDecimal(const char* s, T& v) {
    constexpr uint64_t kMaxMantissa = std::is_same_v<T, float> ? (1u << 24) : (uint64_t(1) << 53);
    constexpr int kMaxFraction = std::is_same_v<T, float> ? 10 : 22;
    const bool negative = *s == '-';
    if (negative) ++s;
    uint64_t m = 0;
    int digits = 0, fraction = -1;
    for (;; ++s) {
        if (isDigit(*s)) {
            if (++digits > 17) return false;
            m = m * 10 + static_cast<unsigned>(*s - '0');
            if (fraction >= 0) ++fraction;
        } else if (*s == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (*s == 'e' || *s == 'E' || m > kMaxMantissa || fraction > kMaxFraction) return false;
    if ((fraction >= 0 || *s != '\0') && !pointIsRadix()) return false;
    const T magnitude = fraction > 0 ? static_cast<T>(m) / static_cast<T>(powerOfTen(fraction)) : static_cast<T>(m);
    v = negative ? -magnitude : magnitude;
    return true;
}

// Otherwise only normal numbers and exact zeros: where the C library reports a range error
// (overflow, underflow to a subnormal number or to zero) the standard conversion runs and raises.
template <class T>
bool fastFloating(const char* s, T& v) {
    if (!plainDecimal(s, true)) return false;
    if (shortDecimal(s, v)) return true;
    bool point;
    const char* end = numberEnd(s, point);
    if ((point || *end != '\0') && !pointIsRadix()) return false;
    const auto r = std::from_chars(s, end, v);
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
