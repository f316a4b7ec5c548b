// Planes: the plane with its attributes, lists and hash (character data after its elements),
// the hash choice on its own, transformation matrices (rows from JSON only), the position
// along an additional dimension, and the imaging method enumeration.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/ImagingMethodList_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/MechanicalCalibration.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Plane.h>
#include <merivant/ovk/PlaneID_Type.h>
#include <merivant/ovk/PlaneTransformationMatrix.h>
#include <merivant/ovk/Plane_Choice.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/TheAdditionalDimension.h>
#include <merivant/ovk/TheAdditionalDimensionID_Type.h>
#include <merivant/ovk/TheAdditionalDimensionRef.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/rowType_Type.h>

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::number;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;

namespace {

using Strings = std::vector<std::string>;

// A 40-character hexadecimal value that passes the hash length check; most tests expect this value
// back.
const std::string kHash = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
// A second valid value placed in a choice before a read, so a test can tell a choice that was kept
// from one that was replaced.
const std::string kOtherHash = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";

// True when part occurs anywhere in text.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Message of the hash length check. The number is the character count halved with integer
// division: 39 characters give 19, 41 give 20, and 80 give 40.
std::string hexFails(size_t half) {
    return "Invalid Hex40_Type value: expected 20 bytes long, got " + std::to_string(half);
}

// Uses uncheckedValue, so empty, blank, short or markup-filled hashes can be stored without the
// length check stopping the test.
std::shared_ptr<Plane_Choice> hashChoice(const std::string& hash) {
    auto c = std::make_shared<Plane_Choice>();
    c->setHashSHA1(uncheckedValue<Hex40_Type>(hash), false);
    return c;
}

// The hash a plane holds; "<none>" for a choice without hash, "<no choice>" without choice.
std::string hashOf(const Plane& p) {
    // Tested first because getplane_choice throws "plane_choice has no value" when the plane has
    // no choice, as the accessors test shows.
    if (!p.hasplane_choice()) return "<no choice>";
    auto h = p.getplane_choice()->asHashSHA1();
    return h ? h->get() : "<none>";
}

// An annotation reference carrying only the given ID, set with the checking flag on.
std::shared_ptr<AnnotationRef> annotationRef(const std::string& id) {
    auto r = std::make_shared<AnnotationRef>();
    r->setID(value<AnnotationID_Type>(id), true);
    return r;
}

// A dimension reference with the given ID. The writing test passes "any text" through it, so no
// identifier pattern applies here.
std::shared_ptr<TheAdditionalDimensionRef> dimensionRef(const std::string& id) {
    auto r = std::make_shared<TheAdditionalDimensionRef>();
    r->setID(value<TheAdditionalDimensionID_Type>(id), true);
    return r;
}

// IDs in list order. Every item must hold an ID, because getID throws on an absent one.
template <class Refs>
Strings refIds(const Refs& refs) {
    Strings out;
    for (const auto& r : refs) out.push_back(r->getID()->get());
    return out;
}

// A plane with its five required attributes.
Plane requiredPlane() {
    // Sets exactly the five attributes the writer requires, so toXmlString(true) passes on this
    // plane. Its attributes are written as kRequiredAttrs, with 0.5f printed as "0.5".
    Plane p;
    p.setID(value<PlaneID_Type>("Plane:0"), true);
    p.setTheZ(number<NonNegativeInt_Type>(1), true);
    p.setTheT(number<NonNegativeInt_Type>(2), true);
    p.setTheC(number<NonNegativeInt_Type>(3), true);
    p.setTimestamp(0.5f, true);
    return p;
}
// Byte for byte the attribute text written for requiredPlane, without defaults. Tests append it
// after "<Plane ".
const std::string kRequiredAttrs = "ID=\"Plane:0\" TheZ=\"1\" TheT=\"2\" TheC=\"3\" Timestamp=\"0.5\"";

}  // namespace

// ---------------------------------------------------------------------------------------
// Registry, factory and type queries of every class here

TEST(PlaneClasses, RegistryFactoryAndTypeQueries) {
    // One row per class: its enum value, its name, the numeric code it maps to, the type and XML
    // name it reports, and the type names of its sub-elements in order.
    struct Case {
        EOVKType type;
        const char* name;
        int value;
        const char* typeName;
        Strings subElements;
    };
    const Case cases[] = {
        {EOVKType::PLANE, "PLANE", 0xA363E3, "Plane",
         {"MechanicalCalibration", "Plane_Choice", "TheAdditionalDimensionRef", "PlaneTransformationMatrix", "AnnotationRef"}},
        {EOVKType::PLANE_CHOICE, "PLANE_CHOICE", 0xF05809, "Plane_Choice", {}},
        {EOVKType::PLANE_TRANSFORMATION_MATRIX, "PLANE_TRANSFORMATION_MATRIX", 0x87ACBD, "PlaneTransformationMatrix",
         {"rowType_Type"}},
        {EOVKType::THE_ADDITIONAL_DIMENSION, "THE_ADDITIONAL_DIMENSION", 0x395F04, "TheAdditionalDimension", {}},
        {EOVKType::IMAGING_METHOD_LIST_TYPE, "IMAGING_METHOD_LIST_TYPE", 0xC5BC3E, "ImagingMethodList", {}},
    };
    // Each class is checked both ways between enum and name and both ways between enum and code.
    // An instance is then made through the factory and must report the same type and names, no
    // children, and the listed sub-elements in order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OVKUtils::OVKTypeToString(c.type), c.name);
        EXPECT_EQ(OVKUtils::stringToOVKType(c.name), c.type);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(c.type), c.value);
        EXPECT_EQ(OVKUtils::valueToOVKType(c.value), c.type);
        auto o = OVKUtils::createElementFromType(c.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), c.type);
        EXPECT_EQ(o->getTypeName(), c.typeName);
        // For all five classes the XML name equals the type name, ImagingMethodList included, even
        // though its C++ class carries a _Type suffix.
        EXPECT_EQ(o->getXMLName(), c.typeName);
        EXPECT_TRUE(o->getChildren().empty());
        EXPECT_EQ(typeNames(o->getSubElements()), c.subElements);
    }
    // fromBase down-casts its own class only.
    const std::shared_ptr<OVKBaseClass> plane = std::make_shared<Plane>();
    const std::shared_ptr<OVKBaseClass> choice = std::make_shared<Plane_Choice>();
    const std::shared_ptr<OVKBaseClass> matrix = std::make_shared<PlaneTransformationMatrix>();
    const std::shared_ptr<OVKBaseClass> dimension = std::make_shared<TheAdditionalDimension>();
    const std::shared_ptr<OVKBaseClass> method = std::make_shared<ImagingMethodList_Type>();
    EXPECT_EQ(Plane::fromBase(plane), plane);
    EXPECT_EQ(Plane::fromBase(choice), nullptr);
    EXPECT_EQ(Plane_Choice::fromBase(choice), choice);
    EXPECT_EQ(Plane_Choice::fromBase(plane), nullptr);
    EXPECT_EQ(PlaneTransformationMatrix::fromBase(matrix), matrix);
    EXPECT_EQ(PlaneTransformationMatrix::fromBase(dimension), nullptr);
    EXPECT_EQ(TheAdditionalDimension::fromBase(dimension), dimension);
    EXPECT_EQ(TheAdditionalDimension::fromBase(matrix), nullptr);
    EXPECT_EQ(ImagingMethodList_Type::fromBase(method), method);
    EXPECT_EQ(ImagingMethodList_Type::fromBase(plane), nullptr);
    // A null input gives null, not an exception.
    EXPECT_EQ(Plane::fromBase(nullptr), nullptr);
}

// Parse failures, root checks and files of the element classes.
TEST(PlaneClasses, ParseFailuresRootsAndFiles) {
    // Holds std::function readers and a writer per class, so one loop can drive three unrelated
    // classes through the same checks.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> xml, json, xmlFile, jsonFile;
        std::function<std::string(const std::string&)> toFile;  // written, read back and written again
    };
    // proto only carries its type: decltype gives T, and each lambda builds a fresh T, so no state
    // passes from one call to the next.
    auto make = [](const char* name, auto proto) {
        using T = decltype(proto);
        return Case{name,
                    [](const std::string& t) { T().fromXmlString(t, false); },
                    [](const std::string& t) { T().fromJsonString(t, false); },
                    [](const std::string& p) { T().fromXmlFile(p, false); },
                    [](const std::string& p) { T().fromJsonFile(p, false); },
                    [](const std::string& p) {
                        // The default object is written to the file, read back from it, and
                        // written again as a string. The caller compares that string with the file
                        // and with a bare element.
                        T o;
                        o.toXmlFile(p, false);
                        o.fromXmlFile(p, false);
                        return o.toXmlString(false);
                    }};
    };
    const Case cases[] = {
        make("Plane", Plane()),
        make("PlaneTransformationMatrix", PlaneTransformationMatrix()),
        make("TheAdditionalDimension", TheAdditionalDimension()),
    };
    // The temporary directory supplies the paths for the missing-file and round-trip checks.
    ovktest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prefix of every XML parse failure. The parser's own status text follows it.
        const std::string xml = std::string("Failed to parse XML in ") + c.name + ": ";
        // Three failures: broken markup, empty input, and a well-formed root with the wrong name,
        // which names both the expected and the actual root.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<X"); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml(""); }), xml + "No document element found");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<Other/>"); }),
                  xml + "root element should be " + c.name + " but is Other");
        // For JSON only the prefix is checked, because the rest of the message comes from the JSON
        // parser. rfind(prefix, 0) == 0 is a starts-with test.
        for (const char* json : {"{", "", "nul", "[1,]"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.json(json); })
                          .rfind(std::string("Failed to parse JSON in ") + c.name + ": ", 0),
                      0u)
                << json;
        // A missing file gives "Failed to open " plus the path, for both the XML and the JSON
        // reader.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xmlFile(dir.file("none.xml")); }), "Failed to open " + dir.file("none.xml"));
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.jsonFile(dir.file("none.json")); }),
                  "Failed to open " + dir.file("none.json"));
        const std::string file = dir.file(std::string(c.name) + ".xml");
        const std::string back = c.toFile(file);
        EXPECT_EQ(ovktest::readText(file), back);
        // With no members set, each class writes the declaration and a self-closing element with
        // no attributes.
        EXPECT_EQ(back, kDecl + "<" + c.name + " />\n");
    }
}

