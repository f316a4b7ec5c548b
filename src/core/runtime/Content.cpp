// Element content kept whole: attributes, child elements, text and CDATA, in order.
//
// The content is copied without recursion (explicit stacks). Content nested deeper than the
// library's limit is refused when it is read: written back with one indented line per level,
// its text would grow with the square of the depth. Where the content stands for text printed and parsed again, it is
// copied as that leaves it: a run of adjacent text nodes becomes one, a text of white space
// only disappears, and line ends are normalised.
#include "core/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace Merivant {
namespace OVK {
namespace detail {

struct XmlContent {
    pugi::xml_document doc;  // one element: the content's owner, with its attributes and children
    pugi::xml_node root() const { return doc.first_child(); }
};

namespace {

bool isSpaceOnly(const std::string& s) {
    for (char ch : s)
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') return false;
    return true;
}

std::string lineEnds(const std::string& s) {
    if (s.find('\r') == std::string::npos) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Destination adapters: a pugixml element being filled, or a node of a written document.
struct PugiTarget {
    pugi::xml_node n;
    PugiTarget element(const char* name) { return PugiTarget{n.append_child(name)}; }
    void attr(const char* name, const char* value) { n.append_attribute(name).set_value(value); }
    void text(const std::string& v) { n.append_child(pugi::node_pcdata).set_value(v.c_str()); }
    void textView(const char* v) { n.append_child(pugi::node_pcdata).set_value(v); }
    void cdata(const std::string& v) { n.append_child(pugi::node_cdata).set_value(v.c_str()); }
    void cdataView(const char* v) { n.append_child(pugi::node_cdata).set_value(v); }
};

struct DocTarget {
    XmlNode n;
    DocTarget element(const char* name) { return DocTarget{n.appendChild(name)}; }
    void attr(const char* name, const char* value) { n.appendAttrView(name, value); }
    void text(const std::string& v) { n.appendText(v); }
    void textView(const char* v) { n.appendTextView(v); }
    void cdata(const std::string& v) { n.appendCData(v); }
    void cdataView(const char* v) { n.appendCDataView(v); }
};

// Copies the children of `src` (and, recursively, theirs) under `dst`. With a `msgName`, an
// element nested deeper than kMaxDepth levels below `src` raises instead.
template <class Target>
void copyChildren(pugi::xml_node src, Target dst, bool reparsed, const char* msgName = nullptr) {
    struct Frame {
        pugi::xml_node next;
        Target dst;
    };
    std::vector<Frame> stack{{src.first_child(), dst}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        pugi::xml_node ch = f.next;
        if (!ch) {
            stack.pop_back();
            continue;
        }
        f.next = ch.next_sibling();
        switch (ch.type()) {
            case pugi::node_element: {
                if (msgName && stack.size() > static_cast<size_t>(kMaxDepth)) raiseDepth("parse XML in", msgName);
                Target e = f.dst.element(ch.name());
                for (pugi::xml_attribute a = ch.first_attribute(); a; a = a.next_attribute()) e.attr(a.name(), a.value());
                stack.push_back(Frame{ch.first_child(), e});
                break;
            }
            case pugi::node_pcdata:
                if (!reparsed) {
                    f.dst.textView(ch.value());
                } else {
                    std::string run = ch.value();
                    for (; f.next && f.next.type() == pugi::node_pcdata; f.next = f.next.next_sibling()) run += f.next.value();
                    if (!isSpaceOnly(run)) f.dst.text(lineEnds(run));
                }
                break;
            case pugi::node_cdata:
                if (reparsed) f.dst.cdata(lineEnds(ch.value()));
                else f.dst.cdataView(ch.value());
                break;
            default:
                break;  // comments, declarations and instructions are not kept by the parser
        }
    }
}

}  // namespace

std::shared_ptr<const XmlContent> keepContent(const RCtx& c, pugi::xml_node n, const char* msgName) {
    auto content = std::make_shared<XmlContent>();
    pugi::xml_node root = content->doc.append_child(n.name());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        root.append_attribute(a.name()).set_value(a.value());
    copyChildren(n, PugiTarget{root}, c.reparsed, msgName);
    return content;
}

void writeContent(const WCtx& c, XmlNode n, const std::shared_ptr<const XmlContent>& content) {
    if (!content) return;
    pugi::xml_node root = content->root();
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) n.appendAttrView(a.name(), a.value());
    copyChildren(root, DocTarget{n}, c.reparsed);
}

void readJsonContent(const Json& j, std::shared_ptr<const XmlContent>& content) {
    if (!j.is_string()) return;
    auto kept = std::make_shared<XmlContent>();
    kept->doc.append_child("Value").append_child(pugi::node_pcdata).set_value(j.get_ref<const std::string&>().c_str());
    content = std::move(kept);
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
