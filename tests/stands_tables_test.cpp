// Microscope stands and their kinds, stand settings, microscope tables and table settings, and
// the enumerations of stands, tables and tubes.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/InvertedMicroscopeStand.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef.h>
#include <merivant/ovk/OpticalAssembly_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MicroscopeID_Type.h>
#include <merivant/ovk/MicroscopeStandSettings.h>
#include <merivant/ovk/MicroscopeStand_Type.h>
#include <merivant/ovk/MicroscopeTable.h>
#include <merivant/ovk/MicroscopeTableID_Type.h>
#include <merivant/ovk/MicroscopeTableSettings.h>
#include <merivant/ovk/MicroscopeTableType_Type.h>
#include <merivant/ovk/MicroscopeTube.h>
#include <merivant/ovk/MicroscopeTubeType_Type.h>
#include <merivant/ovk/MicroscopeType_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Origin_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UprightMicroscopeStand.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::values;
using ovktest::value;
using ovktest::typeError;

namespace {

// Builds a new reference that holds only the given identifier, set with the checking flag on; the
// tests read it back through getAnnotationRef()->getID()->get().
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

// A map annotation that passes the checks of a validating write.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    // Each call returns a new object, so each stand, table or settings object gets its own list
    // entry; with ID and Namespace set, it is written as kMapAnnotation.
    auto m = std::make_shared<MapAnnotation>();
    m->setID(value<AnnotationID_Type>("Annotation:1"), true);
    m->setNamespace("ns", true);
    return m;
}

// The written form of mapAnnotation(); the expected documents indent it by two spaces and end it
// with a newline when it appears as a child.
const std::string kMapAnnotation = "<MapAnnotation ID=\"Annotation:1\" Namespace=\"ns\" />";

// Linear search; an empty list gives false, and a name listed twice still gives true.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The three manufacturer attributes in the order they are written. Used both as expected output
// and as input, so the manufacturer's required checks pass and the stand's or table's own checks
// are the ones reached.
const std::string kMaker = "Manufacturer=\"Zeiss\" Model=\"Axio\" CatalogNumber=\"1\"";