// ---------------------------------------------------------------------------------------
// Plane: writing

TEST(Plane, ExactXmlOfRequiredAttributesWithAndWithoutDefaults) {
    Plane p = requiredPlane();
    // Without the flag only the set attributes appear, in the same order as kRequiredAttrs.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Plane " + kRequiredAttrs + " />\n");
    // The time units default in their places, "ms" also without an exposure time.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Plane " + kRequiredAttrs + " TimestampUnit=\"s\" ExposureTimeUnit=\"ms\" />\n");
    // Attributes keep a fixed order whatever the order of the setters: ExposureTime comes between
    // TimestampUnit and ExposureTimeUnit, and the unit still defaults to "ms".
    p.setExposureTime(2, true);
    p.setTimestampUnit(value<UnitsTime_Type>("min"), true);
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Plane " + kRequiredAttrs +
                                       " TimestampUnit=\"min\" ExposureTime=\"2\" ExposureTimeUnit=\"ms\" />\n");
    // An empty plane writes no attributes and self-closes.
    EXPECT_EQ(Plane().toXmlString(false), kDecl + "<Plane />\n");
}

// Attributes are written in a fixed order, then child elements in the fixed class order
// MechanicalCalibration, TheAdditionalDimensionRef, PlaneTransformationMatrix and AnnotationRef,
// then the hash text.
TEST(Plane, ExactXmlOfEveryMemberInOrder) {
    Plane p = requiredPlane();
    p.setTimestampUnit(value<UnitsTime_Type>("ms"), true);
    // 1234567 is written with six significant digits as "1.23457e+06"; 0.0000001f on the next line
    // becomes "1e-07".
    p.setExposureTime(1234567, true);
    p.setExposureTimeUnit(value<UnitsTime_Type>("s"), true);
    p.setPixelDwellTime(0.0000001f, true);
    p.setPixelDwellTimeUnit(value<UnitsTime_Type>("µs"), true);
    p.setPositionX(1.5f, true);
    p.setPositionXUnit(value<UnitsLength_Type>("µm"), true);
    p.setPositionY(-2, true);
    p.setPositionYUnit(value<UnitsLength_Type>("nm"), true);
    p.setPositionZ(3, true);
    p.setPositionZUnit(value<UnitsLength_Type>("mm"), true);
    p.setPlaneXOffset(0.1f, true);
    p.setPlaneYOffset(0.25f, true);
    p.setPlaneZOffset(-0.125f, true);
    auto mc = std::make_shared<MechanicalCalibration>();
    mc->setID(value<LSID_Type>("MechanicalCalibration:1"), true);
    auto matrix = std::make_shared<PlaneTransformationMatrix>();
    matrix->setID(value<LSID_Type>("Matrix:1"), true);
    // Lists are added in reverse order of writing; empty pointers are passed over.
    p.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    // The null pointer adds nothing, so only the two references are written, in the order they
    // were added.
    p.addToAnnotationRef_List(nullptr, true);
    p.addToAnnotationRef_List(annotationRef("Annotation:2"), true);
    p.addToPlaneTransformationMatrix_List(matrix, true);
    p.addToTheAdditionalDimensionRef_List(dimensionRef("any text"), true);
    p.addToMechanicalCalibration_List(mc, true);
    // The hash goes after the last element line, with no indentation, directly before the closing
    // tag.
    p.setplane_choice(hashChoice(kHash), true);
    const std::string expected = kDecl + "<Plane " + kRequiredAttrs +
                                 " TimestampUnit=\"ms\" ExposureTime=\"1.23457e+06\" ExposureTimeUnit=\"s\" PixelDwellTime=\"1e-07\""
                                 " PixelDwellTimeUnit=\"µs\" PositionX=\"1.5\" PositionXUnit=\"µm\" PositionY=\"-2\" PositionYUnit=\"nm\""
                                 " PositionZ=\"3\" PositionZUnit=\"mm\" PlaneXOffset=\"0.1\" PlaneYOffset=\"0.25\" PlaneZOffset=\"-0.125\">\n"
                                 "  <MechanicalCalibration ID=\"MechanicalCalibration:1\" />\n"
                                 "  <TheAdditionalDimensionRef ID=\"any text\" />\n"
                                 "  <PlaneTransformationMatrix ID=\"Matrix:1\" />\n"
                                 "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                 "  <AnnotationRef ID=\"Annotation:2\" />\n" +
                                 kHash + "</Plane>\n";
    EXPECT_EQ(p.toXmlString(false), expected);
    // With the flag the members check themselves: the calibration record lacks its date.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut Date in MechanicalCalibration is required");
    // Everything but the rounded exposure time comes back.
    Plane back;
    // Read back without the flag. Writing it again gives the same text, because 1.23457e+06 parses
    // to 1234570, which prints as 1.23457e+06 again.
    back.fromXmlString(expected, false);
    EXPECT_EQ(back.toXmlString(false), expected);
    EXPECT_EQ(back.getExposureTime(), 1234570.f);
    EXPECT_EQ(back.getPixelDwellTimeUnit()->get(), "µs");
    EXPECT_EQ(refIds(back.getAnnotationRef_List()), (Strings{"Annotation:1", "Annotation:2"}));
    // The hash comes back from the plane's character data after the elements.
    EXPECT_EQ(hashOf(back), kHash);
}

TEST(Plane, WriterChecksRequiredAttributesInOrder) {
    Plane p;
    // On an empty plane ID is the first required attribute, so its message comes first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in Plane is required");
    // Each one missing alone names itself, whatever follows it.
    struct Step {
        const char* name;
        std::function<void(Plane&)> reset;
    };
    // Removing one required attribute at a time shows that each is checked on its own.
    const Step steps[] = {
        {"ID", [](Plane& q) { q.resetID(); }},
        {"TheZ", [](Plane& q) { q.resetTheZ(); }},
        {"TheT", [](Plane& q) { q.resetTheT(); }},
        {"TheC", [](Plane& q) { q.resetTheC(); }},
        {"Timestamp", [](Plane& q) { q.resetTimestamp(); }},
    };
    for (const Step& s : steps) {
        Plane q = requiredPlane();
        s.reset(q);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { q.toXmlString(true); }),
                  std::string("Attribut ") + s.name + " in Plane is required");
        // Without the flag the writer skips the required checks, so writing succeeds.
        EXPECT_NO_THROW(q.toXmlString(false));
    }
    // The first missing one wins.
    Plane q = requiredPlane();
    // With TheT and Timestamp both missing, the check stops at TheT, which comes first in
    // attribute order.
    q.resetTheT();
    q.resetTimestamp();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { q.toXmlString(true); }), "Attribut TheT in Plane is required");
    // Values are written as held, unchecked, with and without the flag.
    Plane r = requiredPlane();
    r.setTheZ(number<NonNegativeInt_Type>(0), true);
    auto negative = std::make_shared<NonNegativeInt_Type>();
    // Set with the flag off, so the NonNegativeInt holds -1 without complaint.
    negative->set(-1, false);
    r.setTheC(negative, true);
    r.setPositionXUnit(uncheckedValue<UnitsLength_Type>("parsec"), true);
    // Zero, the negative number and an unknown unit are all written as held.
    EXPECT_EQ(r.toXmlString(false), kDecl + "<Plane ID=\"Plane:0\" TheZ=\"0\" TheT=\"2\" TheC=\"-1\" Timestamp=\"0.5\" PositionXUnit=\"parsec\" />\n");
    // With the flag the required attributes are present, so writing passes and still carries -1.
    // Only containment is checked, because the flag also adds the default units.
    EXPECT_TRUE(hasText(r.toXmlString(true), "TheC=\"-1\""));
}

TEST(Plane, AccessorsOfAbsentMembers) {
    Plane p;
    // Each getter throws an exception whose message is the member name followed by " has no
    // value". This holds for identifiers, numbers, units and the choice alike.
    const std::pair<const char*, std::function<void()>> getters[] = {
        {"ID", [&] { p.getID(); }},
        {"TheZ", [&] { p.getTheZ(); }},
        {"Timestamp", [&] { p.getTimestamp(); }},
        {"TimestampUnit", [&] { p.getTimestampUnit(); }},
        {"ExposureTime", [&] { p.getExposureTime(); }},
        {"PixelDwellTimeUnit", [&] { p.getPixelDwellTimeUnit(); }},
        {"PositionZUnit", [&] { p.getPositionZUnit(); }},
        {"PlaneZOffset", [&] { p.getPlaneZOffset(); }},
        {"plane_choice", [&] { p.getplane_choice(); }},
    };
    for (const auto& [name, get] : getters)
        EXPECT_EQ(messageOf<MerivantOVKException>(get), std::string(name) + " has no value");
    EXPECT_FALSE(p.hasplane_choice());
    p.setplane_choice(hashChoice(kHash), false);
    EXPECT_TRUE(p.hasplane_choice());
    // Setting a null pointer clears the choice; setID(nullptr) below clears the ID the same way.
    p.setplane_choice(nullptr, false);
    EXPECT_FALSE(p.hasplane_choice());
    p.setID(nullptr, false);
    EXPECT_FALSE(p.hasID());
    p.setPositionX(4, false);
    // reset clears a number member that was just set.
    p.resetPositionX();
    EXPECT_FALSE(p.hasPositionX());
    // The list getters hand out copies of the sequence, not of the items.
    p.addToAnnotationRef_List(annotationRef("Annotation:1"), false);
    // A copy of the list: pushing onto it leaves the plane's list at one item, but renaming
    // refs[0] changes the item the plane holds.
    auto refs = p.getAnnotationRef_List();
    refs.push_back(annotationRef("Annotation:2"));
    refs[0]->setID(value<AnnotationID_Type>("Annotation:9"), true);
    EXPECT_EQ(refIds(p.getAnnotationRef_List()), (Strings{"Annotation:9"}));
    // Replaces the whole list with the copy, which now has two items.
    p.setAnnotationRef_List(refs, false);
    EXPECT_EQ(p.getAnnotationRef_List().size(), 2u);
    p.clearAnnotationRef_List();
    EXPECT_TRUE(p.getAnnotationRef_List().empty());
}

