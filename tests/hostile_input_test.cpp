// The fuzz targets' cases on their seeds, and hostile input of every kind: deep nesting
// wherever the input can nest, very long texts and very many siblings. Each answer is a
// documented exception or success; never a crash, a hang or unbounded memory.
//
// Deep nesting runs on a thread with a small stack, so that recursion over the input's depth
// shows as a crash whatever the default stack size; the fixture checks the peak memory of
// each case.
#include "Harness.h"
#include "Seeds.h"
#include "TestSupport.h"

#include <ovk_class_facts.h>

#include <merivant/ovk/BinData.h>
#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/OME.h>
#include <merivant/ovk/Plane.h>
#include <merivant/ovk/StructuredAnnotations.h>
#include <merivant/ovk/TIRFLightPath.h>
#include <merivant/ovk/TIRFSettings.h>
#include <merivant/ovk/XMLAnnotation.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pthread.h>

#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace Merivant::OVK;

namespace {

// Nesting that recursion over the input could not take on the small stack.
constexpr int kDeep = 50000;

// Enough for the library's own limit of 100 levels, also under AddressSanitizer without
// optimisation: TEST_F(Hostile, SelfNestingWithinTheLimitRoundTrips), the deepest recursion
// the library makes, needs about 128 KB there.
constexpr size_t kSmallStack = size_t(1) << 20;

// Runs `f` on a thread with the small stack; what it raises is raised here.
void onSmallStack(const std::function<void()>& f) {
    struct Call {
        const std::function<void()>* f;
        std::exception_ptr error;
    } call{&f, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSmallStack);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* c = static_cast<Call*>(p);
            try {
                (*c->f)();
            } catch (...) {
                c->error = std::current_exception();
            }
            return nullptr;
        },
        &call);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
    if (call.error) std::rethrow_exception(call.error);
}

// Fails unless `f` succeeds or raises one of the documented kinds of failure.
void expectDocumented(const std::function<void()>& f) {
    try {
        f();
    } catch (const MerivantOVKException&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << "undocumented exception " << typeid(e).name() << ": " << e.what();
    }
}