// The behaviour every enumeration shares, with one value of its set.
template <class T>
void checkEnumerationFamily(const std::string& className, const std::string& allowed) {
    // The template runs once for each of the four enumerations, so each failure is tagged with the
    // class it came from.
    SCOPED_TRACE(className);
    // Every rejected value is appended verbatim to this prefix, so rejecting the empty string
    // yields the prefix alone.
    const std::string invalid = "Invalid " + className + " value: ";
    // A default-constructed enumeration holds the empty string and writes nothing, not even when
    // the write is validating.
    T t;
    EXPECT_EQ(t.get(), "");
    EXPECT_EQ(t.toXmlString(true), "");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set("", true); }), invalid);
    // Byte for byte: case and blanks count; without the flag anything is stored as it is.
    for (const std::string& near : {allowed + " ", " " + allowed, std::string(1, char(allowed[0] ^ 0x20)) + allowed.substr(1)}) {
        // Restores the allowed value on each pass, so the next check can show that a rejected set
        // left the old value in place.
        t.set(allowed, true);
        // The three near misses are a trailing blank, a leading blank, and the first letter with
        // its ASCII case bit flipped by XOR with 0x20. For example, "Compound" becomes "compound".
        // None of them is accepted.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set(near, true); }), invalid + near);
        EXPECT_EQ(t.get(), allowed);
        // With the flag off the near miss is stored as given, and the validating write on the next
        // line outputs it without checking it again.
        t.set(near, false);
        EXPECT_EQ(t.toXmlString(true), near);
    }
    // Assigning from a string checks the value even though no flag is passed; the rejected text
    // still follows the prefix.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t = "Unknown"; }), invalid + "Unknown");  // always checks
    // The assignment returns the object, so get() can be chained on the result.
    EXPECT_EQ((t = allowed).get(), allowed);
    // XML is the bare text: an element is not parsed.
    const std::string element = "<X>" + allowed + "</X>";
    // The whole element, tags included, is taken as the value. The check fails, and the message
    // carries the full element text.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlString(element, true); }), invalid + element);
    // Without the flag the tags are kept as part of the stored text.
    t.fromXmlString(element, false);
    EXPECT_EQ(t.get(), element);
    // JSON: a string, null changes nothing, anything else is the library's type error.
    t.fromJsonString("\"" + allowed + "\"", true);
    // The conversion to std::string yields the same text as get().
    EXPECT_EQ(static_cast<std::string>(t), allowed);
    // A JSON null is accepted and leaves the stored value unchanged.
    t.fromJsonString("null", true);
    EXPECT_EQ(t.get(), allowed);
    // A well-formed JSON string outside the set fails the same check, with the same message, as
    // set().
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString("\"Unknown\"", true); }), invalid + "Unknown");
    // The three inputs are not valid JSON: a bare word, empty input, and a string followed by
    // extra text. Each is wrapped in the class's parse message, and only the message prefix is
    // compared.
    for (const std::string& bad : {std::string("Compound"), std::string(""), "\"" + allowed + "\" x"})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString(bad, true); }).rfind("Failed to parse JSON in " + className + ": ", 0),
                  0u)
            << bad;
    // A number is valid JSON but not a string. The library's type_error is not wrapped, so its own
    // message text must come first.
    EXPECT_EQ(typeError([&] { t.fromJsonString("3", true); }).find("[json.exception.type_error.302] type must be string, but is number"),
              0u);
    // None of the failed JSON reads above changed the stored value.
    EXPECT_EQ(t.get(), allowed);
    std::ostringstream os;
    // The width is two more than the value's length, and the fill is '*'. For "Compound" (8
    // characters, width 10) the output is "**Compound", which shows that operator<< honours the
    // stream's width and right alignment.
    os.width(static_cast<std::streamsize>(allowed.size() + 2));
    os.fill('*');
    os << t;
    EXPECT_EQ(os.str(), "**" + allowed);
    // Files hold the bare text, bytes unchanged.
    ovktest::TempDir dir;
    // The file ends with a newline. Reading keeps that byte, so the check fails with the newline
    // at the end of the message, and the read without the flag stores it.
    ovktest::writeText(dir.file("nl"), allowed + "\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlFile(dir.file("nl"), true); }), invalid + allowed + "\n");
    t.fromXmlFile(dir.file("nl"), false);
    EXPECT_EQ(t.get(), allowed + "\n");
    // Whitespace after a JSON value is allowed, so the newline here does not stop a validating
    // read.
    ovktest::writeText(dir.file("json"), "\"" + allowed + "\"\n");
    t.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(t.get(), allowed);
    // The output file holds only the bare value, with no declaration and no trailing newline.
    t.toXmlFile(dir.file("out"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out")), allowed);
    // An empty enumeration writes an empty file, and reading that file without the flag gives back
    // the empty string.
    T().toXmlFile(dir.file("empty"), true);
    EXPECT_EQ(ovktest::readText(dir.file("empty")), "");
    t.fromXmlFile(dir.file("empty"), false);
    EXPECT_EQ(t.get(), "");
    // Opening failures read "Failed to open " followed by the path, for XML reads, JSON reads and
    // writes into a directory that does not exist.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(dir.file("missing"), false); }),
              "Failed to open " + dir.file("missing"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonFile(dir.file("missing"), false); }),
              "Failed to open " + dir.file("missing"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.toXmlFile(dir.file("no/such/dir"), true); }),
              "Failed to open " + dir.file("no/such/dir"));
    // An enumeration has no pattern, no child types and no sub-elements.
    EXPECT_TRUE(T::getPattern().empty());
    EXPECT_TRUE(t.getChildren().empty());
    EXPECT_TRUE(t.getSubElements().empty());
    auto shared = std::make_shared<T>();
    // fromBase returns the same pointer for its own type, and null for a null input or an
    // unrelated type such as LSID_Type.
    EXPECT_EQ(T::fromBase(shared), shared);
    EXPECT_EQ(T::fromBase(nullptr), nullptr);
    EXPECT_EQ(T::fromBase(std::make_shared<LSID_Type>()), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(StandTableTubeEnumerations, ValueSetsInByteOrderAndNames) {
    // The sets are compared in byte order. For example, "Compound" comes before "Custom made"
    // because 'o' sorts before 'u', and "Air_Active" before "Air_Passive" because 'A' sorts before
    // 'P'.
    EXPECT_EQ(values<MicroscopeType_Type>(), (std::vector<std::string>{"Compound", "Custom made", "Dissection", "Electrophysiology",
                                                                      "Light sheet", "Other", "Stereomicroscope"}));
    EXPECT_EQ(values<Origin_Type>(),
              (std::vector<std::string>{"Commercial-as is", "Commercial-custom modified", "Custom-built"}));
    EXPECT_EQ(values<MicroscopeTableType_Type>(), (std::vector<std::string>{"Air_Active", "Air_Passive", "Non-isolating Frame",
                                                                           "Other", "Simple Bench", "Stone"}));
    EXPECT_EQ(values<MicroscopeTubeType_Type>(), (std::vector<std::string>{"Body", "Intermediate", "Other", "Viewing"}));
    // "Other" is an origin nowhere.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { Origin_Type().set("Other", true); }), "Invalid Origin_Type value: Other");
    // "Other" is valid in each of the other three sets.
    EXPECT_NO_THROW(MicroscopeType_Type().set("Other", true));
    EXPECT_NO_THROW(MicroscopeTableType_Type().set("Other", true));
    EXPECT_NO_THROW(MicroscopeTubeType_Type().set("Other", true));

    // Pairs each enumeration with the type name it should report and the integer its OVK type
    // should cast to.
    struct Names {
        std::shared_ptr<OVKBaseClass> object;
        const char* name;
        int value;
    };
    // The integers are compared exactly as written; they are not derived here.
    const Names names[] = {
        {std::make_shared<MicroscopeType_Type>(), "MicroscopeType", 0x9D558C},
        {std::make_shared<Origin_Type>(), "Origin", 0xDEB150},
        {std::make_shared<MicroscopeTableType_Type>(), "MicroscopeTableType", 0x21DD4},
        {std::make_shared<MicroscopeTubeType_Type>(), "MicroscopeTubeType", 0x278445},
    };
    for (const Names& n : names) {
        // For these enumerations the type name and the XML name are the same text, without the
        // "_Type" suffix that the C++ class names carry.
        EXPECT_EQ(n.object->getTypeName(), n.name);
        EXPECT_EQ(n.object->getXMLName(), n.name);
        EXPECT_EQ(static_cast<int>(n.object->getOVKType()), n.value) << n.name;
        // Creating an element from the reported OVK type yields a new object of the same type, so
        // the type number round-trips.
        EXPECT_EQ(OVKUtils::createElementFromType(n.object->getOVKType())->getTypeName(), n.name);
    }
}

TEST(StandTableTubeEnumerations, SharedBehaviour) {
    // Each call passes one allowed value. "Non-isolating Frame" also covers a value with an inner
    // blank and a hyphen; its case-flipped near miss starts with 'n'.
    checkEnumerationFamily<MicroscopeType_Type>("MicroscopeType_Type", "Compound");
    checkEnumerationFamily<Origin_Type>("Origin_Type", "Custom-built");
    checkEnumerationFamily<MicroscopeTableType_Type>("MicroscopeTableType_Type", "Non-isolating Frame");
    checkEnumerationFamily<MicroscopeTubeType_Type>("MicroscopeTubeType_Type", "Viewing");
}

// ---------------------------------------------------------------------------------------
// Stands

TEST(MicroscopeStands, ExactXmlOfAKindAndItsChecks) {
    // The fill steps and the expected messages line up by index, so each message must be the first
    // check still failing at that step.
    UprightMicroscopeStand stand;
    // The manufacturer's checks first, then the stand's, which name the stand, not the kind.
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required",
                                    "Attribut ID in MicroscopeStand is required", "Attribut Type in MicroscopeStand is required"};
    // Step 0 sets all three manufacturer attributes at once, so the next failure is the stand's
    // ID.
    auto fill = [&](int step) {
        switch (step) {
            case 0: stand.setManufacturer("Zeiss", true); stand.setModel("Axio", true); stand.setCatalogNumber("1", true); break;
            case 1: stand.setID(value<LSID_Type>("Microscope:1"), true); break;
            case 2: stand.setType(value<MicroscopeType_Type>("Compound"), true); break;
        }
    };
    // Each pass first shows that the validating write fails with the message for the member still
    // missing, then supplies that member. This proves the check order: manufacturer, then ID, then
    // Type.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { stand.toXmlString(true); }), expected[step]);
        fill(step);
    }
    // The float 22.5 is written as "22.5".
    stand.setEyePieceFieldNumber(22.5f, true);
    // Attribute order is manufacturer, ID, Type, then EyePieceFieldNumber. With every required
    // member present, both flags give the same text.
    const std::string plain = kDecl + "<UprightMicroscopeStand " + kMaker + " ID=\"Microscope:1\" Type=\"Compound\" EyePieceFieldNumber=\"22.5\" />\n";
    EXPECT_EQ(stand.toXmlString(true), plain);
    EXPECT_EQ(stand.toXmlString(false), plain);

    // Reading the written text back with validation succeeds, because it carries everything the
    // write required.
    UprightMicroscopeStand back;
    back.fromXmlString(plain, true);
    EXPECT_EQ(back.getManufacturer(), "Zeiss");
    EXPECT_EQ(back.getID()->get(), "Microscope:1");
    EXPECT_EQ(back.getType()->get(), "Compound");
    EXPECT_EQ(back.getEyePieceFieldNumber(), 22.5f);
    // Name was never set, so it stays absent after the round trip.
    EXPECT_FALSE(back.hasName());

    // Every member, the inherited children before the stand's own child; through the base the
    // root is the base's element.
    stand.setName(value<Denomination_Type>("Main & side"), true);
    stand.setOrigin(value<Origin_Type>("Commercial-custom modified"), true);
    stand.setAnnotationRef(annotationRef("Annotation:7"), true);
    stand.addToMapAnnotation_List(mapAnnotation(), true);
    // Name is written between ID and Type, and Origin after Type, ahead of EyePieceFieldNumber.
    const std::string attrs = kMaker + " ID=\"Microscope:1\" Name=\"Main &amp; side\" Type=\"Compound\" "
                                       "Origin=\"Commercial-custom modified\" EyePieceFieldNumber=\"22.5\"";
    // The inherited MapAnnotation list is written before the stand's own AnnotationRef.
    const std::string children = "  " + kMapAnnotation + "\n  <AnnotationRef ID=\"Annotation:7\" />\n";
    EXPECT_EQ(stand.toXmlString(true), kDecl + "<UprightMicroscopeStand " + attrs + ">\n" + children + "</UprightMicroscopeStand>\n");
    // Through a base reference, the qualified call uses the base's toXmlString. The root becomes
    // "MicroscopeStand", with the same attributes and children.
    const MicroscopeStand_Type& asStand = stand;
    EXPECT_EQ(asStand.MicroscopeStand_Type::toXmlString(false),
              kDecl + "<MicroscopeStand " + attrs + ">\n" + children + "</MicroscopeStand>\n");

    // Without the flag nothing is required.
    InvertedMicroscopeStand inverted;
    // The value 1 is written as "1", with no decimal point.
    inverted.setEyePieceFieldNumber(1, true);
    EXPECT_EQ(inverted.toXmlString(false), kDecl + "<InvertedMicroscopeStand EyePieceFieldNumber=\"1\" />\n");
    // An empty base object writes a self-closing root.
    EXPECT_EQ(MicroscopeStand_Type().toXmlString(false), kDecl + "<MicroscopeStand />\n");
}

