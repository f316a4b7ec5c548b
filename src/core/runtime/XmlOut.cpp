// The documents the writers build, saved byte for byte as pugixml saves a document with the
// default format flags and two blanks of indentation.
#include "core/runtime/Runtime.h"

#include <cstring>

namespace Merivant {
namespace OVK {
namespace detail {

XmlDoc::XmlDoc() { m_nodes.push(Node{nullptr, nullptr, kNone, kNone, kNone, kNone, kNone, kNone, Kind::Document}); }

uint32_t XmlDoc::addNode(uint32_t parent, Kind kind, const char* name, const char* value) {
    const uint32_t index = m_nodes.push(Node{name, value, parent, kNone, kNone, kNone, kNone, kNone, kind});
    Node& p = m_nodes[parent];
    if (p.lastChild == kNone) p.firstChild = index;
    else m_nodes[p.lastChild].next = index;
    p.lastChild = index;
    return index;
}

XmlDoc::Texts::~Texts() {
    for (char* c : m_chunks) Cache::release(c);
}

char* XmlDoc::Texts::room(size_t n) {
    if (n >= Cache::kPerBlock / 4) {
        m_large.push_back(std::make_unique<char[]>(n + 1));
        return m_large.back().get();
    }
    if (m_used + n + 1 > Cache::kPerBlock) {
        m_chunks.push_back(Cache::acquire());
        m_used = 0;
    }
    char* p = m_chunks.back() + m_used;
    m_used += n + 1;
    return p;
}

// Up to the first NUL, as the document writes a text.
const char* XmlDoc::keep(const char* s, size_t n) {
    if (const void* nul = std::memchr(s, '\0', n)) n = static_cast<size_t>(static_cast<const char*>(nul) - s);
    char* p = m_texts.room(n);
    std::memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

XmlNode XmlDoc::appendRoot(const char* name) { return XmlNode(this, addNode(0, Kind::Element, name, nullptr)); }

XmlNode XmlNode::appendChild(const char* name) {
    return XmlNode(m_doc, m_doc->addNode(m_index, XmlDoc::Kind::Element, name, nullptr));
}

void XmlNode::appendAttrView(const char* name, const char* value) {
    const uint32_t index = m_doc->m_attrs.push(XmlDoc::Attr{name, value, XmlDoc::kNone});
    XmlDoc::Node& n = m_doc->m_nodes[m_index];
    if (n.lastAttr == XmlDoc::kNone) n.firstAttr = index;
    else m_doc->m_attrs[n.lastAttr].next = index;
    n.lastAttr = index;
}

void XmlNode::appendAttr(const char* name, const std::string& value) {
    appendAttrView(name, m_doc->keep(value.data(), value.size()));
}

void XmlNode::appendAttr(const char* name, float value) {
    char buf[32];
    const size_t n = formatFloat(value, buf);
    appendAttrView(name, m_doc->keep(buf, n));
}

void XmlNode::appendAttr(const char* name, long long value) {
    char buf[32];
    const size_t n = formatInt(value, buf);
    appendAttrView(name, m_doc->keep(buf, n));
}

void XmlNode::appendTextView(const char* value) { m_doc->addNode(m_index, XmlDoc::Kind::Text, nullptr, value); }

void XmlNode::appendText(const std::string& value) { appendTextView(m_doc->keep(value.data(), value.size())); }

void XmlNode::appendCData(const std::string& value) { appendCDataView(m_doc->keep(value.data(), value.size())); }

void XmlNode::appendCDataView(const char* value) { m_doc->addNode(m_index, XmlDoc::Kind::CData, nullptr, value); }

namespace {

// Characters written as references: in text the control characters but tab, line feed and
// carriage return, and & < >; in attribute values every control character, and & < ".
// Bit 1: special in text, bit 2: in attribute values.
struct SpecialTable {
    uint8_t bits[256] = {};
    constexpr SpecialTable() {
        for (int ch = 0; ch < 32; ++ch) bits[ch] = (ch == '\t' || ch == '\n' || ch == '\r') ? 2 : 3;
        bits[static_cast<unsigned char>('&')] = 3;
        bits[static_cast<unsigned char>('<')] = 3;
        bits[static_cast<unsigned char>('>')] = 1;
        bits[static_cast<unsigned char>('"')] = 2;
    }
};
constexpr SpecialTable kSpecial;

// The output, through a buffer of its own: appending to the text in large pieces instead of
// one call per name, value and delimiter.
class Output {
public:
    explicit Output(std::string& out) : m_out(out) {}
    ~Output() { flush(); }
    void put(char ch) {
        if (m_used == kSize) flush();
        m_buf[m_used++] = ch;
    }
    void put(const char* s, size_t n) {
        if (n > kSize - m_used) {
            flush();
            if (n > kSize) {
                m_out.append(s, n);
                return;
            }
        }
        std::memcpy(m_buf + m_used, s, n);
        m_used += n;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void indent(unsigned depth) {
        static const char blanks[] = "                                                                ";
        for (size_t n = 2 * size_t(depth); n > 0;) {
            const size_t k = n < sizeof blanks - 1 ? n : sizeof blanks - 1;
            put(blanks, k);
            n -= k;
        }
    }
    // The value with its special characters as references (`mask` 1 in text, 2 in attributes).
    void escaped(const char* s, uint8_t mask) {
        for (;;) {
            const char* run = s;
            while (!(kSpecial.bits[static_cast<unsigned char>(*s)] & mask)) ++s;  // NUL is special in both
            put(run, static_cast<size_t>(s - run));
            if (!*s) return;
            const unsigned char ch = static_cast<unsigned char>(*s++);
            switch (ch) {
                case '&': put("&amp;", 5); break;
                case '<': put("&lt;", 4); break;
                case '>': put("&gt;", 4); break;
                case '"': put("&quot;", 6); break;
                default: {
                    const char ref[5] = {'&', '#', static_cast<char>('0' + ch / 10), static_cast<char>('0' + ch % 10), ';'};
                    put(ref, 5);
                }
            }
        }
    }
    // A CDATA section; "]]>" inside it is split over two sections.
    void cdata(const char* s) {
        do {
            put("<![CDATA[", 9);
            const char* prev = s;
            while (*s && !(s[0] == ']' && s[1] == ']' && s[2] == '>')) ++s;
            if (*s) s += 2;
            put(prev, static_cast<size_t>(s - prev));
            put("]]>", 3);
        } while (*s);
    }

private:
    void flush() {
        m_out.append(m_buf, m_used);
        m_used = 0;
    }
    static constexpr size_t kSize = 16384;
    std::string& m_out;
    size_t m_used = 0;
    char m_buf[kSize];
};

}  // namespace

// The traversal and the line breaking of pugixml's node output: a text or CDATA child keeps
// what follows it on its line.
std::string XmlDoc::save() const {
    enum : unsigned { kIndentNewline = 1, kIndentIndent = 2 };
    std::string text;
    text.reserve(64 + size_t(m_nodes.size()) * 40 + size_t(m_attrs.size()) * 24);
    {
        Output out(text);
        out.put("<?xml version=\"1.0\"?>\n", 22);
        unsigned flags = kIndentIndent;
        unsigned depth = 0;
        uint32_t node = m_nodes[0].firstChild;
        while (node != kNone) {
            const Node& n = m_nodes[node];
            bool descend = false;
            if (n.kind == Kind::Text || n.kind == Kind::CData) {
                if (n.kind == Kind::Text) out.escaped(n.value, 1);
                else out.cdata(n.value);
                flags = 0;
            } else {
                if (flags & kIndentNewline) out.put('\n');
                if (flags & kIndentIndent) out.indent(depth);
                flags = kIndentNewline | kIndentIndent;
                out.put('<');
                out.put(n.name);
                for (uint32_t a = n.firstAttr; a != kNone; a = m_attrs[a].next) {
                    out.put(' ');
                    out.put(m_attrs[a].name);
                    out.put("=\"", 2);
                    out.escaped(m_attrs[a].value, 2);
                    out.put('"');
                }
                if (n.firstChild == kNone) {
                    out.put(" />", 3);
                } else {
                    out.put('>');
                    descend = true;
                }
            }
            if (descend) {
                node = n.firstChild;
                ++depth;
                continue;
            }
            // the next node: a sibling, or up through the closing tags
            uint32_t cur = node;
            node = kNone;
            while (cur != kNone) {
                if (m_nodes[cur].next != kNone) {
                    node = m_nodes[cur].next;
                    break;
                }
                cur = m_nodes[cur].parent;
                if (cur == 0 || cur == kNone) break;
                --depth;
                if (flags & kIndentNewline) out.put('\n');
                if (flags & kIndentIndent) out.indent(depth);
                out.put("</", 2);
                out.put(m_nodes[cur].name);
                out.put('>');
                flags = kIndentNewline | kIndentIndent;
            }
        }
        if (flags & kIndentNewline) out.put('\n');
    }
    return text;
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
