// The type registry: enumerator names and values from their two rules, the conversions, the
// element factory and the version text.
#include "TestSupport.h"
#include "sha256.h"

#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/OVKBaseClass.h>
#include <merivant/ovk/OVKUtils.h>

#include <ovk_classes.h>

#include <cctype>
#include <climits>
#include <regex>
#include <set>

using namespace Merivant::OVK;

namespace {

// Every class of the model, from the registry file, in enumeration order.
std::vector<std::string> classNames() {
    // Reads the registry file as text; if "classes = [" is absent, find gives npos and substr
    // throws std::out_of_range, so a renamed key fails the test loudly instead of yielding an
    // empty list.
    std::string text = ovktest::readText(std::string(OVK_MODEL_DIR) + "/registry.toml");
    text = text.substr(text.find("classes = ["));
    std::vector<std::string> names;
    // Every double-quoted string from that point to the end of the text is taken as a class name,
    // in file order, which is the enumeration order the later tests index by.
    std::regex quoted("\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

std::string replaceScope(std::string s) {
    // Searches from the start after each replacement, so every "::" is turned into "_", e.g.
    // "Map_Type::InlineM" becomes "Map_Type_InlineM".
    for (size_t p; (p = s.find("::")) != std::string::npos;) s.replace(p, 2, "_");
    return s;
}

// "::" becomes "_"; "_" between a lower-case letter or digit and a capital, and before the
// last capital of a run that a lower-case letter follows; then upper case.
std::string ruleName(const std::string& cls) {
    const std::string s = replaceScope(cls);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The character is held as unsigned char because the <cctype> tests are undefined for
        // negative char values such as UTF-8 bytes.
        const unsigned char c = s[i];
        if (i > 0 && std::isupper(c)) {
            const unsigned char prev = s[i - 1];
            const bool nextLower = i + 1 < s.size() && std::islower(static_cast<unsigned char>(s[i + 1]));
            // Three cases insert "_": after lower case, after a digit ("CO2Control" gives
            // "CO2_CONTROL"), or inside a capital run when lower case follows ("AODDesign" gives
            // "AOD_DESIGN"). A capital after "_" gets no extra one, so "_Type" stays "_TYPE".
            if (std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower)) out += '_';
        }
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

int ruleValue(const std::string& cls) {
    auto d = sha256(replaceScope(cls));
    // Joins the last three digest bytes big-endian into a 24-bit number, so every value lies in
    // 0..0xFFFFFF and is never negative.
    return (d[29] << 16) | (d[30] << 8) | d[31];
}

}  // namespace

// Each row is checked for its name by the rule, then both conversions of the registry. A value of
// -1 skips only the literal comparison; the registry is still compared with ruleValue.
TEST(Registry, TellingRowsOfTheDocumentation) {
    const std::tuple<const char*, const char*, int> rows[] = {
        {"Instrument", "INSTRUMENT", 0x3EDB25},
        {"OME", "OME", 0x99A33F},
        {"Laser", "LASER", 0xFCD533},
        {"LightSource_Type", "LIGHT_SOURCE_TYPE", 0x22C0D5},
        {"AODDesign_Type", "AOD_DESIGN_TYPE", 0xFE6EAF},
        {"InstrumentID_Type", "INSTRUMENT_ID_TYPE", 0xE09328},
        {"ROIID_Type", "ROIID_TYPE", 0xDE85B2},
        {"NDTYPE_Type", "NDTYPE_TYPE", 0xDE1D86},
        {"base64Binary_Type", "BASE64_BINARY_TYPE", 0xC47F49},
        {"Hex40_Type", "HEX40_TYPE", 0xEF91D4},
        {"cellType_Type", "CELL_TYPE_TYPE", 0x7C2CA5},
        {"CO2ControlMethod_Type", "CO2_CONTROL_METHOD_TYPE", 0x5492CC},
        {"LEDModule", "LED_MODULE", 0x6C4F35},
        {"Z_Drive", "Z_DRIVE", 0x23C6EC},
        {"Map_Type::InlineM", "MAP_TYPE_INLINE_M", 0x026FFF},
        {"Screen::InlinePlateRef", "SCREEN_INLINE_PLATE_REF", 0xFB267F},
        {"TiffData::InlineUUID", "TIFF_DATA_INLINE_UUID", 0xD3CA94},
        {"OME_Choice::InlineOME_Choice_1", "OME_CHOICE_INLINE_OME_CHOICE_1", 0x1C218A},
        {"LightPath_Type::InlineLightPathMap::InlineOpticalComponentPosition",
         "LIGHT_PATH_TYPE_INLINE_LIGHT_PATH_MAP_INLINE_OPTICAL_COMPONENT_POSITION", 0x1E4D14},
        {"StructuredAnnotations_Choice", "STRUCTURED_ANNOTATIONS_CHOICE", 0x005AB3},
        {"Map_Type", "MAP_TYPE", 0xFFC76B},
        {"TIRFHardwareModule", "TIRF_HARDWARE_MODULE", -1},
        {"LSID_Type", "LSID_TYPE", -1},
    };
    for (const auto& [cls, name, value] : rows) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(ruleName(cls), name);
        if (value >= 0) EXPECT_EQ(ruleValue(cls), value);
        EXPECT_EQ(OVKUtils::OVKTypeToString(OVKUtils::stringToOVKType(name)), name);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(OVKUtils::stringToOVKType(name)), ruleValue(cls));
    }
    // The enumerator's own integer must be the rule value: 0xFCD533 is 252*65536 + 213*256 + 51 =
    // 16569651.
    EXPECT_EQ(static_cast<int>(EOVKType::LASER), 16569651);
}