TEST(MicroscopeStands, RootChecksOfTheKinds) {
    // This text has no manufacturer attributes. It is only read without the flag, so no
    // manufacturer check is reached.
    const std::string upright = "<UprightMicroscopeStand ID=\"Microscope:1\" Type=\"Compound\"/>";
    InvertedMicroscopeStand inverted;
    // These values are set beforehand to show that a rejected root leaves them untouched.
    inverted.setID(value<LSID_Type>("Microscope:0"), true);
    inverted.setManufacturer("kept", true);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { inverted.fromXmlString(upright, false); }),
              "Failed to parse XML in InvertedMicroscopeStand: root element should be InvertedMicroscopeStand but is "
              "UprightMicroscopeStand");
    EXPECT_EQ(inverted.getID()->get(), "Microscope:0");
    EXPECT_EQ(inverted.getManufacturer(), "kept");
    // A kind also rejects the base's own root name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { UprightMicroscopeStand().fromXmlString("<MicroscopeStand/>", false); }),
              "Failed to parse XML in UprightMicroscopeStand: root element should be UprightMicroscopeStand but is MicroscopeStand");
    // The base reads any root.
    MicroscopeStand_Type base;
    // The base takes its members from any root, whatever its name.
    base.fromXmlString(upright, false);
    EXPECT_EQ(base.getType()->get(), "Compound");
    // A second read replaces every member. Type is missing from this text, so it becomes absent
    // instead of keeping "Compound".
    base.fromXmlString("<Objective ID=\"Microscope:2\"/>", false);
    EXPECT_EQ(base.getID()->get(), "Microscope:2");
    EXPECT_FALSE(base.hasType());
    // Empty input and plain text both report no document element, and an unfinished tag reports a
    // start-tag error. Each message is prefixed with the XML name of the class that read it.
    const std::pair<std::function<void()>, const char*> parseFailures[] = {
        {[] { MicroscopeStand_Type().fromXmlString("", false); }, "Failed to parse XML in MicroscopeStand: No document element found"},
        {[] { UprightMicroscopeStand().fromXmlString("<A", false); },
         "Failed to parse XML in UprightMicroscopeStand: Error parsing start element tag"},
        {[] { InvertedMicroscopeStand().fromXmlString("text", false); },
         "Failed to parse XML in InvertedMicroscopeStand: No document element found"},
    };
    for (const auto& f : parseFailures) EXPECT_EQ(messageOf<MerivantOVKException>(f.first), f.second);
}

TEST(MicroscopeStands, XmlReadingOrderAndFailureStates) {
    UprightMicroscopeStand stand;
    // This state is set beforehand to show which members each failing read below replaces and
    // which it leaves.
    stand.setID(value<LSID_Type>("Microscope:0"), true);
    stand.setName(value<Denomination_Type>("old"), true);
    stand.setOrigin(value<Origin_Type>("Custom-built"), true);
    stand.setEyePieceFieldNumber(3, true);
    // A missing ID fails after the manufacturer part was read, before any own member changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Model now reads "Axio", so the manufacturer part was taken in, but ID keeps
                  // its old value because the missing-ID check stops the read first.
                  stand.fromXmlString("<UprightMicroscopeStand " + kMaker + " Type=\"Compound\"/>", true);
              }),
              "Attribut ID in MicroscopeStand is required");
    EXPECT_EQ(stand.getModel(), "Axio");
    EXPECT_EQ(stand.getID()->get(), "Microscope:0");
    // A missing Type fails after ID and Name were read again; the later members stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // ID is replaced, and Name becomes absent because the text has none. Origin and
                  // EyePieceFieldNumber come after Type, so they keep their old values.
                  stand.fromXmlString("<UprightMicroscopeStand " + kMaker + " ID=\"Microscope:5\"/>", true);
              }),
              "Attribut Type in MicroscopeStand is required");
    EXPECT_EQ(stand.getID()->get(), "Microscope:5");
    EXPECT_FALSE(stand.hasName());
    EXPECT_EQ(stand.getOrigin()->get(), "Custom-built");
    EXPECT_EQ(stand.getEyePieceFieldNumber(), 3.f);
    // A value that fails its class's check leaves that member reset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Origin_Type rejects "Other", and the member is reset rather than kept.
                  // EyePieceFieldNumber comes later, so it still reads 3.
                  stand.fromXmlString("<UprightMicroscopeStand " + kMaker + " ID=\"M:1\" Type=\"Compound\" Origin=\"Other\"/>", true);
              }),
              "Invalid Origin_Type value: Other");
    EXPECT_FALSE(stand.hasOrigin());
    EXPECT_EQ(stand.getEyePieceFieldNumber(), 3.f);
    // "M1" has no colon and fails the LSID pattern. Only the message prefix is compared, not the
    // pattern text that follows, and ID is left reset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { stand.fromXmlString("<UprightMicroscopeStand " + kMaker + " ID=\"M1\" Type=\"Compound\"/>", true); })
                  .rfind("Invalid LSID_Type value M1 with pattern ", 0),
              0u);
    EXPECT_FALSE(stand.hasID());

    // Only the first AnnotationRef is read; without one the reference held stays.
    stand.fromXmlString("<UprightMicroscopeStand><AnnotationRef ID=\"Annotation:1\"/><AnnotationRef ID=\"Annotation:2\"/>"
                        "</UprightMicroscopeStand>",
                        false);
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:1");
    // A text without AnnotationRef keeps the held reference, while any missing attribute, such as
    // EyePieceFieldNumber here, becomes absent.
    stand.fromXmlString("<UprightMicroscopeStand Origin=\"Other\" />", false);  // stored unchecked
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:1");
    EXPECT_EQ(stand.getOrigin()->get(), "Other");
    EXPECT_FALSE(stand.hasEyePieceFieldNumber());
    // After that read, ID, Name, Type and EyePieceFieldNumber are all absent. Every getter of an
    // absent member throws "<member> has no value", as do the base's Origin and AnnotationRef on a
    // new object.
    const std::pair<std::function<void()>, const char*> absent[] = {
        {[&] { stand.getID(); }, "ID has no value"},
        {[&] { stand.getName(); }, "Name has no value"},
        {[&] { stand.getType(); }, "Type has no value"},
        {[&] { stand.getEyePieceFieldNumber(); }, "EyePieceFieldNumber has no value"},
        {[] { MicroscopeStand_Type().getOrigin(); }, "Origin has no value"},
        {[] { MicroscopeStand_Type().getAnnotationRef(); }, "AnnotationRef has no value"},
    };
    for (const auto& a : absent) EXPECT_EQ(messageOf<MerivantOVKException>(a.first), a.second);
}

TEST(MicroscopeStands, EyePieceFieldNumberTexts) {
    // Floats are written with six significant digits, in exponent form when large. For example,
    // 123.4567 becomes "123.457" and 1e7 becomes "1e+07".
    const std::pair<float, const char*> written[] = {{25.f, "25"}, {0.1f, "0.1"}, {123.4567f, "123.457"}, {1e7f, "1e+07"}};
    for (const auto& w : written) {
        MicroscopeStand_Type s;
        s.setEyePieceFieldNumber(w.first, true);
        EXPECT_EQ(s.toXmlString(false), kDecl + "<MicroscopeStand EyePieceFieldNumber=\"" + w.second + "\" />\n");
    }
    // Reading takes the leading number and ignores what follows. Leading blanks are skipped, and
    // hexadecimal is accepted: "-1.5e1x" gives -15 and "0x10" gives 16.
    const std::pair<const char*, float> read[] = {{"20 mm", 20.f}, {"  18", 18.f}, {"-1.5e1x", -15.f}, {"0x10", 16.f}};
    for (const auto& r : read) {
        InvertedMicroscopeStand s;
        s.fromXmlString(std::string("<InvertedMicroscopeStand EyePieceFieldNumber=\"") + r.first + "\"/>", false);
        EXPECT_EQ(s.getEyePieceFieldNumber(), r.second) << r.first;
    }
    MicroscopeStand_Type s;
    // Text with no number, or a number beyond float range, throws the standard conversion
    // exceptions unwrapped, with "stof" as the message. The root "S" is accepted because the base
    // reads any root.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<S EyePieceFieldNumber=\"\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<S EyePieceFieldNumber=\"mm\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { s.fromXmlString("<S EyePieceFieldNumber=\"1e39\"/>", false); }), "stof");
}

