// Contrast and spatial-filter apertures: dark-field stops, phase and Varel rings, Hoffman
// plates, masking plates and diffraction gratings, the settings of masking plates and gratings,
// and the aperture enumerations.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/DarkFieldStop.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DiffractionGrating.h>
#include <merivant/ovk/DiffractionGratingSettings.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/GenericOpticalApertureSettings.h>
#include <merivant/ovk/HoffmanPlate.h>
#include <merivant/ovk/HoffmanPlateSlitDesign_Type.h>
#include <merivant/ovk/IrisDiaphragm.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MaskingPlate.h>
#include <merivant/ovk/ModulationModeList_Type.h>
#include <merivant/ovk/MaskingPlateFunction_Type.h>
#include <merivant/ovk/MaskingPlateSettings.h>
#include <merivant/ovk/OpticalAperture_Type.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalApertureSettings_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PhaseRing.h>
#include <merivant/ovk/PhaseRingNumber_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/Shutter.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/VarelRing.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <tuple>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::number;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;
using ovktest::values;
using Names = std::vector<std::string>;

namespace {

// Used where only part of a writer's output or an error message is pinned, so the rest of the text
// may change without failing the test. An empty `part` always matches, since searching for an
// empty string finds it at position 0.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// These are the three maker attributes, in the exact order and quoting the writer emits, so
// expectations can be built by string concatenation. The values must stay in step with
// `setRequired` and with `makerAttrs` in the ordering test.
const std::string kMakerAttrs = "Manufacturer=\"Acme\" Model=\"X1\" CatalogNumber=\"42\"";
// ID comes after the maker triple. The prefix is exact only while no LotNumber is set, because the
// writer puts LotNumber between CatalogNumber and ID, as the dark-field and Hoffman expectations
// show.
const std::string kRequiredAttrs = kMakerAttrs + " ID=\"Lens:1\"";
// These are the sub-element type names, in order, that the base and each aperture kind report.
// They are compared by whole-vector equality, so both order and count matter.
const Names kApertureSub = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};

// The attributes that every aperture kind needs to be written with validation.
template <class T>
void setRequired(T& o) {
    // Every setter is called with the check on, so a value the types refuse would throw here
    // rather than surface later in a writer test. The four values produce exactly
    // `kRequiredAttrs`.
    o.setManufacturer("Acme", true);
    o.setModel("X1", true);
    o.setCatalogNumber("42", true);
    o.setID(value<LensID_Type>("Lens:1"), true);
}

// The reference is built through its JSON reader instead of a setter. `id` is spliced into the
// JSON text unescaped, so it must contain no quote or backslash.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->fromJsonString("{\"ID\":\"" + id + "\"}", true);
    return r;
}

// A map annotation complete enough to be written with validation.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto m = std::make_shared<MapAnnotation>();
    // ID and Namespace are both given, which is what lets the annotation be written with
    // validation inside an aperture. `kMapXml` is the exact text this object writes, and it is
    // embedded in parent expectations indented by two spaces.
    m->fromJsonString(R"({"ID":"Annotation:m","Namespace":"n"})", true);
    return m;
}
const std::string kMapXml = "<MapAnnotation ID=\"Annotation:m\" Namespace=\"n\" />";

// Whether the classes of `actual` that `order` names come in that order, and every class of
// `built` is there: the classes of other subsystems join the lists as they are built.
::testing::AssertionResult inRelativeOrder(const Names& actual, const Names& order, const Names& built) {
    // `i` only moves forward through `order`, and each name of `actual` that `order` contains must
    // be found at or after `i`. Names that `order` does not know are skipped. For example, with
    // actual {A, X, C, B} and order {A, B, C}: A matches at 0, so i=1; X is skipped; C is found at
    // 2, so i=3; B then runs off the end and fails. A name repeated in `actual` fails the same way
    // on its second occurrence.
    size_t i = 0;
    for (const auto& a : actual) {
        if (std::find(order.begin(), order.end(), a) == order.end()) continue;
        while (i < order.size() && order[i] != a) ++i;
        if (i == order.size()) return ::testing::AssertionFailure() << a << " is out of order";
        ++i;
    }
    // This second pass requires only the names of `built` to be present. A name that is in `order`
    // but not in `built` may be absent without failing.
    for (const auto& b : built)
        if (std::find(actual.begin(), actual.end(), b) == actual.end())
            return ::testing::AssertionFailure() << b << " is missing";
    return ::testing::AssertionSuccess();
}

// A new object read from `xml`, checked to write the same text again.
template <class T>
std::shared_ptr<T> readBack(const std::string& xml, bool validate) {
    // A fresh object is used so that no member left over from an earlier read can leak into the
    // comparison. `EXPECT_EQ` is non-fatal, so the object is returned even on a mismatch and
    // callers go on checking its fields.
    auto back = std::make_shared<T>();
    back->fromXmlString(xml, validate);
    EXPECT_EQ(back->toXmlString(validate), xml);
    return back;
}

std::string externalHref(const std::shared_ptr<FileAnnotation_Type>& f) {
    // This follows the BinaryFile, then its choice, then the External branch without null checks.
    // The callers use it only on profile files that the JSON reader built from a bare path, which
    // the test expects to hold an External.
    return f->getBinaryFile()->getbinaryfile_choice()->asExternal()->gethref();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(ApertureEnumerations, ValueSetsAndChecks) {
    // `className` is the C++ class name and `typeName` is the XML name the object reports. `set`
    // stores a text with or without the check and returns what the writer then emits.
    struct Case {
        std::string className, typeName;
        Names values, accepted, rejected;
        std::function<std::string(const std::string&, bool)> set;  // the stored text
    };
    // The prototype is used only for its type through `decltype`. Each call builds a new default
    // object, so cases and texts share no state. Writing with the check on still returns a refused
    // text that was stored unchecked, which means the writer does not recheck enumerations.
    auto setter = [](auto proto) {
        return [](const std::string& t, bool v) {
            decltype(proto) o;
            o.set(t, v);
            return o.toXmlString(true);
        };
    };
    // The rejected texts show that matching is exact: a different spelling, a different case, a
    // trailing space and the empty text are all refused.
    const Case cases[] = {
        {"HoffmanPlateSlitDesign_Type", HoffmanPlateSlitDesign_Type().getXMLName(), values<HoffmanPlateSlitDesign_Type>(),
         {"Center", "Offset", "Other"}, {"Centre", "center", "Center ", ""}, setter(HoffmanPlateSlitDesign_Type())},
        {"MaskingPlateFunction_Type", MaskingPlateFunction_Type().getXMLName(), values<MaskingPlateFunction_Type>(),
         {"FourierFilter", "PhaseMask", "Other"}, {"Fourier Filter", "phasemask", "PhaseMask "},
         setter(MaskingPlateFunction_Type())},
        {"PhaseRingNumber_Type", PhaseRingNumber_Type().getXMLName(), values<PhaseRingNumber_Type>(),
         {"PhL", "Ph1", "Ph4"}, {"Other", "ph1", "PH1", "Ph5", "Ph 1", "phl"}, setter(PhaseRingNumber_Type())},
    };
    // These lists are sorted by byte value, not given in declaration order. That is why "Other"
    // falls between "FourierFilter" and "PhaseMask", and why "Ph1" to "Ph4" precede "PhL".
    const Names expected[] = {
        {"Center", "Offset", "Other"},
        {"FourierFilter", "Other", "PhaseMask"},
        {"Ph1", "Ph2", "Ph3", "Ph4", "PhL"},  // digits sort before capitals
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.values, expected[i]);
        // The XML name is the class name with its five-character "_Type" suffix cut off. For
        // example, "PhaseRingNumber_Type" has 20 characters, and its first 15 give
        // "PhaseRingNumber".
        EXPECT_EQ(c.typeName, c.className.substr(0, c.className.size() - 5));
        for (const auto& t : c.accepted) EXPECT_EQ(c.set(t, true), t);
        for (const auto& t : c.rejected) {
            // The message uses the full class name, suffix included. The failure is raised by the
            // setter itself when the check is on.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.set(t, true); }),
                      "Invalid " + c.className + " value: " + t);
            EXPECT_EQ(c.set(t, false), t);  // stored and written back unchanged
        }
    }
    // None of the three enumerations carries a text pattern, so only their value lists decide what
    // is accepted.
    EXPECT_TRUE(HoffmanPlateSlitDesign_Type::getPattern().empty());
    EXPECT_TRUE(MaskingPlateFunction_Type::getPattern().empty());
    EXPECT_TRUE(PhaseRingNumber_Type::getPattern().empty());
    EXPECT_EQ(PhaseRingNumber_Type().getTypeName(), "PhaseRingNumber");
}

namespace {

// The text, JSON and file forms of an enumeration, with one allowed and one refused value.
template <class T>
void checkEnumerationForms(const std::string& className, const std::string& good, const std::string& bad) {
    SCOPED_TRACE(className);
    T e;
    // A default enumeration holds the empty text and writes nothing at all, not even the XML
    // declaration; the file written later contains only the value.
    EXPECT_EQ(e.get(), "");
    EXPECT_EQ(e.toXmlString(true), "");
    // Assigning a string checks it, as the refused assignment that follows shows. A failed
    // assignment leaves the previous value in place.
    e = good;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e = bad; }), "Invalid " + className + " value: " + bad);
    EXPECT_EQ(static_cast<std::string>(e), good);  // kept after the failure
    std::ostringstream os;
    os << e;
    EXPECT_EQ(os.str(), good);
    // The XML reader of an enumeration refuses a bad text only with the flag. Without it, the text
    // is stored as read.
    EXPECT_THROW(e.fromXmlString(bad, true), MerivantOVKValidationException);
    e.fromXmlString(bad, false);
    EXPECT_EQ(e.get(), bad);

    // The JSON form is a quoted string. A JSON null leaves the current value, and a refused value
    // under the flag also leaves it.
    e.fromJsonString("\"" + good + "\"", true);
    EXPECT_EQ(e.get(), good);
    e.fromJsonString("null", true);
    EXPECT_EQ(e.get(), good);
    EXPECT_THROW(e.fromJsonString("\"" + bad + "\"", true), MerivantOVKValidationException);
    EXPECT_EQ(e.get(), good);
    // Non-string JSON values fail with the JSON library's type error even without the flag; only
    // the start of the message is matched.
    EXPECT_TRUE(hasText(typeError([&] { e.fromJsonString("2", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { e.fromJsonString("[\"x\"]", false); }), "type must be string, but is array"));
    // Unquoted text is not valid JSON, so the parse error is wrapped with a prefix naming the
    // class. `rfind(prefix, 0) == 0` is a starts-with test.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { e.fromJsonString(good, false); })
                  .rfind("Failed to parse JSON in " + className + ": ", 0),
              0u);
    EXPECT_EQ(e.get(), good);

    // `TempDir` gives a scratch directory for the file forms. The written file holds exactly the
    // bare value, with no declaration.
    ovktest::TempDir dir;
    e.toXmlFile(dir.file("e.txt"), true);
    EXPECT_EQ(ovktest::readText(dir.file("e.txt")), good);
    T back;
    back.fromXmlFile(dir.file("e.txt"), true);
    EXPECT_EQ(back.get(), good);
    // A JSON file read without the flag stores the refused text, just as the string reader does.
    ovktest::writeText(dir.file("e.json"), "\"" + bad + "\"");
    back.fromJsonFile(dir.file("e.json"), false);
    EXPECT_EQ(back.get(), bad);
    // Opening failures carry only the path, for both readers and for the writer. Writing into a
    // missing directory counts as a failure to open.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("none"), false); }),
              "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none"), false); }),
              "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.toXmlFile(dir.file("no/such/dir"), false); }),
              "Failed to open " + dir.file("no/such/dir"));

    // `fromBase` returns the same pointer when the object has the requested type and null for an
    // unrelated class such as a phase ring.
    auto held = std::make_shared<T>();
    EXPECT_EQ(T::fromBase(held), held);
    EXPECT_EQ(T::fromBase(std::make_shared<PhaseRing>()), nullptr);
    EXPECT_TRUE(held->getChildren().empty());
    EXPECT_TRUE(held->getSubElements().empty());
}

}  // namespace