// ---------------------------------------------------------------------------------------
// Plane: reading XML

TEST(Plane, XmlReadingChecksRequiredAttributesInPlace) {
    // Attributes are read and checked in the order ID, TheZ, TheT, TheC, Timestamp. Each present
    // one replaces the old value, and a missing one throws at once, so everything after it keeps
    // its old value.
    Plane p = requiredPlane();
    p.setExposureTime(7, true);
    // TheC is missing: ID, TheZ and TheT are read again, TheC and all after it stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<Plane ID=\"Plane:9\" TheZ=\"4\" TheT=\"5\" Timestamp=\"8\"/>", true); }),
              "Attribut TheC in Plane is required");
    // ID and TheT were already replaced before the check failed at TheC. TheC (3), Timestamp (0.5)
    // and ExposureTime (7) come before nothing new, so they keep their old values.
    EXPECT_EQ(p.getID()->get(), "Plane:9");
    EXPECT_EQ(p.getTheT()->get(), 5);
    EXPECT_EQ(p.getTheC()->get(), 3);
    EXPECT_EQ(p.getTimestamp(), 0.5f);
    EXPECT_EQ(p.getExposureTime(), 7.f);
    // With no attributes the failure is at ID, the first one checked.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Plane/>", true); }),
              "Attribut ID in Plane is required");
    // Here only Timestamp is missing, so TheC is read as 0 before the failure, as the next check
    // shows.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  p.fromXmlString("<Plane ID=\"Plane:1\" TheZ=\"0\" TheT=\"0\" TheC=\"0\"/>", true);
              }),
              "Attribut Timestamp in Plane is required");
    EXPECT_EQ(p.getTheC()->get(), 0);
    // Without the flag every attribute is reset, then read when present.
    p.fromXmlString("<Plane TheT=\"6\" PositionY=\" 2.5um\" PositionYUnit=\"um\" Unknown=\"x\"><Other/></Plane>", false);
    EXPECT_FALSE(p.hasID());
    EXPECT_FALSE(p.hasTimestamp());
    EXPECT_FALSE(p.hasExposureTime());
    EXPECT_EQ(p.getTheT()->get(), 6);
    EXPECT_EQ(p.getPositionY(), 2.5f);
    EXPECT_EQ(p.getPositionYUnit()->get(), "um");  // stored unchecked
}

TEST(Plane, XmlReadingValueChecksAndConversions) {
    // A complete and valid set of required attributes that the cases below build on.
    const std::string attrs = "ID=\"Plane:1\" TheZ=\"0\" TheT=\"0\" TheC=\"0\" Timestamp=\"1\"";
    Plane p;
    // Fills ExposureTimeUnit and the other members first, so a failed case can show that its
    // member was cleared, not merely left unset.
    p.fromXmlString("<Plane " + attrs + " TimestampUnit=\"s\" ExposureTime=\"1\" ExposureTimeUnit=\"ms\"/>", true);
    ASSERT_TRUE(p.hasExposureTimeUnit());
    // A value that fails its check is left absent: it was reset before.
    struct Case {
        std::string attrs, message;
        std::function<bool(const Plane&)> absent;
    };
    // Each case has a text, the exact message its check raises, and a test that the failing member
    // is absent afterwards.
    const Case cases[] = {
        {"ID=\"Plane1\" TheZ=\"0\" TheT=\"0\" TheC=\"0\" Timestamp=\"1\"",
         "Invalid LSID_Type value Plane1 with pattern " + LSID_Type::getPattern(), [](const Plane& q) { return !q.hasID(); }},
        {"ID=\"Plane:1\" TheZ=\"-1\" TheT=\"0\" TheC=\"0\" Timestamp=\"1\"",
         "Invalid NonNegativeInt_Type value -1 (allowed range: 0 and above)", [](const Plane& q) { return !q.hasTheZ(); }},
        {attrs + " TimestampUnit=\"sec\"", "Invalid UnitsTime_Type value: sec", [](const Plane& q) { return !q.hasTimestampUnit(); }},
        {attrs + " ExposureTimeUnit=\"MS\"", "Invalid UnitsTime_Type value: MS", [](const Plane& q) { return !q.hasExposureTimeUnit(); }},
        {attrs + " PositionZUnit=\"um\"", "Invalid UnitsLength_Type value: um", [](const Plane& q) { return !q.hasPositionZUnit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        // The flagged read fails on the case's value, and that member stays absent because it was
        // reset before the check.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Plane " + c.attrs + "/>", true); }), c.message);
        EXPECT_TRUE(c.absent(p));
        // The same text read without the flag stores the value unchecked, so the member is present
        // again.
        p.fromXmlString("<Plane " + c.attrs + "/>", false);  // stored unchecked
        EXPECT_FALSE(c.absent(p));
    }
    // The last case, read without the flag, leaves the unit "um" stored although the checked read
    // refuses it.
    EXPECT_EQ(p.getPositionZUnit()->get(), "um");
    // Number texts convert as the standard conversions do, whatever the flag.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Plane Timestamp=\"\"/>", false); }), "stof");
    EXPECT_FALSE(p.hasTimestamp());
    // With the flag, the conversion of "now" throws before any check of the value runs.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Plane ID=\"P:1\" TheZ=\"0\" TheT=\"0\" TheC=\"0\" Timestamp=\"now\"/>", true); }),
              "stof");
    // 1e99 is beyond the float range, so std::stof throws out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { p.fromXmlString("<Plane PlaneXOffset=\"1e99\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Plane TheT=\"x\"/>", false); }), "stoi");
    // 99999999999 does not fit in an int, so the integer conversion throws out_of_range.
    EXPECT_THROW(p.fromXmlString("<Plane TheC=\"99999999999\"/>", false), std::out_of_range);
}

TEST(Plane, XmlReadingListsByElementName) {
    Plane p;
    // Items placed before the read, so the test can show that reading replaces them.
    p.addToAnnotationRef_List(annotationRef("Annotation:old"), false);
    p.addToMechanicalCalibration_List(std::make_shared<MechanicalCalibration>(), false);
    // Children are taken by exact element name. The unknown "Ref" is skipped and the nested
    // element inside an AnnotationRef is ignored.
    p.fromXmlString("<Plane>"
                    "<AnnotationRef ID=\"Annotation:1\"/>"
                    "<TheAdditionalDimensionRef ID=\"d 1\"/>"
                    "<PlaneTransformationMatrix ID=\"M:1\"/>"
                    "<Ref ID=\"Annotation:x\"/>"
                    "<TheAdditionalDimensionRef/>"
                    "<AnnotationRef ID=\"Annotation:2\"><Inner/></AnnotationRef>"
                    "</Plane>",
                    false);
    // All four lists are emptied on each read, including MechanicalCalibration, which does not
    // appear in this text.
    EXPECT_TRUE(p.getMechanicalCalibration_List().empty());
    EXPECT_EQ(refIds(p.getAnnotationRef_List()), (Strings{"Annotation:1", "Annotation:2"}));
    auto dims = p.getTheAdditionalDimensionRef_List();
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0]->getID()->get(), "d 1");
    // Without the flag a dimension reference without ID is accepted and simply holds no ID.
    EXPECT_FALSE(dims[1]->hasID());  // not required
    ASSERT_EQ(p.getPlaneTransformationMatrix_List().size(), 1u);
    EXPECT_EQ(p.getPlaneTransformationMatrix_List()[0]->getID()->get(), "M:1");
    // Items check themselves with the flag and the failure reaches the caller.
    const std::string attrs = "ID=\"Plane:1\" TheZ=\"0\" TheT=\"0\" TheC=\"0\" Timestamp=\"1\"";
    // With the flag each list item runs its own required-attribute check, and the item's exception
    // reaches the caller unchanged.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<Plane " + attrs + "><PlaneTransformationMatrix/></Plane>", true); }),
              "Attribut ID in PlaneTransformationMatrix is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<Plane " + attrs + "><MechanicalCalibration/></Plane>", true); }),
              "Attribut ID in MechanicalCalibration is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<Plane " + attrs + "><AnnotationRef/></Plane>", true); }),
              "Attribut ID in AnnotationRef is required");
}

// ---------------------------------------------------------------------------------------
// Plane: the hash, character data after the plane's elements