TEST(MicroscopeStands, JsonReading) {
    UprightMicroscopeStand stand;
    // EyePieceFieldNumber given as true reads as 1, and unknown keys such as "Other" are ignored.
    // The short form "a/b/c" drops the text up to the first slash and prefixes the rest with
    // "Annotation:", giving "Annotation:b/c".
    stand.fromJsonString(R"({"Manufacturer":"Nikon","ID":"Microscope:3","Name":"n","Type":"Light sheet",
                            "Origin":"Custom-built","EyePieceFieldNumber":true,"Annotation":"a/b/c",
                            "MapAnnotation":[{}],"Other":1})",
                         true);
    EXPECT_EQ(stand.getManufacturer(), "Nikon");
    EXPECT_EQ(stand.getName()->get(), "n");
    EXPECT_EQ(stand.getType()->get(), "Light sheet");
    EXPECT_EQ(stand.getOrigin()->get(), "Custom-built");
    EXPECT_EQ(stand.getEyePieceFieldNumber(), 1.f);
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    EXPECT_EQ(stand.getMapAnnotation_List().size(), 1u);

    // "na" names no reference; the ordinary key replaces the short form.
    stand.fromJsonString(R"({"Annotation":"na"})", false);
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // When both keys are present, the AnnotationRef object replaces the reference built from the
    // short form.
    stand.fromJsonString(R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:9"}})", false);
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:9");
    // A null AnnotationRef does not block the short form. Text without a slash is used whole, so
    // "plain" becomes "Annotation:plain". A null ID keeps the old ID.
    stand.fromJsonString(R"({"Annotation":"plain","AnnotationRef":null,"ID":null,"EyePieceFieldNumber":21})", false);
    EXPECT_EQ(stand.getAnnotationRef()->getID()->get(), "Annotation:plain");
    EXPECT_EQ(stand.getID()->get(), "Microscope:3");
    EXPECT_EQ(stand.getEyePieceFieldNumber(), 21.f);

    // Null changes nothing, not even the inherited lists; other non-objects reach only the base.
    stand.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A top-level null is skipped entirely, so even the inherited MapAnnotation list keeps its
    // entry.
    stand.fromJsonString("null", true);
    EXPECT_EQ(stand.getMapAnnotation_List().size(), 1u);
    // An array, a number and a string are not objects, so only the base reads them. The base
    // empties the MapAnnotation list each time, while ID stays as it was.
    for (const char* json : {R"([{"ID":"Microscope:8"}])", "7", "\"Microscope:8\""}) {
        stand.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
        stand.fromJsonString(json, false);
        EXPECT_TRUE(stand.getMapAnnotation_List().empty()) << json;
        EXPECT_EQ(stand.getID()->get(), "Microscope:3") << json;
    }

    // Type errors and value checks reach the caller; the members read before stay read.
    EXPECT_NE(typeError([&] { stand.fromJsonString(R"({"Name":"m","EyePieceFieldNumber":"22"})", false); })
                  .find("type must be number, but is string"),
              std::string::npos);
    EXPECT_EQ(stand.getName()->get(), "m");
    // The short form must be a JSON string; a number raises the library's type error.
    EXPECT_NE(typeError([&] { stand.fromJsonString(R"({"Annotation":5})", false); }).find("type must be string, but is number"),
              std::string::npos);
    // Type is read before Origin fails its check. Unlike the XML read, the failing Origin keeps
    // its old value here.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { stand.fromJsonString(R"({"Type":"Compound","Origin":"Other"})", true); }),
              "Invalid Origin_Type value: Other");
    EXPECT_EQ(stand.getType()->get(), "Compound");
    EXPECT_EQ(stand.getOrigin()->get(), "Custom-built");
    // Without the flag the value outside the set is stored as given.
    stand.fromJsonString(R"({"Origin":"Other"})", false);
    EXPECT_EQ(stand.getOrigin()->get(), "Other");

    // A kind's JSON form is the stand's, under its own parse message.
    const std::pair<std::function<void()>, const char*> parseFailures[] = {
        {[] { MicroscopeStand_Type().fromJsonString("{", false); }, "Failed to parse JSON in MicroscopeStand: "},
        {[] { UprightMicroscopeStand().fromJsonString("", false); }, "Failed to parse JSON in UprightMicroscopeStand: "},
        {[] { InvertedMicroscopeStand().fromJsonString("{]", false); }, "Failed to parse JSON in InvertedMicroscopeStand: "},
    };
    for (const auto& f : parseFailures) EXPECT_EQ(messageOf<MerivantOVKException>(f.first).rfind(f.second, 0), 0u) << f.second;
    InvertedMicroscopeStand inverted;
    // On a new object, a validating JSON read with only ID and Type succeeds; "Other" is in the
    // MicroscopeType set.
    inverted.fromJsonString(R"({"ID":"Microscope:4","Type":"Other"})", true);
    EXPECT_EQ(inverted.getType()->get(), "Other");
    EXPECT_TRUE(inverted.hasID());
}

TEST(MicroscopeStands, FilesOfAKind) {
    ovktest::TempDir dir;
    UprightMicroscopeStand stand;
    stand.setID(value<LSID_Type>("Microscope:1"), true);
    // Written without the flag, so only ID is needed in the file.
    stand.toXmlFile(dir.file("s.xml"), false);
    EXPECT_EQ(ovktest::readText(dir.file("s.xml")), kDecl + "<UprightMicroscopeStand ID=\"Microscope:1\" />\n");
    // Reading from a file applies the same root check as reading from a string.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { InvertedMicroscopeStand().fromXmlFile(dir.file("s.xml"), false); }),
              "Failed to parse XML in InvertedMicroscopeStand: root element should be InvertedMicroscopeStand but is "
              "UprightMicroscopeStand");
    UprightMicroscopeStand back;
    back.fromXmlFile(dir.file("s.xml"), false);
    EXPECT_EQ(back.getID()->get(), "Microscope:1");
    // This JSON file holds only Type, and the validating read accepts it while the ID read earlier
    // stays.
    ovktest::writeText(dir.file("s.json"), R"({"Type":"Dissection"})");
    back.fromJsonFile(dir.file("s.json"), true);
    EXPECT_EQ(back.getType()->get(), "Dissection");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none.json"), false); }),
              "Failed to open " + dir.file("none.json"));
}

