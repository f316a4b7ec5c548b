// XML documents, and the texts of element content as the library's print-and-parse leaves them.
#include "core/runtime/Runtime.h"

#include <cstring>
#include <type_traits>

namespace Merivant {
namespace OVK {
namespace detail {

namespace {

// Maps a pugixml parse status to the message that parseXml and parseFragment append to their
// exception text; every status without a case of its own, success included, falls to "Unknown
// error".
const char* statusText(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_no_document_element: return "No document element found";
        case pugi::status_out_of_memory: return "Could not allocate memory";
        case pugi::status_internal_error: return "Internal error occurred";
        case pugi::status_unrecognized_tag: return "Could not determine tag type";
        case pugi::status_bad_pi: return "Error parsing document declaration/processing instruction";
        case pugi::status_bad_comment: return "Error parsing comment";
        case pugi::status_bad_cdata: return "Error parsing CDATA section";
        case pugi::status_bad_doctype: return "Error parsing document type declaration";
        case pugi::status_bad_pcdata: return "Error parsing PCDATA section";
        case pugi::status_bad_start_element: return "Error parsing start element tag";
        case pugi::status_bad_attribute: return "Error parsing element attribute";
        case pugi::status_bad_end_element: return "Error parsing end element tag";
        case pugi::status_end_element_mismatch: return "Start-end tags mismatch";
        default: return "Unknown error";
    }
}

// Only the four characters XML counts as white space; any other byte, form feed and vertical tab
// included, counts as content for isSpaceOnly.
bool isXmlSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

bool hasCarriageReturn(const char* s) { return std::strchr(s, '\r') != nullptr; }

// Line ends as the parser normalises them: CR LF and a lone CR become LF.
std::string normaliseLineEnds(const char* s) {
    // Copies the text between carriage returns and writes one LF for each; a CR followed by LF
    // skips both. For "a\r\nb\rc" the first CR consumes "\r\n" and the second only "\r", giving
    // "a\nb\nc".
    std::string out;
    for (const char* cr; (cr = std::strchr(s, '\r')) != nullptr; s = cr + (cr[1] == '\n' ? 2 : 1)) {
        out.append(s, cr);
        out += '\n';
    }
    out.append(s);
    return out;
}

// Copies the text unchanged when it has no CR and only then runs the normalisation.
std::string asReparsed(const char* s) {
    std::string out(s);
    return out.find('\r') == std::string::npos ? out : normaliseLineEnds(s);
}

// The empty string counts as white space only, so an empty text is dropped wherever a reparse is
// assumed.
bool isSpaceOnly(const char* s) {
    for (; *s; ++s)
        if (!isXmlSpace(*s)) return false;
    return true;
}

}  // namespace

// The text is parsed with the default flags, so comments and processing instructions are not kept
// in the tree; on failure nothing is returned and the exception names msgName and the parser
// status.
pugi::xml_node parseXml(pugi::xml_document& doc, const std::string& text, const char* msgName) {
    pugi::xml_parse_result result = doc.load_string(text.c_str(), pugi::parse_default);
    if (!result)
        throw MerivantOVKException(std::string("Failed to parse XML in ") + msgName + ": " + statusText(result.status));
    return doc.document_element();
}

// Compares the full element name, prefix included, with strcmp.
void checkRoot(pugi::xml_node root, const char* elem, const char* msgName) {
    if (std::strcmp(root.name(), elem) != 0)
        throw MerivantOVKException(std::string("Failed to parse XML in ") + msgName + ": root element should be " +
                                   elem + " but is " + root.name());
}

// A text printed and parsed again loses a text node of white space only (the empty text
// included) and has its line ends normalised; the value is cut at a NUL either way.
void putText(const WCtx& c, XmlNode n, const std::string& value) {
    // appendTextView stores this pointer without copying it, so in both view branches the caller's
    // string must outlive the document's save and stay unchanged; only the CR branch copies
    // through appendText.
    const char* v = value.c_str();
    if (!c.reparsed) n.appendTextView(v);
    else if (isSpaceOnly(v)) return;
    else if (hasCarriageReturn(v)) n.appendText(normaliseLineEnds(v));
    else n.appendTextView(v);
}

// The value is owned by this call, so every branch copies it into the document. The child element
// is appended before the text test, so a white space only value under reparse still writes an
// empty element.
void putTextElement(const WCtx& c, XmlNode n, const char* name, std::string value) {
    XmlNode e = n.appendChild(name);
    const char* v = value.c_str();
    if (!c.reparsed) e.appendText(std::string(v));
    else if (isSpaceOnly(v)) return;
    else e.appendText(hasCarriageReturn(v) ? normaliseLineEnds(v) : std::string(v));
}

// Records the name, length and value of up to kMax attributes in document order and resets the
// cursor and scan budget. When the node has more, the mode becomes Plain and the return is the
// full count, so the later lookups go to pugixml directly.
unsigned AttrLookup::start(pugi::xml_node n) {
    m_node = nodeIdentity(n);
    m_mode = Mode::Cursor;
    m_count = 0;
    m_next = 0;
    m_budget = kScanBudget;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        if (m_count == kMax) {
            m_mode = Mode::Plain;
            unsigned more = m_count;
            for (; a; a = a.next_attribute()) ++more;
            return more;
        }
        m_name[m_count] = a.name();
        m_length[m_count] = static_cast<uint32_t>(std::strlen(m_name[m_count]));
        m_value[m_count] = a.value();
        ++m_count;
    }
    return m_count;
}

// A later attribute of a name already indexed is never found: the first one is.
void AttrLookup::buildIndex() {
    // A slot holds an attribute index plus one, so zero marks it empty; probing is linear with
    // kSlots - 1 as the mask. Lengths are compared before the bytes so names of different lengths
    // skip the byte comparison.
    m_mode = Mode::Indexed;
    std::memset(m_slots, 0, sizeof m_slots);
    for (unsigned i = 0; i < m_count; ++i) {
        const uint32_t h = textHash(m_name[i], m_length[i]);
        m_hash[i] = h;
        unsigned s = slot(h);
        bool seen = false;
        for (; m_slots[s]; s = (s + 1) & (kSlots - 1)) {
            const unsigned e = m_slots[s] - 1u;
            if (m_hash[e] == h && m_length[e] == m_length[i] && sameBytes(m_name[e], m_name[i], m_length[i])) {
                seen = true;
                break;
            }
        }
        if (!seen) m_slots[s] = static_cast<uint8_t>(i + 1);
    }
}

// Lookups are cheapest when keys come in document order: a match at m_next is returned and the
// cursor moves on. Otherwise at most m_budget later positions are scanned, and only from m_next
// on. A hit there builds the index; reaching the end reports absence without one; running out of
// budget builds the index and searches it.
const char* AttrLookup::findFurther(pugi::xml_node n, const AttrKey& key) {
    if (nodeIdentity(n) != m_node) start(n);
    switch (m_mode) {
        case Mode::Cursor: {
            if (m_next == m_count) return nullptr;
            if (matches(m_next, key)) return m_value[m_next++];
            unsigned i = m_next + 1;
            for (; i < m_count && m_budget > 0; ++i, --m_budget) {
                if (matches(i, key)) {  // the first of its name, but out of order
                    buildIndex();
                    return m_value[i];
                }
            }
            if (i == m_count) return nullptr;
            buildIndex();
            [[fallthrough]];
        }
        case Mode::Indexed:
            for (unsigned s = slot(key.hash); m_slots[s]; s = (s + 1) & (kSlots - 1)) {
                const unsigned e = m_slots[s] - 1u;
                if (m_hash[e] == key.hash && matches(e, key)) return m_value[e];
            }
            return nullptr;
        case Mode::Plain:
        default: {
            pugi::xml_attribute a = n.attribute(key.name);
            return a ? a.value() : nullptr;
        }
    }
}

// Without the reparse, the first text or CDATA child. After it, adjacent text nodes (left
// apart by a comment or processing instruction the parser dropped) have become one, white
// space only text is gone and line ends are normalised.
std::string nodeText(const RCtx& c, pugi::xml_node n) {
    // CDATA is returned at once. With reparse a lone text node of blanks is passed over; a run of
    // adjacent text nodes is joined, e.g. "a" and "b" give "ab", and the loop leaves ch on the
    // run's last node so the outer step continues after it.
    for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) {
        pugi::xml_node_type type = ch.type();
        if (type == pugi::node_cdata) return c.reparsed ? asReparsed(ch.value()) : std::string(ch.value());
        if (type != pugi::node_pcdata) continue;
        if (!c.reparsed) return ch.value();
        pugi::xml_node next = ch.next_sibling();
        if (!next || next.type() != pugi::node_pcdata) {
            if (!isSpaceOnly(ch.value())) return asReparsed(ch.value());
            continue;
        }
        std::string run = ch.value();
        for (; next && next.type() == pugi::node_pcdata; ch = next, next = next.next_sibling()) run += next.value();
        if (!isSpaceOnly(run.c_str())) return asReparsed(run.c_str());
    }
    return std::string();
}

