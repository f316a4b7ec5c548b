// Value texts, conversions and the checks of the value types.
#include "core/runtime/Runtime.h"

#include <charconv>
#include <cmath>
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

bool parseBool(const std::string& text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    throw MerivantOVKException(text + " is not a correct boolen value");
}

int parseInt(const std::string& text) { return std::stoi(text); }
long long parseLong(const std::string& text) { return std::stoll(text); }
float parseFloat(const std::string& text) { return std::stof(text); }
double parseDouble(const std::string& text) { return std::stod(text); }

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