TEST(MicroscopeStands, TypeQueries) {
    // The base lists its two kinds as child types, upright first.
    EXPECT_EQ(typeNames(MicroscopeStand_Type().getChildren()),
              (std::vector<std::string>{"UprightMicroscopeStand", "InvertedMicroscopeStand"}));
    // These are the four sub-element types, in this order; the kinds report none of their own.
    EXPECT_EQ(typeNames(MicroscopeStand_Type().getSubElements()),
              (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    // For each kind, the type name equals the XML name, and casting to either base returns the
    // same pointer.
    for (const std::shared_ptr<OVKBaseClass>& kind :
         {std::shared_ptr<OVKBaseClass>(std::make_shared<UprightMicroscopeStand>()),
          std::shared_ptr<OVKBaseClass>(std::make_shared<InvertedMicroscopeStand>())}) {
        EXPECT_TRUE(kind->getChildren().empty());
        EXPECT_TRUE(kind->getSubElements().empty());
        EXPECT_EQ(kind->getTypeName(), kind->getXMLName());
        EXPECT_EQ(MicroscopeStand_Type::fromBase(kind), kind);
        EXPECT_EQ(ManufacturerSpec_Type::fromBase(kind), kind);
    }
    MicroscopeStand_Type base;
    // Only the base's type name carries the "_Type" suffix; its XML name does not.
    EXPECT_EQ(base.getTypeName(), "MicroscopeStand_Type");
    EXPECT_EQ(base.getXMLName(), "MicroscopeStand");
    EXPECT_EQ(UprightMicroscopeStand().getTypeName(), "UprightMicroscopeStand");
    EXPECT_EQ(InvertedMicroscopeStand().getXMLName(), "InvertedMicroscopeStand");
    // The integers are compared exactly as written; they are not derived here.
    EXPECT_EQ(static_cast<int>(base.getOVKType()), 0x58ADF5);
    EXPECT_EQ(static_cast<int>(UprightMicroscopeStand().getOVKType()), 0xCBB0BE);
    EXPECT_EQ(static_cast<int>(InvertedMicroscopeStand().getOVKType()), 0x574A1F);
    // Casting to a sibling kind, or down from a plain base object, gives null.
    EXPECT_EQ(UprightMicroscopeStand::fromBase(std::make_shared<InvertedMicroscopeStand>()), nullptr);
    EXPECT_EQ(UprightMicroscopeStand::fromBase(std::make_shared<MicroscopeStand_Type>()), nullptr);
    EXPECT_EQ(MicroscopeStand_Type::fromBase(nullptr), nullptr);
    EXPECT_EQ(MicroscopeStand_Type::fromBase(std::make_shared<MicroscopeTable>()), nullptr);
    // The stand base and the table both appear among the manufacturer's child types, and both
    // settings classes among the settings' child types.
    const std::vector<std::string> hardware = typeNames(ManufacturerSpec_Type().getChildren());
    EXPECT_TRUE(contains(hardware, "MicroscopeStand_Type"));
    EXPECT_TRUE(contains(hardware, "MicroscopeTable"));
    const std::vector<std::string> settings = typeNames(Settings_Type().getChildren());
    EXPECT_TRUE(contains(settings, "MicroscopeStandSettings"));
    EXPECT_TRUE(contains(settings, "MicroscopeTableSettings"));
    // Each of these six types round-trips through createElementFromType to the same OVK type.
    for (EOVKType t : {EOVKType::MICROSCOPE_STAND_TYPE, EOVKType::UPRIGHT_MICROSCOPE_STAND, EOVKType::INVERTED_MICROSCOPE_STAND,
                       EOVKType::MICROSCOPE_STAND_SETTINGS, EOVKType::MICROSCOPE_TABLE, EOVKType::MICROSCOPE_TABLE_SETTINGS})
        EXPECT_EQ(OVKUtils::createElementFromType(t)->getOVKType(), t);
}

// ---------------------------------------------------------------------------------------
// Stand settings

TEST(MicroscopeStandSettings, ExactXml) {
    MicroscopeStandSettings s;
    // Nothing is required, so even a validating write of an empty object succeeds.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<MicroscopeStandSettings />\n");
    s.setFieldOfView(0.5f, true);
    // No member is required and no unit is filled in.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<MicroscopeStandSettings FieldOfView=\"0.5\" />\n");
    // The settings' ID uses MicroscopeID_Type rather than LSID_Type.
    s.setID(value<MicroscopeID_Type>("Microscope:1"), true);
    s.setTotalEffectiveMagnification(630, true);
    s.setFieldOfViewUnit(value<UnitsLength_Type>("mm"), true);
    s.addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);
    s.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // Attribute order is ID, TotalEffectiveMagnification, FieldOfView, then FieldOfViewUnit. The
    // list children are written in the order MapAnnotation, then AdditionalVendorInformation.
    EXPECT_EQ(s.toXmlString(false), kDecl +
                                        "<MicroscopeStandSettings ID=\"Microscope:1\" TotalEffectiveMagnification=\"630\" "
                                        "FieldOfView=\"0.5\" FieldOfViewUnit=\"mm\">\n"
                                        "  <MapAnnotation />\n  <AdditionalVendorInformation />\n"
                                        "</MicroscopeStandSettings>\n");
    // The checks of the inherited items apply when validating.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in Annotation is required");
    // Every getter of an absent member on a new object throws "<member> has no value".
    MicroscopeStandSettings empty;
    const std::pair<std::function<void()>, const char*> absent[] = {
        {[&] { empty.getID(); }, "ID has no value"},
        {[&] { empty.getTotalEffectiveMagnification(); }, "TotalEffectiveMagnification has no value"},
        {[&] { empty.getFieldOfView(); }, "FieldOfView has no value"},
        {[&] { empty.getFieldOfViewUnit(); }, "FieldOfViewUnit has no value"},
    };
    for (const auto& a : absent) EXPECT_EQ(messageOf<MerivantOVKException>(a.first), a.second);
}

TEST(MicroscopeStandSettings, XmlReading) {
    MicroscopeStandSettings s;
    // " 40x" reads as 40 and "1e1" as 10. "FieldOfview", with a lower-case v, is a different
    // attribute and is ignored, and so is the unknown child element.
    s.fromXmlString("<MicroscopeStandSettings ID=\"Microscope:2\" TotalEffectiveMagnification=\" 40x\" FieldOfView=\"1e1\" "
                    "FieldOfViewUnit=\"cm\" FieldOfview=\"3\">" + kMapAnnotation + "<Other/></MicroscopeStandSettings>",
                    true);
    EXPECT_EQ(s.getID()->get(), "Microscope:2");
    EXPECT_EQ(s.getTotalEffectiveMagnification(), 40.f);
    EXPECT_EQ(s.getFieldOfView(), 10.f);
    EXPECT_EQ(s.getFieldOfViewUnit()->get(), "cm");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // The identifier and the unit are checked by their classes only when validating.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<MicroscopeStandSettings ID=\"Microscope:3\" FieldOfViewUnit=\"inch\"/>", true); }),
              "Invalid UnitsLength_Type value: inch");
    // ID is read before the unit fails. The unit is reset, FieldOfView is absent because this text
    // lacks it, and the list is emptied.
    EXPECT_EQ(s.getID()->get(), "Microscope:3");
    EXPECT_FALSE(s.hasFieldOfViewUnit());
    EXPECT_FALSE(s.hasFieldOfView());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // MicroscopeID_Type's check reports failures with the LSID_Type message; only the prefix is
    // compared.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<MicroscopeStandSettings ID=\"abc\"/>", true); })
                  .rfind("Invalid LSID_Type value abc with pattern ", 0),
              0u);
    // Without the flag, both the identifier and the unit are stored unchecked.
    s.fromXmlString("<MicroscopeStandSettings ID=\"abc\" FieldOfViewUnit=\"inch\"/>", false);
    EXPECT_EQ(s.getID()->get(), "abc");
    EXPECT_EQ(s.getFieldOfViewUnit()->get(), "inch");
    // An element without attributes leaves every member absent.
    s.setTotalEffectiveMagnification(1, true);
    s.fromXmlString("<MicroscopeStandSettings/>", true);
    EXPECT_FALSE(s.hasID() || s.hasTotalEffectiveMagnification() || s.hasFieldOfView() || s.hasFieldOfViewUnit());
    // A failing number leaves its member reset and the later ones as they were.
    s.setFieldOfView(2, true);
    s.setFieldOfViewUnit(value<UnitsLength_Type>("nm"), true);
    // The number conversion fails at TotalEffectiveMagnification. ID was read before it;
    // FieldOfView and its unit come later, so they keep the values set above.
    EXPECT_THROW(s.fromXmlString("<MicroscopeStandSettings ID=\"M:1\" TotalEffectiveMagnification=\"x\"/>", false),
                 std::invalid_argument);
    EXPECT_EQ(s.getID()->get(), "M:1");
    EXPECT_FALSE(s.hasTotalEffectiveMagnification());
    EXPECT_EQ(s.getFieldOfView(), 2.f);
    EXPECT_EQ(s.getFieldOfViewUnit()->get(), "nm");
    // -1e40 is beyond float range, so the read throws std::out_of_range.
    EXPECT_THROW(s.fromXmlString("<MicroscopeStandSettings ID=\"M:1\" FieldOfView=\"-1e40\"/>", false), std::out_of_range);

    // The root check fails before any member is read, so ID still holds "M:1" from the earlier
    // read.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Settings ID=\"M:9\"/>", false); }),
              "Failed to parse XML in MicroscopeStandSettings: root element should be MicroscopeStandSettings but is Settings");
    EXPECT_EQ(s.getID()->get(), "M:1");
    // A document holding only a comment has no document element.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<!-- only -->", false); }),
              "Failed to parse XML in MicroscopeStandSettings: No document element found");
}