// Succeeds when at least one direct child is an element; text or other nodes alone do not count.
void requireElement(pugi::xml_node parent, const char* msgName) {
    for (pugi::xml_node ch = parent.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element) return;
    throw MerivantOVKException(std::string("Failed to parse XML in ") + msgName + ": No document element found");
}

// skip is a null-terminated array of names; the first element child whose name is not in it is
// returned, or a null node.
pugi::xml_node firstElementSkipping(pugi::xml_node parent, const char* const* skip) {
    for (pugi::xml_node ch = parent.first_child(); ch; ch = ch.next_sibling()) {
        if (ch.type() != pugi::node_element) continue;
        const char* const* s = skip;
        while (*s && std::strcmp(*s, ch.name()) != 0) ++s;
        if (!*s) return ch;
    }
    return pugi::xml_node();
}

// Joins every text and CDATA child in order, elements skipped, then trims the four XML blanks at
// both ends: "\n  abc \n" gives "abc".
std::string choiceText(const RCtx& c, pugi::xml_node n) {
    std::string text;
    for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) {
        if (ch.type() == pugi::node_cdata) {
            text += c.reparsed ? asReparsed(ch.value()) : std::string(ch.value());
        } else if (ch.type() == pugi::node_pcdata) {
            if (!c.reparsed) {
                text += ch.value();
                continue;
            }
            std::string run = ch.value();  // a run of text nodes prints as one text
            while (ch.next_sibling() && ch.next_sibling().type() == pugi::node_pcdata) {
                ch = ch.next_sibling();
                run += ch.value();
            }
            if (!isSpaceOnly(run.c_str())) text += asReparsed(run.c_str());
        }
    }
    const char* const blanks = " \t\n\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A leading LF goes in front so that "abc" is written as "\nabc"; an empty text adds nothing.
