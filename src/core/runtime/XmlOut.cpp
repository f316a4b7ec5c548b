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

const char* XmlDoc::keep(std::string s) {
    m_texts.push_back(std::make_unique<std::string>(std::move(s)));
    return m_texts.back()->c_str();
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

void XmlNode::appendAttr(const char* name, std::string value) { appendAttrView(name, m_doc->keep(std::move(value))); }

void XmlNode::appendTextView(const char* value) { m_doc->addNode(m_index, XmlDoc::Kind::Text, nullptr, value); }

void XmlNode::appendText(std::string value) { appendTextView(m_doc->keep(std::move(value))); }

void XmlNode::appendCData(std::string value) { appendCDataView(m_doc->keep(std::move(value))); }

void XmlNode::appendCDataView(const char* value) { m_doc->addNode(m_index, XmlDoc::Kind::CData, nullptr, value); }

namespace {

// Characters written as references: in text the control characters but tab, line feed and
// carriage return, and & < >; in attribute values every control character, and & < ".
inline bool special(unsigned char ch, bool attr) {
    if (ch < 32) return attr || (ch != '\t' && ch != '\n' && ch != '\r');
    return ch == '&' || ch == '<' || (attr ? ch == '"' : ch == '>');
}

void escaped(std::string& out, const char* s, bool attr) {
    while (*s) {
        const char* run = s;
        while (*s && !special(static_cast<unsigned char>(*s), attr)) ++s;
        out.append(run, s);
        if (!*s) break;
        const unsigned char ch = static_cast<unsigned char>(*s++);
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                out += "&#";
                out += static_cast<char>('0' + ch / 10);
                out += static_cast<char>('0' + ch % 10);
                out += ';';
        }
    }
}

// A CDATA section; "]]>" inside it is split over two sections.
void cdata(std::string& out, const char* s) {
    do {
        out += "<![CDATA[";
        const char* prev = s;
        while (*s && !(s[0] == ']' && s[1] == ']' && s[2] == '>')) ++s;
        if (*s) s += 2;
        out.append(prev, s);
        out += "]]>";
    } while (*s);
}

void indent(std::string& out, unsigned depth) {
    for (unsigned i = 0; i < depth; ++i) out += "  ";
}

}  // namespace

// The traversal and the line breaking of pugixml's node output: a text or CDATA child keeps
// what follows it on its line.
std::string XmlDoc::save() const {
    enum : unsigned { kIndentNewline = 1, kIndentIndent = 2 };
    std::string out;
    out.reserve(64 + size_t(m_nodes.size()) * 40 + size_t(m_attrs.size()) * 24);
    out += "<?xml version=\"1.0\"?>\n";
    unsigned flags = kIndentIndent;
    unsigned depth = 0;
    uint32_t node = m_nodes[0].firstChild;
    while (node != kNone) {
        const Node& n = m_nodes[node];
        bool descend = false;
        if (n.kind == Kind::Text || n.kind == Kind::CData) {
            if (n.kind == Kind::Text) escaped(out, n.value, false);
            else cdata(out, n.value);
            flags = 0;
        } else {
            if (flags & kIndentNewline) out += '\n';
            if (flags & kIndentIndent) indent(out, depth);
            flags = kIndentNewline | kIndentIndent;
            out += '<';
            out += n.name;
            for (uint32_t a = n.firstAttr; a != kNone; a = m_attrs[a].next) {
                out += ' ';
                out += m_attrs[a].name;
                out += "=\"";
                escaped(out, m_attrs[a].value, true);
                out += '"';
            }
            if (n.firstChild == kNone) {
                out += " />";
            } else {
                out += '>';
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
            if (flags & kIndentNewline) out += '\n';
            if (flags & kIndentIndent) indent(out, depth);
            out += "</";
            out += m_nodes[cur].name;
            out += '>';
            flags = kIndentNewline | kIndentIndent;
        }
    }
    if (flags & kIndentNewline) out += '\n';
    return out;
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