TEST(MicroscopeStandSettings, JsonReading) {
    MicroscopeStandSettings s;
    // A false FieldOfView reads as 0. The lower-case "id" key is not ID and is ignored.
    s.fromJsonString(R"({"ID":"Microscope:4","TotalEffectiveMagnification":100,"FieldOfView":false,
                        "FieldOfViewUnit":"nm","MapAnnotation":[{}],"id":"x:y"})",
                     true);
    EXPECT_EQ(s.getID()->get(), "Microscope:4");
    EXPECT_EQ(s.getTotalEffectiveMagnification(), 100.f);
    EXPECT_EQ(s.getFieldOfView(), 0.f);
    EXPECT_EQ(s.getFieldOfViewUnit()->get(), "nm");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // Null changes nothing; a key that holds null keeps its member; an object without keys too.
    s.fromJsonString("null", false);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // A null ID keeps the old ID. The MapAnnotation array replaces the list instead of extending
    // it, so the count goes from 1 to 2, not 3.
    s.fromJsonString(R"({"ID":null,"FieldOfView":2.5,"MapAnnotation":[{},{}]})", false);
    EXPECT_EQ(s.getID()->get(), "Microscope:4");
    EXPECT_EQ(s.getFieldOfView(), 2.5f);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 2u);
    // Another non-object reaches only the base, which empties its lists.
    s.fromJsonString("[1]", false);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    EXPECT_EQ(s.getFieldOfView(), 2.5f);
    // Errors reach the caller; the keys before stay read.
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"TotalEffectiveMagnification":7,"FieldOfView":"3"})", false); })
                  .find("type must be number, but is string"),
              std::string::npos);
    EXPECT_EQ(s.getTotalEffectiveMagnification(), 7.f);
    EXPECT_EQ(s.getFieldOfView(), 2.5f);
    // A numeric ID raises the library's type error.
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"ID":5})", false); }).find("type must be string, but is number"), std::string::npos);
    // In JSON the rejected unit keeps the old "nm" rather than being reset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"FieldOfViewUnit":"inch"})", true); }),
              "Invalid UnitsLength_Type value: inch");
    EXPECT_EQ(s.getFieldOfViewUnit()->get(), "nm");
    // Truncated JSON gets the class's parse message; only its prefix is compared.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{\"ID\":", false); })
                  .rfind("Failed to parse JSON in MicroscopeStandSettings: ", 0),
              0u);
}

TEST(MicroscopeStandSettings, TypeQueries) {
    MicroscopeStandSettings s;
    EXPECT_EQ(s.getTypeName(), "MicroscopeStandSettings");
    EXPECT_EQ(s.getXMLName(), "MicroscopeStandSettings");
    EXPECT_EQ(static_cast<int>(s.getOVKType()), 0x165CED);
    EXPECT_TRUE(s.getChildren().empty());
    // Unlike a stand or a table, stand settings report only the two list sub-elements.
    EXPECT_EQ(typeNames(s.getSubElements()), (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation"}));
    // A MicroscopeStandSettings pointer casts up to Settings_Type, but not across to
    // MicroscopeTableSettings.
    EXPECT_NE(Settings_Type::fromBase(std::make_shared<MicroscopeStandSettings>()), nullptr);
    EXPECT_EQ(MicroscopeStandSettings::fromBase(std::make_shared<MicroscopeTableSettings>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Tables

TEST(MicroscopeTables, ExactXmlAndUnitDefaults) {
    MicroscopeTable t;
    // Without the flag an empty table writes a bare root; with it, the manufacturer check fails
    // first.
    EXPECT_EQ(t.toXmlString(false), kDecl + "<MicroscopeTable />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // All three manufacturer attributes are set, so the table's own checks are reached next.
    t.setManufacturer("TMC", true);
    t.setModel("63", true);
    t.setCatalogNumber("9", true);
    // ID is checked first, even when Type is missing as well.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }), "Attribut ID in MicroscopeTable is required");
    // With ID present, Type is the remaining required member.
    t.setID(value<LSID_Type>("Table:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }), "Attribut Type in MicroscopeTable is required");
    t.setType(value<MicroscopeTableType_Type>("Air_Active"), true);
    // The attributes shared by every expected table document below.
    const std::string head = "<MicroscopeTable Manufacturer=\"TMC\" Model=\"63\" CatalogNumber=\"9\" ID=\"Table:1\"";
    // Both units are "cm" when validating, whether or not a size is given.
    EXPECT_EQ(t.toXmlString(true), kDecl + head + " Type=\"Air_Active\" TableWidthUnit=\"cm\" TableDepthUnit=\"cm\" />\n");
    // Without the flag no units are written. The validating write only adds the "cm" units to the
    // output, so the stored unit stays absent.
    EXPECT_EQ(t.toXmlString(false), kDecl + head + " Type=\"Air_Active\" />\n");
    EXPECT_FALSE(t.hasTableWidthUnit());
    // Setting false still counts as present and is written as "false".
    t.setName(value<Denomination_Type>("Optical table"), true);
    t.setMultipleMicroscopes(false, true);
    t.setTableWidth(120, true);
    t.setTableDepth(90.5f, true);
    t.setTableDepthUnit(value<UnitsLength_Type>("mm"), true);
    t.setAnnotationRef(annotationRef("Annotation:2"), true);
    t.addToMapAnnotation_List(mapAnnotation(), true);
    // Order is Name, MultipleMicroscopes, Type, then each size followed by its unit. The missing
    // width unit is written as "cm", while the depth unit set to "mm" is kept.
    EXPECT_EQ(t.toXmlString(true), kDecl + head +
                                       " Name=\"Optical table\" MultipleMicroscopes=\"false\" Type=\"Air_Active\" TableWidth=\"120\" "
                                       "TableWidthUnit=\"cm\" TableDepth=\"90.5\" TableDepthUnit=\"mm\">\n"
                                       "  " + kMapAnnotation + "\n  <AnnotationRef ID=\"Annotation:2\" />\n</MicroscopeTable>\n");
    // Every getter of an absent member on a new table throws "<member> has no value".
    MicroscopeTable empty;
    const std::pair<std::function<void()>, const char*> absent[] = {
        {[&] { empty.getMultipleMicroscopes(); }, "MultipleMicroscopes has no value"},
        {[&] { empty.getTableWidth(); }, "TableWidth has no value"},
        {[&] { empty.getTableWidthUnit(); }, "TableWidthUnit has no value"},
        {[&] { empty.getTableDepth(); }, "TableDepth has no value"},
        {[&] { empty.getTableDepthUnit(); }, "TableDepthUnit has no value"},
        {[&] { empty.getAnnotationRef(); }, "AnnotationRef has no value"},
    };
    for (const auto& a : absent) EXPECT_EQ(messageOf<MerivantOVKException>(a.first), a.second);
}

TEST(MicroscopeTables, XmlReading) {
    MicroscopeTable t;
    // "1" reads as true for MultipleMicroscopes. "100cm" reads as 100, with the unit taken from
    // its own attribute, and " 80" reads as 80.
    t.fromXmlString("<MicroscopeTable " + kMaker + " ID=\"Table:2\" MultipleMicroscopes=\"1\" Type=\"Simple Bench\" "
                    "TableWidth=\"100cm\" TableWidthUnit=\"cm\" TableDepth=\" 80\"><AnnotationRef ID=\"Annotation:1\"/>"
                    "<AnnotationRef ID=\"Annotation:2\"/></MicroscopeTable>",
                    true);
    EXPECT_TRUE(t.getMultipleMicroscopes());
    EXPECT_EQ(t.getType()->get(), "Simple Bench");
    EXPECT_EQ(t.getTableWidth(), 100.f);
    EXPECT_EQ(t.getTableWidthUnit()->get(), "cm");
    EXPECT_EQ(t.getTableDepth(), 80.f);
    EXPECT_FALSE(t.hasTableDepthUnit());  // no default is read
    EXPECT_EQ(t.getAnnotationRef()->getID()->get(), "Annotation:1");
    // A missing attribute leaves its member absent; a missing AnnotationRef keeps the reference.
    t.fromXmlString("<MicroscopeTable MultipleMicroscopes=\"0\"/>", false);
    EXPECT_FALSE(t.getMultipleMicroscopes());
    EXPECT_FALSE(t.hasID() || t.hasType() || t.hasTableWidth() || t.hasTableWidthUnit() || t.hasTableDepth());
    EXPECT_EQ(t.getAnnotationRef()->getID()->get(), "Annotation:1");
    // Booleans are "true", "false", "1" and "0" only, whatever the flag; the member was reset.
    for (bool validate : {false, true}) {
        // Both members are set before each pass, so the checks afterwards can show that
        // MultipleMicroscopes was reset and that the read stopped before Type.
        t.setMultipleMicroscopes(true, true);
        t.setType(value<MicroscopeTableType_Type>("Other"), true);
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      // "yes" is rejected whatever the flag, with a MerivantOVKException message.
                      t.fromXmlString("<MicroscopeTable " + kMaker + " ID=\"T:1\" MultipleMicroscopes=\"yes\" Type=\"Stone\"/>",
                                      validate);
                  }),
                  "yes is not a correct boolen value");
        EXPECT_FALSE(t.hasMultipleMicroscopes());
        EXPECT_EQ(t.getType()->get(), "Other");  // not reached
    }
    // A missing Type fails after ID, Name and MultipleMicroscopes were read; the rest stays.
    t.setType(value<MicroscopeTableType_Type>("Stone"), true);
    t.setTableWidth(5, true);
    // ID and MultipleMicroscopes are taken from the text before the Type check fails; Type and
    // TableWidth keep "Stone" and 5.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  t.fromXmlString("<MicroscopeTable " + kMaker + " ID=\"T:2\" MultipleMicroscopes=\"true\"/>", true);
              }),
              "Attribut Type in MicroscopeTable is required");
    EXPECT_EQ(t.getID()->get(), "T:2");
    EXPECT_TRUE(t.getMultipleMicroscopes());
    EXPECT_EQ(t.getType()->get(), "Stone");
    EXPECT_EQ(t.getTableWidth(), 5.f);
    // A missing ID fails before ID changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { t.fromXmlString("<MicroscopeTable " + kMaker + " Type=\"Stone\"/>", true); }),
              "Attribut ID in MicroscopeTable is required");
    EXPECT_EQ(t.getID()->get(), "T:2");
    // Values are matched byte for byte, so the lower-case "stone" fails. Type is reset, and
    // TableWidth, read later, keeps 5.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  t.fromXmlString("<MicroscopeTable " + kMaker + " ID=\"T:3\" Type=\"stone\"/>", true);
              }),
              "Invalid MicroscopeTableType_Type value: stone");
    EXPECT_FALSE(t.hasType());
    EXPECT_EQ(t.getTableWidth(), 5.f);
    // Another root changes nothing.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlString("<MicroscopeStand ID=\"T:9\"/>", false); }),
              "Failed to parse XML in MicroscopeTable: root element should be MicroscopeTable but is MicroscopeStand");
    // ID still holds "T:3", read by the call above, because a root mismatch stops the read before
    // any member.
    EXPECT_EQ(t.getID()->get(), "T:3");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlString("", false); }),
              "Failed to parse XML in MicroscopeTable: No document element found");
    // A non-numeric TableDepth throws std::invalid_argument from the number conversion.
    EXPECT_THROW(t.fromXmlString("<MicroscopeTable TableDepth=\"deep\"/>", false), std::invalid_argument);
}