// Each enumeration is run through every form, with one accepted value and one refused value.
TEST(ApertureEnumerations, TextJsonAndFileForms) {
    checkEnumerationForms<HoffmanPlateSlitDesign_Type>("HoffmanPlateSlitDesign_Type", "Offset", "Centre");
    checkEnumerationForms<MaskingPlateFunction_Type>("MaskingPlateFunction_Type", "FourierFilter", "Fourier Filter");
    checkEnumerationForms<PhaseRingNumber_Type>("PhaseRingNumber_Type", "Ph2", "Other");
}

// The factory makes every class under its enumerator; the element classes and enumerations
// give one name for both queries.
TEST(ContrastApertures, Factory) {
    // The enumerations appear under their names without the "_Type" suffix. Their type name and
    // XML name therefore match, just as the element classes' names do.
    const std::pair<EOVKType, const char*> cases[] = {
        {EOVKType::DARK_FIELD_STOP, "DarkFieldStop"},
        {EOVKType::PHASE_RING, "PhaseRing"},
        {EOVKType::VAREL_RING, "VarelRing"},
        {EOVKType::HOFFMAN_PLATE, "HoffmanPlate"},
        {EOVKType::MASKING_PLATE, "MaskingPlate"},
        {EOVKType::MASKING_PLATE_SETTINGS, "MaskingPlateSettings"},
        {EOVKType::DIFFRACTION_GRATING, "DiffractionGrating"},
        {EOVKType::DIFFRACTION_GRATING_SETTINGS, "DiffractionGratingSettings"},
        {EOVKType::HOFFMAN_PLATE_SLIT_DESIGN_TYPE, "HoffmanPlateSlitDesign"},
        {EOVKType::MASKING_PLATE_FUNCTION_TYPE, "MaskingPlateFunction"},
        {EOVKType::PHASE_RING_NUMBER_TYPE, "PhaseRingNumber"},
    };
    for (const auto& [type, name] : cases) {
        SCOPED_TRACE(name);
        // The factory returns a base pointer. `ASSERT_NE` inside the loop ends the whole test on a
        // null result, not just that iteration.
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getTypeName(), name);
        EXPECT_EQ(o->getXMLName(), name);
        EXPECT_EQ(o->getOVKType(), type);
    }
    // This pins the numeric value the enumerator maps to, so any renumbering of the enumerators is
    // caught here.
    EXPECT_EQ(OVKUtils::OVKTypeToValue(EOVKType::PHASE_RING), 0x066994);
    // The string lookup takes the enumerator's spelled name in upper snake case, not the class or
    // XML name.
    EXPECT_EQ(OVKUtils::stringToOVKType("MASKING_PLATE_SETTINGS"), EOVKType::MASKING_PLATE_SETTINGS);
}

// ---------------------------------------------------------------------------------------
// The frame shared by every kind

namespace {

// This is a type-erased handle on one class, so a single loop can drive every kind through the
// same checks. Each function takes the common base and casts it back to the concrete class.
struct Kind {
    std::string name;
    std::function<std::shared_ptr<OVKBaseClass>()> make;
    std::function<void(OVKBaseClass&, const std::string&, bool)> fromXml, fromJson;
    std::function<std::string(const OVKBaseClass&, bool)> toXml;
};

template <class T>
Kind kind(const std::string& name) {
    // `static_cast` does no check, so each lambda must receive only an object made by the same
    // Kind's `make`. Every loop in this file keeps to that by pairing `k.make()` with `k`'s own
    // functions.
    return Kind{name, [] { return std::make_shared<T>(); },
                [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<T&>(o).fromXmlString(t, v); },
                [](OVKBaseClass& o, const std::string& t, bool v) { static_cast<T&>(o).fromJsonString(t, v); },
                [](const OVKBaseClass& o, bool v) { return static_cast<const T&>(o).toXmlString(v); }};
}

// These are the six aperture kinds. Each of them derives from `OpticalAperture_Type`, which the
// `dynamic_cast` in the JSON-frame test requires.
const Kind kApertureKinds[] = {
    kind<DarkFieldStop>("DarkFieldStop"), kind<PhaseRing>("PhaseRing"),
    kind<VarelRing>("VarelRing"),         kind<HoffmanPlate>("HoffmanPlate"),
    kind<MaskingPlate>("MaskingPlate"),   kind<DiffractionGrating>("DiffractionGrating"),
};
// These are the two settings kinds, both derived from `OpticalApertureSettings_Type`.
const Kind kSettingsKinds[] = {kind<MaskingPlateSettings>("MaskingPlateSettings"),
                               kind<DiffractionGratingSettings>("DiffractionGratingSettings")};

}  // namespace

TEST(ContrastApertures, ParseFailuresNameTheElement) {
    // The aperture and settings kinds are joined into one vector of eight, so that every parse
    // failure is checked for all of them.
    std::vector<Kind> all(std::begin(kApertureKinds), std::end(kApertureKinds));
    all.insert(all.end(), std::begin(kSettingsKinds), std::end(kSettingsKinds));
    for (const Kind& k : all) {
        SCOPED_TRACE(k.name);
        auto o = k.make();
        const std::string xml = "Failed to parse XML in " + k.name + ": ";
        // Every XML failure is reported as "Failed to parse XML in <name>: " followed by the
        // parser's own text. This holds for a truncated tag read without the flag and for empty
        // input read with it.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*o, "<X", false); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*o, "", true); }), xml + "No document element found");
        // Any root other than the kind's own name is refused, including the base names, an
        // unrelated element and an unknown tag.
        for (const char* root : {"OpticalAperture", "OpticalApertureSettings", "Shutter", "X"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromXml(*o, std::string("<") + root + "/>", false); }),
                      xml + "root element should be " + k.name + " but is " + root);
        // Only the prefix is compared, because the text after it comes from the JSON parser.
        // "1e999" lies beyond the double range, and it is refused like the syntax errors.
        for (const char* json : {"{", "", "nul", "{\"a\"}", "[1,]", "1e999"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { k.fromJson(*o, json, false); })
                          .rfind("Failed to parse JSON in " + k.name + ": ", 0),
                      0u)
                << json;
        // After all the failed reads, the object is still empty: without the check it writes a
        // bare element, and it has no children.
        EXPECT_EQ(k.toXml(*o, false), kDecl + "<" + k.name + " />\n");
        EXPECT_EQ(o->getTypeName(), k.name);
        EXPECT_TRUE(o->getChildren().empty());
    }
}

// The root is checked before anything is read; null reads nothing, not even the base; another
// value that is not an object reaches only the base, which empties its lists.
TEST(ContrastApertures, RootCheckAndJsonFrameOfTheApertureKinds) {
    for (const Kind& k : kApertureKinds) {
        SCOPED_TRACE(k.name);
        auto o = k.make();
        // The reference form of `dynamic_cast` throws `std::bad_cast` on a mismatch, so this also
        // asserts that every aperture kind derives from `OpticalAperture_Type`.
        auto& a = dynamic_cast<OpticalAperture_Type&>(*o);
        a.setManufacturer("old", true);
        a.addToMapAnnotation_List(mapAnnotation(), true);
        // The sibling root is chosen so that it never equals the kind's own name: VarelRing is
        // given PhaseRing, and every other kind is given VarelRing.
        for (const std::string& other : {std::string("OpticalAperture"), std::string(k.name == "VarelRing" ? "PhaseRing" : "VarelRing")})
            EXPECT_THROW(k.fromXml(*o, "<" + other + " Manufacturer=\"new\"/>", false), MerivantOVKException);
        // A separate temporary base object is used here, and its result is discarded. It only
        // shows that the base reader accepts the derived root, while the derived reader above
        // refused foreign roots.
        OpticalAperture_Type().fromXmlString("<" + k.name + " Manufacturer=\"new\"/>", false);  // the base takes any root
        // Manufacturer and the map list are unchanged, so the root is checked before the base
        // reads anything.
        EXPECT_EQ(a.getManufacturer(), "old");
        EXPECT_EQ(a.getMapAnnotation_List().size(), 1u);

        k.fromJson(*o, "null", true);
        EXPECT_EQ(a.getManufacturer(), "old");
        EXPECT_EQ(a.getMapAnnotation_List().size(), 1u);
        // A value that is neither null nor an object runs the base, which clears its lists but
        // reads no keys, so Manufacturer stays "old".
        k.fromJson(*o, R"([{"Manufacturer":"new"}])", true);
        EXPECT_EQ(a.getManufacturer(), "old");
        EXPECT_TRUE(a.getMapAnnotation_List().empty());

        // The inherited keys, the annotation short form among them, are read by the base.
        k.fromJson(*o, R"({"Manufacturer":"new","ID":"Lens:7","OuterDiameter":2,"Annotation":"lab/a/1"})", true);
        // The worked example shows the short form "lab/a/1" yielding the reference ID
        // "Annotation:a/1".
        EXPECT_EQ(a.getManufacturer(), "new");
        EXPECT_EQ(a.getID()->get(), "Lens:7");
        EXPECT_EQ(a.getOuterDiameter(), 2.f);
        EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:a/1");
        // A short form without a slash, such as "na", leaves the earlier reference in place.
        k.fromJson(*o, R"({"Annotation":"na"})", true);
        EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:a/1");
        // When both keys are given, the explicit AnnotationRef object decides the reference over
        // the short form.
        k.fromJson(*o, R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:z"}})", true);
        EXPECT_EQ(a.getAnnotationRef()->getID()->get(), "Annotation:z");
    }
}

