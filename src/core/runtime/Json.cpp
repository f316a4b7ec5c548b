// JSON parsing and typed access, with the JSON library's own type errors.
#include "core/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace Merivant {
namespace OVK {
namespace detail {

void fromJsonText(const std::string& text, const char* msgName, FnRef<void(const Json&)> read) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        throw MerivantOVKException(std::string("Failed to parse JSON in ") + msgName + ": " + e.what());
    }
    read(j);
}

bool jsonIsNull(const Json& j) { return j.is_null(); }

const Json* jsonKey(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

const std::string* jsonText(const Json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) (void)j.get<std::string>();  // raises the library's type error 302
    return j.get_ptr<const std::string*>();
}

void jsonItems(const Json& v, FnRef<void(const Json&)> f) {
    if (v.is_array() || v.is_object()) {
        for (const Json& e : v) f(e);
    } else if (!v.is_null()) {
        f(v);
    }
}

std::string jsonString(const Json& j) { return j.get<std::string>(); }
namespace {

// Whether arrays and objects nest more than `limit` levels deep in `j`, found without recursion.
bool nestedDeeper(const Json& j, size_t limit) {
    if (!j.is_structured()) return false;
    struct Frame {
        Json::const_iterator it, end;
    };
    std::vector<Frame> stack{{j.cbegin(), j.cend()}};
    while (!stack.empty()) {
        if (stack.size() > limit) return true;
        Frame& f = stack.back();
        if (f.it == f.end) {
            stack.pop_back();
            continue;
        }
        const Json& e = *f.it++;
        if (e.is_structured()) stack.push_back(Frame{e.cbegin(), e.cend()});
    }
    return false;
}

}  // namespace

// The JSON library prints a value recursively, one call per level, so the depth is checked first.
std::string jsonStringOrDump(const Json& j, const char* msgName) {
    if (j.is_string()) return j.get<std::string>();
    if (nestedDeeper(j, kMaxDepth)) raiseDepth("parse JSON in", msgName);
    return j.dump();
}

void jsonShortForm(const Json& text, const ShortForm& s, FnRef<void(const Json&)> read) {
    const std::string t = text.get<std::string>();
    if (t == "na") return;
    const size_t slash = t.find('/');
    Json ref = Json::object();
    ref[s.idKey] = std::string(s.prefix) + (slash == std::string::npos ? t : t.substr(slash + 1));
    read(ref);
}

bool jsonBool(const Json& j) { return j.get<bool>(); }

// A floating-point number beyond the target type's range raises std::out_of_range, as the
// text conversions do, instead of an undefined conversion; integers keep their low bits.
int jsonInt(const Json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(d > -2147483649.0 && d < 2147483648.0)) throw std::out_of_range("stoi");
    }
    return j.get<int>();
}

long long jsonLong(const Json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) throw std::out_of_range("stoll");
    }
    return j.get<long long>();
}

float jsonFloat(const Json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::fabs(d) > FLT_MAX) throw std::out_of_range("stof");
    }
    return j.get<float>();
}

double jsonDouble(const Json& j) {
    if (!j.is_number())
        throw Json::type_error::create(302, std::string("type must be number, but is ") + j.type_name(), &j);
    return j.get<double>();
}

void readJsonTextAttr(const Json& j, const char* key, std::optional<std::string>& m, const AllowedIndex& allowed,
                      const char* typeName) {
    if (const Json* v = jsonKey(j, key)) {
        std::string s = jsonString(*v);
        checkAllowed(allowed, s, typeName);
        m = std::move(s);
    }
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