TEST(Registry, EveryEnumeratorFollowsTheRules) {
    const std::vector<std::string> names = classNames();
    // ASSERT returns from the whole test, so a changed class count stops it before the loop.
    ASSERT_EQ(names.size(), 559u);
    std::set<int> values;
    std::set<std::string> enumNames;
    // largest can start at 0 because ruleValue never returns a negative number.
    int smallest = INT_MAX, largest = 0;
    for (const std::string& cls : names) {
        SCOPED_TRACE(cls);
        const std::string name = ruleName(cls);
        const int value = ruleValue(cls);
        EXPECT_EQ(name.find("__"), std::string::npos);
        const EOVKType type = OVKUtils::stringToOVKType(name);
        // An unknown name would make every following check meaningless, so this stops the test.
        ASSERT_NE(type, EOVKType::UNKNOWN);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(type), value);
        EXPECT_EQ(static_cast<int>(type), value);
        EXPECT_EQ(OVKUtils::valueToOVKType(value), type);
        EXPECT_EQ(OVKUtils::OVKTypeToString(type), name);
        values.insert(value);
        enumNames.insert(name);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
        // The factory may return null; only the classes it does build are checked for a single
        // owner, their reported type and their type name.
        if (auto o = OVKUtils::createElementFromType(type)) {
            EXPECT_EQ(o.use_count(), 1);
            EXPECT_EQ(o->getOVKType(), type);
            const std::string typeName = o->getTypeName();
            // Value types drop "_Type"; the nested text-only elements give their own name alone.
            const bool textOnly = typeName.rfind("Inline", 0) == 0 && cls.size() > typeName.size() &&
                                  cls.compare(cls.size() - typeName.size() - 2, std::string::npos, "::" + typeName) == 0;
            EXPECT_TRUE(typeName == cls || typeName + "_Type" == cls || textOnly) << typeName;
        }
    }
    // 559 distinct values means no two classes share the three digest bytes, so valueToOVKType is
    // unambiguous.
    EXPECT_EQ(values.size(), 559u);
    EXPECT_EQ(enumNames.size(), 559u);
    EXPECT_EQ(smallest, 0x005AB3);
    EXPECT_EQ(largest, 0xFFC76B);
}