TEST(ContrastApertures, RootCheckAndJsonFrameOfTheSettingsKinds) {
    for (const Kind& k : kSettingsKinds) {
        SCOPED_TRACE(k.name);
        auto o = k.make();
        auto& s = dynamic_cast<OpticalApertureSettings_Type&>(*o);
        s.setID(value<OpticalApertureID_Type>("OpticalAperture:old"), true);
        s.addToMapAnnotation_List(mapAnnotation(), true);
        // An empty profile file is added so that the test can see whether the JSON frame clears
        // this list too.
        s.addToTransmittanceProfileFile_List(std::make_shared<TransmittanceProfileFile>(), true);
        // The sibling settings name is chosen so that it never equals the kind's own name.
        const std::string other = k.name == "MaskingPlateSettings" ? "DiffractionGratingSettings" : "MaskingPlateSettings";
        // The aperture root DiffractionGrating is refused by the grating's settings as well, and
        // no refused root reaches the ID.
        for (const std::string& root : {std::string("OpticalApertureSettings"), other, std::string("DiffractionGrating")})
            EXPECT_THROW(k.fromXml(*o, "<" + root + " ID=\"OpticalAperture:new\"/>", false), MerivantOVKException);
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:old");

        k.fromJson(*o, "null", true);  // the base would empty its four lists
        EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
        EXPECT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
        // A non-null value that is not an object reaches the base, which empties its lists but
        // keeps the ID it had.
        k.fromJson(*o, "[1]", true);
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:old");
        EXPECT_TRUE(s.getMapAnnotation_List().empty());
        EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());

        // The profile files come as paths, the range settings as objects.
        k.fromJson(*o, R"({"ID":"OpticalAperture:2","TransmittanceProfileFile":"spec.pdf","ReflectanceProfileFile":"r.csv",
                           "TransmissionWavelengthRangeSettings":[{"CutOn":1},{"CutOn":2}]})",
                   true);
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
        // Each path string becomes one file annotation. The test expects one exact generated ID
        // for it, so the reader must produce the same ID on every run.
        ASSERT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
        const auto t = s.getTransmittanceProfileFile_List()[0];
        EXPECT_EQ(t->getID()->get(), "Annotation:8d20989f-39ea-42df-bf29-6d197442b573");
        // The path ends up as the href of an External binary file inside the annotation.
        EXPECT_EQ(externalHref(t), "spec.pdf");
        ASSERT_EQ(s.getReflectanceProfileFile_List().size(), 1u);
        EXPECT_EQ(externalHref(s.getReflectanceProfileFile_List()[0]), "r.csv");
        // Each range object in the array becomes its own list entry, so two objects give two
        // entries.
        EXPECT_EQ(s.getTransmissionWavelengthRangeSettings_List().size(), 2u);
        EXPECT_TRUE(hasText(typeError([&] { k.fromJson(*o, R"({"TransmittanceProfileFile":["a"]})", false); }),
                            "type must be string, but is array"));
        // An ID without a colon is refused when read with the flag, and the earlier ID is kept.
        EXPECT_THROW(k.fromJson(*o, R"({"ID":"nocolon"})", true), MerivantOVKValidationException);
        EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
    }
}

// With the flag set the writer and the XML reader check the required attributes in order: the
// bases' first, with the bases' element names, then the kind's own.
TEST(ContrastApertures, RequiredAttributesInOrder) {
    // The base checks report the element names ManufacturerSpec and OpticalAperture, not the
    // kind's own name, and they report them in this order.
    const std::string base[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                "Attribut Model in ManufacturerSpec is required",
                                "Attribut CatalogNumber in ManufacturerSpec is required",
                                "Attribut ID in OpticalAperture is required"};
    struct Case {
        Kind kind;
        // The kind's own steps: the setter that satisfies the writer, the writer's message before
        // it, the attribute that satisfies the reader, and the reader's message before it.
        std::vector<std::tuple<std::function<void(OVKBaseClass&)>, std::string, std::string, std::string>> steps;
    };
    // The setters are listed in the same order as the base messages, so the step built from
    // position i answers message i.
    const std::function<void(OVKBaseClass&)> maker[] = {
        [](OVKBaseClass& o) { dynamic_cast<OpticalAperture_Type&>(o).setManufacturer("Acme", true); },
        [](OVKBaseClass& o) { dynamic_cast<OpticalAperture_Type&>(o).setModel("X1", true); },
        [](OVKBaseClass& o) { dynamic_cast<OpticalAperture_Type&>(o).setCatalogNumber("42", true); },
        [](OVKBaseClass& o) { dynamic_cast<OpticalAperture_Type&>(o).setID(value<LensID_Type>("Lens:1"), true); },
    };
    // Each snippet starts with a space so the snippets can be appended one after another to the
    // element text.
    const std::string makerAttrs[] = {" Manufacturer=\"Acme\"", " Model=\"X1\"", " CatalogNumber=\"42\"", " ID=\"Lens:1\""};
    using Step = std::tuple<std::function<void(OVKBaseClass&)>, std::string, std::string, std::string>;
    // These adapters wrap a typed setter into one that takes the common base. The `dynamic_cast`
    // throws if it is given the wrong kind.
    auto mask = [](auto f) { return [f](OVKBaseClass& o) { f(dynamic_cast<MaskingPlate&>(o)); }; };
    auto grating = [](auto f) { return [f](OVKBaseClass& o) { f(dynamic_cast<DiffractionGrating&>(o)); }; };
    // DarkFieldStop, VarelRing and HoffmanPlate add no required attribute of their own, PhaseRing
    // adds one, MaskingPlate four and DiffractionGrating two.
    const Case cases[] = {
        {kind<DarkFieldStop>("DarkFieldStop"), {}},
        {kind<VarelRing>("VarelRing"), {}},
        {kind<HoffmanPlate>("HoffmanPlate"), {}},
        {kind<PhaseRing>("PhaseRing"),
         {Step{[](OVKBaseClass& o) { dynamic_cast<PhaseRing&>(o).setPhaseNumber(value<PhaseRingNumber_Type>("Ph1"), true); },
               "Attribut PhaseNumber in PhaseRing is required", " PhaseNumber=\"Ph1\"",
               "Attribut PhaseNumber in PhaseRing is required"}}},
        {kind<MaskingPlate>("MaskingPlate"),
         {Step{mask([](MaskingPlate& m) { m.setFunction(value<MaskingPlateFunction_Type>("PhaseMask"), true); }),
               "Attribut Function in MaskingPlate is required", " Function=\"PhaseMask\"",
               "Attribut Function in MaskingPlate is required"},
          Step{mask([](MaskingPlate& m) { m.setExcitation(false, true); }), "Attribut Excitation in MaskingPlate is required",
               " Excitation=\"false\"", "Attribut Excitation in MaskingPlate is required"},
          Step{mask([](MaskingPlate& m) { m.setApertureSize(2, true); }), "Attribut ApertureSize in MaskingPlate is required",
               " ApertureSize=\"2\"", "Attribut ApertureSize in MaskingPlate is required"},
          // The writer names the member, the reader the attribute.
          Step{mask([](MaskingPlate& m) { m.setApertureNr_(4, true); }), "Attribut ApertureNr_ in MaskingPlate is required",
               " ApertureNr.=\"4\"", "Attribut ApertureNr. in MaskingPlate is required"}}},
        {kind<DiffractionGrating>("DiffractionGrating"),
         {Step{grating([](DiffractionGrating& g) { g.setPeriod(0.5f, true); }), "Attribut Period in DiffractionGrating is required",
               " Period=\"0.5\"", "Attribut Period in DiffractionGrating is required"},
          Step{grating([](DiffractionGrating& g) { g.setSpatialFrequency(1200, true); }),
               "Attribut SpatialFrequency in DiffractionGrating is required", " SpatialFrequency=\"1200\"",
               "Attribut SpatialFrequency in DiffractionGrating is required"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        // `o` is filled by the setters for the writer checks, while `reader` only ever receives
        // text. The two objects never share state.
        auto o = c.kind.make();
        auto reader = c.kind.make();
        std::string attrs;
        std::vector<Step> steps;
        // The four base steps always come first, then the kind's own steps, matching the order the
        // checks are made in.
        for (int i = 0; i < 4; ++i) steps.emplace_back(maker[i], base[i], makerAttrs[i], base[i]);
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        // Before each step's setter runs, the checking writer must fail with exactly that step's
        // message. This proves that every earlier attribute is already satisfied and that this one
        // is the first missing. For PhaseRing, after the four base steps the writer names
        // PhaseNumber.
        for (const auto& [set, writerMessage, attr, readerMessage] : steps) {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.kind.toXml(*o, true); }), writerMessage);
            // The text has no declaration and only the attributes gathered so far. The reader must
            // name the same first missing attribute as the writer.
            const std::string text = "<" + c.kind.name + attrs + "/>";
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.kind.fromXml(*reader, text, true); }), readerMessage);
            // Without the flag, neither direction requires anything, whatever is still missing.
            EXPECT_NO_THROW(c.kind.fromXml(*reader, text, false));
            EXPECT_NO_THROW(c.kind.toXml(*o, false));
            set(*o);
            attrs += attr;
        }
        const std::string written = c.kind.toXml(*o, true);
        // Once complete, the checking writer starts with the declaration, the required attributes
        // and the defaulted OuterDiameterUnit="mm".
        EXPECT_EQ(written.rfind(kDecl + "<" + c.kind.name + " " + kRequiredAttrs + " OuterDiameterUnit=\"mm\"", 0), 0u) << written;
        // Reading the checked output and writing it again must reproduce it exactly, defaults
        // included.
        c.kind.fromXml(*reader, written, true);
        EXPECT_EQ(c.kind.toXml(*reader, true), written);
        // The JSON reader checks nothing.
        EXPECT_NO_THROW(c.kind.fromJson(*c.kind.make(), "{}", true));
    }
}

// ---------------------------------------------------------------------------------------
// Dark-field stops