TEST(MicroscopeTables, JsonReading) {
    MicroscopeTable t;
    // A true TableDepth reads as 1. Both AnnotationRef and the short form are present, and the
    // object key decides the reference.
    t.fromJsonString(R"({"Model":"m","ID":"Table:3","Name":"n","MultipleMicroscopes":true,"Type":"Air_Passive",
                        "TableWidth":1.5,"TableWidthUnit":"mm","TableDepth":true,"TableDepthUnit":"cm",
                        "Annotation":"x/y","AnnotationRef":{"ID":"Annotation:4"}})",
                     true);
    EXPECT_EQ(t.getModel(), "m");
    EXPECT_EQ(t.getName()->get(), "n");
    EXPECT_TRUE(t.getMultipleMicroscopes());
    EXPECT_EQ(t.getType()->get(), "Air_Passive");
    EXPECT_EQ(t.getTableWidth(), 1.5f);
    EXPECT_EQ(t.getTableWidthUnit()->get(), "mm");
    EXPECT_EQ(t.getTableDepth(), 1.f);
    EXPECT_EQ(t.getTableDepthUnit()->get(), "cm");
    EXPECT_EQ(t.getAnnotationRef()->getID()->get(), "Annotation:4");  // the ordinary key wins
    // "na" keeps the held reference, and a null TableWidth keeps 1.5.
    t.fromJsonString(R"({"Annotation":"na","TableWidth":null})", true);
    EXPECT_EQ(t.getAnnotationRef()->getID()->get(), "Annotation:4");
    EXPECT_EQ(t.getTableWidth(), 1.5f);
    // With no AnnotationRef key, the short form replaces the reference: "a/b/c" drops "a/" and
    // becomes "Annotation:b/c".
    t.fromJsonString(R"({"Annotation":"a/b/c"})", true);
    EXPECT_EQ(t.getAnnotationRef()->getID()->get(), "Annotation:b/c");
    // Booleans must be JSON booleans; numbers take booleans as 1 and 0.
    EXPECT_NE(typeError([&] { t.fromJsonString(R"({"MultipleMicroscopes":"true"})", false); })
                  .find("type must be boolean, but is string"),
              std::string::npos);
    // TableDepth given as a string raises the library's type error instead of being converted.
    EXPECT_NE(typeError([&] { t.fromJsonString(R"({"TableDepth":"80"})", false); }).find("type must be number, but is string"),
              std::string::npos);
    // Name is read before Type fails its check; Type keeps "Air_Passive".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString(R"({"Name":"z","Type":"Granite"})", true); }),
              "Invalid MicroscopeTableType_Type value: Granite");
    EXPECT_EQ(t.getName()->get(), "z");
    EXPECT_EQ(t.getType()->get(), "Air_Passive");
    // Null changes nothing; other non-objects reach only the base.
    t.addToMapAnnotation_List(std::make_shared<MapAnnotation>(), true);
    // A top-level null leaves even the inherited list alone, while the array on the next line
    // empties it and leaves ID as "Table:3".
    t.fromJsonString("null", true);
    EXPECT_EQ(t.getMapAnnotation_List().size(), 1u);
    t.fromJsonString(R"([{"ID":"Table:8"}])", true);
    EXPECT_TRUE(t.getMapAnnotation_List().empty());
    EXPECT_EQ(t.getID()->get(), "Table:3");
    // "nul" is not valid JSON, so the read fails with the class's parse message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString("nul", false); }).rfind("Failed to parse JSON in MicroscopeTable: ", 0),
              0u);
}