TEST(Registry, UnknownNamesAndValues) {
    EXPECT_EQ(OVKUtils::stringToOVKType("UNKNOWN"), EOVKType::UNKNOWN);
    EXPECT_EQ(OVKUtils::OVKTypeToString(EOVKType::UNKNOWN), "UNKNOWN");
    EXPECT_EQ(OVKUtils::OVKTypeToValue(EOVKType::UNKNOWN), 0);
    EXPECT_EQ(OVKUtils::valueToOVKType(0), EOVKType::UNKNOWN);
    // Lookup is exact: case, surrounding spaces and a trailing NUL kept in the 11-character string
    // all give UNKNOWN.
    const std::string names[] = {"instrument", "Instrument", " INSTRUMENT", "INSTRUMENT ", "", std::string("INSTRUMENT\0", 11)};
    for (const std::string& name : names)
        EXPECT_EQ(OVKUtils::stringToOVKType(name), EOVKType::UNKNOWN) << name;
    EXPECT_EQ(OVKUtils::stringToOVKType("INSTRUMENT"), EOVKType::INSTRUMENT);
    // 0x3EDB25 + 0x1000000 has INSTRUMENT's low 24 bits, so this shows lookup compares the full
    // value rather than a mask. The casts feed out-of-registry enumerators to every conversion and
    // to the factory.
    for (int v : {1, -1, 0x3EDB25 + 0x1000000, 0x1000000, 0xFFFFFF, INT_MAX, INT_MIN}) {
        EXPECT_EQ(OVKUtils::valueToOVKType(v), EOVKType::UNKNOWN) << v;
        EXPECT_EQ(OVKUtils::OVKTypeToString(static_cast<EOVKType>(v)), "UNKNOWN");
        EXPECT_EQ(OVKUtils::OVKTypeToValue(static_cast<EOVKType>(v)), 0);
        EXPECT_EQ(OVKUtils::createElementFromType(static_cast<EOVKType>(v)), nullptr);
    }
    EXPECT_EQ(OVKUtils::valueToOVKType(0x3EDB25), EOVKType::INSTRUMENT);
    EXPECT_EQ(OVKUtils::createElementFromType(EOVKType::UNKNOWN), nullptr);
}

// Two calls for the same type must give two objects: an entry added to the first leaves the
// second's list empty.
TEST(Registry, FactoryMakesFreshObjectsOfTheVeryClass) {
    auto a = OVKUtils::createElementFromType(EOVKType::MAP_TYPE);
    auto b = OVKUtils::createElementFromType(EOVKType::MAP_TYPE);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    Map_Type::fromBase(a)->addToM_List(std::make_shared<Map_Type::InlineM>(), false);
    EXPECT_TRUE(Map_Type::fromBase(b)->getM_List().empty());
    auto id = LSID_Type::fromBase(OVKUtils::createElementFromType(EOVKType::LSID_TYPE));
    ASSERT_NE(id, nullptr);
    // The value type reports its name without "_Type", and a new object holds an empty text.
    EXPECT_EQ(id->getTypeName(), "LSID");
    EXPECT_EQ(id->get(), "");
    for (EOVKType t : {EOVKType::REFERENCE_TYPE, EOVKType::LSID_TYPE, EOVKType::MAP_TYPE_INLINE_M,
                       EOVKType::UNITS_LENGTH_TYPE, EOVKType::COLOR_TYPE, EOVKType::DESCRIPTION})
        EXPECT_NE(OVKUtils::createElementFromType(t), nullptr) << OVKUtils::OVKTypeToString(t);
}

// The class list that the fuzz targets and whole-library tests go over: every class of the
// registry once, in enumeration order, each the class the factory makes for its enumerator.
namespace {
// One row per class, produced by OVK_FOR_EACH_CLASS with the C++ class and its enumerator.
struct Listed {
    EOVKType type;
    const char* cpp;
    EOVKType (*reported)();
    bool (*madeByFactory)();
};
template <class C>
EOVKType reported() {
    // Default-constructs C and asks its type, so each class must be default-constructible.
    return C().getOVKType();
}
template <class C>
bool madeByFactory() {
    // Holds for an object of C or of a class derived from C.
    return std::dynamic_pointer_cast<C>(OVKUtils::createElementFromType(C().getOVKType())) != nullptr;
}
// #C stringizes the class so failure messages name it.
#define OVK_LISTED(C, E) {EOVKType::E, #C, &reported<C>, &madeByFactory<C>},
const Listed kListed[] = {OVK_FOR_EACH_CLASS(OVK_LISTED)};
#undef OVK_LISTED
}  // namespace

// Rows are compared with registry names by position, so the class list must keep enumeration
// order.
TEST(Registry, ClassListCoversTheRegistry) {
    const std::vector<std::string> names = classNames();
    ASSERT_EQ(std::size(kListed), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const Listed& l = kListed[i];
        EXPECT_EQ(OVKUtils::OVKTypeToString(l.type), ruleName(names[i])) << names[i];
        EXPECT_EQ(l.reported(), l.type) << l.cpp;
        EXPECT_TRUE(l.madeByFactory()) << l.cpp;
    }
}

TEST(Registry, Version) {
    EXPECT_EQ(OVKUtils::getVersion(), "Merivant OVK v1.4.5");
    // Checks the length separately so added characters fail even if a prefix matched.
    EXPECT_EQ(OVKUtils::getVersion().size(), 19u);
}