TEST(DarkFieldStop, ExactXmlAndUnitDefault) {
    DarkFieldStop d;
    setRequired(d);
    // With the flag, both unit attributes are written as "mm" even though no diameter is set.
    // Without it, no default is written at all.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<DarkFieldStop " + kRequiredAttrs +
                                       " OuterDiameterUnit=\"mm\" CenterStopDiameterUnit=\"mm\" />\n");
    EXPECT_EQ(d.toXmlString(false), kDecl + "<DarkFieldStop " + kRequiredAttrs + " />\n");

    // The attributes are set in an order different from the one the writer emits. The expected
    // text shows that the writer's fixed order wins: LotNumber before ID, and the map annotation
    // before the reference.
    d.setLotNumber("L7", true);
    d.setName(value<Denomination_Type>("stop"), true);
    d.setOpticsHolderPosition("3", true);
    d.setOuterDiameter(20, true);
    d.setOuterDiameterUnit(value<UnitsLength_Type>("cm"), true);
    d.setAnnotationRef(annotationRef("Annotation:1"), true);
    d.addToMapAnnotation_List(mapAnnotation(), true);
    d.setCenterStopDiameter(2.5f, true);
    d.setCenterStopDiameterUnit(value<UnitsLength_Type>("µm"), true);
    const std::string xml = kDecl + "<DarkFieldStop " + kMakerAttrs +
                            " LotNumber=\"L7\" ID=\"Lens:1\" Name=\"stop\" OpticsHolderPosition=\"3\" OuterDiameter=\"20\" "
                            "OuterDiameterUnit=\"cm\" CenterStopDiameter=\"2.5\" CenterStopDiameterUnit=\"µm\">\n  " +
                            kMapXml + "\n  <AnnotationRef ID=\"Annotation:1\" />\n</DarkFieldStop>\n";
    // With every unit set explicitly, the flag no longer changes the output.
    EXPECT_EQ(d.toXmlString(true), xml);
    EXPECT_EQ(d.toXmlString(false), xml);
    auto back = readBack<DarkFieldStop>(xml, true);
    EXPECT_EQ(back->getCenterStopDiameter(), 2.5f);
    EXPECT_EQ(back->getCenterStopDiameterUnit()->get(), "µm");
    EXPECT_EQ(back->getAnnotationRef()->getID()->get(), "Annotation:1");

    // These values are stored without the check, so the negative diameter is accepted too. The
    // output keeps six significant digits: 1/3 becomes 0.333333, and 1e6 is written as 1e+06.
    const std::pair<float, const char*> formats[] = {{1.f / 3, "0.333333"}, {1e6f, "1e+06"}, {-0.5f, "-0.5"}};
    for (const auto& [v, text] : formats) {
        d.setCenterStopDiameter(v, false);
        EXPECT_TRUE(hasText(d.toXmlString(false), std::string("CenterStopDiameter=\"") + text + "\"")) << text;
    }
    // A unit without text is written as it is; an empty pointer leaves the unit absent.
    d.setCenterStopDiameterUnit(std::make_shared<UnitsLength_Type>(), true);
    // An empty unit object is written as an empty attribute whether or not the flag is set, so the
    // writer does not validate the unit's text.
    EXPECT_TRUE(hasText(d.toXmlString(true), "CenterStopDiameterUnit=\"\""));
    EXPECT_TRUE(hasText(d.toXmlString(false), "CenterStopDiameterUnit=\"\""));
    // A null pointer removes the unit. The checking writer then falls back to "mm", while the
    // plain writer omits the attribute.
    d.setCenterStopDiameterUnit(nullptr, true);
    EXPECT_FALSE(d.hasCenterStopDiameterUnit());
    EXPECT_TRUE(hasText(d.toXmlString(true), "CenterStopDiameterUnit=\"mm\""));
    EXPECT_FALSE(hasText(d.toXmlString(false), "CenterStopDiameterUnit"));
    // Getters throw for absent members instead of returning a default. The unit was already
    // removed above, so both getters throw.
    d.resetCenterStopDiameter();
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getCenterStopDiameter(); }), "CenterStopDiameter has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.getCenterStopDiameterUnit(); }), "CenterStopDiameterUnit has no value");

    // The unit is shared with the caller.
    auto unit = value<UnitsLength_Type>("nm");
    d.setCenterStopDiameterUnit(unit, true);
    // The getter returns the very pointer that was set, so changes made through it reach the stop.
    EXPECT_EQ(d.getCenterStopDiameterUnit(), unit);
}

TEST(DarkFieldStop, XmlReading) {
    DarkFieldStop d;
    d.setCenterStopDiameter(9, true);
    d.setCenterStopDiameterUnit(value<UnitsLength_Type>("cm"), true);
    d.fromXmlString("<DarkFieldStop ID=\"Lens:2\" PhaseNumber=\"Ph1\" Design=\"x\"/>", false);  // unknown ones ignored
    // The attributes PhaseNumber and Design from other kinds are ignored here.
    EXPECT_FALSE(d.hasCenterStopDiameter());  // reset by every read
    EXPECT_FALSE(d.hasCenterStopDiameterUnit());
    EXPECT_EQ(d.getID()->get(), "Lens:2");

    // The number is parsed the way `std::stof` does it: leading space is skipped and trailing text
    // is dropped, so " 2.5mm" gives 2.5.
    d.fromXmlString("<DarkFieldStop CenterStopDiameter=\" 2.5mm\" CenterStopDiameterUnit=\"um\"/>", false);
    EXPECT_EQ(d.getCenterStopDiameter(), 2.5f);
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "um");  // unchecked without the flag
    // The base members are reset by every read too, so the ID from the previous text is gone.
    EXPECT_FALSE(d.hasID());
    // Number parse failures escape as the standard exceptions with the message "stof", not wrapped
    // in the library's own exception.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString("<DarkFieldStop CenterStopDiameter=\"abc\"/>", false); }),
              "stof");
    // The diameter was reset before its parse failed, so it is absent rather than still 2.5.
    EXPECT_FALSE(d.hasCenterStopDiameter());
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.fromXmlString("<DarkFieldStop CenterStopDiameter=\"1e39\"/>", false); }),
              "stof");
    // Members are reset one by one as their turn comes. The failing diameter therefore stops the
    // read before the unit is reset, and "um" from the earlier read survives.
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "um");  // not reached

    // With the flag: the base reads first; a refused unit stays absent.
    d.setCenterStopDiameter(4, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString("<DarkFieldStop " + kMakerAttrs + " Name=\"new\" CenterStopDiameter=\"1\"/>", true);
              }),
              "Attribut ID in OpticalAperture is required");
    // The base stores its attributes before checking its required ID, so Manufacturer is already
    // "Acme" when the read fails.
    EXPECT_EQ(d.getManufacturer(), "Acme");
    EXPECT_EQ(d.getCenterStopDiameter(), 4.f);  // own members untouched
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  d.fromXmlString("<DarkFieldStop " + kRequiredAttrs + " CenterStopDiameter=\"1\" CenterStopDiameterUnit=\"um\"/>",
                                  true);
              }),
              "Invalid UnitsLength_Type value: um");
    // The diameter is read before the unit, so it holds the new 1 when the unit is refused.
    EXPECT_EQ(d.getCenterStopDiameter(), 1.f);
    EXPECT_FALSE(d.hasCenterStopDiameterUnit());
}

TEST(DarkFieldStop, JsonReading) {
    DarkFieldStop d;
    d.fromJsonString(R"({"CenterStopDiameter":3,"CenterStopDiameterUnit":"mm"})", true);
    EXPECT_EQ(d.getCenterStopDiameter(), 3.f);
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "mm");
    // JSON reading only sets keys that are present with a non-null value. Nothing is reset, unlike
    // the XML reader.
    d.fromJsonString(R"({"CenterStopDiameter":null,"Name":"n"})", true);  // nothing is reset
    EXPECT_EQ(d.getCenterStopDiameter(), 3.f);
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "mm");
    // A JSON boolean is accepted where a number is expected: true becomes 1.
    d.fromJsonString(R"({"CenterStopDiameter":true})", true);
    EXPECT_EQ(d.getCenterStopDiameter(), 1.f);
    d.fromJsonString(R"({"CenterStopDiameter":-2.25})", true);
    EXPECT_EQ(d.getCenterStopDiameter(), -2.25f);
    // A wrong diameter fails after the base, before the unit.
    EXPECT_TRUE(hasText(typeError([&] {
                            d.fromJsonString(R"({"Name":"m","CenterStopDiameter":"2","CenterStopDiameterUnit":"cm"})", false);
                        }),
                        "type must be number, but is string"));
    // The base's Name is read before the failing diameter, while the unit after the diameter is
    // never reached.
    EXPECT_EQ(d.getName()->get(), "m");
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "mm");
    // A JSON number beyond the float range fails with the same `std::out_of_range` and "stof"
    // message as the XML reader.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { d.fromJsonString(R"({"CenterStopDiameter":1e39})", false); }), "stof");
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"CenterStopDiameterUnit":5})", false); }),
                        "type must be string, but is number"));
    // The unit check applies only with the flag, and a refused unit keeps the previous one.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"CenterStopDiameterUnit":"inch"})", true); }),
              "Invalid UnitsLength_Type value: inch");
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "mm");  // kept
    d.fromJsonString(R"({"CenterStopDiameterUnit":"inch"})", false);
    EXPECT_EQ(d.getCenterStopDiameterUnit()->get(), "inch");
    d.fromJsonString(R"([{"CenterStopDiameter":7}])", false);  // only the base reads an array
    EXPECT_EQ(d.getCenterStopDiameter(), -2.25f);
}

// ---------------------------------------------------------------------------------------
// Phase rings and Varel rings

TEST(PhaseRing, ExactXmlWithDefaults) {
    PhaseRing p;
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PhaseRing />\n");
    setRequired(p);
    p.setPhaseNumber(value<PhaseRingNumber_Type>("Ph2"), true);
    // With the flag, all three units default to "mm". Without it, only the phase number and the
    // required attributes appear.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<PhaseRing " + kRequiredAttrs +
                                       " OuterDiameterUnit=\"mm\" PhaseNumber=\"Ph2\" CenterStopDiameterUnit=\"mm\" "
                                       "SlitWidthUnit=\"mm\" />\n");
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PhaseRing " + kRequiredAttrs + " PhaseNumber=\"Ph2\" />\n");
    p.setCenterStopDiameter(12.5f, true);
    p.setCenterStopDiameterUnit(value<UnitsLength_Type>("mm"), true);
    // The slit width is a wrapped PositiveFloat_Type object, not a plain float, so its getter
    // returns that object.
    p.setSlitWidth(number<PositiveFloat_Type>(0.25f), true);
    p.setSlitWidthUnit(value<UnitsLength_Type>("µm"), true);
    p.setAnnotationRef(annotationRef("Annotation:p"), true);
    const std::string xml = kDecl + "<PhaseRing " + kRequiredAttrs +
                            " OuterDiameterUnit=\"mm\" PhaseNumber=\"Ph2\" CenterStopDiameter=\"12.5\" "
                            "CenterStopDiameterUnit=\"mm\" SlitWidth=\"0.25\" SlitWidthUnit=\"µm\">\n"
                            "  <AnnotationRef ID=\"Annotation:p\" />\n</PhaseRing>\n";
    EXPECT_EQ(p.toXmlString(true), xml);
    auto back = readBack<PhaseRing>(xml, true);
    EXPECT_EQ(back->getPhaseNumber()->get(), "Ph2");
    EXPECT_EQ(back->getSlitWidth()->get(), 0.25f);
    EXPECT_EQ(back->getSlitWidthUnit()->get(), "µm");

    // A number stored without the check is written as it is.
    p.setPhaseNumber(uncheckedValue<PhaseRingNumber_Type>("Other"), true);
    // `getSlitWidth` returns the held object, so setting -1 on it without the check changes what
    // the ring writes. The checking writer then emits both the unchecked number and the unchecked
    // phase number unchanged.
    p.setSlitWidth(number<PositiveFloat_Type>(1.f), true);
    p.getSlitWidth()->set(-1, false);
    EXPECT_TRUE(hasText(p.toXmlString(true), "PhaseNumber=\"Other\" CenterStopDiameter=\"12.5\" CenterStopDiameterUnit=\"mm\" SlitWidth=\"-1\""));
    // Each of the five own members is reset through a pointer to member. The plain writer is then
    // left with only the base attributes and the annotation.
    for (auto reset : {&PhaseRing::resetPhaseNumber, &PhaseRing::resetCenterStopDiameter, &PhaseRing::resetCenterStopDiameterUnit,
                       &PhaseRing::resetSlitWidth, &PhaseRing::resetSlitWidthUnit})
        (p.*reset)();
    EXPECT_EQ(p.toXmlString(false), kDecl + "<PhaseRing " + kRequiredAttrs + ">\n  <AnnotationRef ID=\"Annotation:p\" />\n</PhaseRing>\n");
    // Every reset member throws from its getter with "<Member> has no value".
    const std::pair<std::function<void()>, const char*> getters[] = {
        {[&] { p.getPhaseNumber(); }, "PhaseNumber has no value"},
        {[&] { p.getCenterStopDiameter(); }, "CenterStopDiameter has no value"},
        {[&] { p.getCenterStopDiameterUnit(); }, "CenterStopDiameterUnit has no value"},
        {[&] { p.getSlitWidth(); }, "SlitWidth has no value"},
        {[&] { p.getSlitWidthUnit(); }, "SlitWidthUnit has no value"},
    };
    for (const auto& [get, message] : getters) EXPECT_EQ(messageOf<MerivantOVKException>(get), message);
}