TEST(MicroscopeTables, TypeQueries) {
    MicroscopeTable t;
    EXPECT_EQ(t.getTypeName(), "MicroscopeTable");
    EXPECT_EQ(t.getXMLName(), "MicroscopeTable");
    EXPECT_EQ(static_cast<int>(t.getOVKType()), 0xD6EFEA);
    EXPECT_TRUE(t.getChildren().empty());
    // A table reports the same four sub-elements, in the same order, as a stand.
    EXPECT_EQ(typeNames(t.getSubElements()),
              (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    EXPECT_NE(ManufacturerSpec_Type::fromBase(std::make_shared<MicroscopeTable>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Table settings

TEST(MicroscopeTableSettings, XmlWritingAndReading) {
    MicroscopeTableSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<MicroscopeTableSettings />\n");
    // Floating is present but ID is not, so the ID check fires first.
    s.setFloating(false, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in MicroscopeTableSettings is required");
    // Clearing Floating and setting ID makes Floating the remaining required member.
    s.resetFloating();
    s.setID(value<MicroscopeTableID_Type>("Table:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut Floating in MicroscopeTableSettings is required");
    s.setFloating(false, true);  // false is present
    // This annotation has an ID, so it passes the validating write.
    s.addToMapAnnotation_List(mapAnnotation(), true);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<MicroscopeTableSettings ID=\"Table:1\" Floating=\"false\">\n  " + kMapAnnotation +
                                       "\n</MicroscopeTableSettings>\n");

    s.setFloating(true, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<MicroscopeTableSettings ID=\"Table:2\"/>", true); }),
              "Attribut Floating in MicroscopeTableSettings is required");
    EXPECT_EQ(s.getID()->get(), "Table:2");
    EXPECT_TRUE(s.getFloating());
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    s.fromXmlString("<MicroscopeTableSettings ID=\"Table:2\"/>", false);
    EXPECT_FALSE(s.hasFloating());
    s.setFloating(false, true);
    // The ID check runs before Floating is read, so the "1" in the text never reaches it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<MicroscopeTableSettings Floating=\"1\"/>", true); }),
              "Attribut ID in MicroscopeTableSettings is required");
    EXPECT_FALSE(s.getFloating());  // not reached
    // With both attributes present, "1" reads as true.
    s.fromXmlString("<MicroscopeTableSettings ID=\"Table:3\" Floating=\"1\"/>", true);
    EXPECT_TRUE(s.getFloating());
    for (bool validate : {false, true}) {
        // "TRUE" is rejected in both modes; only the exact texts "true", "false", "1" and "0" are
        // accepted, and Floating is reset.
        EXPECT_EQ(messageOf<MerivantOVKException>(
                      [&] { s.fromXmlString("<MicroscopeTableSettings ID=\"T:4\" Floating=\"TRUE\"/>", validate); }),
                  "TRUE is not a correct boolen value");
        EXPECT_FALSE(s.hasFloating());
    }
    // "T4" fails the LSID pattern, and ID is left absent afterwards.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<MicroscopeTableSettings ID=\"T4\" Floating=\"0\"/>", true); })
                  .rfind("Invalid LSID_Type value T4 with pattern ", 0),
              0u);
    EXPECT_FALSE(s.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<MicroscopeTable ID=\"T:1\"/>", false); }),
              "Failed to parse XML in MicroscopeTableSettings: root element should be MicroscopeTableSettings but is "
              "MicroscopeTable");
    // The root mismatch above did not restore ID, so it is still absent.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getID(); }), "ID has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([] { MicroscopeTableSettings().getFloating(); }), "Floating has no value");
}

TEST(MicroscopeTableSettings, JsonReadingAndTypeQueries) {
    MicroscopeTableSettings s;
    // A boolean Floating and one map annotation are read under validation.
    s.fromJsonString(R"({"ID":"Table:5","Floating":true,"MapAnnotation":[{}]})", true);
    EXPECT_EQ(s.getID()->get(), "Table:5");
    EXPECT_TRUE(s.getFloating());
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // A null Floating keeps true. "Table" is not a short form for the ID and is ignored, so ID
    // stays "Table:5".
    s.fromJsonString(R"({"Floating":null,"Table":"Table:6"})", true);  // no short form
    EXPECT_TRUE(s.getFloating());
    EXPECT_EQ(s.getID()->get(), "Table:5");
    // Only JSON booleans are accepted: neither the number 0 nor the string "false" is converted.
    for (const char* json : {R"({"Floating":0})", R"({"Floating":"false"})"})
        EXPECT_NE(typeError([&] { s.fromJsonString(json, false); }).find("type must be boolean, but is "), std::string::npos) << json;
    EXPECT_TRUE(s.getFloating());
    // A key with no value is a JSON parse error; an object given as ID is valid JSON but the wrong
    // type.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{\"ID\"}", false); })
                  .rfind("Failed to parse JSON in MicroscopeTableSettings: ", 0),
              0u);
    EXPECT_NE(typeError([&] { s.fromJsonString(R"({"ID":{"x":1}})", false); }).find("type must be string, but is object"),
              std::string::npos);

    EXPECT_EQ(s.getTypeName(), "MicroscopeTableSettings");
    EXPECT_EQ(s.getXMLName(), "MicroscopeTableSettings");
    EXPECT_EQ(static_cast<int>(s.getOVKType()), 0x1335E1);
    EXPECT_TRUE(s.getChildren().empty());
    // Table settings report only the two list sub-elements and no child types.
    EXPECT_EQ(typeNames(s.getSubElements()), (std::vector<std::string>{"MapAnnotation", "AdditionalVendorInformation"}));
}

TEST(MicroscopeTubes, AnOpticalAssemblyWithItsOwnAttributes) {
    MicroscopeTube tube;
    // The write checks run in this order: manufacturer, then the assembly's ID (whose message
    // names "OpticalAssembly"), then the tube's own Type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { tube.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    tube.setManufacturer("Zeiss", true);
    tube.setModel("T", true);
    tube.setCatalogNumber("1", true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { tube.toXmlString(true); }),
              "Attribut ID in OpticalAssembly is required");
    tube.setID(ovktest::value<LSID_Type>("OpticalAssembly:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { tube.toXmlString(true); }),
              "Attribut Type in MicroscopeTube is required");
    tube.setType(ovktest::value<MicroscopeTubeType_Type>("Body"), true);
    // The length 160 is written as "160" and the factor 1.25 as "1.25", after Type.
    tube.setMechanicalLength(160, true);
    tube.setFactor(1.25f, true);
    // The lens reference is written as the tube's only child element.
    auto lens = std::make_shared<LensRef>();
    lens->setID(ovktest::value<LensID_Type>("Lens:2"), true);
    tube.addToLensRef_List(lens, true);
    // No unit is filled in, whatever the flag; the assembly's members come first.
    const std::string text = tube.toXmlString(true);
    EXPECT_EQ(text, kDecl +
                        "<MicroscopeTube "
                        "Manufacturer=\"Zeiss\" Model=\"T\" CatalogNumber=\"1\" ID=\"OpticalAssembly:1\" Type=\"Body\" "
                        "MechanicalLength=\"160\" Factor=\"1.25\">\n  <LensRef ID=\"Lens:2\" />\n</MicroscopeTube>\n");
    // With all required members present, the write without the flag gives the same text.
    EXPECT_EQ(tube.toXmlString(false), text);

    MicroscopeTube back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.getType()->get(), "Body");
    EXPECT_EQ(back.getLensRef_List().size(), 1u);
    // Reading back fills in no unit.
    EXPECT_FALSE(back.hasMechanicalLengthUnit());
    // A missing type is reported after the assembly was read, before any own member changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The assembly part is read, emptying the lens list, before the tube's missing
                  // Type stops the read; Factor keeps 1.25.
                  back.fromXmlString("<MicroscopeTube Manufacturer=\"a\" Model=\"b\" CatalogNumber=\"c\" ID=\"A:1\"/>", true);
              }),
              "Attribut Type in MicroscopeTube is required");
    EXPECT_TRUE(back.getLensRef_List().empty());
    EXPECT_EQ(back.getFactor(), 1.25f);
    // A root of another assembly kind is rejected with the tube's own root name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Condenser/>", false); }),
              "Failed to parse XML in MicroscopeTube: root element should be MicroscopeTube but is Condenser");
    // The short form "l/3" drops "l/" and becomes the lens reference "Lens:3", the only entry in
    // the list.
    back.fromJsonString(R"({"Type":"Viewing","OpticalLengthUnit":"mm","Lens":"l/3"})", true);
    EXPECT_EQ(back.getType()->get(), "Viewing");
    EXPECT_EQ(back.getOpticalLengthUnit()->get(), "mm");
    ASSERT_EQ(back.getLensRef_List().size(), 1u);
    EXPECT_EQ(back.getLensRef_List()[0]->getID()->get(), "Lens:3");
    back.fromJsonString("null", true);  // nothing, not even the assembly's lists
    EXPECT_EQ(back.getLensRef_List().size(), 1u);
    // A tube adds no sub-elements beyond the assembly's and reports no child types.
    EXPECT_EQ(typeNames(back.getSubElements()), typeNames(OpticalAssembly_Type().getSubElements()));
    EXPECT_TRUE(back.getChildren().empty());
}
