// Malformed and hostile input: every reader answers with an exception of the library, of the
// JSON library or of the standard conversions, never with a crash, and deep nesting is read
// without recursion.
#include "TestSupport.h"

#include <merivant/ovk/Arc.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/StructuredAnnotations.h>
#include <merivant/ovk/XMLAnnotation.h>

#include <nlohmann/json.hpp>

#include <random>

using namespace Merivant::OVK;

namespace {

// Reads `text` as XML and as JSON; only the documented kinds of failure may come out.
template <class T>
void readAnything(const std::string& text, bool validate) {
    T o;
    try {
        o.fromXmlString(text, validate);
        (void)o.toXmlString(false);
    } catch (const MerivantOVKException&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    try {
        o.fromJsonString(text, validate);
    } catch (const MerivantOVKException&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::out_of_range&) {
    }
}

std::string mutate(std::mt19937& rng, std::string s) {
    static const char* const junk[] = {"<", ">", "/", "\"", "'", "&", "&#0;", "&#x110000;", "]]>", "<![CDATA[", "<!--",
                                       "\x01", "\xFF", "\xC3", "=", " ", "{", "}", "[", "]", ":", ",", "null", "1e999"};
    for (int i = rng() % 4; i >= 0; --i) {
        size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 3) {
            case 0: s.insert(at, junk[rng() % (sizeof junk / sizeof *junk)]); break;
            case 1: if (!s.empty()) s.erase(at, 1 + rng() % 3); break;
            default: if (!s.empty()) s[at] = static_cast<char>(rng());
        }
    }
    return s;
}

}  // namespace

TEST(Robustness, MutatedDocumentsNeverCrash) {
    const std::string seeds[] = {
        "<Map><M K=\"a\">1</M><M>2</M></Map>",
        "<StructuredAnnotations><CommentAnnotation ID=\"Annotation:1\" Namespace=\"n\"><Value>x</Value></CommentAnnotation>"
        "<FileAnnotation ID=\"Annotation:2\" Namespace=\"n\"><BinaryFile FileName=\"f\" Size=\"1\"><BinData BigEndian=\"1\" "
        "Length=\"1\">QQ==</BinData></BinaryFile></FileAnnotation><XMLAnnotation ID=\"Annotation:3\" Namespace=\"n\">"
        "<Value><a b=\"c\">t<d/></a></Value></XMLAnnotation></StructuredAnnotations>",
        "<Arc Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"LightSource:1\" Type=\"Hg\"><SpecsFile ID=\"Annotation:1\" "
        "Namespace=\"\"/><IlluminationWavelengthRange PeakWavelength=\"1\" IlluminationPower=\"2\"/></Arc>",
        R"({"M":[{"K":"a","#text":"1"}],"Manufacturer":"a","SpecsFile":"p","Type":"Hg","ID":"LightSource:1",
           "IlluminationWavelengthRange":[{"PeakWavelength":1}],"Annotation":["1","na"]})",
    };
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = mutate(rng, seeds[round % std::size(seeds)]);
        const bool validate = rng() % 2;
        readAnything<Map_Type>(text, validate);
        readAnything<StructuredAnnotations>(text, validate);
        readAnything<Arc>(text, validate);
        readAnything<ManufacturerSpec_Type>(text, validate);
    }
}

namespace {
std::string nestedAnnotation(int depth) {
    std::string xml = "<XMLAnnotation ID=\"Annotation:1\" Namespace=\"n\"><Value>";
    for (int i = 0; i < depth; ++i) xml += "<a>";
    xml += "deep";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml + "</Value></XMLAnnotation>";
}
}  // namespace

TEST(Robustness, DeepNestingIsReadWithoutRecursion) {
    const int depth = 100000;
    XMLAnnotation annotation;
    annotation.fromXmlString(nestedAnnotation(depth), true);  // the kept content is copied without recursion
    EXPECT_TRUE(annotation.hasValue());
    // Written with two blanks per level the text grows with the square of the depth, so the
    // round trip is shown at a depth whose text stays small.
    annotation.fromXmlString(nestedAnnotation(2000), true);
    const std::string written = annotation.toXmlString(true);
    EXPECT_NE(written.find("deep"), std::string::npos);
    XMLAnnotation again;
    again.fromXmlString(written, true);
    EXPECT_EQ(again.toXmlString(true), written);

    std::string unknown = "<Map>";
    for (int i = 0; i < depth; ++i) unknown += "<x>";
    for (int i = 0; i < depth; ++i) unknown += "</x>";
    unknown += "<M>1</M></Map>";
    Map_Type map;
    map.fromXmlString(unknown, true);  // unknown elements are not descended into
    EXPECT_EQ(map.getM_List().size(), 1u);

    std::string json = "{\"M\":";
    for (int i = 0; i < depth; ++i) json += "[";
    for (int i = 0; i < depth; ++i) json += "]";
    json += "}";
    map.fromJsonString(json, true);
    EXPECT_EQ(map.getM_List().size(), 1u);  // the one nested array is one item, read as nothing
}