TEST(PhaseRing, XmlReading) {
    PhaseRing p;
    // Without the flag, the lower-case "ph1", the negative diameter and the zero slit width are
    // all stored. Reading fills in no unit defaults.
    p.fromXmlString("<PhaseRing PhaseNumber=\"ph1\" CenterStopDiameter=\"-3\" SlitWidth=\"0\" SlitWidthUnit=\"cm\"/>", false);
    EXPECT_EQ(p.getPhaseNumber()->get(), "ph1");
    EXPECT_EQ(p.getCenterStopDiameter(), -3.f);
    EXPECT_EQ(p.getSlitWidth()->get(), 0.f);
    EXPECT_FALSE(p.hasCenterStopDiameterUnit());

    // A refused value stays absent and the members after it are not read.
    const std::string valid = "<PhaseRing " + kRequiredAttrs + " PhaseNumber=\"PhL\" CenterStopDiameter=\"0\"";
    // Zero is refused because the range excludes it. The phase number and diameter were already
    // read, the width stays absent, and its unit, which comes later, keeps "cm" from the first
    // read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(valid + " SlitWidth=\"0\" SlitWidthUnit=\"mm\"/>", true); }),
              "Invalid PositiveFloat_Type value 0.000000 (allowed range: above 0)");
    EXPECT_EQ(p.getPhaseNumber()->get(), "PhL");
    EXPECT_EQ(p.getCenterStopDiameter(), 0.f);
    EXPECT_FALSE(p.hasSlitWidth());
    EXPECT_EQ(p.getSlitWidthUnit()->get(), "cm");
    // The phase number is read first, so refusing "Other" leaves it absent. The diameter is never
    // reached and keeps its 0.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  p.fromXmlString("<PhaseRing " + kRequiredAttrs + " PhaseNumber=\"Other\" SlitWidth=\"1\"/>", true);
              }),
              "Invalid PhaseRingNumber_Type value: Other");
    EXPECT_FALSE(p.hasPhaseNumber());
    EXPECT_EQ(p.getCenterStopDiameter(), 0.f);
    // A refused slit width unit comes last, after everything before it has been read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(valid + " SlitWidthUnit=\"um\"/>", true); }),
              "Invalid UnitsLength_Type value: um");
    // Text that is not a number fails with `std::invalid_argument`, and an overflowing value fails
    // with `std::out_of_range`, whichever member it is in.
    EXPECT_THROW(p.fromXmlString("<PhaseRing SlitWidth=\"thin\"/>", false), std::invalid_argument);
    EXPECT_THROW(p.fromXmlString("<PhaseRing CenterStopDiameter=\"-1e39\"/>", false), std::out_of_range);

    // A missing number fails after the base has read its members.
    p.setSlitWidth(number<PositiveFloat_Type>(5.f), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  p.fromXmlString("<PhaseRing " + kMakerAttrs + " ID=\"Lens:9\" SlitWidth=\"1\"/>", true);
              }),
              "Attribut PhaseNumber in PhaseRing is required");
    // The base read the new ID before the check on the missing phase number. The own slit width is
    // untouched, so the check runs before any own member is read.
    EXPECT_EQ(p.getID()->get(), "Lens:9");
    EXPECT_EQ(p.getSlitWidth()->get(), 5.f);
    // Without the flag, the same kind of text resets every own member and reads only the slit
    // width.
    p.fromXmlString("<PhaseRing SlitWidth=\"1\"/>", false);
    EXPECT_FALSE(p.hasPhaseNumber());
    EXPECT_FALSE(p.hasCenterStopDiameter());
    EXPECT_EQ(p.getSlitWidth()->get(), 1.f);
}

TEST(PhaseRing, JsonReading) {
    PhaseRing p;
    p.fromJsonString(R"({"PhaseNumber":"Ph3","CenterStopDiameter":4,"CenterStopDiameterUnit":"mm","SlitWidth":0.5,
                        "SlitWidthUnit":"nm","Manufacturer":"Acme"})",
                     true);
    EXPECT_EQ(p.getPhaseNumber()->get(), "Ph3");
    EXPECT_EQ(p.getCenterStopDiameter(), 4.f);
    EXPECT_EQ(p.getCenterStopDiameterUnit()->get(), "mm");
    EXPECT_EQ(p.getSlitWidth()->get(), 0.5f);
    EXPECT_EQ(p.getSlitWidthUnit()->get(), "nm");
    EXPECT_EQ(p.getManufacturer(), "Acme");
    // A JSON object missing PhaseNumber is accepted even with the flag, since the JSON reader
    // requires nothing.
    p.fromJsonString(R"({"Model":"M"})", true);  // no number required, nothing reset
    EXPECT_EQ(p.getPhaseNumber()->get(), "Ph3");

    // Refused values keep the earlier ones.
    EXPECT_THROW(p.fromJsonString(R"({"PhaseNumber":"Other"})", true), MerivantOVKValidationException);
    EXPECT_EQ(p.getPhaseNumber()->get(), "Ph3");
    // Zero fails the positive range with the flag, and the earlier width of 0.5 is kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"SlitWidth":0})", true); }),
              "Invalid PositiveFloat_Type value 0.000000 (allowed range: above 0)");
    EXPECT_EQ(p.getSlitWidth()->get(), 0.5f);
    // Without the flag, both refused values are stored as given.
    p.fromJsonString(R"({"PhaseNumber":"Other","SlitWidth":0})", false);
    EXPECT_EQ(p.getPhaseNumber()->get(), "Other");
    EXPECT_EQ(p.getSlitWidth()->get(), 0.f);
    // Wrong JSON types fail for each own member with the JSON library's type error, whatever the
    // flag.
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"SlitWidth":"1"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"PhaseNumber":2})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"CenterStopDiameter":{}})", false); }),
                        "type must be number, but is object"));
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"SlitWidthUnit":true})", false); }), "type must be string, but is boolean"));
}

TEST(VarelRing, OnlyTheInheritedMembers) {
    VarelRing v;
    setRequired(v);
    // The only default the checking writer adds for a Varel ring is OuterDiameterUnit.
    EXPECT_EQ(v.toXmlString(true), kDecl + "<VarelRing " + kRequiredAttrs + " OuterDiameterUnit=\"mm\" />\n");
    // The attributes of a phase ring are not read.
    const std::string text = "<VarelRing " + kRequiredAttrs +
                             " OuterDiameter=\"8\" PhaseNumber=\"Ph1\" SlitWidth=\"1\"><AnnotationRef ID=\"Annotation:v\"/></VarelRing>";
    // A Varel ring reads only the base members, so the ring attributes in the text are ignored and
    // the read with the flag succeeds.
    v.fromXmlString(text, true);
    EXPECT_EQ(v.getOuterDiameter(), 8.f);
    EXPECT_EQ(v.toXmlString(false), kDecl + "<VarelRing " + kRequiredAttrs +
                                        " OuterDiameter=\"8\">\n  <AnnotationRef ID=\"Annotation:v\" />\n</VarelRing>\n");
    // A phase ring refuses the Varel root, even though the two share attributes.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { PhaseRing().fromXmlString(text, false); }),
              "Failed to parse XML in PhaseRing: root element should be PhaseRing but is VarelRing");
    // An empty Varel element fails the flag on the first base requirement, Manufacturer.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromXmlString("<VarelRing/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // The unknown key PhaseNumber is not read at all, so its number type raises no error.
    v.fromJsonString(R"({"OuterDiameter":9,"PhaseNumber":5})", true);
    EXPECT_EQ(v.getOuterDiameter(), 9.f);
}

// ---------------------------------------------------------------------------------------
// Hoffman plates

TEST(HoffmanPlate, DesignWithoutDefault) {
    HoffmanPlate h;
    setRequired(h);
    // Unlike the ring units, the design gets no default from the checking writer.
    EXPECT_EQ(h.toXmlString(true), kDecl + "<HoffmanPlate " + kRequiredAttrs + " OuterDiameterUnit=\"mm\" />\n");

    h.setLotNumber("7", true);
    h.setName(value<Denomination_Type>("hmc"), true);
    h.setOpticsHolderPosition("2", true);
    h.setOuterDiameter(30, true);
    h.setOuterDiameterUnit(value<UnitsLength_Type>("mm"), true);
    h.setAnnotationRef(annotationRef("Annotation:h"), true);
    h.addToMapAnnotation_List(mapAnnotation(), true);
    h.setDesign(value<HoffmanPlateSlitDesign_Type>("Offset"), true);
    const std::string xml = kDecl + "<HoffmanPlate " + kMakerAttrs +
                            " LotNumber=\"7\" ID=\"Lens:1\" Name=\"hmc\" OpticsHolderPosition=\"2\" OuterDiameter=\"30\" "
                            "OuterDiameterUnit=\"mm\" Design=\"Offset\">\n  " +
                            kMapXml + "\n  <AnnotationRef ID=\"Annotation:h\" />\n</HoffmanPlate>\n";
    EXPECT_EQ(h.toXmlString(true), xml);
    // After the round trip, the design, the lot number and the map annotation are all read back
    // from the text.
    auto back = readBack<HoffmanPlate>(xml, true);
    EXPECT_EQ(back->getDesign()->get(), "Offset");
    EXPECT_EQ(back->getLotNumber(), "7");
    EXPECT_EQ(back->getMapAnnotation_List().size(), 1u);

    // XML reading resets the design, JSON reading keeps it.
    back->fromJsonString(R"({"Design":null})", true);
    back->fromJsonString(R"({"Name":"n"})", true);
    EXPECT_EQ(back->getDesign()->get(), "Offset");
    back->fromJsonString(R"({"Design":"Center"})", true);
    EXPECT_EQ(back->getDesign()->get(), "Center");
    // An XML read resets the design, so an element without it leaves the design absent.
    back->fromXmlString("<HoffmanPlate/>", false);
    EXPECT_FALSE(back->hasDesign());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->getDesign(); }), "Design has no value");

    // Without the flag, the refused spelling "Centre" is stored.
    back->fromXmlString("<HoffmanPlate Design=\"Centre\"/>", false);
    EXPECT_EQ(back->getDesign()->get(), "Centre");
    // With the flag, the base ID is read before the design is refused, and the design is left
    // absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  back->fromXmlString("<HoffmanPlate " + kMakerAttrs + " ID=\"Lens:4\" Design=\"Centre\"/>", true);
              }),
              "Invalid HoffmanPlateSlitDesign_Type value: Centre");
    EXPECT_EQ(back->getID()->get(), "Lens:4");
    EXPECT_FALSE(back->hasDesign());
    back->setDesign(value<HoffmanPlateSlitDesign_Type>("Other"), true);
    // A wrong design type in JSON fails after the base has stored the new ID, and the earlier
    // design is kept.
    EXPECT_TRUE(hasText(typeError([&] { back->fromJsonString(R"({"ID":"Lens:5","Design":1})", false); }),
                        "type must be string, but is number"));
    EXPECT_EQ(back->getID()->get(), "Lens:5");
    EXPECT_EQ(back->getDesign()->get(), "Other");
    // The lower-case spelling is refused with the flag, and the earlier design is kept.
    EXPECT_THROW(back->fromJsonString(R"({"Design":"centre"})", true), MerivantOVKValidationException);
    EXPECT_EQ(back->getDesign()->get(), "Other");
}

