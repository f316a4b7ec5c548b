// The library writes and reads member elements directly on the document, where the documented
// behaviour is that of each member's text printed and parsed again. These tests hold the
// direct code against that print-and-parse, done here step by step with the XML library, on
// texts that the round trip changes: white space, line ends, character references, CDATA.
#include "TestSupport.h"

#include <merivant/ovk/Map_Type.h>

#include <pugixml.hpp>

#include <random>
#include <sstream>

using namespace Merivant::OVK;
using Entry = Map_Type::InlineM;

namespace {

std::string save(const pugi::xml_document& doc) {
    std::ostringstream os;
    doc.save(os, "  ");
    return os.str();
}

// An entry's own document: text node first, then the key.
std::string referenceEntryXml(const std::string& value, const std::optional<std::string>& key) {
    pugi::xml_document doc;
    pugi::xml_node m = doc.append_child("M");
    m.append_child(pugi::node_pcdata).set_value(value.c_str());
    if (key) m.append_attribute("K").set_value(key->c_str());
    return save(doc);
}

// The map's document: each entry's text enclosed, parsed and its element copied.
std::string referenceMapXml(const std::vector<std::pair<std::string, std::optional<std::string>>>& items) {
    pugi::xml_document doc;
    pugi::xml_node map = doc.append_child("Map");
    for (const auto& [value, key] : items) {
        pugi::xml_document item;
        item.load_string(("<root>" + referenceEntryXml(value, key) + "</root>").c_str());
        for (pugi::xml_node n : item.first_child().children()) map.append_copy(n);
    }
    return save(doc);
}

// Reading a map: each M child printed back with tab indentation and read on its own.
std::vector<std::pair<std::string, std::optional<std::string>>> referenceMapRead(const std::string& text) {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    pugi::xml_document doc;
    doc.load_string(text.c_str());
    for (pugi::xml_node m : doc.document_element().children("M")) {
        std::ostringstream os;
        m.print(os, "\t");
        pugi::xml_document one;
        one.load_string(os.str().c_str());
        pugi::xml_node root = one.document_element();
        std::optional<std::string> key;
        if (pugi::xml_attribute k = root.attribute("K")) key = k.value();
        out.emplace_back(root.text().get(), key);
    }
    return out;
}

std::string randomText(std::mt19937& rng) {
    static const char* const pieces[] = {" ", "\t", "\n", "\r", "\r\n", "a", "<", "&", "\"", "'", "\x01", "\x1F",
                                         "\xC3\xA9", "]]>", "&#13;", "x y", ""};
    std::uniform_int_distribution<int> len(0, 6), pick(0, sizeof pieces / sizeof *pieces - 1);
    std::string s;
    for (int i = len(rng); i > 0; --i) s += pieces[pick(rng)];
    return s;
}

}  // namespace

TEST(Reparse, WritingAMapMatchesThePrintAndParse) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
        Map_Type map;
        for (int i = rng() % 4; i >= 0; --i) {
            auto m = std::make_shared<Entry>();
            std::string value = randomText(rng);
            m->set(value, false);
            std::optional<std::string> key;
            if (rng() % 2) {
                key = randomText(rng);
                m->setK(*key, false);
            }
            map.addToM_List(m, false);
            items.emplace_back(value, key);
            EXPECT_EQ(m->toXmlString(true), referenceEntryXml(value, key));
        }
        ASSERT_EQ(map.toXmlString(true), referenceMapXml(items)) << "round " << round;
    }
}

TEST(Reparse, ReadingAMapMatchesThePrintAndParse) {
    const char* const documents[] = {
        "<Map><M>&#32;</M><M> &#13;&#10; </M><M>a&#13;b</M><M>a&#13;&#10;b</M></Map>",
        "<Map><M><x/>&#32;<![CDATA[cd]]></M><M>&#9;<y/>text</M><M><![CDATA[  ]]></M></Map>",
        "<Map><M K=\"&#9;&#10;&#13; \">v</M><M K='a\tb'>w</M><M><![CDATA[a\r\nb]]>tail</M></Map>",
        "<Map><M>&#32;<![CDATA[x&#13;]]></M><M>&lt;&amp;&#1;</M><M>a<!-- c -->b</M><M><?pi x?>t</M></Map>",
    };
    for (const char* doc : documents) {
        SCOPED_TRACE(doc);
        Map_Type map;
        map.fromXmlString(doc, true);
        std::vector<std::pair<std::string, std::optional<std::string>>> got;
        for (const auto& m : map.getM_List())
            got.emplace_back(m->get(), m->hasK() ? std::optional<std::string>(m->getK()) : std::nullopt);
        EXPECT_EQ(got, referenceMapRead(doc));
    }
}

TEST(Reparse, ReadingBackWhatWasWrittenMatchesThePrintAndParse) {
    std::mt19937 rng(777);
    for (int round = 0; round < 200; ++round) {
        Map_Type map;
        for (int i = rng() % 4; i >= 0; --i) {
            auto m = std::make_shared<Entry>();
            m->set(randomText(rng), false);
            if (rng() % 2) m->setK(randomText(rng), false);
            map.addToM_List(m, false);
        }
        const std::string xml = map.toXmlString(false);
        Map_Type back;
        back.fromXmlString(xml, false);
        auto expected = referenceMapRead(xml);
        ASSERT_EQ(back.getM_List().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(back.getM_List()[i]->get(), expected[i].first);
            EXPECT_EQ(back.getM_List()[i]->hasK(), expected[i].second.has_value());
        }
    }
}
