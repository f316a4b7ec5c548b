// Malformed and hostile input: every reader answers with an exception of the library, of the
// JSON library or of the standard conversions, never with a crash, and deep nesting is read
// without recursion.
#include "TestSupport.h"

#include <merivant/ovk/Arc.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/OME.h>
#include <merivant/ovk/Plate.h>
#include <merivant/ovk/Rights.h>
#include <merivant/ovk/Screen.h>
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

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `depth` arrays, one inside the other.
std::string nestedArrays(int depth) { return repeat("[", depth) + repeat("]", depth); }

std::string nestedAnnotation(int depth) {
    return "<XMLAnnotation ID=\"Annotation:1\" Namespace=\"n\"><Value>" + repeat("<a>", depth) + "deep" +
           repeat("</a>", depth) + "</Value></XMLAnnotation>";
}

}  // namespace

TEST(Robustness, DeepNestingIsReadWithoutRecursion) {
    const int depth = 100000;
    std::string unknown = "<Map>" + repeat("<x>", depth) + repeat("</x>", depth) + "<M>1</M></Map>";
    Map_Type map;
    map.fromXmlString(unknown, true);  // unknown elements are not descended into
    EXPECT_EQ(map.getM_List().size(), 1u);

    map.fromJsonString("{\"M\":" + nestedArrays(depth) + "}", true);
    EXPECT_EQ(map.getM_List().size(), 1u);  // the one nested array is one item, read as nothing
}

// Kept content is written back with one indented line per level, so its text would grow with
// the square of the depth: content deeper than the nesting limit is refused when it is read.
TEST(Robustness, KeptContentDeeperThanTheLimitIsRefused) {
    XMLAnnotation annotation;
    annotation.fromXmlString(nestedAnnotation(100), true);
    const std::string written = annotation.toXmlString(true);
    EXPECT_NE(written.find(std::string(2 * 101, ' ') + "<a>deep</a>"), std::string::npos);
    XMLAnnotation again;
    again.fromXmlString(written, true);
    EXPECT_EQ(again.toXmlString(true), written);

    for (int depth : {101, 100000}) {
        XMLAnnotation refused;
        refused.fromXmlString(nestedAnnotation(1), false);
        const std::string before = refused.toXmlString(false);
        EXPECT_EQ(ovktest::messageOf<MerivantOVKException>([&] { refused.fromXmlString(nestedAnnotation(depth), false); }),
                  "Failed to parse XML in XMLAnnotation::Value: nesting deeper than 100 levels")
            << depth;
        EXPECT_EQ(refused.toXmlString(false), before);  // the value read before stays
    }
    // Inside a whole block of annotations the limit counts from the value, as alone.
    StructuredAnnotations block;
    block.fromXmlString("<StructuredAnnotations>" + nestedAnnotation(100) + "</StructuredAnnotations>", true);
    EXPECT_THROW(block.fromXmlString("<StructuredAnnotations>" + nestedAnnotation(101) + "</StructuredAnnotations>", true),
                 MerivantOVKException);

    // From JSON the value's content is a text or nothing, whatever the nesting.
    XMLAnnotation fromJson;
    fromJson.fromJsonString("{\"Value\":" + nestedArrays(100000) + "}", false);
    EXPECT_TRUE(fromJson.hasValue());
    EXPECT_EQ(fromJson.toXmlString(false), ovktest::kDecl + "<XMLAnnotation>\n  <Value />\n</XMLAnnotation>\n");
}

// Text elements keep a JSON value that is not a text as its compact JSON text; the JSON
// library prints it with one call per level, so a value nested beyond the limit is refused.
template <class T>
void readJsonIn(const std::string& json) {
    T o;
    o.fromJsonString(json, false);
}

TEST(Robustness, TextElementsKeepCompactJsonWithinTheLimit) {
    struct Case {
        void (*read)(const std::string&);
        const char* prefix;  // up to the value
        const char* suffix;
        const char* messageName;
    };
    const Case cases[] = {
        {readJsonIn<OME>, R"({"Rights":{"RightsHolder":)", "}}", "Rights::InlineRightsHolder"},
        {readJsonIn<OME>, R"({"Rights":{"RightsHeld":)", "}}", "Rights::InlineRightsHeld"},
        {readJsonIn<Screen>, R"({"Description":)", "}", "Screen::InlineDescription"},
        {readJsonIn<Plate>, R"({"Description":)", "}", "Plate::InlineDescription"},
        {readJsonIn<Plate>, R"({"PlateAcquisition":[{"Description":)", "}]}", "PlateAcquisition::InlineDescription"},
        {readJsonIn<Screen>, R"({"Reagent":[{"Description":)", "}]}", "Reagent::InlineDescription"},
    };
    for (const Case& k : cases) {
        k.read(k.prefix + std::string(R"({"a":)") + nestedArrays(99) + "}" + k.suffix);  // 100 levels
        for (int depth : {101, 100000}) {
            const std::string json = k.prefix + nestedArrays(depth) + k.suffix;
            EXPECT_EQ(ovktest::messageOf<MerivantOVKException>([&] { k.read(json); }),
                      std::string("Failed to parse JSON in ") + k.messageName + ": nesting deeper than 100 levels")
                << k.messageName << " " << depth;
        }
    }
    Rights rights;
    rights.fromJsonString(R"({"RightsHolder":{"a":)" + nestedArrays(99) + "}}", false);
    EXPECT_EQ(rights.getRightsHolder()->get(), "{\"a\":" + nestedArrays(99) + "}");
    rights.fromJsonString(R"({"RightsHeld":[1,{"b":null}]})", false);
    EXPECT_EQ(rights.getRightsHeld()->get(), "[1,{\"b\":null}]");
}

// The import checks that a component's "ID" is a text without copying it (a copy recurses
// once per level): a deeply nested array is the JSON library's type error.
TEST(Robustness, MicroMetaAppIdentifierIsNotCopied) {
    ovktest::TempDir dir;
    const std::string path = dir.file("mma.json");
    for (int depth : {1, 100000}) {
        ovktest::writeText(path, R"({"components":[{"Schema_ID":"CCD.json","ID":)" + nestedArrays(depth) + "}]}");
        Instrument instrument;
        EXPECT_EQ(ovktest::typeError([&] { instrument.fromMicroMetaAppJsonFile(path, false); }),
                  "[json.exception.type_error.302] type must be string, but is array")
            << depth;
    }
}