// ---------------------------------------------------------------------------------------
// Masking plates

TEST(MaskingPlate, ExactXml) {
    MaskingPlate m;
    setRequired(m);
    m.setFunction(value<MaskingPlateFunction_Type>("FourierFilter"), true);
    m.setExcitation(true, true);
    m.setApertureSize(0.1f, true);
    // The count is a plain int with no range check, so -3 passes the checking setter.
    m.setApertureNr_(-3, true);
    // No unit is filled in.
    const std::string own = " Function=\"FourierFilter\" Excitation=\"true\" ApertureSize=\"0.1\" ApertureNr.=\"-3\"";
    // The XML attribute is spelled "ApertureNr." even though the member is ApertureNr_.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<MaskingPlate " + kRequiredAttrs + " OuterDiameterUnit=\"mm\"" + own + " />\n");
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MaskingPlate " + kRequiredAttrs + own + " />\n");
    // 1234567 is written with six significant digits as 1.23457e+06. Read back it would be
    // 1234570; the round trip below compares text only, so it still matches.
    m.setApertureSize(1234567, true);
    m.setApertureSizeUnit(value<UnitsLength_Type>("µm"), true);
    m.setApertureShape("round", true);
    // An empty material is stored and written as Material="", which is distinct from an absent
    // material.
    m.setMaterial("", true);
    m.setAnnotationRef(annotationRef("Annotation:m"), true);
    const std::string xml = kDecl + "<MaskingPlate " + kRequiredAttrs +
                            " OuterDiameterUnit=\"mm\" Function=\"FourierFilter\" Excitation=\"true\" ApertureSize=\"1.23457e+06\" "
                            "ApertureSizeUnit=\"µm\" ApertureNr.=\"-3\" ApertureShape=\"round\" Material=\"\">\n"
                            "  <AnnotationRef ID=\"Annotation:m\" />\n</MaskingPlate>\n";
    EXPECT_EQ(m.toXmlString(true), xml);
    auto back = readBack<MaskingPlate>(xml, true);
    EXPECT_EQ(back->getApertureNr_(), -3);
    EXPECT_TRUE(back->getExcitation());
    EXPECT_EQ(back->getMaterial(), "");
    EXPECT_EQ(back->getFunction()->get(), "FourierFilter");

    // The shape and material accept every text, with the check.
    EXPECT_TRUE(MaskingPlate::getApertureShapeAllowedValues().empty());
    // The shape and material have no value list, so any text is accepted with the check on.
    EXPECT_TRUE(MaskingPlate::getMaterialAllowedValues().empty());
    for (const char* t : {"", "hexagonal", "Quartz glass"}) {
        m.setApertureShape(t, true);
        m.setMaterial(t, true);
        EXPECT_EQ(m.getApertureShape(), t);
        EXPECT_EQ(m.getMaterial(), t);
    }
    // Each lambda resets one member and then reads it, so each getter is checked on an absent
    // member.
    const std::pair<std::function<void()>, const char*> getters[] = {
        {[&] { m.resetFunction(); m.getFunction(); }, "Function has no value"},
        {[&] { m.resetExcitation(); m.getExcitation(); }, "Excitation has no value"},
        {[&] { m.resetApertureSize(); m.getApertureSize(); }, "ApertureSize has no value"},
        {[&] { m.resetApertureSizeUnit(); m.getApertureSizeUnit(); }, "ApertureSizeUnit has no value"},
        {[&] { m.resetApertureNr_(); m.getApertureNr_(); }, "ApertureNr_ has no value"},
        {[&] { m.resetApertureShape(); m.getApertureShape(); }, "ApertureShape has no value"},
        {[&] { m.resetMaterial(); m.getMaterial(); }, "Material has no value"},
    };
    for (const auto& [get, message] : getters) EXPECT_EQ(messageOf<MerivantOVKException>(get), message);
    // After all the resets, only the base attributes and the annotation reference are written.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MaskingPlate " + kRequiredAttrs + ">\n  <AnnotationRef ID=\"Annotation:m\" />\n</MaskingPlate>\n");
}

TEST(MaskingPlate, XmlReading) {
    MaskingPlate m;
    m.setApertureNr_(1, true);
    m.setApertureShape("square", true);
    m.setMaterial("chrome", true);
    m.setApertureSize(8, true);
    // A missing count fails after the members before it are read; the later ones keep theirs.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The reader looks for "ApertureNr.", so "ApertureNr_" counts as missing.
                  // Excitation "0" is read as false before the count fails, while shape and
                  // material, which come after it, keep their old values.
                  m.fromXmlString("<MaskingPlate " + kRequiredAttrs +
                                      " Function=\"PhaseMask\" Excitation=\"0\" ApertureSize=\"2\" ApertureSizeUnit=\"mm\" "
                                      "ApertureNr_=\"5\" ApertureShape=\"round\" Material=\"glass\"/>",
                                  true);
              }),
              "Attribut ApertureNr. in MaskingPlate is required");
    EXPECT_EQ(m.getFunction()->get(), "PhaseMask");
    EXPECT_FALSE(m.getExcitation());
    EXPECT_EQ(m.getApertureSize(), 2.f);
    EXPECT_EQ(m.getApertureSizeUnit()->get(), "mm");
    EXPECT_EQ(m.getApertureNr_(), 1);
    EXPECT_EQ(m.getApertureShape(), "square");
    EXPECT_EQ(m.getMaterial(), "chrome");

    // Without the flag nothing is required; every member is reset.
    m.fromXmlString("<MaskingPlate ApertureNr_=\"5\"/>", false);
    for (bool present : {m.hasFunction(), m.hasExcitation(), m.hasApertureSize(), m.hasApertureSizeUnit(), m.hasApertureNr_(),
                         m.hasApertureShape(), m.hasMaterial()})
        EXPECT_FALSE(present);

    // The count is parsed the way `std::stoi` does it: "7.9" stops at the dot giving 7, " -12x"
    // gives -12, and the largest int is accepted.
    const std::pair<const char*, int> counts[] = {{"7.9", 7}, {" -12x", -12}, {"2147483647", 2147483647}};
    for (const auto& [text, n] : counts) {
        m.fromXmlString(std::string("<MaskingPlate ApertureNr.=\"") + text + "\"/>", false);
        EXPECT_EQ(m.getApertureNr_(), n) << text;
    }
    // The count is reset before its parse fails, so it ends absent.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { m.fromXmlString("<MaskingPlate ApertureNr.=\"x7\"/>", false); }), "stoi");
    EXPECT_FALSE(m.hasApertureNr_());
    // One past the int maximum overflows, giving `std::out_of_range` with the message "stoi".
    EXPECT_EQ(messageOf<std::out_of_range>([&] { m.fromXmlString("<MaskingPlate ApertureNr.=\"2147483648\"/>", false); }), "stoi");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { m.fromXmlString("<MaskingPlate ApertureSize=\"big\"/>", false); }), "stof");

    // Excitation accepts "1" as true. A text such as "yes" throws the library's exception and
    // leaves the member absent.
    m.fromXmlString("<MaskingPlate Excitation=\"1\"/>", false);
    EXPECT_TRUE(m.getExcitation());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<MaskingPlate Excitation=\"yes\"/>", false); }),
              "yes is not a correct boolen value");
    EXPECT_FALSE(m.hasExcitation());
    // Without the flag, both the spaced function name and the "um" unit are stored.
    m.fromXmlString("<MaskingPlate Function=\"Phase Mask\" ApertureSizeUnit=\"um\"/>", false);
    EXPECT_EQ(m.getFunction()->get(), "Phase Mask");
    const std::string head = "<MaskingPlate " + kRequiredAttrs;
    // With the flag, the spaced name is refused and the function is left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString(head + " Function=\"Phase Mask\"/>", true); }),
              "Invalid MaskingPlateFunction_Type value: Phase Mask");
    EXPECT_FALSE(m.hasFunction());
    // The unit comes after Function, Excitation and ApertureSize, so those three are accepted
    // before it fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString(head + " Function=\"Other\" Excitation=\"true\" ApertureSize=\"1\" ApertureSizeUnit=\"um\"/>", true);
              }),
              "Invalid UnitsLength_Type value: um");
}

TEST(MaskingPlate, JsonReading) {
    MaskingPlate m;
    // The JSON key is also "ApertureNr."; the key "ApertureNr_":8 is ignored, which is why the
    // count is 2.
    m.fromJsonString(R"({"Function":"PhaseMask","Excitation":false,"ApertureSize":3,"ApertureSizeUnit":"mm","ApertureNr.":2.9,
                        "ApertureShape":"slit","Material":"Cr","ApertureNr_":8})",
                     true);
    EXPECT_EQ(m.getFunction()->get(), "PhaseMask");
    EXPECT_FALSE(m.getExcitation());
    EXPECT_EQ(m.getApertureSize(), 3.f);
    EXPECT_EQ(m.getApertureSizeUnit()->get(), "mm");
    // The value 2.9 is cut toward zero to 2, and later -2.9 becomes -2.
    EXPECT_EQ(m.getApertureNr_(), 2);  // the fraction is dropped
    EXPECT_EQ(m.getApertureShape(), "slit");
    EXPECT_EQ(m.getMaterial(), "Cr");
    // Booleans become 1 for the count and 0 for the size, while the null Function keeps the
    // earlier "PhaseMask".
    m.fromJsonString(R"({"ApertureNr.":true,"ApertureSize":false,"Function":null})", true);
    EXPECT_EQ(m.getApertureNr_(), 1);
    EXPECT_EQ(m.getApertureSize(), 0.f);
    EXPECT_EQ(m.getFunction()->get(), "PhaseMask");
    m.fromJsonString(R"({"ApertureNr.":-2.9})", true);
    EXPECT_EQ(m.getApertureNr_(), -2);

    const std::pair<const char*, const char*> wrong[] = {
        {R"({"ApertureNr.":"3"})", "type must be number, but is string"},
        {R"({"ApertureSize":[1]})", "type must be number, but is array"},
        {R"({"Excitation":"true"})", "type must be boolean, but is string"},
        {R"({"Excitation":1})", "type must be boolean, but is number"},
        {R"({"ApertureShape":1})", "type must be string, but is number"},
        {R"({"Material":false})", "type must be string, but is boolean"},
        {R"({"Function":["Other"]})", "type must be string, but is array"},
    };
    // Each member refuses a wrong JSON type. Excitation accepts only a JSON boolean, not the
    // number 1.
    for (const auto& [json, message] : wrong) EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(json, false); }), message)) << json;
    // A count beyond the integers' range is refused.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { m.fromJsonString(R"({"ApertureNr.":3e9})", false); }), "stoi");
    EXPECT_EQ(m.getApertureNr_(), -2);
    // The function text is checked only with the flag. Without it, "Fourier" is stored.
    EXPECT_THROW(m.fromJsonString(R"({"Function":"Fourier"})", true), MerivantOVKValidationException);
    EXPECT_EQ(m.getFunction()->get(), "PhaseMask");
    m.fromJsonString(R"({"Function":"Fourier"})", false);
    EXPECT_EQ(m.getFunction()->get(), "Fourier");
}

