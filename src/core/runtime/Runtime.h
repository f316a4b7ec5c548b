// Internal runtime of the library: the helpers that the generated classes call to write and
// read XML and JSON, check values and handle files. Not installed.
//
// Writers and readers work on pugixml nodes and nlohmann::json values directly. Where the
// library's documented behaviour is that of a text printed and parsed again (a member's XML,
// a base class's XML), the contexts below carry a `reparsed` flag and the helpers apply
// exactly what such a print-and-parse does to texts, so the bytes written and read stay the
// same without the cost of printing and parsing at every level.
#pragma once

#include <merivant/ovk/MerivantOVKException.h>
#include <merivant/ovk/MerivantOVKValidationException.h>
#include <merivant/ovk/OVKBaseClass.h>

#include <nlohmann/json_fwd.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Merivant {
namespace OVK {
namespace detail {

using Json = nlohmann::json;
using TextSet = std::set<std::string>;

// Nesting limit of the readers and writers: deeper input (or a cyclic object graph) raises
// a MerivantOVKException instead of exhausting the stack.
constexpr int kMaxDepth = 100;

// A non-owning reference to a callable, so that generated code can hand lambdas to the
// runtime's non-template functions without allocating.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FnRef>>>
    FnRef(F&& f)  // NOLINT(google-explicit-constructor)
        : m_obj(const_cast<void*>(static_cast<const void*>(&f))),
          m_call([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}
    R operator()(A... a) const { return m_call(m_obj, std::forward<A>(a)...); }

private:
    void* m_obj;
    R (*m_call)(void*, A...);
};

[[noreturn]] void raiseDepth(const char* what, const char* name);

// Writing context: the validate flag, whether the element written here is read back by the
// Parts' print-and-parse (true below the root element and for base merges) and the depth.
struct WCtx {
    bool validate;
    bool reparsed;
    int depth;
    WCtx member(const char* elem) const {
        if (depth >= kMaxDepth) raiseDepth("write XML of", elem);
        return WCtx{validate, true, depth + 1};
    }
    WCtx base() const { return WCtx{validate, true, depth}; }
};

// XML reading context; `reparsed` as for writing.
struct RCtx {
    bool validate;
    bool reparsed;
    int depth;
    RCtx member(const char* msgName) const {
        if (depth >= kMaxDepth) raiseDepth("parse XML in", msgName);
        return RCtx{validate, true, depth + 1};
    }
};

// JSON reading context.
struct JCtx {
    bool validate;
    int depth;
    JCtx member(const char* msgName) const {
        if (depth >= kMaxDepth) raiseDepth("parse JSON in", msgName);
        return JCtx{validate, depth + 1};
    }
};

// Entry to the private nested Impl of every class; every class befriends it.
struct Access {
    template <class T>
    static void write(const T& o, pugi::xml_node n, const WCtx& c) { T::Impl::write(o, n, c); }
    template <class T>
    static void read(T& o, pugi::xml_node n, const RCtx& c) { T::Impl::read(o, n, c); }
    template <class T>
    static void readJson(T& o, const Json& j, const JCtx& c) { T::Impl::readJson(o, j, c); }
    template <class T>
    static const char* xmlName() { return T::Impl::kXmlName; }
    template <class T>
    static const char* typeName() { return T::Impl::kTypeName; }
    template <class T>
    static const char* msgName() { return T::Impl::kMsgName; }
};

// ---------------------------------------------------------------------------------------
// Failures
[[noreturn]] void raiseRequired(const char* attr, const char* elem);
[[noreturn]] void raiseNoValue(const char* member);
void checkAllowed(const TextSet& allowed, const std::string& value, const char* typeName);

// ---------------------------------------------------------------------------------------
// Value texts
std::string formatFloat(float v);            // default stream format, six significant digits
std::string formatDoubleFixed6(double v);    // fixed notation, six decimals
std::string formatInt(long long v);
inline const char* formatBool(bool v) { return v ? "true" : "false"; }
bool parseBool(const std::string& text);     // "true"/"1"/"false"/"0", else "... is not a correct boolen value"
int parseInt(const std::string& text);       // std::stoi
long long parseLong(const std::string& text);
float parseFloat(const std::string& text);
double parseDouble(const std::string& text);

// Text of a plain value, per member type.
inline std::string valueText(const std::string& v) { return v; }
inline std::string valueText(float v) { return formatFloat(v); }
inline std::string valueText(int v) { return formatInt(v); }
inline std::string valueText(long long v) { return formatInt(v); }
inline std::string valueText(bool v) { return formatBool(v); }

template <class T>
T parseValue(const std::string& text) {
    if constexpr (std::is_same_v<T, std::string>) return text;
    else if constexpr (std::is_same_v<T, float>) return parseFloat(text);
    else if constexpr (std::is_same_v<T, int>) return parseInt(text);
    else if constexpr (std::is_same_v<T, long long>) return parseLong(text);
    else if constexpr (std::is_same_v<T, bool>) return parseBool(text);
    else if constexpr (std::is_same_v<T, double>) return parseDouble(text);
}

// ---------------------------------------------------------------------------------------
// Patterns: ECMAScript patterns matched as a whole in time linear in the text.
class Pattern {
public:
    explicit Pattern(const std::string& ecmaScript);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    bool matches(const std::string& text) const;

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

// The checks of a text value type's validating set, in order: allowed values, pattern.
void checkText(const std::string& value, const char* className, const TextSet& allowed,
               const std::string& pattern, const Pattern& (*compiled)());
void checkPattern(const std::string& value, const char* className, const std::string& pattern,
                  const Pattern& compiled);

// ---------------------------------------------------------------------------------------
// Files
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// ---------------------------------------------------------------------------------------
// XML documents
// Parses up to the first NUL with the default options; the first element is returned.
pugi::xml_node parseXml(pugi::xml_document& doc, const std::string& text, const char* msgName);
void checkRoot(pugi::xml_node root, const char* elem, const char* msgName);
std::string saveXml(const pugi::xml_document& doc);

template <class T>
std::string toXml(const T& o, bool validate) {
    pugi::xml_document doc;
    Access::write(o, doc.append_child(Access::xmlName<T>()), WCtx{validate, false, 0});
    return saveXml(doc);
}

template <class T>
void fromXml(const std::string& text, T& o, bool validate) {
    pugi::xml_document doc;
    pugi::xml_node root = parseXml(doc, text, Access::msgName<T>());
    Access::read(o, root, RCtx{validate, false, 0});
}

// ---------------------------------------------------------------------------------------
// XML writing
void putAttr(pugi::xml_node n, const char* name, const std::string& value);
void putAttr(pugi::xml_node n, const char* name, const char* value);
// Appends a text node holding `value`, as it reads after the print-and-parse when reparsed.
void putText(const WCtx& c, pugi::xml_node n, const std::string& value);
// A child element holding one text node: the plain-valued `Value` elements.
void putTextElement(const WCtx& c, pugi::xml_node n, const char* name, const std::string& value);

// Plain attribute: required check at its place, the value, else the default when validating.
template <class T>
void writeAttr(const WCtx& c, pugi::xml_node n, const char* name, const std::optional<T>& v,
               const char* requiredIn, const char* dflt) {
    if (v) putAttr(n, name, valueText(*v));
    else if (c.validate && requiredIn) raiseRequired(name, requiredIn);
    else if (c.validate && dflt) putAttr(n, name, dflt);
}

// Value-type attribute: its toXmlString with the same flag.
template <class V>
void writeValueAttr(const WCtx& c, pugi::xml_node n, const char* name, const std::shared_ptr<V>& v,
                    const char* requiredIn, const char* dflt) {
    if (v) putAttr(n, name, v->toXmlString(c.validate));
    else if (c.validate && requiredIn) raiseRequired(name, requiredIn);
    else if (c.validate && dflt) putAttr(n, name, dflt);
}

// True when the item's type name is the one of T (the list filter): a fast identity test
// first, the name comparison for objects of other classes.
template <class T, class B>
bool isExactly(const B* p) {
    return p && (typeid(*p) == typeid(T) || p->getTypeName() == Access::typeName<T>());
}

// Single child element, written under `elem` by T's own writer.
template <class T>
void writeChild(const WCtx& c, pugi::xml_node n, const char* elem, const std::shared_ptr<T>& p) {
    if (!p) return;
    WCtx mc = c.member(elem);
    Access::write(*p, n.append_child(elem), mc);
}

// List: items of exactly the item class, under the item class's element name. Empty
// pointers are skipped.
template <class T>
void writeList(const WCtx& c, pugi::xml_node n, const std::vector<std::shared_ptr<T>>& items) {
    for (const auto& p : items) {
        if (!isExactly<T>(p.get())) continue;
        WCtx mc = c.member(Access::xmlName<T>());
        Access::write(*p, n.append_child(Access::xmlName<T>()), mc);
    }
}

// ---------------------------------------------------------------------------------------
// XML reading
// The value of the first attribute of that name, or null.
const char* findAttr(pugi::xml_node n, const char* name);
// The element's text: its first text or CDATA child, as the print-and-parse leaves it when
// reparsed; empty when there is none.
std::string nodeText(const RCtx& c, pugi::xml_node n);

template <class T>
void readAttr(const RCtx& c, pugi::xml_node n, const char* name, std::optional<T>& m, const char* requiredIn) {
    const char* t = findAttr(n, name);
    if (!t && c.validate && requiredIn) raiseRequired(name, requiredIn);
    m.reset();
    if (t) m = parseValue<T>(t);
}

// Text attribute with an allowed-value set, checked on every read.
void readTextAttr(const RCtx& c, pugi::xml_node n, const char* name, std::optional<std::string>& m,
                  const char* requiredIn, const TextSet& allowed, const char* typeName);

template <class V>
void readValueAttr(const RCtx& c, pugi::xml_node n, const char* name, std::shared_ptr<V>& m,
                   const char* requiredIn) {
    const char* t = findAttr(n, name);
    if (!t && c.validate && requiredIn) raiseRequired(name, requiredIn);
    m.reset();
    if (t) {
        auto v = std::make_shared<V>();
        v->fromXmlString(t, c.validate);
        m = std::move(v);
    }
}

template <class T>
void readChild(const RCtx& c, pugi::xml_node n, const char* elem, std::shared_ptr<T>& m) {
    pugi::xml_node ch = n.child(elem);
    if (!ch) return;
    auto v = std::make_shared<T>();
    Access::read(*v, ch, c.member(Access::msgName<T>()));
    m = std::move(v);
}

template <class T>
void readList(const RCtx& c, pugi::xml_node n, const char* elem, std::vector<std::shared_ptr<T>>& m) {
    m.clear();
    for (pugi::xml_node ch = n.child(elem); ch; ch = ch.next_sibling(elem)) {
        auto v = std::make_shared<T>();
        Access::read(*v, ch, c.member(Access::msgName<T>()));
        m.push_back(std::move(v));
    }
}

// Plain-valued child element: its text converted, when the child is present.
template <class T>
void readTextElement(const RCtx& c, pugi::xml_node n, const char* name, T& m) {
    pugi::xml_node ch = n.child(name);
    if (ch) m = parseValue<T>(nodeText(c, ch));
}

// ---------------------------------------------------------------------------------------
// JSON
// Parses the whole text and hands the value to `read`; only the JSON library's exceptions
// raised while parsing become "Failed to parse JSON in <msgName>: ...".
void fromJsonText(const std::string& text, const char* msgName, FnRef<void(const Json&)> read);

template <class T>
void fromJson(const std::string& text, T& o, bool validate) {
    fromJsonText(text, Access::msgName<T>(), [&](const Json& j) { Access::readJson(o, j, JCtx{validate, 0}); });
}

bool jsonIsNull(const Json& j);
// The value under `key` when `j` is an object holding it and the value is not null.
const Json* jsonKey(const Json& j, const char* key);
// A text value type's JSON form: null gives nullptr, a string its text, anything else the
// JSON library's type error.
const std::string* jsonText(const Json& j);
// Each item of a list value: the elements of an array, the member values of an object in
// key order, any other value once.
void jsonItems(const Json& v, FnRef<void(const Json&)> f);

std::string jsonString(const Json& j);
bool jsonBool(const Json& j);
int jsonInt(const Json& j);
long long jsonLong(const Json& j);
float jsonFloat(const Json& j);
double jsonDouble(const Json& j);

template <class T>
T jsonValue(const Json& j) {
    if constexpr (std::is_same_v<T, std::string>) return jsonString(j);
    else if constexpr (std::is_same_v<T, float>) return jsonFloat(j);
    else if constexpr (std::is_same_v<T, int>) return jsonInt(j);
    else if constexpr (std::is_same_v<T, long long>) return jsonLong(j);
    else if constexpr (std::is_same_v<T, bool>) return jsonBool(j);
    else if constexpr (std::is_same_v<T, double>) return jsonDouble(j);
}

template <class T>
void readJsonAttr(const Json& j, const char* key, std::optional<T>& m) {
    if (const Json* v = jsonKey(j, key)) m = jsonValue<T>(*v);
}

void readJsonTextAttr(const Json& j, const char* key, std::optional<std::string>& m, const TextSet& allowed,
                      const char* typeName);

template <class V>
void readJsonValueAttr(const JCtx& c, const Json& j, const char* key, std::shared_ptr<V>& m) {
    if (const Json* v = jsonKey(j, key)) {
        auto o = std::make_shared<V>();
        Access::readJson(*o, *v, c.member(Access::msgName<V>()));
        m = std::move(o);
    }
}

template <class T>
void readJsonChild(const JCtx& c, const Json& j, const char* key, std::shared_ptr<T>& m) {
    readJsonValueAttr(c, j, key, m);
}

template <class T>
void readJsonList(const JCtx& c, const Json& j, const char* key, std::vector<std::shared_ptr<T>>& m) {
    m.clear();
    if (const Json* v = jsonKey(j, key)) {
        JCtx mc = c.member(Access::msgName<T>());
        jsonItems(*v, [&](const Json& e) {
            auto o = std::make_shared<T>();
            Access::readJson(*o, e, mc);
            m.push_back(std::move(o));
        });
    }
}

template <class T>
void readJsonTextElement(const Json& j, const char* key, T& m) {
    if (const Json* v = jsonKey(j, key)) m = jsonValue<T>(*v);
}

// ---------------------------------------------------------------------------------------
// Numeric range checks (validating set of the numeric value types)
void checkNonNegative(long long v, const char* className);
inline void checkNonNegative(int v, const char* className) { checkNonNegative(static_cast<long long>(v), className); }
void checkNonNegative(float v, const char* className);
void checkPositive(long long v, const char* className);
inline void checkPositive(int v, const char* className) { checkPositive(static_cast<long long>(v), className); }
void checkPositive(float v, const char* className);
void checkPercentFraction(float v, const char* className);

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
