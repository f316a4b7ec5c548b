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

#include <ext/atomicity.h>
#include <nlohmann/json_fwd.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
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
// documented print-and-parse (true below the root element and for base merges) and the depth.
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

// An attribute name of the model with its hash, as attrHash computes it, and its length (the
// generator writes all three).
struct AttrKey {
    const char* name;
    uint32_t hash;
    uint32_t length;
};

// FNV-1a over the `n` bytes of a text.
constexpr uint32_t textHash(const char* s, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}
// The hash of a name up to its NUL.
constexpr uint32_t attrHash(const char* s) { return textHash(s, std::char_traits<char>::length(s)); }

// pugixml's node handle is one pointer: taken as it is, without a call into the library.
static_assert(sizeof(pugi::xml_node) == sizeof(void*) && std::is_trivially_copyable_v<pugi::xml_node>);
inline const void* nodeIdentity(const pugi::xml_node& n) {
    const void* p;
    std::memcpy(&p, &n, sizeof p);
    return p;
}

template <class W>
inline W load(const char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether two texts of `n` bytes each are the same, a word at a time: overlapping words at
// both ends cover the texts without reading past them.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (load<uint64_t>(a + i) != load<uint64_t>(b + i)) return false;
        return load<uint64_t>(a + n - 8) == load<uint64_t>(b + n - 8);
    }
    if (n >= 4) return load<uint32_t>(a) == load<uint32_t>(b) && load<uint32_t>(a + n - 4) == load<uint32_t>(b + n - 4);
    if (n >= 2) return load<uint16_t>(a) == load<uint16_t>(b) && load<uint16_t>(a + n - 2) == load<uint16_t>(b + n - 2);
    return n == 0 || *a == *b;
}

// The attribute lookups of one element by its class and its bases, which read each name once
// (the generator checks it); each gives the first attribute of that name, as pugixml's lookup
// does. The element's attributes are taken once. Documents mostly hold them in the order
// they are read, so a cursor walks them: while every attribute before it has been found by
// an earlier lookup, the first attribute of any other name is at the cursor or after it. An
// attribute found out of order, or many names looked for in vain, switch to a hash index.
class AttrLookup {
public:
    // The next attribute in order at once, any other through findFurther.
    const char* find(pugi::xml_node n, const AttrKey& key) {
        if (m_mode == Mode::Cursor && nodeIdentity(n) == m_node && m_next < m_count && matches(m_next, key))
            return m_value[m_next++];
        return findFurther(n, key);
    }
    // Takes the element's attributes (lookups on it do so themselves): their number.
    unsigned start(pugi::xml_node n);

private:
    static constexpr unsigned kMax = 32;      // more attributes: pugixml's own lookup
    static constexpr unsigned kSlots = 64;    // the index: open addressing, at most half full
    static constexpr int kScanBudget = 32;    // comparisons spent on names not found in order
    enum class Mode : uint8_t { Cursor, Indexed, Plain };
    static unsigned slot(uint32_t hash) { return (hash ^ (hash >> 15)) & (kSlots - 1); }
    void buildIndex();
    const char* findFurther(pugi::xml_node n, const AttrKey& key);
    bool matches(unsigned i, const AttrKey& key) const {
        return m_length[i] == key.length && sameBytes(m_name[i], key.name, key.length);
    }

    const void* m_node = nullptr;  // the element's handle
    Mode m_mode = Mode::Plain;
    uint8_t m_count = 0;
    uint8_t m_next = 0;   // the cursor
    int m_budget = 0;
    const char* m_name[kMax];
    const char* m_value[kMax];
    uint32_t m_length[kMax];
    uint8_t m_slots[kSlots];  // 1 + the attribute's position; 0 when empty
    uint32_t m_hash[kMax];
};