TEST(PlaneHash, ExactBytesAndRoundTripWithTheFlag) {
    Plane p = requiredPlane();
    p.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    p.addToAnnotationRef_List(annotationRef("Annotation:2"), true);
    p.setplane_choice(hashChoice(kHash), true);
    // With the flag the default time units are added to the attributes.
    const std::string text = p.toXmlString(true);
    // The hash starts a line of its own, without indentation, and the closing tag follows it.
    EXPECT_EQ(text, kDecl + "<Plane " + kRequiredAttrs + " TimestampUnit=\"s\" ExposureTimeUnit=\"ms\">\n"
                                "  <AnnotationRef ID=\"Annotation:1\" />\n  <AnnotationRef ID=\"Annotation:2\" />\n" +
                        kHash + "</Plane>\n");
    Plane back;
    // The flagged read passes because the hash has exactly 40 characters.
    back.fromXmlString(text, true);
    EXPECT_EQ(hashOf(back), kHash);
    EXPECT_TRUE(back.getplane_choice()->isHashSHA1());
    EXPECT_EQ(refIds(back.getAnnotationRef_List()), (Strings{"Annotation:1", "Annotation:2"}));
    // A second write gives the same text, character for character.
    EXPECT_EQ(back.toXmlString(true), text);
    // Without elements the hash is the element's only content.
    Plane bare;
    bare.setplane_choice(hashChoice(kHash), true);
    // Without attributes or elements the hash still starts on a line of its own after the opening
    // tag.
    EXPECT_EQ(bare.toXmlString(false), kDecl + "<Plane>\n" + kHash + "</Plane>\n");
    Plane bareBack;
    bareBack.fromXmlString(bare.toXmlString(false), false);
    EXPECT_EQ(hashOf(bareBack), kHash);
}

TEST(PlaneHash, NothingWrittenForAChoiceWithoutHash) {
    Plane p = requiredPlane();
    const std::string plain = kDecl + "<Plane " + kRequiredAttrs + " />\n";
    // A choice without hash, an empty hash and a null hash pointer each leave the plane
    // self-closing.
    p.setplane_choice(std::make_shared<Plane_Choice>(), true);
    EXPECT_EQ(p.toXmlString(false), plain);
    p.setplane_choice(hashChoice(""), true);
    EXPECT_EQ(p.toXmlString(false), plain);
    auto emptyPointer = std::make_shared<Plane_Choice>();
    emptyPointer->setHashSHA1(nullptr, false);
    p.setplane_choice(emptyPointer, true);
    // With the flag, only the default units change the text.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Plane " + kRequiredAttrs + " TimestampUnit=\"s\" ExposureTimeUnit=\"ms\" />\n");
    // A hash of white space alone adds nothing either; line ends are those of a parsed text.
    p.setplane_choice(hashChoice(" \t\n"), true);
    EXPECT_EQ(p.toXmlString(false), plain);
    // CRLF and a lone CR both become LF, as they would in a parsed document. Non-blank text is
    // written in full.
    p.setplane_choice(hashChoice("a\r\nb\rc"), true);
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Plane " + kRequiredAttrs + ">\na\nb\nc</Plane>\n");
    // The writer never checks the hash, also with the flag.
    p.setplane_choice(hashChoice("abc"), true);
    // "abc" has only three characters, yet the writer does not reject it even with the flag.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Plane " + kRequiredAttrs + " TimestampUnit=\"s\" ExposureTimeUnit=\"ms\">\nabc</Plane>\n");
}

TEST(PlaneHash, MarkupCharactersAreEscapedAndComeBack) {
    // Forty characters, only the length is checked.
    const std::string markup = "<a href=\"x\">&amp;</a> & 'quoted' > 12345";
    ASSERT_EQ(markup.size(), 40u);
    Plane p = requiredPlane();
    p.addToAnnotationRef_List(annotationRef("Annotation:1"), true);
    p.setplane_choice(hashChoice(markup), true);
    const std::string text = p.toXmlString(true);
    // In character data, <, > and & are escaped; quotes and apostrophes are written as they are.
    EXPECT_TRUE(hasText(text, "/>\n&lt;a href=\"x\"&gt;&amp;amp;&lt;/a&gt; &amp; 'quoted' &gt; 12345</Plane>\n")) << text;
    Plane back;
    // The escaped text is read back to the original 40 characters, so the flagged length check
    // passes.
    back.fromXmlString(text, true);
    EXPECT_EQ(hashOf(back), markup);
    EXPECT_EQ(back.getAnnotationRef_List().size(), 1u);
    EXPECT_EQ(back.toXmlString(true), text);
    // Escapes and character references in the text are read unescaped.
    back.fromXmlString("<Plane>da39a3ee5e6b4b0d3255bfef95601890afd8&amp;&#x37;09</Plane>", false);
    EXPECT_EQ(hashOf(back), "da39a3ee5e6b4b0d3255bfef95601890afd8&709");
}

TEST(PlaneHash, ReadFromTheCharacterDataOfThePlane) {
    struct Case {
        std::string content;  // of the Plane element
        std::string hash;     // after reading over a plane that held kOtherHash
    };
    const std::string ref = "<AnnotationRef ID=\"Annotation:1\"/>";
    // The cases fall into four kinds. With no child node at all, or only blanks, the old choice
    // stays. With child elements but no text of the plane's own, a new choice without hash is
    // made. With text at the plane's level, wherever it appears, the pieces are joined and
    // trimmed. Text inside child elements is not counted.
    const Case cases[] = {
        // No child node at all: the choice set before stays.
        {"", kOtherHash},
        {" \n\t ", kOtherHash},
        // Child elements without text: a new choice without hash.
        {ref, "<none>"},
        {"\n  " + ref + "\n  " + ref + "\n", "<none>"},
        {"<Other>" + kHash + "</Other>", "<none>"},
        // Text alone, or after the elements, trimmed of blanks, tabs and line ends.
        {kHash, kHash},
        {"\n\t  " + kHash + " \r\n\t", kHash},
        {ref + "\n" + kHash, kHash},
        {ref + "\n" + kHash + "\n" + ref, kHash},
        // Text in several places is joined.
        {kHash.substr(0, 15) + ref + kHash.substr(15), kHash},
        {"<![CDATA[" + kHash + "]]>", kHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Both flag values give the same hash. With the flag the required attributes are added so
        // that the attribute check does not fail first.
        for (bool validate : {false, true}) {
            // With the flag the required attributes are needed as well.
            const std::string attrs = validate ? " " + kRequiredAttrs : "";
            Plane p;
            auto before = hashChoice(kOtherHash);
            p.setplane_choice(before, false);
            p.fromXmlString("<Plane" + attrs + ">" + c.content + "</Plane>", validate);
            EXPECT_EQ(hashOf(p), c.hash);
            // Pointer identity: the same choice object is kept exactly when the expected hash is
            // the old one.
            EXPECT_EQ(p.getplane_choice() == before, c.hash == kOtherHash);
        }
    }
    // A plane without child node keeps having no choice.
    Plane none;
    // A plane with no choice that reads only a line break still has no choice, because such
    // content counts as no child node.
    none.fromXmlString("<Plane>\n</Plane>", false);
    EXPECT_FALSE(none.hasplane_choice());
}

TEST(PlaneHash, LengthCheckPassesThroughThePlane) {
    // 39 characters, one short of the 40 the length check wants.
    const std::string short39 = kHash.substr(0, 39);
    Plane p;
    auto before = hashChoice(kOtherHash);
    p.setplane_choice(before, false);
    p.addToAnnotationRef_List(annotationRef("Annotation:old"), false);
    const std::string text = "<Plane " + kRequiredAttrs + "><AnnotationRef ID=\"Annotation:1\"/>\n" + short39 + "</Plane>";
    // 39 characters halve to 19.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(text, true); }), hexFails(19));
    // Everything before the choice was read; the choice stays.
    EXPECT_EQ(p.getplane_choice(), before);
    EXPECT_EQ(refIds(p.getAnnotationRef_List()), (Strings{"Annotation:1"}));
    EXPECT_EQ(p.getTheC()->get(), 3);
    // Three more lengths: 41 characters give 20, 1 gives 0, and 80 give 40.
    const std::pair<std::string, size_t> lengths[] = {{kHash + "0", 20}, {"0", 0}, {kHash + kHash, 40}};
    for (const auto& [hash, half] : lengths)
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Plane " + kRequiredAttrs + ">" + hash + "</Plane>", true); }),
                  hexFails(half));
    // Without the flag any length is stored, and characters are never checked.
    p.fromXmlString(text, false);
    EXPECT_EQ(hashOf(p), short39);
    // Forty non-hexadecimal characters pass even with the flag, because only the length is
    // checked.
    p.fromXmlString("<Plane " + kRequiredAttrs + ">" + std::string(40, 'z') + "</Plane>", true);
    EXPECT_EQ(hashOf(p), std::string(40, 'z'));
}

// ---------------------------------------------------------------------------------------
// Plane: reading JSON