TEST(MaskingPlateSettings, AddsNothingAndListsNoSubElements) {
    MaskingPlateSettings s;
    // The masking plate settings add no attribute, and even with the flag an empty object writes a
    // bare element.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<MaskingPlateSettings />\n");
    EXPECT_TRUE(s.getSubElements().empty());
    // The derived class lists no sub-elements, while its base lists six.
    EXPECT_EQ(OpticalApertureSettings_Type().getSubElements().size(), 6u);
    s.setID(value<OpticalApertureID_Type>("OpticalAperture:1"), true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    auto profile = std::make_shared<TransmittanceProfileFile>();
    profile->fromJsonString(R"({"ID":"Annotation:t","Namespace":"n"})", true);
    s.addToTransmittanceProfileFile_List(profile, true);
    auto range = std::make_shared<TransmissionWavelengthRangeSettings>();
    // The range writes a WavelengthUnit default of "nm" under the flag, so that attribute appears
    // in the expected text without being set.
    range->fromJsonString(R"({"CutOn":400,"CutOff":500})", true);
    s.addToTransmissionWavelengthRangeSettings_List(range, true);
    const std::string xml = kDecl + "<MaskingPlateSettings ID=\"OpticalAperture:1\">\n  " + kMapXml + "\n"
                            "  <TransmittanceProfileFile ID=\"Annotation:t\" Namespace=\"n\" />\n"
                            "  <TransmissionWavelengthRangeSettings CutOn=\"400\" CutOff=\"500\" WavelengthUnit=\"nm\" />\n"
                            "</MaskingPlateSettings>\n";
    EXPECT_EQ(s.toXmlString(true), xml);
    auto back = readBack<MaskingPlateSettings>(xml, true);
    EXPECT_EQ(back->getID()->get(), "OpticalAperture:1");
    EXPECT_EQ(back->getTransmittanceProfileFile_List().size(), 1u);
    // An empty element passes the flag, because these settings require no ID. The read clears the
    // ID and every list.
    back->fromXmlString("<MaskingPlateSettings/>", true);
    EXPECT_FALSE(back->hasID());
    EXPECT_TRUE(back->getMapAnnotation_List().empty());
    EXPECT_TRUE(back->getTransmissionWavelengthRangeSettings_List().empty());
}

// ---------------------------------------------------------------------------------------
// Diffraction gratings

TEST(DiffractionGrating, ExactXml) {
    DiffractionGrating g;
    // An empty grating writes a bare element without the flag.
    EXPECT_EQ(g.toXmlString(false), kDecl + "<DiffractionGrating />\n");
    setRequired(g);
    g.setPeriod(0.5f, true);
    g.setSpatialFrequency(1200, true);
    // The period's unit has no default.
    EXPECT_EQ(g.toXmlString(true), kDecl + "<DiffractionGrating " + kRequiredAttrs +
                                       " OuterDiameterUnit=\"mm\" Period=\"0.5\" SpatialFrequency=\"1200\" />\n");
    g.setPeriod(1234567, true);
    g.setPeriodUnit(value<UnitsLength_Type>("nm"), true);
    g.setTransmittive(false, true);
    g.setModulationMode(value<ModulationModeList_Type>("Phase"), true);
    g.setRonchi(true, true);
    g.setAnnotationRef(annotationRef("Annotation:g"), true);
    const std::string xml = kDecl + "<DiffractionGrating " + kRequiredAttrs +
                            " Period=\"1.23457e+06\" PeriodUnit=\"nm\" SpatialFrequency=\"1200\" Transmittive=\"false\" "
                            "ModulationMode=\"Phase\" Ronchi=\"true\">\n  <AnnotationRef ID=\"Annotation:g\" />\n</DiffractionGrating>\n";
    // This text contains no defaults, so it is written and read back without the flag.
    EXPECT_EQ(g.toXmlString(false), xml);
    auto back = readBack<DiffractionGrating>(xml, false);
    EXPECT_EQ(back->getPeriodUnit()->get(), "nm");
    EXPECT_FALSE(back->getTransmittive());
    EXPECT_TRUE(back->getRonchi());
    EXPECT_EQ(back->getModulationMode()->get(), "Phase");
    EXPECT_EQ(back->getSpatialFrequency(), 1200.f);
    // The first "Phase" in the text is the ModulationMode value, since no earlier attribute
    // contains it, and 5 is its length. Lowering its case makes the flagged read refuse it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back->fromXmlString(xml.substr(0, xml.find("Phase")) + "phase" +
                                                                                 xml.substr(xml.find("Phase") + 5), true); }),
              "Invalid ModulationModeList_Type value: phase");
    // The refused mode is left absent.
    EXPECT_FALSE(back->hasModulationMode());
    EXPECT_TRUE(back->getRonchi());  // not reached

    // Every own member is reset and then read, so each getter throws on an absent member.
    const std::pair<std::function<void()>, const char*> getters[] = {
        {[&] { g.resetPeriod(); g.getPeriod(); }, "Period has no value"},
        {[&] { g.resetPeriodUnit(); g.getPeriodUnit(); }, "PeriodUnit has no value"},
        {[&] { g.resetSpatialFrequency(); g.getSpatialFrequency(); }, "SpatialFrequency has no value"},
        {[&] { g.resetTransmittive(); g.getTransmittive(); }, "Transmittive has no value"},
        {[&] { g.resetRonchi(); g.getRonchi(); }, "Ronchi has no value"},
        {[&] { g.resetModulationMode(); g.getModulationMode(); }, "ModulationMode has no value"},
    };
    for (const auto& [get, message] : getters) EXPECT_EQ(messageOf<MerivantOVKException>(get), message);
    EXPECT_EQ(g.toXmlString(false), kDecl + "<DiffractionGrating " + kRequiredAttrs +
                                        ">\n  <AnnotationRef ID=\"Annotation:g\" />\n</DiffractionGrating>\n");
}

TEST(DiffractionGrating, XmlReading) {
    DiffractionGrating g;
    // The numbers follow `std::stof` again: "2.5abc" gives 2.5 and " 300" gives 300. The booleans
    // accept "1" and "0" and are written back as true and false.
    g.fromXmlString("<DiffractionGrating Period=\"2.5abc\" Transmittive=\"1\" Ronchi=\"0\" SpatialFrequency=\" 300\"/>", false);
    EXPECT_EQ(g.getPeriod(), 2.5f);
    EXPECT_EQ(g.getSpatialFrequency(), 300.f);
    EXPECT_TRUE(g.getTransmittive());
    EXPECT_TRUE(hasText(g.toXmlString(false), "Period=\"2.5\" SpatialFrequency=\"300\" Transmittive=\"true\" Ronchi=\"false\""));

    // A missing period leaves all own members; a missing frequency comes after the period and its unit.
    const std::string head = "<DiffractionGrating " + kRequiredAttrs;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The base Name is read before the check for the missing period. The own members
                  // keep what the earlier read left, so PeriodUnit stays absent.
                  g.fromXmlString(head + " Name=\"n\" PeriodUnit=\"mm\" SpatialFrequency=\"1\"/>", true);
              }),
              "Attribut Period in DiffractionGrating is required");
    EXPECT_EQ(g.getName()->get(), "n");
    EXPECT_EQ(g.getPeriod(), 2.5f);
    EXPECT_FALSE(g.hasPeriodUnit());
    // The period and its unit are read before SpatialFrequency is found missing. The frequency,
    // Transmittive and Ronchi keep their earlier values, so the "false" in this text is not read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  g.fromXmlString(head + " Period=\"4\" PeriodUnit=\"mm\" Transmittive=\"false\"/>", true);
              }),
              "Attribut SpatialFrequency in DiffractionGrating is required");
    EXPECT_EQ(g.getPeriod(), 4.f);
    EXPECT_EQ(g.getPeriodUnit()->get(), "mm");
    EXPECT_EQ(g.getSpatialFrequency(), 300.f);
    EXPECT_TRUE(g.getTransmittive());
    EXPECT_FALSE(g.getRonchi());
    // Without the flag, the missing frequency is no error, and every own member is reset.
    g.fromXmlString(head + " Period=\"4\"/>", false);
    EXPECT_FALSE(g.hasSpatialFrequency());
    EXPECT_FALSE(g.hasTransmittive());
    EXPECT_FALSE(g.hasPeriodUnit());

    g.setRonchi(true, true);
    // A boolean text that is not accepted throws the library's exception. Transmittive is left
    // absent, and Ronchi, read after it, is not reached.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString("<DiffractionGrating Transmittive=\"yes\" Ronchi=\"1\"/>", false); }),
              "yes is not a correct boolen value");
    EXPECT_FALSE(g.hasTransmittive());
    EXPECT_TRUE(g.getRonchi());  // not reached
    // The capitalised "True" is refused even when every required attribute is present.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString(head + " Period=\"1\" SpatialFrequency=\"1\" Ronchi=\"True\"/>", true); }),
              "True is not a correct boolen value");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { g.fromXmlString("<DiffractionGrating SpatialFrequency=\"high\"/>", false); }),
              "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { g.fromXmlString("<DiffractionGrating Period=\"1e40\"/>", false); }), "stof");
    // A unit outside the length list is refused with the flag and left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  g.fromXmlString(head + " Period=\"1\" PeriodUnit=\"lines\" SpatialFrequency=\"1\"/>", true);
              }),
              "Invalid UnitsLength_Type value: lines");
    EXPECT_FALSE(g.hasPeriodUnit());
    // The grating and its settings each refuse the other's root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromXmlString("<DiffractionGratingSettings/>", false); }),
              "Failed to parse XML in DiffractionGrating: root element should be DiffractionGrating but is DiffractionGratingSettings");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { DiffractionGratingSettings().fromXmlString("<DiffractionGrating/>", false); }),
              "Failed to parse XML in DiffractionGratingSettings: root element should be DiffractionGratingSettings but is "
              "DiffractionGrating");
}