std::string deepArray(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string deepObject(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"x\":";
    return s + "null" + std::string(depth, '}');
}

std::string keyed(const std::string& key, const std::string& value) {
    return "{" + nlohmann::json(key).dump() + ":" + value + "}";
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Peak resident memory of the process since the last reset, in MB.
long peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // shadow memory and quarantine make the peak meaningless
#else
constexpr bool kSanitized = false;
#endif

// Every case: its peak memory stays bounded.
class Hostile : public ::testing::Test {
protected:
    static constexpr long kPeakLimitMB = 640;
    void SetUp() override { resetPeak(); }
    void TearDown() override {
        const long peak = peakMegabytes();
        RecordProperty("peak_MB", std::to_string(peak));
        if (!kSanitized) EXPECT_LT(peak, kPeakLimitMB);
    }
};

// ---- Classes by name, read through the harness's table of classes

void readJson(const char* cls, const std::string& text) { ovkfuzz::readInto(ovkfuzz::classIndex(cls), true, text, false); }

struct JsonKey {
    const char* cls;
    const char* key;
    const char* kind;
};

#define OVK_KEY(C, K, KIND) {#C, K, #KIND},
const JsonKey kJsonKeys[] = {OVK_FOR_EACH_JSON_KEY(OVK_KEY)};
#undef OVK_KEY

struct ClassKind {
    const char* cls;
    const char* kind;
};

#define OVK_CLASS_KIND(C, KIND) {#C, #KIND},
const ClassKind kClassKinds[] = {OVK_FOR_EACH_CLASS_KIND(OVK_CLASS_KIND)};
#undef OVK_CLASS_KIND

#define OVK_DUMPED(C) #C,
const char* const kDumpedTexts[] = {OVK_FOR_EACH_DUMPED_TEXT(OVK_DUMPED)};
#undef OVK_DUMPED

// A deep array and a deep object under keys of one kind: the reading path is the kind's,
// whatever class holds the key, so some eight keys of different names, spread over the
// model, stand for all. `expect` checks each read.
void deepUnderKeys(const std::string& kind, const std::function<void(const std::function<void()>&)>& expect) {
    const std::string values[] = {deepArray(kDeep), deepObject(kDeep)};
    std::vector<const JsonKey*> keys;
    std::set<std::string> names;
    for (const JsonKey& k : kJsonKeys)
        if (kind == k.kind && names.insert(k.key).second) keys.push_back(&k);
    EXPECT_FALSE(keys.empty()) << "no key of kind " << kind;
    const size_t step = keys.size() / 8 + 1;
    for (size_t i = 0; i < keys.size(); i += step) {
        const JsonKey& k = *keys[i];
        for (const std::string& v : values) {
            const std::string text = keyed(k.key, v);
            SCOPED_TRACE(std::string(k.cls) + " \"" + k.key + "\"");
            onSmallStack([&] { expect([&] { readJson(k.cls, text); }); });
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The seeds

TEST(FuzzSeeds, EachPassesItsTarget) {
    const std::vector<ovkfuzz::Seed> seeds = ovkfuzz::seeds();
    ASSERT_FALSE(seeds.empty());
    size_t read = 0;
    for (const ovkfuzz::Seed& s : seeds) {
        SCOPED_TRACE(s.target + "/" + s.name);
        const auto* data = reinterpret_cast<const uint8_t*>(s.input.data());
        const ovkfuzz::Outcome out = s.target == "fuzz_class"      ? ovkfuzz::classCase(data, s.input.size())
                                     : s.target == "fuzz_document" ? ovkfuzz::documentCase(data, s.input.size())
                                                                   : ovkfuzz::microMetaAppCase(data, s.input.size());
        EXPECT_EQ(out.finding, "");
        if (!s.validated) {
            EXPECT_TRUE(out.read) << out.refused;
            EXPECT_TRUE(out.written);
        }
        read += out.read;
    }
    EXPECT_GT(read, seeds.size() * 3 / 4);
}

// The round trip compares the library's text with pugixml's print of it: on what the library
// writes from ordinary documents the two are the same bytes.
TEST(FuzzSeeds, WrittenTextIsPugixmlsLayout) {
    int documents = 0;
    for (const ovkfuzz::Seed& s : ovkfuzz::seeds()) {
        const size_t header = s.target == "fuzz_class" ? 3 : 1;
        const std::string text = s.input.substr(header);
        if (text.rfind("<?xml", 0) != 0) continue;
        SCOPED_TRACE(s.target + "/" + s.name);
        EXPECT_EQ(ovkfuzz::reparsed(text, false).value_or("<does not parse>"), text);
        ++documents;
    }
    EXPECT_GE(documents, 10);
}

// ---------------------------------------------------------------------------------------
// The documented losses of the round trip are not findings.

TEST(FuzzHarness, DocumentedLossesPass) {
    const size_t binData = ovkfuzz::classIndex("BinData");
    const size_t plane = ovkfuzz::classIndex("Plane");
    const size_t value = ovkfuzz::classIndex("XMLAnnotation::InlineValue");
    const ovkfuzz::Flags xml{false, false, false}, json{true, false, false};
    struct Case {
        const char* what;
        size_t cls;
        ovkfuzz::Flags flags;
        std::string text;
    } cases[] = {
        {"a carriage return in the root's text", binData, xml, "<BinData BigEndian=\"1\" Length=\"2\">QQ&#13;==</BinData>"},
        {"carriage returns in kept content", value, xml, "<Value>a&#13;b<c d=\"&#13;\">&#13;&#13;e</c></Value>"},
        {"kept text of white space only", value, xml, "<Value> <a/>&#13;\t<b> </b>\n</Value>"},
        {"a subnormal float", plane, json, R"({"ID":"Plane:1","PositionX":1e-40,"Timestamp":1.4013e-45})"},
        {"a value held as character data", ovkfuzz::classIndex("Plane_Choice"), xml, "\n 0123456789abcdef0123456789abcdef01234567 "},
        // JSON keeps what a validating XML read refuses: a missing required attribute, an
        // identifier outside its class's own pattern
        {"no required attribute from JSON", ovkfuzz::classIndex("AnnotationRef"), {true, true, false}, "{}"},
        {"a generic identifier from JSON", ovkfuzz::classIndex("Plate"), {true, true, true}, R"({"ID":"a:b"})"},
        {"an empty text at the root", ovkfuzz::classIndex("Map_Type::InlineM"), xml, "<M/>"},
        {"blanks at the root", ovkfuzz::classIndex("Map_Type::InlineM"), xml, "<M><![CDATA[ ]]></M>"},
        {"a choice holding nothing", ovkfuzz::classIndex("ROI_Choice"), json, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ovkfuzz::Outcome out = ovkfuzz::readClass(c.cls, c.flags, c.text);
        EXPECT_TRUE(out.written);
        EXPECT_EQ(out.finding, "");
    }
}

namespace {

// The text written from `text`, and the text written from reading that back.
template <class T>
std::pair<std::string, std::string> writtenTwice(bool json, const std::string& text) {
    T first, second;
    if (json) first.fromJsonString(text, false);
    else first.fromXmlString(text, false);
    const std::string text1 = first.toXmlString(false);
    second.fromXmlString(text1, false);
    return {text1, second.toXmlString(false)};
}

}  // namespace

// ... and those cases do lose what they are said to lose.
TEST(FuzzHarness, DocumentedLossesHappen) {
    const auto cr = writtenTwice<BinData>(false, "<BinData BigEndian=\"1\" Length=\"2\">QQ&#13;==</BinData>");
    EXPECT_NE(cr.first.find("QQ\r=="), std::string::npos);
    EXPECT_NE(cr.second.find("QQ\n=="), std::string::npos);
    const auto blanks = writtenTwice<XMLAnnotation::InlineValue>(false, "<Value> <a/>&#13;\t<b> </b>\n</Value>");
    EXPECT_EQ(blanks.first, ovktest::kDecl + "<Value>\n  <a />\r\t<b />\n</Value>\n");  // a reference is no blank
    EXPECT_EQ(blanks.second, ovktest::kDecl + "<Value>\n  <a />\n  <b />\n</Value>\n");

    Plane plane;
    plane.fromJsonString(R"({"ID":"Plane:1","PositionX":1e-40})", false);
    const std::string text1 = plane.toXmlString(false);
    EXPECT_NE(text1.find("PositionX=\"9.99995e-41\""), std::string::npos);
    EXPECT_THROW(Plane().fromXmlString(text1, false), std::out_of_range);
}

TEST(FuzzHarness, SubnormalFloatsAreRecognised) {
    const std::pair<const char*, bool> cases[] = {
        {"PositionX=\"1.4013e-45\"", true}, {"9.99995e-41", true}, {"-1e-39", true}, {"1.17549e-38", true},
        {"1.17550e-38", false},            {"0", false},           {"1e-50x", true},  {"1e39", false},
        {"Shape:1e-40", true},             {"a1e-40", false},      {"", false},       {"0x1p-140", false},
    };
    for (const auto& [text, subnormal] : cases) EXPECT_EQ(ovkfuzz::hasSubnormalFloat(text), subnormal) << text;
}

// ---------------------------------------------------------------------------------------
// Deep nesting in XML

TEST_F(Hostile, UnknownElementsNestedDeep) {
    std::string open, close;
    for (int i = 0; i < kDeep; ++i) open += "<x a=\"1\">", close += "</x>";
    onSmallStack([&] {
        Map_Type map;
        map.fromXmlString("<Map>" + open + close + "<M>1</M></Map>", true);
        EXPECT_EQ(map.getM_List().size(), 1u);
        OME document;
        expectDocumented([&] { document.fromXmlString("<OME>" + open + close + "</OME>", true); });
        expectDocumented([&] { document.fromXmlString("<OME><Image ID=\"Image:1\" Name=\"i\">" + open + close + "</Image></OME>", false); });
    });
}

TEST_F(Hostile, KeptContentWithinTheLimitRoundTrips) {
    std::string content = "lead";
    for (int i = 0; i < 90; ++i) content = "<a i=\"" + std::to_string(i) + "\">" + content + "</a>";
    const std::string text = "<XMLAnnotation ID=\"Annotation:1\" Namespace=\"n\"><Value>" + content + "</Value></XMLAnnotation>";
    onSmallStack([&] {
        const ovkfuzz::Outcome out = ovkfuzz::readClass(ovkfuzz::classIndex("XMLAnnotation"), {false, true, true}, text);
        EXPECT_TRUE(out.written);
        EXPECT_EQ(out.finding, "");
        XMLAnnotation annotation;
        annotation.fromXmlString(text, true);
        EXPECT_NE(annotation.toXmlString(true).find("<a i=\"0\">lead</a>"), std::string::npos);
    });
}

TEST_F(Hostile, KeptContentNestedDeeperThanTheLimitIsRefused) {
    std::string open, close;
    for (int i = 0; i < kDeep; ++i) open += "<a>", close += "</a>";
    const std::string text = "<XMLAnnotation ID=\"Annotation:1\" Namespace=\"n\"><Value>" + open + "deep" + close +
                             "</Value></XMLAnnotation>";
    onSmallStack([&] {
        XMLAnnotation annotation;
        EXPECT_THROW(annotation.fromXmlString(text, false), MerivantOVKException);
        StructuredAnnotations annotations;
        EXPECT_THROW(annotations.fromXmlString("<StructuredAnnotations>" + text + "</StructuredAnnotations>", false),
                     MerivantOVKException);
    });
}

namespace {

// A class that nests itself, `cycles` times around its way back, as XML and as JSON.
struct Nesting {
    std::string xml, json;
};

Nesting nested(const std::string& root, const std::vector<std::string>& elements, const std::vector<std::string>& keys,
               const std::vector<std::string>& kinds, int cycles) {
    Nesting n{"<" + root + ">", "{"};
    for (int c = 0; c < cycles; ++c) {
        for (size_t i = 0; i < elements.size(); ++i) {
            n.xml += "<" + elements[i] + ">";
            n.json += "\"" + keys[i] + "\":" + (kinds[i] == "list" ? "[{" : "{");
        }
    }
    for (int c = 0; c < cycles; ++c) {
        for (size_t i = elements.size(); i-- > 0;) {
            n.xml += "</" + elements[i] + ">";
            n.json += kinds[i] == "list" ? "}]" : "}";
        }
    }
    n.xml += "</" + root + ">";
    n.json += "}";
    return n;
}

// Deeper than the readers' limit: refused with either flag. Within it: read, the XML also
// written back the same.
template <class T>
void readNested(const Nesting& n, bool refused) {
    T xml, json;
    if (!refused) {
        json.fromJsonString(n.json, false);
        const ovkfuzz::Outcome out = ovkfuzz::readClass(ovkfuzz::classIndex(xml.getTypeName()), {false, false, false}, n.xml);
        EXPECT_TRUE(out.written);
        EXPECT_EQ(out.finding, "");
        return;
    }
    for (const bool validate : {false, true}) EXPECT_THROW(xml.fromXmlString(n.xml, validate), MerivantOVKException);
    EXPECT_THROW(json.fromJsonString(n.json, true), MerivantOVKException);
}

}  // namespace

// Self-nesting classes (light paths in TIRF settings in light paths ...), found in the model.
TEST_F(Hostile, SelfNestingClassesNestedDeep) {
    int classes = 0;
#define OVK_NESTING(C, ELEMENTS, KEYS, KINDS)                                                                \
    {                                                                                                        \
        SCOPED_TRACE(#C);                                                                                    \
        const auto e = words(ELEMENTS);                                                                      \
        const Nesting n = nested(C().getXMLName(), e, words(KEYS), words(KINDS), kDeep / int(e.size()));      \
        onSmallStack([&] { readNested<C>(n, true); });                                                       \
        ++classes;                                                                                           \
    }
    OVK_FOR_EACH_NESTING_CYCLE(OVK_NESTING)
#undef OVK_NESTING
    EXPECT_GE(classes, 2);
}

// Within the readers' limit such a document reads and writes back; this is also the deepest
// recursion the library makes, which the small stack is chosen to hold.
TEST_F(Hostile, SelfNestingWithinTheLimitRoundTrips) {
#define OVK_NESTING(C, ELEMENTS, KEYS, KINDS)                                                                 \
    {                                                                                                         \
        SCOPED_TRACE(#C);                                                                                     \
        const auto e = words(ELEMENTS);                                                                       \
        const Nesting n = nested(C().getXMLName(), e, words(KEYS), words(KINDS), 96 / int(e.size()));          \
        onSmallStack([&] { readNested<C>(n, false); });                                                       \
    }
    OVK_FOR_EACH_NESTING_CYCLE(OVK_NESTING)
#undef OVK_NESTING
}

// ---------------------------------------------------------------------------------------
// JSON values nested deep under each kind of key

TEST_F(Hostile, JsonDeepUnderAttributes) { deepUnderKeys("attr", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderValueTypeAttributes) { deepUnderKeys("value_attr", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderChildElements) { deepUnderKeys("child", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderLists) { deepUnderKeys("list", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderPlainValuedElements) { deepUnderKeys("value", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderText) { deepUnderKeys("text", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderShortForms) { deepUnderKeys("short_form", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderProfileFiles) { deepUnderKeys("profile", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderChoices) { deepUnderKeys("choice", expectDocumented); }
TEST_F(Hostile, JsonDeepUnderTextElements) { deepUnderKeys("text_child", expectDocumented); }

// Text elements whose JSON value, when not a text, is kept as its JSON text: a nesting that
// deep is refused rather than printed.
TEST_F(Hostile, JsonDeepUnderTextElementsKeptAsJsonText) {
    const auto refused = [](const std::function<void()>& read) { EXPECT_THROW(read(), MerivantOVKException); };
    deepUnderKeys("text_child_dump", refused);
    for (const std::string& v : {deepArray(kDeep), deepObject(kDeep)})
        for (const char* cls : kDumpedTexts) onSmallStack([&] { refused([&] { readJson(cls, v); }); });
    for (const std::string& key : {"RightsHolder", "RightsHeld"}) {
        for (const std::string& v : {deepArray(kDeep), deepObject(kDeep)}) {
            const std::string text = keyed("Rights", keyed(key, v));
            onSmallStack([&] {
                OME document;
                EXPECT_THROW(document.fromJsonString(text, false), MerivantOVKException) << key;
            });
        }
    }
}

// Classes of each kind, every sixteenth (the first included), but the text elements above.
TEST_F(Hostile, JsonDeepAtTheRootOfClassesOfEachKind) {
    const std::set<std::string> dumped(std::begin(kDumpedTexts), std::end(kDumpedTexts));
    const std::string value = deepArray(kDeep);
    std::map<std::string, int> seen;
    int read = 0;
    onSmallStack([&] {
        for (const ClassKind& c : kClassKinds) {
            if (seen[c.kind]++ % 16 != 0 || dumped.count(c.cls)) continue;
            SCOPED_TRACE(c.cls);
            expectDocumented([&] { ovkfuzz::readInto(ovkfuzz::classIndex(c.cls), true, value, true); });
            ++read;
        }
    });
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_GE(read, 30);
}

// ---------------------------------------------------------------------------------------
// MicroMetaApp descriptions nested deep

namespace {

void importText(const std::string& text, const std::function<void(const std::function<void()>&)>& expect) {
    ovktest::TempDir dir;
    const std::string path = dir.file("mma.json");
    ovktest::writeText(path, text);
    onSmallStack([&] {
        for (const bool validate : {false, true}) {
            Instrument in;
            expect([&] { in.fromMicroMetaAppJsonFile(path, validate); });
        }
    });
}

}  // namespace

TEST_F(Hostile, MicroMetaAppRootNestedDeep) {
    importText(deepArray(kDeep), expectDocumented);
    importText(deepObject(kDeep), expectDocumented);
}

TEST_F(Hostile, MicroMetaAppStandNestedDeep) {
    for (const std::string& v : {deepArray(kDeep), deepObject(kDeep)}) {
        importText(keyed("MicroscopeStand", v), expectDocumented);
        importText(R"({"MicroscopeStand":{"Schema_ID":"UprightMicroscopeStand.json","ID":"s","Manufacturer":)" + v + "}}",
                   expectDocumented);
        importText(R"({"MicroscopeStand":{"Schema_ID":)" + v + "}}", expectDocumented);
    }
}

TEST_F(Hostile, MicroMetaAppComponentsNestedDeep) {
    for (const std::string& v : {deepArray(kDeep), deepObject(kDeep)}) {
        importText(keyed("components", v), expectDocumented);
        importText(R"({"components":[{"Schema_ID":"CCD.json","ID":"c","Model":)" + v + "}]}", expectDocumented);
        importText(R"({"components":[{"Schema_ID":)" + v + "}]}", expectDocumented);
    }
}

// A component's "ID" must be a text: anything else is the JSON library's type error.
TEST_F(Hostile, MicroMetaAppComponentIdNestedDeep) {
    for (const std::string& v : {deepArray(kDeep), deepObject(kDeep)})
        importText(R"({"components":[{"Schema_ID":"Prism.json","ID":)" + v + "}]}",
                   [](const std::function<void()>& read) { EXPECT_THROW(read(), nlohmann::json::type_error); });
}

// ---------------------------------------------------------------------------------------
// Long texts and many siblings, each through the whole round trip

namespace {

void expectRoundTrip(const char* cls, ovkfuzz::Flags flags, const std::string& text) {
    const ovkfuzz::Outcome out = ovkfuzz::readClass(ovkfuzz::classIndex(cls), flags, text);
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.finding.substr(0, 500), "");
}

}  // namespace

TEST_F(Hostile, FiftyMegabyteAttribute) {
    const std::string value(50 << 20, 'v');
    expectRoundTrip("Map_Type", {false, true, true}, "<Map><M K=\"" + value + "\">1</M></Map>");
}

TEST_F(Hostile, MillionByteIdentifier) {
    const std::string id = "Annotation:" + std::string(1000000, 'a');
    expectRoundTrip("AnnotationRef", {false, true, true}, "<AnnotationRef ID=\"" + id + "\"/>");
    expectRoundTrip("AnnotationRef", {true, true, true}, "{\"ID\":\"" + id + "\"}");
    expectRoundTrip("Arc", {true, false, false}, "{\"ID\":\"LightSource:" + id + "\",\"Annotation\":\"" + id + "\"}");
}

TEST_F(Hostile, MillionKnownSiblings) {
    std::string items;
    for (int i = 0; i < 1000000; ++i) items += "<M>1</M>";
    expectRoundTrip("Map_Type", {false, false, false}, "<Map>" + items + "</Map>");
}

TEST_F(Hostile, MillionUnknownSiblings) {
    std::string items;
    for (int i = 0; i < 1000000; ++i) items += "<x/>";
    expectRoundTrip("Map_Type", {false, true, true}, "<Map>" + items + "<M>1</M></Map>");
    expectRoundTrip("Instrument", {false, false, false}, "<Instrument>" + items + "<Laser/></Instrument>");
    expectRoundTrip("OME", {false, false, false}, "<OME>" + items + "<Image/></OME>");
}