// The memory of the objects read from one element: the element's object and the value objects
// of its attributes share one block, freed when the last of them is freed. Each object keeps
// a reference count of its own, as std::make_shared gives it; what the sharing changes is
// only that the reader allocates and frees one block an element instead of one an object.
class ElementMemory {
public:
    // `planned`: the bytes the element's objects are expected to take.
    explicit ElementMemory(size_t planned) : m_planned(planned) {}
    ~ElementMemory();
    ElementMemory(const ElementMemory&) = delete;
    ElementMemory& operator=(const ElementMemory&) = delete;
    template <class T>
    std::shared_ptr<T> make();
    // The allocations of make: from the memory of the make running in this thread.
    static void* allocate(size_t bytes) { return t_active->take(bytes); }
    static void free(void* p) { (*reinterpret_cast<Block**>(static_cast<char*>(p) - kHeader))->release(); }
    // The bytes that a block takes for an object of `objectBytes`, read from an element of
    // `attributes` attributes, whose class has `values` value attributes whose objects take
    // `valueBytes` together: as many of those as the element has attributes, each object
    // with its shared pointer's counts and the block's address.
    static size_t plan(size_t objectBytes, unsigned attributes, unsigned values, size_t valueBytes);

private:
    static constexpr size_t kAlign = 8;  // the library's objects need no more (checked by the allocator)
    static constexpr size_t kHeader = sizeof(void*);
    static size_t rounded(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

    // A block: its header, then the allocations, each after the address of its block. `live`
    // counts the allocations not freed yet, and one more while the block is being filled.
    struct Block {
        _Atomic_word live;
        uint32_t used;
        uint32_t capacity;
        uint32_t unused;  // the allocations start 8-aligned
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
        // Counted as shared pointers count: atomically only once the process has threads.
        void release() {
            if (__gnu_cxx::__exchange_and_add_dispatch(&live, -1) == 1) ::operator delete(this);
        }
    };

    // The memory whose make is running in this thread (in the static TLS block: one load).
    static thread_local ElementMemory* t_active __attribute__((tls_model("initial-exec")));

    void* take(size_t bytes) {
        const size_t need = kHeader + rounded(bytes);
        if (!m_block || m_block->used + need > m_block->capacity) newBlock(need);
        char* p = m_block->bytes() + m_block->used;
        m_block->used += static_cast<uint32_t>(need);
        __gnu_cxx::__atomic_add_dispatch(&m_block->live, 1);
        *reinterpret_cast<Block**>(p) = m_block;
        return p + kHeader;
    }
    void newBlock(size_t need);

    Block* m_block = nullptr;
    size_t m_planned;
};

// The allocator that std::allocate_shared uses for an object in an element's memory. It has
// no state, so a shared object's control block holds nothing more than std::make_shared's.
template <class T>
struct ElementAllocator {
    using value_type = T;
    ElementAllocator() = default;
    template <class U>
    ElementAllocator(const ElementAllocator<U>&) {}  // NOLINT(google-explicit-constructor)
    T* allocate(size_t n) {
        static_assert(alignof(T) <= 8, "an element's memory aligns to 8 bytes");
        return static_cast<T*>(ElementMemory::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) { ElementMemory::free(p); }
    template <class U>
    bool operator==(const ElementAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const ElementAllocator<U>&) const { return false; }
};

template <class T>
std::shared_ptr<T> ElementMemory::make() {
    t_active = this;
    return std::allocate_shared<T>(ElementAllocator<T>());
}

// XML reading context; `reparsed` as for writing. `rootKnown` marks an element that was
// picked by the very name its class checks, so the check can be skipped. `attrs` indexes
// the element that the context's class and its bases read.
struct RCtx {
    bool validate;
    bool reparsed;
    int depth;
    bool rootKnown = false;
    AttrLookup* attrs = nullptr;
    ElementMemory* memory = nullptr;  // for the value objects of the element's attributes
    RCtx member(const char* msgName, bool known = false) const {
        if (depth >= kMaxDepth) raiseDepth("parse XML in", msgName);
        return RCtx{validate, true, depth + 1, known, nullptr, nullptr};
    }
    // One level deeper on the same text (the alternatives of a choice read what it was given).
    RCtx nested(const char* msgName) const {
        if (depth >= kMaxDepth) raiseDepth("parse XML in", msgName);
        return RCtx{validate, reparsed, depth + 1, false, nullptr, nullptr};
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

// ---------------------------------------------------------------------------------------
// Documents being written: a small tree that refers to the objects' own texts while it is
// built and is then saved in exactly the layout of pugixml's save with two-blank indentation
// (declaration, escapes, short empty elements, text kept on the element's line).
class XmlDoc;

class XmlNode {
public:
    XmlNode() = default;
    XmlNode(XmlDoc* doc, uint32_t index) : m_doc(doc), m_index(index) {}
    // `name` and the values of the View forms must outlive the document: literals or the
    // written objects' texts. The other forms keep a copy of the value in the document.
    XmlNode appendChild(const char* name);
    void appendAttrView(const char* name, const char* value);
    void appendAttr(const char* name, const std::string& value);
    void appendAttr(const char* name, float value);  // as formatFloat
    void appendAttr(const char* name, long long value);
    void appendTextView(const char* value);
    void appendText(const std::string& value);
    void appendCData(const std::string& value);
    void appendCDataView(const char* value);

private:
    XmlDoc* m_doc = nullptr;
    uint32_t m_index = 0;
};

class XmlDoc {
public:
    XmlDoc();
    XmlNode appendRoot(const char* name);
    // The document node itself, for writers that put several elements at the top level.
    XmlNode document() { return XmlNode(this, 0); }
    bool empty() const { return m_nodes[0].firstChild == kNone; }
    std::string save() const;

private:
    friend class XmlNode;
    enum class Kind : uint8_t { Document, Element, Text, CData };
    struct Node {
        const char* name;
        const char* value;
        uint32_t parent, firstChild, lastChild, next, firstAttr, lastAttr;
        Kind kind;
    };
    struct Attr {
        const char* name;
        const char* value;
        uint32_t next;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Fixed blocks of 2^Shift elements from a small per-thread cache, so that writing one
    // large document after another does not hand the same memory back to the system and
    // fault it in again every time.
    template <class E, uint32_t Shift>
    struct BlockCache {
        static constexpr uint32_t kPerBlock = 1u << Shift;
        static constexpr size_t kCachedBlocks = 128;
        static std::vector<E*>& cache() {
            struct Cache {
                std::vector<E*> blocks;
                ~Cache() {
                    for (E* b : blocks) delete[] b;
                }
            };
            thread_local Cache c;
            return c.blocks;
        }
        static E* acquire() {
            std::vector<E*>& c = cache();
            if (c.empty()) return new E[kPerBlock];
            E* b = c.back();
            c.pop_back();
            return b;
        }
        static void release(E* b) {
            std::vector<E*>& c = cache();
            if (c.size() < kCachedBlocks) c.push_back(b);
            else delete[] b;
        }
    };

    // Storage in fixed blocks: appending never moves what is stored.
    template <class E>
    class Blocks {
    public:
        static constexpr uint32_t kShift = 10;
        using Cache = BlockCache<E, kShift>;
        Blocks() = default;
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;
        ~Blocks() {
            for (E* b : m_blocks) Cache::release(b);
        }
        uint32_t size() const { return m_size; }
        E& operator[](uint32_t i) { return m_blocks[i >> kShift][i & (Cache::kPerBlock - 1)]; }
        const E& operator[](uint32_t i) const { return m_blocks[i >> kShift][i & (Cache::kPerBlock - 1)]; }
        uint32_t push(const E& e) {
            if ((m_size >> kShift) == m_blocks.size()) m_blocks.push_back(Cache::acquire());
            (*this)[m_size] = e;
            return m_size++;
        }

    private:
        std::vector<E*> m_blocks;
        uint32_t m_size = 0;
    };

    // The texts the document keeps, one after the other in chunks; a text longer than a
    // chunk has an allocation of its own.
    class Texts {
    public:
        Texts() = default;
        Texts(const Texts&) = delete;
        Texts& operator=(const Texts&) = delete;
        ~Texts();
        // Room for `n` bytes and a NUL that stays until the document is gone.
        char* room(size_t n);

    private:
        static constexpr uint32_t kShift = 14;
        using Cache = BlockCache<char, kShift>;
        std::vector<char*> m_chunks;
        std::vector<std::unique_ptr<char[]>> m_large;
        size_t m_used = Cache::kPerBlock;  // in the last chunk
    };

    uint32_t addNode(uint32_t parent, Kind kind, const char* name, const char* value);
    const char* keep(const char* s, size_t n);

    Blocks<Node> m_nodes;
    Blocks<Attr> m_attrs;
    Texts m_texts;
};

// Entry to the private nested Impl of every class; every class befriends it.
struct Access {
    template <class T>
    static void write(const T& o, XmlNode n, const WCtx& c) { T::Impl::write(o, n, c); }
    template <class T>
    static void read(T& o, pugi::xml_node n, const RCtx& c) { T::Impl::read(o, n, c); }
    // A new object's reading of an element, with an index of the element's attributes.
    template <class T>
    static void readElement(T& o, pugi::xml_node n, RCtx c) {
        AttrLookup index;
        c.attrs = &index;
        T::Impl::read(o, n, c);
    }
    // A new object read from an element, in a memory of its own with its value objects when
    // its class has any. A class of one or two attributes looks them up without an index.
    template <class T>
    static std::shared_ptr<T> readNew(pugi::xml_node n, RCtx c) {
        AttrLookup index;
        constexpr bool indexed = T::Impl::kAttributes > 2;
        const unsigned attributes = indexed ? index.start(n) : T::Impl::kAttributes;
        if (indexed) c.attrs = &index;
        if constexpr (T::Impl::kValueAttributes == 0) {
            std::shared_ptr<T> o = std::make_shared<T>();
            T::Impl::read(*o, n, c);
            return o;
        } else {
            ElementMemory memory(
                ElementMemory::plan(sizeof(T), attributes, T::Impl::kValueAttributes, T::Impl::valueBytes()));
            std::shared_ptr<T> o = memory.make<T>();
            c.memory = &memory;
            T::Impl::read(*o, n, c);
            return o;
        }
    }
    template <class T>
    static void readJson(T& o, const Json& j, const JCtx& c) { T::Impl::readJson(o, j, c); }
    template <class T>
    static const char* xmlName() { return T::Impl::kXmlName; }
    template <class T>
    static const char* typeName() { return T::Impl::kTypeName; }
    template <class T>
    static const char* msgName() { return T::Impl::kMsgName; }
    template <class T>
    static const char* jsonName() { return T::Impl::kJsonName; }
    // A value type as an attribute, as its toXmlString and fromXmlString write and read it.
    template <class V>
    static void writeValueAttr(const V& v, XmlNode n, const char* name) { V::Impl::writeAttr(v, n, name); }
    template <class V>
    static void readValueText(V& v, const char* text, bool validate) { V::Impl::readText(v, text, validate); }
    template <class V>
    static void checkValue(const std::string& value) { V::Impl::check(value); }
    // The text held by a text value type, for the elements whose text is their base's value.
    template <class T>
    static const std::string& text(const T& o) { return o.m_value; }
};

// ---------------------------------------------------------------------------------------
// Failures

// A required attribute and the element its message names; empty when not required.
struct Req {
    const char* attr = nullptr;
    const char* elem = nullptr;
    explicit operator bool() const { return elem != nullptr; }
};

[[noreturn]] void raiseRequired(const char* attr, const char* elem);
[[noreturn]] inline void raiseRequired(const Req& r) { raiseRequired(r.attr, r.elem); }
[[noreturn]] void raiseNoValue(const char* member);
// A set of allowed texts for fast membership tests: hashed once, looked up in one probe or two.
class AllowedIndex {
public:
    explicit AllowedIndex(const TextSet& values);
    bool empty() const { return m_count == 0; }
    bool contains(const std::string& value) const;

private:
    size_t m_count = 0;
    size_t m_mask = 0;
    std::vector<const std::string*> m_slots;  // null when empty
};

// "Invalid <typeName> value: <value>" unless the set is empty or holds the value.
void checkAllowed(const AllowedIndex& allowed, const std::string& value, const char* typeName);

// ---------------------------------------------------------------------------------------
// Value texts
std::string formatFloat(float v);            // default stream format, six significant digits
size_t formatFloat(float v, char* buf);      // the same into at least 32 bytes; its length
size_t formatInt(long long v, char* buf);
std::string formatDoubleFixed6(double v);    // fixed notation, six decimals
std::string formatInt(long long v);
inline const char* formatBool(bool v) { return v ? "true" : "false"; }
// The text conversions of the standard library (std::stoi, std::stoll, std::stof, std::stod),
// with their results and exceptions, on the text up to its first NUL. Plain decimal texts take
// a faster path that gives the same values.
bool parseBool(const char* text);            // "true"/"1"/"false"/"0", else "... is not a correct boolen value"
int parseInt(const char* text);
long long parseLong(const char* text);
float parseFloat(const char* text);
double parseDouble(const char* text);
inline bool parseBool(const std::string& text) { return parseBool(text.c_str()); }
inline int parseInt(const std::string& text) { return parseInt(text.c_str()); }
inline long long parseLong(const std::string& text) { return parseLong(text.c_str()); }
inline float parseFloat(const std::string& text) { return parseFloat(text.c_str()); }
inline double parseDouble(const std::string& text) { return parseDouble(text.c_str()); }

// Text of a plain value, per member type.
inline const std::string& valueText(const std::string& v) { return v; }
inline std::string valueText(float v) { return formatFloat(v); }
inline std::string valueText(int v) { return formatInt(v); }
inline std::string valueText(long long v) { return formatInt(v); }
inline std::string valueText(bool v) { return formatBool(v); }

template <class T>
T parseValue(const char* text) {
    if constexpr (std::is_same_v<T, std::string>) return std::string(text);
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
void checkPattern(const std::string& value, const char* className, const std::string& pattern,
                  const Pattern& compiled);
// An identifier type's own pattern: "Invalid value <v> with pattern <p>".
void checkOwnPattern(const std::string& value, const std::string& pattern, const Pattern& compiled);

// ---------------------------------------------------------------------------------------
// Files
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// ---------------------------------------------------------------------------------------
// XML documents
// Parses up to the first NUL with the default options; the first element is returned.
pugi::xml_node parseXml(pugi::xml_document& doc, const std::string& text, const char* msgName);
void checkRoot(pugi::xml_node root, const char* elem, const char* msgName);

template <class T>
std::string toXml(const T& o, bool validate) {
    XmlDoc doc;
    Access::write(o, doc.appendRoot(Access::xmlName<T>()), WCtx{validate, false, 0});
    return doc.save();
}

template <class T>
void fromXml(const std::string& text, T& o, bool validate) {
    pugi::xml_document doc;
    pugi::xml_node root = parseXml(doc, text, Access::msgName<T>());
    Access::readElement(o, root, RCtx{validate, false, 0});
}

// ---------------------------------------------------------------------------------------
// XML writing
// Appends a text node holding `value` (a text of the written object), as it reads after the
// print-and-parse when reparsed.
void putText(const WCtx& c, XmlNode n, const std::string& value);
// A child element holding one text node: the plain-valued `Value` elements.
void putTextElement(const WCtx& c, XmlNode n, const char* name, std::string value);

// Plain attribute: required check at its place, the value, else the default when validating.
template <class T>
void writeAttr(const WCtx& c, XmlNode n, const char* name, const std::optional<T>& v, const Req& req,
               const char* dflt) {
    if (v) {
        if constexpr (std::is_same_v<T, std::string>) n.appendAttrView(name, v->c_str());
        else if constexpr (std::is_same_v<T, bool>) n.appendAttrView(name, formatBool(*v));
        else if constexpr (std::is_same_v<T, float>) n.appendAttr(name, *v);
        else n.appendAttr(name, static_cast<long long>(*v));
    } else if (c.validate && req) {
        raiseRequired(req);
    } else if (c.validate && dflt) {
        n.appendAttrView(name, dflt);
    }
}

// Value-type attribute: its toXmlString with the same flag.
template <class V>
void writeValueAttr(const WCtx& c, XmlNode n, const char* name, const std::shared_ptr<V>& v, const Req& req,
                    const char* dflt) {
    if (v) Access::writeValueAttr(*v, n, name);
    else if (c.validate && req) raiseRequired(req);
    else if (c.validate && dflt) n.appendAttrView(name, dflt);
}

// True when the item's type name is the one of T (the list filter): a fast identity test
// first, the name comparison for objects of other classes.
template <class T, class B>
bool isExactly(const B* p) {
    return p && (typeid(*p) == typeid(T) || p->getTypeName() == Access::typeName<T>());
}

// Single child element, written under `elem` by T's own writer.
template <class T>
void writeChild(const WCtx& c, XmlNode n, const char* elem, const std::shared_ptr<T>& p) {
    if (!p) return;
    WCtx mc = c.member(elem);
    Access::write(*p, n.appendChild(elem), mc);
}

// List: items of exactly the item class, under the list's element name (the item class's
// unless the list names another). Empty pointers are skipped.
template <class T>
void writeList(const WCtx& c, XmlNode n, const char* elem, const std::vector<std::shared_ptr<T>>& items) {
    if (items.empty()) return;
    WCtx mc = c.member(elem);
    for (const auto& p : items)
        if (isExactly<T>(p.get())) Access::write(*p, n.appendChild(elem), mc);
}

// Group list: each item is written as the first of the group's classes K whose type name it
// has, by that class's writer under its element name; an item of none of them (the group's
// base class included) is left out.
template <class K, class B>
bool writeGroupItem(const WCtx& c, XmlNode n, const B& item, const std::string& typeName) {
    if (typeName != Access::typeName<K>()) return false;
    if (const K* k = dynamic_cast<const K*>(&item)) Access::write(*k, n.appendChild(Access::xmlName<K>()), c);
    return true;
}

// An item of exactly one of the classes (their type names all differ) is that class's at once.
template <class K, class B>
bool writeGroupItemOfClass(const WCtx& c, XmlNode n, const B& item) {
    if (typeid(item) != typeid(K)) return false;
    Access::write(static_cast<const K&>(item), n.appendChild(Access::xmlName<K>()), c);
    return true;
}

template <class... K, class B>
void writeGroup(const WCtx& c, XmlNode n, const std::vector<std::shared_ptr<B>>& items) {
    if (items.empty()) return;
    const WCtx mc = c.member(Access::xmlName<B>());
    for (const auto& p : items) {
        if (!p || (writeGroupItemOfClass<K>(mc, n, *p) || ...)) continue;
        const std::string t = p->getTypeName();
        (void)(writeGroupItem<K>(mc, n, *p, t) || ...);
    }
}

// ---------------------------------------------------------------------------------------
// XML reading
// A new value object for an attribute of the element being read.
template <class V>
std::shared_ptr<V> newValue(const RCtx& c) {
    return c.memory ? c.memory->make<V>() : std::make_shared<V>();
}

// The value of the first attribute of that name, or null.
inline const char* findAttr(const RCtx& c, pugi::xml_node n, const AttrKey& key) {
    if (c.attrs) return c.attrs->find(n, key);
    pugi::xml_attribute a = n.attribute(key.name);
    return a ? a.value() : nullptr;
}
// The element's text: its first text or CDATA child, as the print-and-parse leaves it when
// reparsed; empty when there is none.
std::string nodeText(const RCtx& c, pugi::xml_node n);

template <class T>
void readAttr(const RCtx& c, pugi::xml_node n, const AttrKey& name, std::optional<T>& m, const Req& req) {
    const char* t = findAttr(c, n, name);
    if (!t && c.validate && req) raiseRequired(req);
    m.reset();
    if (t) m = parseValue<T>(t);
}

// Text attribute with an allowed-value set, checked on every read.
void readTextAttr(const RCtx& c, pugi::xml_node n, const AttrKey& name, std::optional<std::string>& m,
                  const Req& req, const AllowedIndex& allowed, const char* typeName);

template <class V>
void readValueAttr(const RCtx& c, pugi::xml_node n, const AttrKey& name, std::shared_ptr<V>& m, const Req& req) {
    const char* t = findAttr(c, n, name);
    if (!t && c.validate && req) raiseRequired(req);
    m.reset();
    if (t) {
        auto v = newValue<V>(c);
        Access::readValueText(*v, t, c.validate);
        m = std::move(v);
    }
}

// A text value-type attribute with allowed texts of its own, checked on every read whatever
// the flag, in a message that names the attribute.
// The member is reset before the read, so a refused text leaves it absent.
template <class V>
void readCheckedValueAttr(const RCtx& c, pugi::xml_node n, const AttrKey& name, std::shared_ptr<V>& m, const Req& req,
                          const AllowedIndex& allowed) {
    const char* t = findAttr(c, n, name);
    if (!t && c.validate && req) raiseRequired(req);
    m.reset();
    if (!t) return;
    auto v = newValue<V>(c);
    Access::readValueText(*v, t, c.validate);
    checkAllowed(allowed, v->get(), name.name);
    m = std::move(v);
}

template <class T>
void readChild(const RCtx& c, pugi::xml_node n, const char* elem, std::shared_ptr<T>& m) {
    pugi::xml_node ch = n.child(elem);
    if (!ch) return;
    m = Access::readNew<T>(ch, c.member(Access::msgName<T>()));
}

// Appends one new T per child named `elem`, in document order.
template <class T, class B>
void appendList(const RCtx& c, pugi::xml_node n, const char* elem, std::vector<std::shared_ptr<B>>& m) {
    pugi::xml_node ch = n.child(elem);
    if (!ch) return;
    const RCtx mc = c.member(Access::msgName<T>(), std::strcmp(elem, Access::xmlName<T>()) == 0);
    for (; ch; ch = ch.next_sibling(elem)) m.push_back(Access::readNew<T>(ch, mc));
}

template <class T>
void readList(const RCtx& c, pugi::xml_node n, const char* elem, std::vector<std::shared_ptr<T>>& m) {
    m.clear();
    appendList<T>(c, n, elem, m);
}

// Group list: emptied, then filled class by class in the group's reading order, each class
// from the children of its element name in document order.
template <class... K, class B>
void readGroup(const RCtx& c, pugi::xml_node n, std::vector<std::shared_ptr<B>>& m) {
    m.clear();
    (appendList<K>(c, n, Access::xmlName<K>(), m), ...);
}

// Plain-valued child element: its text converted, when the child is present.
template <class T>
void readTextElement(const RCtx& c, pugi::xml_node n, const char* name, T& m) {
    pugi::xml_node ch = n.child(name);
    if (ch) m = parseValue<T>(nodeText(c, ch).c_str());
}

// ---------------------------------------------------------------------------------------
// JSON
// Parses the whole text and hands the value to `read`; only the JSON library's exceptions
// raised while parsing become "Failed to parse JSON in <msgName>: ...".
void fromJsonText(const std::string& text, const char* msgName, FnRef<void(const Json&)> read);

template <class T>
void fromJson(const std::string& text, T& o, bool validate) {
    fromJsonText(text, Access::jsonName<T>(), [&](const Json& j) { Access::readJson(o, j, JCtx{validate, 0}); });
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
// A text as it is; any other value as its compact JSON text. A value nested deeper than
// kMaxDepth levels raises "Failed to parse JSON in <msgName>: nesting deeper than ...".
std::string jsonStringOrDump(const Json& j, const char* msgName);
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

void readJsonTextAttr(const Json& j, const char* key, std::optional<std::string>& m, const AllowedIndex& allowed,
                      const char* typeName);

template <class V>
void readJsonValueAttr(const JCtx& c, const Json& j, const char* key, std::shared_ptr<V>& m) {
    if (const Json* v = jsonKey(j, key)) {
        auto o = std::make_shared<V>();
        Access::readJson(*o, *v, c.member(Access::msgName<V>()));
        m = std::move(o);
    }
}

// As readCheckedValueAttr: the member keeps its value when the check fails.
template <class V>
void readJsonCheckedValueAttr(const JCtx& c, const Json& j, const char* key, std::shared_ptr<V>& m,
                              const AllowedIndex& allowed, const char* name) {
    std::shared_ptr<V> o;
    readJsonValueAttr(c, j, key, o);
    if (!o) return;
    checkAllowed(allowed, o->get(), name);
    m = std::move(o);
}

template <class T>
void readJsonChild(const JCtx& c, const Json& j, const char* key, std::shared_ptr<T>& m) {
    readJsonValueAttr(c, j, key, m);
}

// The items under `key`, appended.
template <class T>
void appendJsonList(const JCtx& c, const Json& j, const char* key, std::vector<std::shared_ptr<T>>& m) {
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
void readJsonList(const JCtx& c, const Json& j, const char* key, std::vector<std::shared_ptr<T>>& m) {
    m.clear();
    appendJsonList(c, j, key, m);
}

// The JSON short form of a reference member, read just before its ordinary key: under
// `key` a text (for a list, a text or several) names a reference. "na" names none; otherwise
// the reference's identifier (under `idKey`) is `prefix` followed by the text after its
// first "/", or the whole text. A value that is not a text is the JSON library's type error.
struct ShortForm {
    const char* key;
    const char* prefix;
    const char* idKey;
};

void jsonShortForm(const Json& text, const ShortForm& s, FnRef<void(const Json&)> read);

// Single member: the short form, then the ordinary key, which replaces it.
template <class R>
void readJsonRefChild(const JCtx& c, const Json& j, const char* key, const ShortForm& s, std::shared_ptr<R>& m) {
    if (const Json* v = jsonKey(j, s.key)) {
        const JCtx mc = c.member(Access::msgName<R>());
        jsonShortForm(*v, s, [&](const Json& ref) {
            auto r = std::make_shared<R>();
            Access::readJson(*r, ref, mc);
            m = std::move(r);
        });
    }
    readJsonChild(c, j, key, m);
}

// List: emptied, then the short-form items, then the ordinary key's.
template <class R>
void readJsonRefList(const JCtx& c, const Json& j, const char* key, const ShortForm& s,
                     std::vector<std::shared_ptr<R>>& m) {
    m.clear();
    if (const Json* v = jsonKey(j, s.key)) {
        const JCtx mc = c.member(Access::msgName<R>());
        jsonItems(*v, [&](const Json& e) {
            jsonShortForm(e, s, [&](const Json& ref) {
                auto r = std::make_shared<R>();
                Access::readJson(*r, ref, mc);
                m.push_back(std::move(r));
            });
        });
    }
    appendJsonList(c, j, key, m);
}

template <class T>
void readJsonTextElement(const Json& j, const char* key, T& m) {
    if (const Json* v = jsonKey(j, key)) m = jsonValue<T>(*v);
}

// ---------------------------------------------------------------------------------------
// Choices. A choice reads the children of a parent node: its holder's element, the document
// of its own text, or the element that encloses its text.

// The first element child; a single choice's text without one does not parse.
// A choice is given at least one element: "No document element found" otherwise.
void requireElement(pugi::xml_node parent, const char* msgName);
// The first child element whose name is none of `skip` (null-terminated); null when none.
pugi::xml_node firstElementSkipping(pugi::xml_node parent, const char* const* skip);

// A single choice's alternative, tried on its node (null: ruled out): a validation failure
// passes on, any other failure of the library rules the alternative out.
template <class A, class Set>
void tryAlternative(const RCtx& c, pugi::xml_node node, Set&& set) {
    if (!node) return;
    const RCtx ac = c.nested(Access::msgName<A>());
    std::shared_ptr<A> v;
    try {
        v = Access::readNew<A>(node, ac);
    } catch (const MerivantOVKValidationException&) {
        throw;
    } catch (const MerivantOVKException&) {
        return;
    }
    set(std::move(v));
}

// An alternative without an element of its own writes its members into the holder.
template <class T>
void writeInto(const WCtx& c, XmlNode n, const std::shared_ptr<T>& p) {
    if (p) Access::write(*p, n, c.member(Access::xmlName<T>()));
}

// A choice of one text value, held as character data: the holder's top-level text nodes
// joined and trimmed of blanks, tabs and line ends; no text reads no alternative.
std::string choiceText(const RCtx& c, pugi::xml_node n);

template <class V, class Set>
void tryValueAlternative(const RCtx& c, pugi::xml_node n, Set&& set) {
    const std::string text = choiceText(c, n);
    if (text.empty()) return;
    auto v = std::make_shared<V>();
    try {
        v->fromXmlString(text, c.validate);
    } catch (const MerivantOVKValidationException&) {
        throw;
    } catch (const MerivantOVKException&) {
        return;
    }
    set(std::move(v));
}

// In a holder the value follows its elements on a line of its own.
void appendChoiceText(const WCtx& c, XmlNode n, std::string text);

template <class V>
void writeChoiceText(const WCtx& c, XmlNode n, const std::shared_ptr<V>& v) {
    if (v) appendChoiceText(c, n, v->toXmlString(c.validate));
}

// Its own text: empty when nothing was chosen, else the document of the value as character data.
std::string valueTextToXml(const std::string* text);

template <class V>
std::string valueChoiceToXml(bool chosen, const std::shared_ptr<V>& v, bool validate) {
    if (!chosen) return std::string();
    if (!v) return valueTextToXml(nullptr);
    const std::string text = v->toXmlString(validate);
    return valueTextToXml(&text);
}

// A text of nodes without an enclosing element, character data at the top level included.
void parseFragment(pugi::xml_document& doc, const std::string& text, const char* msgName);

template <class C>
void fromXmlFragment(const std::string& text, C& o, bool validate) {
    pugi::xml_document doc;
    parseFragment(doc, text, Access::msgName<C>());
    Access::readElement(o, pugi::xml_node(doc), RCtx{validate, false, 0});
}

// A list choice's items of one kind: every child element of that name, in document order.
template <class K, class Add>
void readChoiceItems(const RCtx& c, pugi::xml_node parent, Add&& add) {
    pugi::xml_node ch = parent.child(Access::xmlName<K>());
    if (!ch) return;
    const RCtx mc = c.member(Access::msgName<K>(), true);
    for (; ch; ch = ch.next_sibling(Access::xmlName<K>())) add(Access::readNew<K>(ch, mc));
}

// Whether the holder hands its choice any text: a child node that its print keeps.
bool hasContent(const RCtx& c, pugi::xml_node n);

// A holder's choice member: read from the holder's children when it has any, else kept.
template <class C>
void readChoice(const RCtx& c, pugi::xml_node n, std::shared_ptr<C>& m) {
    if (!hasContent(c, n)) return;
    m = Access::readNew<C>(n, c.member(Access::msgName<C>()));
}

template <class C>
void writeChoice(const WCtx& c, XmlNode n, const std::shared_ptr<C>& m) {
    if (m) Access::write(*m, n, c.member(Access::xmlName<C>()));
}

// A choice's own text: its elements at the top level of a document that was parsed again;
// a single choice with nothing to write gives the empty text, without declaration.
template <class C>
std::string choiceToXml(const C& o, bool validate, bool empty) {
    XmlDoc doc;
    Access::write(o, doc.document(), WCtx{validate, true, 0});
    return empty ? std::string() : doc.save();
}

// A single choice parses its text as it is; a list choice encloses it in an element first.
void parseChoiceText(pugi::xml_document& doc, const std::string& text, bool enclose, const char* msgName);

template <class C>
void fromXmlChoice(const std::string& text, C& o, bool validate, bool enclose) {
    pugi::xml_document doc;
    parseChoiceText(doc, text, enclose, Access::msgName<C>());
    Access::readElement(o, enclose ? doc.document_element() : pugi::xml_node(doc), RCtx{validate, false, 0});
}

// ---------------------------------------------------------------------------------------
// The whole content of an element (attributes, child elements, text, CDATA), kept as read.
struct XmlContent;
// Content nested deeper than kMaxDepth elements raises "Failed to parse XML in <msgName>: ...":
// written back, every level would take a line indented by its depth.
std::shared_ptr<const XmlContent> keepContent(const RCtx& c, pugi::xml_node n, const char* msgName);
void writeContent(const WCtx& c, XmlNode n, const std::shared_ptr<const XmlContent>& content);
// From JSON a text is kept as the content's text; other values leave the content as it was.
void readJsonContent(const Json& j, std::shared_ptr<const XmlContent>& content);

// ---------------------------------------------------------------------------------------
// The profile-file short form: in JSON a file annotation is given as the path of its file.
// It becomes an annotation whose binary file refers to the path as an external file, with a
// checksum of forty "0", size 0, empty file name and namespace, and an identifier made from
// the path; every setter runs with the validate flag set. A value that is not a text is the
// JSON library's type error.
}  // namespace detail
class FileAnnotation_Type;
namespace detail {

void fillProfileFile(FileAnnotation_Type& annotation, const Json& path);

template <class C>
void readJsonProfileFile(const Json& j, const char* key, std::shared_ptr<C>& m) {
    if (const Json* v = jsonKey(j, key)) {
        auto f = std::make_shared<C>();
        fillProfileFile(*f, *v);
        m = std::move(f);
    }
}

// A list member: emptied, then holds the one annotation a path gives.
template <class C>
void readJsonProfileFiles(const Json& j, const char* key, std::vector<std::shared_ptr<C>>& m) {
    m.clear();
    std::shared_ptr<C> f;
    readJsonProfileFile(j, key, f);
    if (f) m.push_back(std::move(f));
}

// ---------------------------------------------------------------------------------------
// Text-only elements: the first top-level element of that name in a text.
template <class T>
void fromXmlFirstNamed(const std::string& text, T& o, bool validate) {
    pugi::xml_document doc;
    parseXml(doc, text, Access::msgName<T>());
    if (pugi::xml_node e = doc.child(Access::xmlName<T>())) Access::readElement(o, e, RCtx{validate, false, 0});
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