TEST(DiffractionGrating, JsonReading) {
    DiffractionGrating g;
    g.fromJsonString(R"({"Period":2,"PeriodUnit":"µm","SpatialFrequency":500.5,"Transmittive":true,"Ronchi":false})", true);
    EXPECT_EQ(g.getPeriod(), 2.f);
    EXPECT_EQ(g.getPeriodUnit()->get(), "µm");
    EXPECT_EQ(g.getSpatialFrequency(), 500.5f);
    EXPECT_TRUE(g.getTransmittive());
    EXPECT_FALSE(g.getRonchi());
    // A null Ronchi keeps false, and the boolean true becomes a period of 1.
    g.fromJsonString(R"({"Ronchi":null,"Period":true})", true);
    EXPECT_FALSE(g.getRonchi());
    EXPECT_EQ(g.getPeriod(), 1.f);
    g.fromJsonString("{}", true);  // nothing required
    EXPECT_EQ(g.getSpatialFrequency(), 500.5f);

    // In the second case, the null SpatialFrequency is skipped, and the object given for Period
    // raises the type error.
    const std::pair<const char*, const char*> wrong[] = {
        {R"({"Period":"2"})", "type must be number, but is string"},
        {R"({"SpatialFrequency":null,"Period":{}})", "type must be number, but is object"},
        {R"({"Transmittive":1})", "type must be boolean, but is number"},
        {R"({"Ronchi":"false"})", "type must be boolean, but is string"},
        {R"({"PeriodUnit":1})", "type must be string, but is number"},
        {R"({"ModulationMode":2})", "type must be string, but is number"},
    };
    for (const auto& [json, message] : wrong) EXPECT_TRUE(hasText(typeError([&] { g.fromJsonString(json, false); }), message)) << json;
    // Members read before a failure keep their new values.
    EXPECT_THROW(g.fromJsonString(R"({"Period":3,"SpatialFrequency":"x"})", false), nlohmann::json::type_error);
    EXPECT_EQ(g.getPeriod(), 3.f);
    // A refused unit keeps the earlier "µm".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { g.fromJsonString(R"({"PeriodUnit":"lines"})", true); }),
              "Invalid UnitsLength_Type value: lines");
    EXPECT_EQ(g.getPeriodUnit()->get(), "µm");
}

TEST(DiffractionGratingSettings, EfficiencyAndInheritedMembers) {
    DiffractionGratingSettings s;
    s.setID(value<OpticalApertureID_Type>("OpticalAperture:g"), true);
    s.setDiffractionEfficiency(number<PercentFraction_Type>(0.25f), true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    auto profile = std::make_shared<ReflectanceProfileFile>();
    profile->fromJsonString(R"({"ID":"Annotation:r","Namespace":"n"})", true);
    s.addToReflectanceProfileFile_List(profile, true);
    // DiffractionEfficiency follows the ID. The children are written with the map annotation
    // before the reflectance profile.
    const std::string xml = kDecl + "<DiffractionGratingSettings ID=\"OpticalAperture:g\" DiffractionEfficiency=\"0.25\">\n  " +
                            kMapXml + "\n  <ReflectanceProfileFile ID=\"Annotation:r\" Namespace=\"n\" />\n</DiffractionGratingSettings>\n";
    EXPECT_EQ(s.toXmlString(true), xml);
    auto back = readBack<DiffractionGratingSettings>(xml, true);
    EXPECT_EQ(back->getDiffractionEfficiency()->get(), 0.25f);
    EXPECT_EQ(back->getReflectanceProfileFile_List().size(), 1u);

    // The range is checked when reading with the flag, never when writing.
    for (const char* ok : {"0", "1"}) {
        // Both bounds, 0 and 1, pass the flagged read and are written back unchanged.
        back->fromXmlString(std::string("<DiffractionGratingSettings DiffractionEfficiency=\"") + ok + "\"/>", true);
        EXPECT_EQ(back->getDiffractionEfficiency()->toXmlString(true), ok);
    }
    // 1.5 is above the upper bound, so it is refused and left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { back->fromXmlString("<DiffractionGratingSettings DiffractionEfficiency=\"1.5\"/>", true); }),
              "Invalid PercentFraction_Type value 1.500000 (allowed range: up to 1)");
    EXPECT_FALSE(back->hasDiffractionEfficiency());
    // Without the flag, 1.5 is stored, and the checking writer emits it as it is.
    back->fromXmlString("<DiffractionGratingSettings DiffractionEfficiency=\"1.5\"/>", false);
    EXPECT_EQ(back->toXmlString(true), kDecl + "<DiffractionGratingSettings DiffractionEfficiency=\"1.5\" />\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back->fromXmlString("<DiffractionGratingSettings DiffractionEfficiency=\"half\"/>", false); }),
              "stof");
    // An element without the attribute resets the efficiency.
    back->fromXmlString("<DiffractionGratingSettings/>", false);
    EXPECT_FALSE(back->hasDiffractionEfficiency());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back->getDiffractionEfficiency(); }), "DiffractionEfficiency has no value");

    back->fromJsonString(R"({"DiffractionEfficiency":0.5})", true);
    EXPECT_EQ(back->getDiffractionEfficiency()->get(), 0.5f);
    // In JSON, a null keeps 0.5, a refused 1.5 keeps it too, and the boolean true becomes 1.
    back->fromJsonString(R"({"DiffractionEfficiency":null})", true);
    EXPECT_EQ(back->getDiffractionEfficiency()->get(), 0.5f);
    EXPECT_THROW(back->fromJsonString(R"({"DiffractionEfficiency":1.5})", true), MerivantOVKValidationException);
    EXPECT_EQ(back->getDiffractionEfficiency()->get(), 0.5f);
    EXPECT_TRUE(hasText(typeError([&] { back->fromJsonString(R"({"DiffractionEfficiency":"0.5"})", false); }),
                        "type must be number, but is string"));
    back->fromJsonString(R"({"DiffractionEfficiency":true})", true);
    EXPECT_EQ(back->getDiffractionEfficiency()->get(), 1.f);
}

// ---------------------------------------------------------------------------------------
// Type queries and files

TEST(ContrastApertures, TypeQueries) {
    // Pinhole is placed in the order but is not required to be present. Every other aperture name
    // must appear, in this relative order.
    EXPECT_TRUE(inRelativeOrder(typeNames(OpticalAperture_Type().getChildren()),
                                {"DiffractionGrating", "HoffmanPlate", "IrisDiaphragm", "DarkFieldStop", "PhaseRing", "VarelRing",
                                 "Shutter", "Pinhole", "MaskingPlate"},
                                {"DiffractionGrating", "HoffmanPlate", "IrisDiaphragm", "DarkFieldStop", "PhaseRing", "VarelRing",
                                 "Shutter", "MaskingPlate"}));
    // PinholeSettings is likewise ordered but optional, while the other three settings names are
    // required.
    EXPECT_TRUE(inRelativeOrder(typeNames(OpticalApertureSettings_Type().getChildren()),
                                {"GenericOpticalApertureSettings", "PinholeSettings", "DiffractionGratingSettings", "MaskingPlateSettings"},
                                {"GenericOpticalApertureSettings", "DiffractionGratingSettings", "MaskingPlateSettings"}));
    // The base and every aperture kind report exactly the same four sub-elements.
    EXPECT_EQ(typeNames(OpticalAperture_Type().getSubElements()), kApertureSub);
    for (const Kind& k : kApertureKinds) {
        SCOPED_TRACE(k.name);
        auto o = k.make();
        EXPECT_EQ(typeNames(o->getSubElements()), kApertureSub);
        // `fromBase` to the aperture base returns the same object, while the settings base gives
        // null for any aperture.
        EXPECT_EQ(OpticalAperture_Type::fromBase(o), o);
        EXPECT_EQ(OpticalApertureSettings_Type::fromBase(o), nullptr);
    }
    // The grating settings report their base's sub-elements, while the masking plate settings
    // report none.
    EXPECT_EQ(typeNames(DiffractionGratingSettings().getSubElements()), typeNames(OpticalApertureSettings_Type().getSubElements()));
    EXPECT_TRUE(MaskingPlateSettings().getSubElements().empty());
    auto settings = std::make_shared<MaskingPlateSettings>();
    EXPECT_EQ(OpticalApertureSettings_Type::fromBase(settings), settings);
    EXPECT_EQ(DiffractionGratingSettings::fromBase(settings), nullptr);
    // A null pointer passes through as null.
    EXPECT_EQ(MaskingPlateSettings::fromBase(nullptr), nullptr);
    auto ring = std::make_shared<PhaseRing>();
    EXPECT_EQ(PhaseRing::fromBase(ring), ring);
    // Phase and Varel rings are separate classes, so neither converts to the other.
    EXPECT_EQ(VarelRing::fromBase(ring), nullptr);
    // A bare base object is not a dark-field stop, and an iris diaphragm is not a Hoffman plate.
    EXPECT_EQ(DarkFieldStop::fromBase(std::make_shared<OpticalAperture_Type>()), nullptr);
    EXPECT_EQ(HoffmanPlate::fromBase(std::make_shared<IrisDiaphragm>()), nullptr);
}

TEST(ContrastApertures, Files) {
    ovktest::TempDir dir;
    PhaseRing p;
    setRequired(p);
    p.setPhaseNumber(value<PhaseRingNumber_Type>("Ph1"), true);
    // The file holds exactly what the string writer returns, declaration and defaults included.
    p.toXmlFile(dir.file("ring.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("ring.xml")), p.toXmlString(true));
    PhaseRing back;
    back.fromXmlFile(dir.file("ring.xml"), true);
    EXPECT_EQ(back.getPhaseNumber()->get(), "Ph1");
    EXPECT_EQ(back.getSlitWidthUnit()->get(), "mm");  // the default written before

    // A writer that fails leaves the file as it was.
    p.resetPhaseNumber();
    // The flagged writer fails on the missing phase number before it touches the file, so the file
    // still holds the earlier text.
    EXPECT_THROW(p.toXmlFile(dir.file("ring.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("ring.xml")), back.toXmlString(true));
    // The file writer reports a missing directory as a failure to open the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.toXmlFile(dir.file("no/such/ring.xml"), false); }),
              "Failed to open " + dir.file("no/such/ring.xml"));

    ovktest::writeText(dir.file("grating.json"), R"({"Period":2,"Ronchi":true})");
    DiffractionGrating g;
    // The JSON file reader with the flag accepts a grating without SpatialFrequency, because JSON
    // reading requires nothing.
    g.fromJsonFile(dir.file("grating.json"), true);
    EXPECT_TRUE(g.getRonchi());
    MaskingPlateSettings s;
    // Missing input files are reported with the same "Failed to open" message by the XML and JSON
    // file readers.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlFile(dir.file("none.xml"), false); }), "Failed to open " + dir.file("none.xml"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { g.fromJsonFile(dir.file("none.json"), false); }), "Failed to open " + dir.file("none.json"));
}