TEST(Plane, JsonReadingEveryMember) {
    Plane p;
    // Booleans convert to numbers: true gives 1 for TheT and ExposureTime, and false gives 0 for
    // PlaneYOffset. The rows of the transformation matrix are read here, though XML does not carry
    // them.
    p.fromJsonString(R"({"ID":"Plane:j","TheZ":1,"TheT":true,"TheC":0,"Timestamp":2.5,"TimestampUnit":"min",
        "ExposureTime":true,"ExposureTimeUnit":"s","PixelDwellTime":3,"PixelDwellTimeUnit":"ns",
        "PositionX":-1.5,"PositionXUnit":"mm","PositionY":2,"PositionYUnit":"nm","PositionZ":4,"PositionZUnit":"µm",
        "PlaneXOffset":0.5,"PlaneYOffset":false,"PlaneZOffset":7,
        "MechanicalCalibration":[{"ID":"MechanicalCalibration:1"}],
        "TheAdditionalDimension":["na","dim/x/y","plain"],
        "TheAdditionalDimensionRef":[{"ID":"free text"}],
        "PlaneTransformationMatrix":[{"ID":"M:1","Row":[{"RowNr":1},{"RowNr":2}]}],
        "Annotation":"a/b/c",
        "AnnotationRef":[{"ID":"Annotation:2"}],
        "plane_choice":{"HashSHA1":"da39a3ee5e6b4b0d3255bfef95601890afd80709"}})",
                     true);
    EXPECT_EQ(p.getID()->get(), "Plane:j");
    EXPECT_EQ(p.getTheZ()->get(), 1);
    EXPECT_EQ(p.getTheT()->get(), 1);
    EXPECT_EQ(p.getTimestamp(), 2.5f);
    EXPECT_EQ(p.getTimestampUnit()->get(), "min");
    EXPECT_EQ(p.getExposureTime(), 1.f);
    EXPECT_EQ(p.getPixelDwellTimeUnit()->get(), "ns");
    EXPECT_EQ(p.getPositionX(), -1.5f);
    EXPECT_EQ(p.getPositionZUnit()->get(), "µm");
    EXPECT_EQ(p.getPlaneYOffset(), 0.f);
    EXPECT_EQ(p.getPlaneZOffset(), 7.f);
    ASSERT_EQ(p.getMechanicalCalibration_List().size(), 1u);
    EXPECT_EQ(p.getMechanicalCalibration_List()[0]->getID()->get(), "MechanicalCalibration:1");
    // Short forms first, "na" skipped, the text after the first "/" kept.
    EXPECT_EQ(refIds(p.getTheAdditionalDimensionRef_List()),
              (Strings{"TheAdditionalDimension:x/y", "TheAdditionalDimension:plain", "free text"}));
    ASSERT_EQ(p.getPlaneTransformationMatrix_List().size(), 1u);
    EXPECT_EQ(p.getPlaneTransformationMatrix_List()[0]->getRow_List().size(), 2u);
    // "a/b/c" becomes "Annotation:b/c" by the same rule and comes before the explicit reference.
    EXPECT_EQ(refIds(p.getAnnotationRef_List()), (Strings{"Annotation:b/c", "Annotation:2"}));
    // The choice's JSON reader stores nothing: the plane holds a choice without hash.
    EXPECT_EQ(hashOf(p), "<none>");
    EXPECT_FALSE(p.getplane_choice()->isHashSHA1());
    // No required attribute is checked.
    Plane empty;
    // The flag checks values but not required attributes in JSON, so an empty object passes and
    // sets nothing.
    empty.fromJsonString("{}", true);
    EXPECT_FALSE(empty.hasID());
    EXPECT_FALSE(empty.hasplane_choice());
}

TEST(Plane, JsonNullAbsentAndOtherValues) {
    Plane p;
    // Members and four lists filled without the flag, so the next read can show what it changes.
    p.fromJsonString(R"({"ID":"Plane:1","Timestamp":1,"TimestampUnit":"s","AnnotationRef":[{"ID":"Annotation:1"}],
        "TheAdditionalDimension":"d","MechanicalCalibration":[{}],"PlaneTransformationMatrix":[{}]})",
                     false);
    auto before = hashChoice(kHash);
    p.setplane_choice(before, false);
    // Null and absent keys change nothing; single members are not reset; lists are emptied.
    p.fromJsonString(R"({"ID":null,"Timestamp":null,"TimestampUnit":null,"plane_choice":null,"Unknown":1})", true);
    EXPECT_EQ(p.getID()->get(), "Plane:1");
    EXPECT_EQ(p.getTimestamp(), 1.f);
    EXPECT_EQ(p.getplane_choice(), before);
    EXPECT_TRUE(p.getAnnotationRef_List().empty());
    EXPECT_TRUE(p.getTheAdditionalDimensionRef_List().empty());
    // A value that is not an object empties the four lists and reads nothing else.
    for (const char* json : {"[1]", "3", "\"Plane:2\"", "null", "true"}) {
        SCOPED_TRACE(json);
        // Refills all four lists before each round, so every case starts from full lists.
        p.fromJsonString(R"({"AnnotationRef":[{}],"TheAdditionalDimensionRef":[{}],"MechanicalCalibration":[{}],"PlaneTransformationMatrix":[{}]})",
                         false);
        p.fromJsonString(json, true);
        EXPECT_TRUE(p.getAnnotationRef_List().empty());
        EXPECT_TRUE(p.getTheAdditionalDimensionRef_List().empty());
        EXPECT_TRUE(p.getMechanicalCalibration_List().empty());
        EXPECT_TRUE(p.getPlaneTransformationMatrix_List().empty());
        EXPECT_EQ(p.getID()->get(), "Plane:1");
        EXPECT_EQ(p.getplane_choice(), before);
    }
    // Any JSON value of the choice gives a new choice without hash.
    for (const char* json : {R"({"plane_choice":{}})", R"({"plane_choice":"da39"})", R"({"plane_choice":[]})"}) {
        p.setplane_choice(before, false);
        p.fromJsonString(json, true);
        EXPECT_NE(p.getplane_choice(), before) << json;
        EXPECT_EQ(hashOf(p), "<none>") << json;
    }
}

TEST(Plane, JsonErrorsPassThrough) {
    Plane p;
    // JSON type errors pass through unchanged. A number written as a string is not converted, so
    // "1" fails where a number is expected.
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"Timestamp":"1"})", false); }),
              "[json.exception.type_error.302] type must be number, but is string");
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"PositionX":[1]})", false); }),
              "[json.exception.type_error.302] type must be number, but is array");
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"ID":5})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"TheZ":"1"})", false); }), "type must be number, but is string"));
    // The same type checks apply to the short-form string arrays.
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"Annotation":[5]})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"TheAdditionalDimension":[true]})", false); }),
                        "type must be string, but is boolean"));
    // Value checks with the flag; in JSON only the generic identifier pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"ID":"Plane1"})", true); }),
              "Invalid LSID_Type value Plane1 with pattern " + LSID_Type::getPattern());
    // The range check applies to numbers from JSON as well.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"TheC":-2})", true); }),
              "Invalid NonNegativeInt_Type value -2 (allowed range: 0 and above)");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"ExposureTimeUnit":"sec"})", true); }),
              "Invalid UnitsTime_Type value: sec");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"PositionXUnit":"um"})", true); }),
              "Invalid UnitsLength_Type value: um");
    // Without the flag the negative number and the unknown unit are both stored.
    p.fromJsonString(R"({"TheC":-2,"PositionXUnit":"um"})", false);
    EXPECT_EQ(p.getTheC()->get(), -2);
    // Members read before a failure keep their new values.
    EXPECT_THROW(p.fromJsonString(R"({"ID":"Plane:5","TheZ":4,"Timestamp":"x"})", false), nlohmann::json::type_error);
    EXPECT_EQ(p.getID()->get(), "Plane:5");
    EXPECT_EQ(p.getTheZ()->get(), 4);
    // Text after the closing brace is a JSON syntax error, so it is wrapped with the class name,
    // unlike the type errors above.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString(R"({"plane_choice":{}} x)", false); })
                  .rfind("Failed to parse JSON in Plane: ", 0),
              0u);
}