void appendChoiceText(const WCtx& c, XmlNode n, std::string text) {
    if (text.empty()) return;
    text.insert(0, 1, '\n');
    if (c.reparsed && isSpaceOnly(text.c_str())) return;
    n.appendText(c.reparsed && hasCarriageReturn(text.c_str()) ? normaliseLineEnds(text.c_str()) : std::move(text));
}

// Null and empty texts give a document with no child, which saves as the declaration alone;
// otherwise the escaped text follows the declaration with no trailing line break.
std::string valueTextToXml(const std::string* text) {
    XmlDoc doc;
    if (text && !text->empty()) doc.document().appendText(*text);
    return doc.save();
}

// parse_fragment accepts several top-level nodes or bare text, so no root element is needed.
void parseFragment(pugi::xml_document& doc, const std::string& text, const char* msgName) {
    pugi::xml_parse_result result = doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_fragment);
    if (!result)
        throw MerivantOVKException(std::string("Failed to parse XML in ") + msgName + ": " + statusText(result.status));
}

// Without reparse any child counts as content. With reparse only text is examined further, and a
// run of adjacent text nodes counts only when it is not all blanks.
bool hasContent(const RCtx& c, pugi::xml_node n) {
    for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) {
        if (ch.type() != pugi::node_pcdata || !c.reparsed) return true;
        std::string run = ch.value();  // a run of text nodes prints as one text
        while (ch.next_sibling() && ch.next_sibling().type() == pugi::node_pcdata) {
            ch = ch.next_sibling();
            run += ch.value();
        }
        if (!isSpaceOnly(run.c_str())) return true;
    }
    return false;
}

// With enclose the text is parsed inside a wrapper element, so several top-level elements or bare
// text still make one document whose root is wrapper.
void parseChoiceText(pugi::xml_document& doc, const std::string& text, bool enclose, const char* msgName) {
    if (enclose) parseXml(doc, "<wrapper>" + text + "</wrapper>", msgName);
    else parseXml(doc, text, msgName);
}

// The member is reset before the value is checked, so an absent attribute, or one that fails the
// allowed-value check and throws, leaves it empty. A missing required attribute raises only when
// validation is on.
void readTextAttr(const RCtx& c, pugi::xml_node n, const AttrKey& name, std::optional<std::string>& m,
                  const Req& req, const AllowedIndex& allowed, const char* typeName) {
    const char* t = findAttr(c, n, name);
    if (!t && c.validate && req) raiseRequired(req);
    m.reset();
    if (t) {
        std::string v(t);
        checkAllowed(allowed, v, typeName);
        m = std::move(v);
    }
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
