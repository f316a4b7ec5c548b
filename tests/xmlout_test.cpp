// The writers' document: saved byte for byte as pugixml saves the same tree.
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using Merivant::OVK::detail::XmlDoc;
using Merivant::OVK::detail::XmlNode;

namespace {

// Pieces cover whitespace, markup characters, quotes, control bytes, non-ASCII bytes, the CDATA
// end marker and its prefixes, an already-escaped entity and the empty string, so joined texts
// test escaping and CDATA splitting.
const char* const kPieces[] = {"a", " ", "\t", "\n", "\r", "&", "<", ">", "\"", "'", "\x01", "\x1F", "\x7F",
                               "\xC3\xA9", "]]>", "]]", "]", "x y", "&amp;", ""};

std::string randomText(std::mt19937& rng) {
    std::string s;
    // rng() % 5 gives zero to four pieces, so empty text is a case too.
    for (int i = rng() % 5; i > 0; --i) s += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    return s;
}

// Builds the same random tree into both documents from one rng stream; keep holds every attribute
// value, since only its c_str pointer reaches appendAttrView.
void build(std::mt19937& rng, pugi::xml_node p, XmlNode x, int depth, std::vector<std::string>& keep) {
    static const char* const names[] = {"A", "Bee", "c", "Z-Drive", "ApertureNr."};
    for (int i = rng() % 3; i > 0; --i) {
        const char* name = names[rng() % 5];
        keep.push_back(randomText(rng));
        p.append_attribute(name).set_value(keep.back().c_str());
        x.appendAttrView(name, keep.back().c_str());
    }
    // Nesting stops once depth passes 3.
    for (int i = depth > 3 ? 0 : rng() % 4; i > 0; --i) {
        switch (rng() % 3) {
            case 0: {
                const char* name = names[rng() % 5];
                build(rng, p.append_child(name), x.appendChild(name), depth + 1, keep);
                break;
            }
            case 1: {
                std::string t = randomText(rng);
                p.append_child(pugi::node_pcdata).set_value(t.c_str());
                x.appendText(t);
                break;
            }
            default: {
                std::string t = randomText(rng);
                p.append_child(pugi::node_cdata).set_value(t.c_str());
                x.appendCData(t);
            }
        }
    }
}

}  // namespace

TEST(XmlOut, SavesAsPugixmlDoes) {
    // A fixed seed makes each failing round repeatable, and the message names the round.
    std::mt19937 rng(4242);
    for (int round = 0; round < 2000; ++round) {
        pugi::xml_document doc;
        XmlDoc mine;
        std::vector<std::string> keep;
        // Reserving stops keep from moving its strings, which would leave earlier c_str pointers
        // dangling.
        keep.reserve(1000);
        build(rng, doc.append_child("Root"), mine.appendRoot("Root"), 0, keep);
        std::ostringstream os;
        // Both sides must use the same two-space indent for the byte-for-byte match.
        doc.save(os, "  ");
        ASSERT_EQ(mine.save(), os.str()) << "round " << round;
    }
}

TEST(XmlOut, LargeDocumentsSpanManyBlocks) {
    pugi::xml_document doc;
    XmlDoc mine;
    pugi::xml_node p = doc.append_child("Map");
    XmlNode x = mine.appendRoot("Map");
    for (int i = 0; i < 5000; ++i) {
        pugi::xml_node m = p.append_child("M");
        m.append_attribute("K").set_value("k");
        m.append_child(pugi::node_pcdata).set_value("v");
        XmlNode n = x.appendChild("M");
        n.appendAttrView("K", "k");
        // A string literal lives for the whole program, so passing it as a view is enough.
        n.appendTextView("v");
    }
    std::ostringstream os;
    doc.save(os, "  ");
    EXPECT_EQ(mine.save(), os.str());
}