TEST(Plane, Files) {
    ovktest::TempDir dir;
    Plane p = requiredPlane();
    p.setplane_choice(hashChoice(kHash), true);
    // The file holds exactly the text that toXmlString writes with the same flag.
    p.toXmlFile(dir.file("plane.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("plane.xml")), p.toXmlString(true));
    Plane back;
    back.fromXmlFile(dir.file("plane.xml"), true);
    EXPECT_EQ(hashOf(back), kHash);
    // The default unit written by the flagged writer is read back as a value that is present.
    EXPECT_EQ(back.getTimestampUnit()->get(), "s");  // the written default is read as a value
    ovktest::writeText(dir.file("plane.json"), R"({"TheZ":9,"Annotation":["x/y"]})");
    // The JSON read empties the annotation list first, then "x/y" becomes "Annotation:y" by the
    // slash rule.
    back.fromJsonFile(dir.file("plane.json"), true);
    EXPECT_EQ(back.getTheZ()->get(), 9);
    EXPECT_EQ(refIds(back.getAnnotationRef_List()), (Strings{"Annotation:y"}));
    // A writer failure leaves an existing file as it was.
    Plane().toXmlFile(dir.file("plane.xml"), false);
    const std::string before = ovktest::readText(dir.file("plane.xml"));
    // The flagged write of an empty plane fails its required check and leaves the earlier file
    // unchanged.
    EXPECT_THROW(Plane().toXmlFile(dir.file("plane.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("plane.xml")), before);
}

// ---------------------------------------------------------------------------------------
// The hash choice on its own

TEST(PlaneChoice, OwnTextAndOperations) {
    Plane_Choice c;
    EXPECT_FALSE(c.isHashSHA1());
    EXPECT_EQ(c.asHashSHA1(), nullptr);
    // An empty choice writes nothing, not even the declaration, with or without the flag.
    EXPECT_EQ(c.toXmlString(false), "");
    EXPECT_EQ(c.toXmlString(true), "");
    auto h = value<Hex40_Type>(kHash);
    c.setHashSHA1(h, true);
    EXPECT_TRUE(c.isHashSHA1());
    EXPECT_EQ(c.asHashSHA1(), h);
    // The declaration, a line break and the hash; nothing follows.
    EXPECT_EQ(c.toXmlString(true), kDecl + kHash);
    // The setter replaces and checks nothing, nor does the writer.
    c.setHashSHA1(uncheckedValue<Hex40_Type>("a<&>b"), true);
    EXPECT_EQ(c.toXmlString(true), kDecl + "a&lt;&amp;&gt;b");
    c.setHashSHA1(uncheckedValue<Hex40_Type>(""), true);
    // An empty hash leaves only the declaration.
    EXPECT_EQ(c.toXmlString(true), kDecl);
    c.setHashSHA1(nullptr, true);
    // isHashSHA1 reports which alternative is chosen, not whether a value is held, so it stays
    // true with a null hash.
    EXPECT_TRUE(c.isHashSHA1());
    EXPECT_EQ(c.asHashSHA1(), nullptr);
    EXPECT_EQ(c.toXmlString(true), kDecl);
}

TEST(PlaneChoice, XmlReading) {
    struct Case {
        std::string text;
        std::string hash;  // read over a choice holding kOtherHash; kOtherHash: kept
    };
    const std::string refs = "<AnnotationRef ID=\"Annotation:1\"/><AnnotationRef ID=\"Annotation:2\"/>";
    // Each text is read over a choice holding kOtherHash. Blank content and text found only inside
    // elements keep the old object. The choice's own written text, bare text and text after
    // elements replace it.
    const Case cases[] = {
        {kDecl + kHash, kHash},  // its own text
        {kHash, kHash},
        {refs, kOtherHash},
        {refs + "\n" + kHash, kHash},
        {"<a>" + kHash + "</a>", kOtherHash},
        {"", kOtherHash},
        {" \r\n\t", kOtherHash},
        {"  " + std::string(40, 'Z') + "\n", std::string(40, 'Z')},
        {"0123456789&amp;01234567890123456789012345678", "0123456789&01234567890123456789012345678"},
        {"&lt;" + kHash.substr(0, 38) + "&gt;", "<" + kHash.substr(0, 38) + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool validate : {false, true}) {
            Plane_Choice choice;
            auto before = value<Hex40_Type>(kOtherHash);
            choice.setHashSHA1(before, false);
            choice.fromXmlString(c.text, validate);
            ASSERT_NE(choice.asHashSHA1(), nullptr);
            EXPECT_EQ(choice.asHashSHA1()->get(), c.hash);
            // When the expected hash is the old one, it must be the same object and not a copy.
            if (c.hash == kOtherHash) EXPECT_EQ(choice.asHashSHA1(), before);
            Plane_Choice fresh;
            // On a fresh choice the alternative is set only when the text gives a hash.
            fresh.fromXmlString(c.text, validate);
            EXPECT_EQ(fresh.isHashSHA1(), c.hash != kOtherHash);
        }
    }
    // Its own text comes back, escapes included.
    Plane_Choice c;
    c.setHashSHA1(uncheckedValue<Hex40_Type>("<a href=\"x\">&amp;</a> & 'quoted' > 12345"), false);
    Plane_Choice back;
    // Reading the choice's own written text with the flag passes: the 40 characters are restored
    // from their escaped form.
    back.fromXmlString(c.toXmlString(true), true);
    EXPECT_EQ(back.asHashSHA1()->get(), "<a href=\"x\">&amp;</a> & 'quoted' > 12345");
    EXPECT_EQ(back.toXmlString(false), c.toXmlString(false));
}

TEST(PlaneChoice, LengthCheckAndParseFailures) {
    Plane_Choice c;
    auto before = value<Hex40_Type>(kOtherHash);
    c.setHashSHA1(before, false);
    // The 39-character text halves to 19.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString(kHash.substr(0, 39), true); }), hexFails(19));
    // Only the text outside the empty element, "abc", counts: 3 characters halve to 1.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString("<x/>abc", true); }), hexFails(1));
    // After both failures the choice still holds the same object as before.
    EXPECT_EQ(c.asHashSHA1(), before);
    Plane_Choice fresh;
    // A fresh choice whose text fails the check keeps no alternative.
    EXPECT_THROW(fresh.fromXmlString("abc", true), MerivantOVKValidationException);
    EXPECT_FALSE(fresh.isHashSHA1());
    // Without the flag the short hash is stored.
    c.fromXmlString(kHash.substr(0, 39), false);
    EXPECT_EQ(c.asHashSHA1()->get(), kHash.substr(0, 39));
    // Each malformed text fails with "Failed to parse XML in Plane_Choice: " followed by the
    // parser's status. Afterwards the choice still holds the 39 characters.
    const std::pair<const char*, const char*> broken[] = {
        {"<x", "Error parsing start element tag"},
        {"<x>", "Start-end tags mismatch"},
        {"a</x>", "Start-end tags mismatch"},
        {"<x a=>", "Error parsing element attribute"},
        {"<![CDATA[ab", "Error parsing CDATA section"},
    };
    for (const auto& [text, status] : broken)
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString(text, true); }),
                  std::string("Failed to parse XML in Plane_Choice: ") + status);
    EXPECT_EQ(c.asHashSHA1()->get(), kHash.substr(0, 39));
}

TEST(PlaneChoice, JsonOnlyParsesAndFiles) {
    Plane_Choice c;
    auto held = value<Hex40_Type>(kHash);
    c.setHashSHA1(held, false);
    // The JSON reader leaves the held hash object in place for any value, with or without a
    // HashSHA1 key.
    for (const char* json : {"{}", R"({"HashSHA1":"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"})", "\"x\"", "[1]", "null", "3"}) {
        c.fromJsonString(json, true);
        EXPECT_EQ(c.asHashSHA1(), held) << json;
    }
    Plane_Choice fresh;
    fresh.fromJsonString(R"({"HashSHA1":"da39a3ee5e6b4b0d3255bfef95601890afd80709"})", true);
    // A fresh choice stays without alternative even after a HashSHA1 key.
    EXPECT_FALSE(fresh.isHashSHA1());
    // Only JSON syntax errors reach the caller, wrapped with the class name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromJsonString("{", false); }).rfind("Failed to parse JSON in Plane_Choice: ", 0),
              0u);
    ovktest::TempDir dir;
    c.toXmlFile(dir.file("hash.xml"), true);
    // The file holds the declaration and the hash, nothing more, just as toXmlString writes.
    EXPECT_EQ(ovktest::readText(dir.file("hash.xml")), kDecl + kHash);
    Plane_Choice back;
    back.fromXmlFile(dir.file("hash.xml"), true);
    EXPECT_EQ(back.asHashSHA1()->get(), kHash);
    Plane_Choice().toXmlFile(dir.file("empty.xml"), true);
    // An empty choice writes an empty file.
    EXPECT_EQ(ovktest::readText(dir.file("empty.xml")), "");
    ovktest::writeText(dir.file("hash.json"), "{\"a\":1}");
    // A JSON file read changes nothing either.
    back.fromJsonFile(dir.file("hash.json"), true);
    EXPECT_EQ(back.asHashSHA1()->get(), kHash);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
}

// ---------------------------------------------------------------------------------------
// Plane transformation matrix

TEST(PlaneTransformationMatrix, XmlWritesAndReadsTheIdentifierOnly) {
    PlaneTransformationMatrix m;
    // A matrix without ID fails the flagged write, with ID as its only required attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut ID in PlaneTransformationMatrix is required");
    m.setID(value<LSID_Type>("Matrix:1"), true);
    auto row = std::make_shared<rowType_Type>();
    row->setRowNr(number<PositiveInt_Type>(1), true);
    m.addToRow_List(row, true);
    // Rows have no XML form.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<PlaneTransformationMatrix ID=\"Matrix:1\" />\n");
    EXPECT_EQ(m.toXmlString(false), kDecl + "<PlaneTransformationMatrix ID=\"Matrix:1\" />\n");
    // A missing identifier with the flag leaves the matrix as it was.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<PlaneTransformationMatrix/>", true); }),
              "Attribut ID in PlaneTransformationMatrix is required");
    EXPECT_EQ(m.getID()->get(), "Matrix:1");
    EXPECT_EQ(m.getRow_List().size(), 1u);
    // Reading empties the rows, child elements of any name included.
    m.fromXmlString("<PlaneTransformationMatrix ID=\"urn:lsid:a.b:M:2\" Other=\"x\"><Row RowNr=\"1\"/><rowType RowNr=\"2\"/></PlaneTransformationMatrix>",
                    true);
    EXPECT_EQ(m.getID()->get(), "urn:lsid:a.b:M:2");
    EXPECT_TRUE(m.getRow_List().empty());
    // Without the flag the ID is reset and stays absent when the text has none.
    m.fromXmlString("<PlaneTransformationMatrix/>", false);
    EXPECT_FALSE(m.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.getID(); }), "ID has no value");
    // A failed identifier check leaves it absent; without the flag any text is kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<PlaneTransformationMatrix ID=\"M1\"/>", true); }),
              "Invalid LSID_Type value M1 with pattern " + LSID_Type::getPattern());
    EXPECT_FALSE(m.hasID());
    m.fromXmlString("<PlaneTransformationMatrix ID=\"M1\"/>", false);
    // The unchecked ID is written even with the flag, because the writer checks only that it is
    // present.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<PlaneTransformationMatrix ID=\"M1\" />\n");
    m.setID(nullptr, false);
    EXPECT_FALSE(m.hasID());
}

TEST(PlaneTransformationMatrix, JsonRowsAndIdentifier) {
    PlaneTransformationMatrix m;
    // A row placed before the read, to show that the JSON rows replace it.
    m.addToRow_List(std::make_shared<rowType_Type>(), false);
    // Rows are read in order. One without RowNr is accepted, and a row's cells are read as well.
    m.fromJsonString(R"({"ID":"Matrix:1","Row":[{"RowNr":3},{"RowNr":1,"Cell":[{"CellNr":1,"CellValue":0.5}]},{}]})", true);
    EXPECT_EQ(m.getID()->get(), "Matrix:1");
    auto rows = m.getRow_List();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->getRowNr()->get(), 3);
    EXPECT_EQ(rows[1]->getRowNr()->get(), 1);
    EXPECT_EQ(rows[1]->getCell_List().size(), 1u);
    EXPECT_FALSE(rows[2]->hasRowNr());
    // The copy is of the sequence: the rows themselves are shared.
    rows.push_back(std::make_shared<rowType_Type>());
    rows[0]->setRowNr(number<PositiveInt_Type>(7), true);
    EXPECT_EQ(m.getRow_List().size(), 3u);
    EXPECT_EQ(m.getRow_List()[0]->getRowNr()->get(), 7);
    // The rows are emptied whatever the value; the identifier stays when not given.
    for (const char* json : {R"({"ID":null})", R"({"Row":null})", "{}", "[1,2]", "3", "null", "\"Matrix:2\""}) {
        SCOPED_TRACE(json);
        m.setRow_List(rows, false);
        m.fromJsonString(json, true);
        EXPECT_TRUE(m.getRow_List().empty());
        EXPECT_EQ(m.getID()->get(), "Matrix:1");
    }
    // Failures: the rows read before a failing one stay, the identifier as just read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromJsonString(R"({"ID":"Matrix:3","Row":[{"RowNr":1},{"RowNr":0},{"RowNr":2}]})", true); }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    EXPECT_EQ(m.getID()->get(), "Matrix:3");
    EXPECT_EQ(m.getRow_List().size(), 1u);
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"ID":1})", false); }), "type must be string, but is number"));
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"ID":"M1"})", true); }),
              "Invalid LSID_Type value M1 with pattern " + LSID_Type::getPattern());
    // Without the flag the bad ID and RowNr 0 are both stored.
    m.fromJsonString(R"({"ID":"M1","Row":[{"RowNr":0}]})", false);
    EXPECT_EQ(m.getID()->get(), "M1");
    EXPECT_EQ(m.getRow_List()[0]->getRowNr()->get(), 0);
    m.clearRow_List();
    EXPECT_TRUE(m.getRow_List().empty());
}

// ---------------------------------------------------------------------------------------
// Additional dimension position

TEST(TheAdditionalDimension, ExactXmlAndRequiredOrder) {
    TheAdditionalDimension d;
    EXPECT_EQ(d.toXmlString(false), kDecl + "<TheAdditionalDimension />\n");
    // ID is checked first, so it is named even when the index is set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut ID in TheAdditionalDimension is required");
    d.setTheAdditionalDimensionIndex(number<PositiveInt_Type>(2), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut ID in TheAdditionalDimension is required");
    d.resetTheAdditionalDimensionIndex();
    d.setID(value<LSID_Type>("Dimension:1"), true);
    // With the ID present, the index is the next required attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut TheAdditionalDimensionIndex in TheAdditionalDimension is required");
    d.setTheAdditionalDimensionIndex(number<PositiveInt_Type>(2), true);
    EXPECT_EQ(d.toXmlString(true), kDecl + "<TheAdditionalDimension ID=\"Dimension:1\" TheAdditionalDimensionIndex=\"2\" />\n");
    // Floats are written with six significant digits, so 1234567 becomes "1.23457e+06" and
    // 0.0000001 becomes "1e-07".
    const std::pair<float, const char*> stamps[] = {{0.5f, "0.5"}, {1234567.f, "1.23457e+06"}, {0.0000001f, "1e-07"}, {-3.f, "-3"}};
    for (const auto& [stamp, text] : stamps) {
        d.setTheIncrementStamp(stamp, true);
        EXPECT_EQ(d.toXmlString(true), kDecl + "<TheAdditionalDimension ID=\"Dimension:1\" TheAdditionalDimensionIndex=\"2\" "
                                               "TheIncrementStamp=\"" + text + "\" />\n");
    }
    // The rounded stamp does not come back unchanged.
    d.setTheIncrementStamp(1234567.f, true);
    TheAdditionalDimension back;
    back.fromXmlString(d.toXmlString(true), true);
    // Reading "1.23457e+06" gives 1234570, not the 1234567 that was set.
    EXPECT_EQ(back.getTheIncrementStamp(), 1234570.f);
    EXPECT_EQ(back.getID()->get(), "Dimension:1");
    EXPECT_EQ(back.getTheAdditionalDimensionIndex()->get(), 2);
    // Accessors.
    back.setID(nullptr, false);
    EXPECT_FALSE(back.hasID());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getID(); }), "ID has no value");
    back.resetTheAdditionalDimensionIndex();
    back.resetTheIncrementStamp();
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getTheAdditionalDimensionIndex(); }),
              "TheAdditionalDimensionIndex has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getTheIncrementStamp(); }), "TheIncrementStamp has no value");
}

TEST(TheAdditionalDimension, XmlReading) {
    TheAdditionalDimension d;
    // std::stof reads " 2.5 s" as 2.5. The unknown attribute and the child element are ignored.
    d.fromXmlString("<TheAdditionalDimension ID=\"D:1\" TheAdditionalDimensionIndex=\"4\" TheIncrementStamp=\" 2.5 s\" X=\"y\">"
                    "<Child ID=\"D:2\"/></TheAdditionalDimension>",
                    true);
    EXPECT_EQ(d.getID()->get(), "D:1");
    EXPECT_EQ(d.getTheAdditionalDimensionIndex()->get(), 4);
    EXPECT_EQ(d.getTheIncrementStamp(), 2.5f);
    // A missing index: the identifier is read again, the index and stamp stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString("<TheAdditionalDimension ID=\"D:5\" TheIncrementStamp=\"9\"/>", true); }),
              "Attribut TheAdditionalDimensionIndex in TheAdditionalDimension is required");
    EXPECT_EQ(d.getID()->get(), "D:5");
    EXPECT_EQ(d.getTheAdditionalDimensionIndex()->get(), 4);
    EXPECT_EQ(d.getTheIncrementStamp(), 2.5f);
    // When ID itself is missing, nothing is replaced.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString("<TheAdditionalDimension/>", true); }),
              "Attribut ID in TheAdditionalDimension is required");
    EXPECT_EQ(d.getID()->get(), "D:5");
    // Without the flag everything is reset.
    d.fromXmlString("<TheAdditionalDimension/>", false);
    EXPECT_FALSE(d.hasID());
    EXPECT_FALSE(d.hasTheAdditionalDimensionIndex());
    EXPECT_FALSE(d.hasTheIncrementStamp());
    // Indices below 1 pass without the flag and are written back unchanged.
    for (const char* index : {"0", "-3"}) {
        SCOPED_TRACE(index);
        const std::string text = std::string("<TheAdditionalDimension ID=\"D:1\" TheAdditionalDimensionIndex=\"") + index + "\"/>";
        // The index is reset before its range check, so it stays absent after a failed flagged
        // read.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString(text, true); }),
                  std::string("Invalid PositiveInt_Type value ") + index + " (allowed range: 1 and above)");
        EXPECT_FALSE(d.hasTheAdditionalDimensionIndex());
        d.fromXmlString(text, false);
        // Read without the flag, 0 or -3 is stored and written back unchanged by the flagged
        // writer.
        EXPECT_TRUE(hasText(d.toXmlString(true), std::string("TheAdditionalDimensionIndex=\"") + index + "\""));
    }
    // The identifier check still applies with the flag, leaving the ID absent on failure.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString("<TheAdditionalDimension ID=\"D1\" TheAdditionalDimensionIndex=\"1\"/>", true); }),
              "Invalid LSID_Type value D1 with pattern " + LSID_Type::getPattern());
    EXPECT_FALSE(d.hasID());
    // Number texts.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString("<TheAdditionalDimension TheIncrementStamp=\"s 2\"/>", false); }),
              "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { d.fromXmlString("<TheAdditionalDimension TheIncrementStamp=\"\"/>", false); }),
              "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { d.fromXmlString("<TheAdditionalDimension TheAdditionalDimensionIndex=\"first\"/>", false); }),
              "stoi");
    // 4294967296 does not fit in an int, and 1e40 exceeds the float range.
    EXPECT_THROW(d.fromXmlString("<TheAdditionalDimension TheAdditionalDimensionIndex=\"4294967296\"/>", false), std::out_of_range);
    EXPECT_THROW(d.fromXmlString("<TheAdditionalDimension TheIncrementStamp=\"1e40\"/>", false), std::out_of_range);
}

TEST(TheAdditionalDimension, JsonReading) {
    TheAdditionalDimension d;
    // true converts to 1 for the stamp.
    d.fromJsonString(R"({"ID":"D:1","TheAdditionalDimensionIndex":3,"TheIncrementStamp":true})", true);
    EXPECT_EQ(d.getID()->get(), "D:1");
    EXPECT_EQ(d.getTheAdditionalDimensionIndex()->get(), 3);
    EXPECT_EQ(d.getTheIncrementStamp(), 1.f);
    // 7.9 becomes index 7: the fraction is dropped.
    d.fromJsonString(R"({"TheIncrementStamp":0.25,"TheAdditionalDimensionIndex":7.9})", true);
    EXPECT_EQ(d.getTheIncrementStamp(), 0.25f);
    EXPECT_EQ(d.getTheAdditionalDimensionIndex()->get(), 7);
    // Null, absent, and values that are not objects change nothing; no required check.
    for (const char* json : {R"({"ID":null,"TheAdditionalDimensionIndex":null,"TheIncrementStamp":null})", "{}", "[1]", "5", "null",
                             "\"D:2\""}) {
        d.fromJsonString(json, true);
        EXPECT_EQ(d.getID()->get(), "D:1") << json;
        EXPECT_EQ(d.getTheIncrementStamp(), 0.25f) << json;
    }
    TheAdditionalDimension empty;
    empty.fromJsonString("{}", true);
    EXPECT_FALSE(empty.hasID());
    // Errors pass through; members read before keep their new values.
    EXPECT_EQ(typeError([&] { d.fromJsonString(R"({"ID":"D:9","TheIncrementStamp":"1"})", false); }),
              "[json.exception.type_error.302] type must be number, but is string");
    EXPECT_EQ(d.getID()->get(), "D:9");
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"ID":{}})", false); }), "type must be string, but is object"));
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"TheAdditionalDimensionIndex":"1"})", false); }),
                        "type must be number, but is string"));
    // The range check for PositiveInt applies with the flag; without it, 0 is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"TheAdditionalDimensionIndex":0})", true); }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    d.fromJsonString(R"({"TheAdditionalDimensionIndex":0})", false);
    EXPECT_EQ(d.getTheAdditionalDimensionIndex()->get(), 0);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"ID":"D9"})", true); }),
              "Invalid LSID_Type value D9 with pattern " + LSID_Type::getPattern());
}

// ---------------------------------------------------------------------------------------
// Imaging method enumeration

namespace {

// The values in the order of the schema, byte for byte.
const Strings kImagingMethods = {
    "4DPlus",
    "Coherent Anti-Stokes Raman Scattering (CARS)",
    "Confocal_Fluorescence_array-raster-scan",
    "Confocal_Fluorescence_single-spot-raster-scan",
    "Confocal_Fluorescence_slit-raster-scan",
    "Confocal_Fluorescence_spinning disk",
    "Confocal_Fluorescence_swept-field",
    "Confocal_Fluorescence_Two-photon laser scanning microscopy",
    "Confocal_Fluorescence_Multi-photon laser scanning microscopy",
    "Fluorescence Correlation Spectroscopy (FCS)",
    "Light Sheet Fluorescence Microscopy (LSFM)",
    "Near Field Scanning Optical Microscopy (NSOM)",
    "Optical coherence tomography (OCT)",
    "Second-Harmonic Imaging Microscopy (SHIM)",
    "Spectral Imaging",
    "SPIM (Selective or Single Plane Illumination Microscopy) ",
    "Super-Resolution_GSD (Ground State Depletion Scanning)",
    "Super-Resolution_DOPI (Defocussed Oorientation and Position Imaging)",
    "Super-Resolution_FIONA (Fluorescence Imaging With One Nanometer Accuracy)",
    "Super-Resolution_PAINT (Point Accumulation for Imaging In Nanoscale Topography)",
    "Super-Resolution_PALM (Photoactivation Localization Microscopy)",
    "Super-Resolution_STORM (Stochastic Optical Reconstruction Microscopy)",
    "Super-Resolution_STED (Stimulated Emission Depletion)",
    "Super-Resolution_SIM (Structured Illumination Microscopy)",
    "TIRF (Total Total Internal Reflection Fluorescence)",
    "Transmitted_Bright-field",
    "Transmitted_Dark-field",
    "Transmitted_Dark-field_Evanescent wave scattering",
    "Transmitted_Differential Intensity Contrast (DIC; Nomarski)",
    "Transmitted_Hoffman modulation",
    "Transmitted_Phase contrast (Zernicke)",
    "Transmitted_Polarization",
    "Transmitted_Oblique illumination",
    "Transmitted_Varel contrast",
    "Wide-field_Fluorescence",
    "Widefield_Fluorescence_FLIM (Fluorescence Lifetime Imaging)",
    "Widefield_Fluorescence_FLIP (Fluorescence Loss in Photobleaching)",
    "Widefield_Fluorescence_FRAP (Fluorescence Recovery After Photobleaching)",
    "Widefield_Fluorescence_FRET (F\xC3\xB6rster Resonance Energy Transfer)",
    "Widefield_Fluorescence_SPIM (Selective or Single Plane Illumination Microscopy)",
    "Widefield_Fluorescence_TIRF (Total Internal Reflection Fluorescence)",
    "Other",
};

// Index of v in the list, or its size when v is absent.
size_t positionOf(const Strings& in, const std::string& v) {
    return static_cast<size_t>(std::find(in.begin(), in.end(), v) - in.begin());
}

}  // namespace

TEST(ImagingMethodList, ValueSetInByteOrder) {
    // The allowed values come in std::string comparison order, not in schema order: uppercase
    // before lowercase, and '-' before letters.
    const Strings set = ovktest::values<ImagingMethodList_Type>();
    ASSERT_EQ(set.size(), 42u);
    EXPECT_EQ(std::set<std::string>(set.begin(), set.end()), std::set<std::string>(kImagingMethods.begin(), kImagingMethods.end()));
    // Each call returns a reference to the same collection.
    EXPECT_EQ(&ImagingMethodList_Type::getAllowedValues(), &ImagingMethodList_Type::getAllowedValues());
    // An enumeration without pattern reports an empty one.
    EXPECT_EQ(ImagingMethodList_Type::getPattern(), "");
    EXPECT_EQ(set.front(), "4DPlus");
    EXPECT_EQ(set.back(), "Widefield_Fluorescence_TIRF (Total Internal Reflection Fluorescence)");
    // In that order "Other" lands at index 13, after "Optical coherence tomography (OCT)".
    EXPECT_EQ(set[13], "Other");
    // "Multi-photon" sorts before "Two-photon" ('M' before 'T'), which sorts before
    // "array-raster-scan" (uppercase before lowercase).
    EXPECT_LT(positionOf(set, kImagingMethods[8]), positionOf(set, kImagingMethods[7]));
    EXPECT_LT(positionOf(set, kImagingMethods[7]), positionOf(set, kImagingMethods[2]));
    // "SPIM" sorts before "Second": at the second byte 'P' comes before 'e'.
    EXPECT_LT(positionOf(set, kImagingMethods[15]), positionOf(set, "Second-Harmonic Imaging Microscopy (SHIM)"));
    // "Wide-field" sorts before "Widefield" because '-' comes before 'f'.
    EXPECT_LT(positionOf(set, "Wide-field_Fluorescence"), positionOf(set, kImagingMethods[35]));
    EXPECT_EQ(ImagingMethodList_Type().getTypeName(), "ImagingMethodList");
    EXPECT_EQ(ImagingMethodList_Type().getXMLName(), "ImagingMethodList");
}

TEST(ImagingMethodList, ChecksWithTheFlagOnly) {
    for (const std::string& v : kImagingMethods) {
        ImagingMethodList_Type t;
        // Every listed value passes the flagged setter. Assignment stores the text too, and the
        // XML form is the bare value.
        t.set(v, true);
        EXPECT_EQ(t.get(), v);
        t = v;
        EXPECT_EQ(t.toXmlString(false), v);
    }
    // Each text differs from an accepted entry in a trailing blank, a line break, case, one word,
    // or the encoding of one letter; the last is the empty text.
    const Strings refused = {
        "SPIM (Selective or Single Plane Illumination Microscopy)",
        "Widefield_Fluorescence_SPIM (Selective or Single Plane Illumination Microscopy) ",
        "other",
        "TIRF (Total Internal Reflection Fluorescence)",
        "Widefield_Fluorescence_FRET (F\xF6rster Resonance Energy Transfer)",
        "Widefield_Fluorescence_FRET (Forster Resonance Energy Transfer)",
        "Transmitted_Phase contrast (Zernike)",
        "Other\n",
        "",
    };
    for (const std::string& v : refused) {
        SCOPED_TRACE(v);
        ImagingMethodList_Type t;
        // Starts from "Other", so the test can show that each failed attempt keeps it.
        t.set("Other", true);
        const std::string message = "Invalid ImagingMethodList_Type value: " + v;
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set(v, true); }), message);
        // Assignment from a string checks the value just as set(v, true) does.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t = v; }), message);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlString(v, true); }), message);
        // A text with the lone byte 0xF6 is not valid UTF-8, so dumping it as JSON would fail
        // before the reader runs; that case is skipped.
        if (v.find('\xF6') == std::string::npos)  // JSON texts are UTF-8
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString(nlohmann::json(v).dump(), true); }),
                      message);
        EXPECT_EQ(t.get(), "Other");
        // Without the flag any text is stored and written back unchanged.
        t.fromXmlString(v, false);
        EXPECT_EQ(t.toXmlString(true), v);
        EXPECT_EQ(static_cast<std::string>(t), v);
    }
}

TEST(ImagingMethodList, TextJsonAndFileForms) {
    ImagingMethodList_Type t;
    // A new value holds the empty text and writes nothing.
    EXPECT_EQ(t.get(), "");
    EXPECT_EQ(t.toXmlString(true), "");
    t.fromJsonString("\"Other\"", true);
    EXPECT_EQ(t.get(), "Other");
    // JSON null leaves the stored value unchanged.
    t.fromJsonString("null", true);
    EXPECT_EQ(t.get(), "Other");
    // A number or an object fails the JSON type check. A bare word is not JSON at all, so it is
    // wrapped as a parse failure.
    EXPECT_EQ(typeError([&] { t.fromJsonString("3", true); }), "[json.exception.type_error.302] type must be string, but is number");
    EXPECT_TRUE(hasText(typeError([&] { t.fromJsonString("{}", true); }), "type must be string, but is object"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonString("Other", true); })
                  .rfind("Failed to parse JSON in ImagingMethodList_Type: ", 0),
              0u);
    EXPECT_EQ(t.get(), "Other");
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "Other");
    // The XML text is the bare value, not parsed.
    t.fromXmlString("<V>Other</V>", false);
    EXPECT_EQ(t.get(), "<V>Other</V>");
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("line"), "Other\n");
    // The file is read whole, with its trailing line break, so the flagged check refuses
    // "Other\n".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromXmlFile(dir.file("line"), true); }),
              "Invalid ImagingMethodList_Type value: Other\n");
    t.fromXmlFile(dir.file("line"), false);
    EXPECT_EQ(t.get(), "Other\n");
    ovktest::writeText(dir.file("json"), "\"Spectral Imaging\"");
    t.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(t.get(), "Spectral Imaging");
    // The file holds just the bare value, with no declaration or line break.
    t.toXmlFile(dir.file("out"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out")), "Spectral Imaging");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
}
