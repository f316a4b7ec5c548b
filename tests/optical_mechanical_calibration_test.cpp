// Optical and mechanical calibration records, their chromatic registration and field
// uniformity evaluations and their member-less annotation references: exact XML with and
// without validation, the order of the required-attribute messages in the writers and the XML
// readers, what survives a failed read, JSON reading with its short forms and its null and
// non-object values, and the type queries.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/CalibrationSoftware.h>
#include <merivant/ovk/CalibrationStandardSlide.h>
#include <merivant/ovk/ChromaticRegistrationEvaluation.h>
#include <merivant/ovk/ColoredBeadsSlide.h>
#include <merivant/ovk/DNAOrigami.h>
#include <merivant/ovk/FieldUniformityEvaluation.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/FlatFieldImageRef.h>
#include <merivant/ovk/FluorescentReferenceSlide.h>
#include <merivant/ovk/FocusStabilizationDeviceRef.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/MechanicalCalibration.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/OpticalCalibration.h>
#include <merivant/ovk/OpticalCalibrationImageRef.h>
#include <merivant/ovk/OpticalCalibrationStandard_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/SamplePositioningID_Type.h>
#include <merivant/ovk/SamplePositioningRef.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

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

// rfind with a start position of 0 can only match at the very beginning, so this is a prefix test.
// It is used where a parse message ends in parser-specific detail that the checks do not pin.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// This is a substring match on the text that typeError gives for f. Only the type phrase, such as
// "type must be number, but is string", is pinned, not the wording around it.
bool hasTypeError(const std::function<void()>& f, const std::string& what) {
    return typeError(f).find(what) != std::string::npos;
}

// A new object whose identifier is `id`.
template <class T, class Id = LSID_Type>
std::shared_ptr<T> withId(const std::string& id) {
    // The second argument of setID is true, so the identifier goes through the same validating
    // setter as elsewhere. Id defaults to LSID_Type, and references pass their own identifier
    // type: ImageID_Type, FocusStabilizationID_Type or SamplePositioningID_Type.
    auto o = std::make_shared<T>();
    o->setID(value<Id>(id), true);
    return o;
}

// The strings come out in list order, so comparing them with an expected vector checks both the
// content and the order of a reference list.
template <class T>
Strings ids(const std::vector<std::shared_ptr<T>>& refs) {
    Strings out;
    for (const auto& r : refs) out.push_back(r->getID()->get());
    return out;
}

// The getter of each named member raises "<name> has no value" on a new object.
template <class T>
void checkNoValue(const std::vector<std::pair<std::string, std::function<void(const T&)>>>& getters) {
    // A default-built object has every optional member absent. Each listed getter must therefore
    // throw the library exception with "<name> has no value" rather than return a default. Calling
    // the getters on a const object also shows that they are const.
    const T empty;
    for (const auto& [name, get] : getters)
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { get(empty); }), name + " has no value");
}

// The twin annotation references: they keep nothing, so every reading leaves the same text.
template <class R>
void checkMemberlessAnnotationRef(const std::string& msgName) {
    // The helper runs once for each nested class. The trace tags any failure with the message name
    // of the class that produced it.
    SCOPED_TRACE(msgName);
    R r;
    // The expected text is the declaration plus a self-closing element with no attributes, because
    // the class stores nothing to write.
    const std::string empty = kDecl + "<AnnotationRef />\n";
    // The flag changes nothing here: there is no required attribute to check and no default to
    // fill.
    EXPECT_EQ(r.toXmlString(false), empty);
    EXPECT_EQ(r.toXmlString(true), empty);
    // The ID, an unknown attribute, a child element and text content are all accepted under
    // validation and then dropped, because there is no member to hold them.
    r.fromXmlString("<AnnotationRef ID=\"Annotation:1\" Other=\"x\"><Child/>text</AnnotationRef>", true);
    EXPECT_EQ(r.toXmlString(true), empty);
    // The root-name check is exact. A different name, a different case ("annotationRef") and a
    // longer name ("AnnotationRefs") are all rejected under either flag. The message names the
    // class by msgName, which differs from its type name.
    for (const char* root : {"Reference", "annotationRef", "AnnotationRefs"}) {
        for (bool validate : {false, true}) {
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString(std::string("<") + root + " ID=\"a:b\"/>", validate); }),
                      "Failed to parse XML in " + msgName + ": root element should be AnnotationRef but is " + root);
        }
    }
    // Empty input fails before the root check, with the parser's "No document element found".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("", true); }),
              "Failed to parse XML in " + msgName + ": No document element found");
    // An unclosed start tag gives the parser's "Start-end tags mismatch" even without validation.
    // Parse errors are raised whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<AnnotationRef>", false); }),
              "Failed to parse XML in " + msgName + ": Start-end tags mismatch");
    // Every kind of JSON value is accepted under validation: null, an object with an ID, an empty
    // object, an array, a number, a string and a boolean. None of them changes the written text.
    for (const char* json : {"null", R"({"ID":"Annotation:1"})", "{}", "[1,2]", "7", "\"text\"", "true"}) {
        r.fromJsonString(json, true);
        EXPECT_EQ(r.toXmlString(true), empty) << json;
    }
    // Only malformed JSON fails. The prefix names the class, and the rest is the JSON parser's own
    // detail.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { r.fromJsonString("{\"ID\":", false); }),
                           "Failed to parse JSON in " + msgName + ": "));
    ovktest::TempDir dir;
    const std::string missing = dir.file("missing.xml");
    // A missing file gives the same "Failed to open <path>" from both the XML reader and the JSON
    // reader.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlFile(missing, false); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonFile(missing, false); }), "Failed to open " + missing);
    // toXmlFile writes exactly the text toXmlString returns. Reading that file back under
    // validation must not throw.
    r.toXmlFile(dir.file("ref.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("ref.xml")), empty);
    r.fromXmlFile(dir.file("ref.xml"), true);
    // A JSON file with an ID reads without error, just as the JSON string did.
    ovktest::writeText(dir.file("ref.json"), R"({"ID":"x"})");
    r.fromJsonFile(dir.file("ref.json"), true);
    // The class has no children and no sub-element kinds, which matches the member-less element.
    EXPECT_EQ(r.getXMLName(), "AnnotationRef");
    EXPECT_TRUE(r.getChildren().empty());
    EXPECT_TRUE(r.getSubElements().empty());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The annotation references nested in the two records

TEST(CalibrationAnnotationRefs, WriteEmptyAndReadPastEverything) {
    // The message name ("...::AnnotationRef") is not the type name ("...::InlineAnnotationRef"
    // below). The two differ on purpose in what is passed here.
    checkMemberlessAnnotationRef<OpticalCalibration::InlineAnnotationRef>("OpticalCalibration::AnnotationRef");
    checkMemberlessAnnotationRef<MechanicalCalibration::InlineAnnotationRef>("MechanicalCalibration::AnnotationRef");
}

// Three classes share one XML element name. They are told apart only by their type names and by
// fromBase.
TEST(CalibrationAnnotationRefs, ThreeClassesOfOneElementName) {
    const std::shared_ptr<OVKBaseClass> optical = std::make_shared<OpticalCalibration::InlineAnnotationRef>();
    const std::shared_ptr<OVKBaseClass> mechanical = std::make_shared<MechanicalCalibration::InlineAnnotationRef>();
    const std::shared_ptr<OVKBaseClass> plain = std::make_shared<AnnotationRef>();
    EXPECT_EQ(typeNames(std::vector<std::shared_ptr<OVKBaseClass>>{optical, mechanical, plain}),
              (Strings{"OpticalCalibration::InlineAnnotationRef", "MechanicalCalibration::InlineAnnotationRef", "AnnotationRef"}));
    // All three write and expect the element name AnnotationRef.
    for (const auto& o : {optical, mechanical, plain}) EXPECT_EQ(o->getXMLName(), "AnnotationRef");
    // fromBase returns the same pointer only when the object is of that exact class. It returns
    // null for the twin nested class, for the plain AnnotationRef and for a null pointer.
    EXPECT_EQ(OpticalCalibration::InlineAnnotationRef::fromBase(optical), optical);
    EXPECT_EQ(OpticalCalibration::InlineAnnotationRef::fromBase(mechanical), nullptr);
    EXPECT_EQ(OpticalCalibration::InlineAnnotationRef::fromBase(plain), nullptr);
    EXPECT_EQ(MechanicalCalibration::InlineAnnotationRef::fromBase(mechanical), mechanical);
    EXPECT_EQ(MechanicalCalibration::InlineAnnotationRef::fromBase(optical), nullptr);
    EXPECT_EQ(MechanicalCalibration::InlineAnnotationRef::fromBase(plain), nullptr);
    EXPECT_EQ(MechanicalCalibration::InlineAnnotationRef::fromBase(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------
// Chromatic registration evaluation

TEST(ChromaticRegistrationEvaluation, ExactXml) {
    // A new object writes an empty element without validation, because no required attribute is
    // checked and no default is added.
    ChromaticRegistrationEvaluation e;
    EXPECT_EQ(e.toXmlString(false), kDecl + "<ChromaticRegistrationEvaluation />\n");
    // The first absent of ID, ReferenceWavelength, TestWavelength is named.
    e.setTestWavelength(561, true);
    // Only TestWavelength is set, yet ID is named, because the checks run in the order ID,
    // ReferenceWavelength, TestWavelength and stop at the first absent one.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut ID in ChromaticRegistrationEvaluation is required");
    // TestWavelength is reset so that, once ID is set, ReferenceWavelength and TestWavelength are
    // both absent. The next check then shows the earlier of the two being named.
    e.resetTestWavelength();
    e.setID(value<LSID_Type>("Evaluation:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut ReferenceWavelength in ChromaticRegistrationEvaluation is required");
    e.setReferenceWavelength(488, true);
    // With ID and ReferenceWavelength present, TestWavelength is the only absent required member
    // and the one named.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut TestWavelength in ChromaticRegistrationEvaluation is required");
    e.setTestWavelength(561, true);
    // The six shift units get their default, the wavelength units none.
    EXPECT_EQ(e.toXmlString(true), kDecl +
                                       "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"488\" "
                                       "TestWavelength=\"561\" XChromaticShift_RTUnit=\"nm\" YChromaticShift_RTUnit=\"nm\" "
                                       "XChromaticShift_TRUnit=\"nm\" YChromaticShift_TRUnit=\"nm\" "
                                       "AxialChromaticShift_RTUnit=\"nm\" AxialChromaticShift_TRUnit=\"nm\" />\n");
    // Without the flag no unit defaults are added. Only the three set attributes appear.
    EXPECT_EQ(e.toXmlString(false), kDecl +
                                        "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"488\" "
                                        "TestWavelength=\"561\" />\n");
    // Every member, each unit beside its value; a unit without text writes an empty value.
    e.setReferenceWavelengthUnit(value<UnitsLength_Type>("nm"), true);
    // The non-ASCII unit text is written as it is, with no escaping.
    e.setTestWavelengthUnit(value<UnitsLength_Type>("µm"), true);
    // 0.125 is exact in binary, so it writes as "0.125".
    e.setXChromaticShift_RT(0.125f, true);
    // A default-built unit object counts as present and writes XChromaticShift_RTUnit="". Its "nm"
    // default is then not substituted.
    e.setXChromaticShift_RTUnit(std::make_shared<UnitsLength_Type>(), true);
    e.setYChromaticShift_RT(-2.5f, true);
    // The integer 1234567 is stored as a float and written with six significant digits: 1234567
    // becomes "1.23457e+06".
    e.setXChromaticShift_TR(1234567, true);
    e.setXChromaticShift_TRUnit(value<UnitsLength_Type>("pm"), true);
    e.setYChromaticShift_TR(3, true);
    // 0.1234567 is likewise cut to six significant digits, giving "0.123457".
    e.setAxialChromaticShift_RT(0.1234567f, true);
    e.setAxialChromaticShift_TR(40, true);
    // uncheckedValue skips the unit check. The writer writes "furlong" even under validation, so
    // only the readers check unit values.
    e.setAxialChromaticShift_TRUnit(uncheckedValue<UnitsLength_Type>("furlong"), true);
    // Each unit sits right after its value. The absent Y_RT, Y_TR and Axial_RT units get "nm" in
    // their own places, while the empty X_RT unit stays empty.
    const std::string full = kDecl +
                             "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"488\" "
                             "ReferenceWavelengthUnit=\"nm\" TestWavelength=\"561\" TestWavelengthUnit=\"µm\" "
                             "XChromaticShift_RT=\"0.125\" XChromaticShift_RTUnit=\"\" YChromaticShift_RT=\"-2.5\" "
                             "YChromaticShift_RTUnit=\"nm\" XChromaticShift_TR=\"1.23457e+06\" XChromaticShift_TRUnit=\"pm\" "
                             "YChromaticShift_TR=\"3\" YChromaticShift_TRUnit=\"nm\" AxialChromaticShift_RT=\"0.123457\" "
                             "AxialChromaticShift_RTUnit=\"nm\" AxialChromaticShift_TR=\"40\" "
                             "AxialChromaticShift_TRUnit=\"furlong\" />\n";
    // Under validation the writer checks only presence, not the unit values, which is why the text
    // above matches.
    EXPECT_EQ(e.toXmlString(true), full);
    // Without the flag the defaults are left out, the ID is not checked.
    e.setID(uncheckedValue<LSID_Type>("no colon"), true);
    // Without the flag the same object drops the three defaulted units. The set units, including
    // the empty one, stay.
    EXPECT_EQ(e.toXmlString(false), kDecl +
                                        "<ChromaticRegistrationEvaluation ID=\"no colon\" ReferenceWavelength=\"488\" "
                                        "ReferenceWavelengthUnit=\"nm\" TestWavelength=\"561\" TestWavelengthUnit=\"µm\" "
                                        "XChromaticShift_RT=\"0.125\" XChromaticShift_RTUnit=\"\" YChromaticShift_RT=\"-2.5\" "
                                        "XChromaticShift_TR=\"1.23457e+06\" XChromaticShift_TRUnit=\"pm\" YChromaticShift_TR=\"3\" "
                                        "AxialChromaticShift_RT=\"0.123457\" AxialChromaticShift_TR=\"40\" "
                                        "AxialChromaticShift_TRUnit=\"furlong\" />\n");
    // The rounded text reads back as what it says.
    ChromaticRegistrationEvaluation back;
    // The full text is read back without the flag, so the unchecked "furlong" unit is accepted.
    back.fromXmlString(full, false);
    // The round trip loses digits. 1234567 was written as "1.23457e+06", which reads back as
    // 1234570.
    EXPECT_EQ(back.getXChromaticShift_TR(), 1234570.0f);
    EXPECT_EQ(back.getAxialChromaticShift_TRUnit()->get(), "furlong");

    // The list samples required, optional and unit members. Each getter must throw on an absent
    // member.
    checkNoValue<ChromaticRegistrationEvaluation>({
        {"ID", [](const auto& o) { o.getID(); }},
        {"TestWavelength", [](const auto& o) { o.getTestWavelength(); }},
        {"ReferenceWavelengthUnit", [](const auto& o) { o.getReferenceWavelengthUnit(); }},
        {"YChromaticShift_TR", [](const auto& o) { o.getYChromaticShift_TR(); }},
        {"AxialChromaticShift_TRUnit", [](const auto& o) { o.getAxialChromaticShift_TRUnit(); }},
    });
}

TEST(ChromaticRegistrationEvaluation, XmlReading) {
    // This is the text the writer gives with validation when only the three required members are
    // set, minus the declaration.
    const std::string required = "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"488\" "
                                 "TestWavelength=\"561\" XChromaticShift_RTUnit=\"nm\" YChromaticShift_RTUnit=\"nm\" "
                                 "XChromaticShift_TRUnit=\"nm\" YChromaticShift_TRUnit=\"nm\" "
                                 "AxialChromaticShift_RTUnit=\"nm\" AxialChromaticShift_TRUnit=\"nm\" />";
    ChromaticRegistrationEvaluation e;
    // A value set before the read is reset by it (checked below), because reading replaces every
    // attribute instead of merging.
    e.setXChromaticShift_RT(9, true);
    e.fromXmlString(required, true);
    EXPECT_EQ(e.getID()->get(), "Evaluation:1");
    EXPECT_EQ(e.getReferenceWavelength(), 488.0f);
    // The reader adds no defaults. A unit is present only when the text has it, so
    // ReferenceWavelengthUnit stays absent.
    EXPECT_FALSE(e.hasReferenceWavelengthUnit());
    EXPECT_EQ(e.getTestWavelength(), 561.0f);
    EXPECT_EQ(e.getAxialChromaticShift_TRUnit()->get(), "nm");
    EXPECT_EQ(e.getYChromaticShift_RTUnit()->get(), "nm");
    // XChromaticShift_RT was 9 before the read. It is absent now because the text lacks it.
    EXPECT_FALSE(e.hasXChromaticShift_RT());
    EXPECT_FALSE(e.hasAxialChromaticShift_TR());

    // A missing ID raises before anything changes; ID and TestWavelength missing: the ID.
    auto earlier = [] {
        // The lambda returns a fully set object by value. Each call, and the reassignment later,
        // starts from the same known state.
        ChromaticRegistrationEvaluation o;
        o.setID(value<LSID_Type>("Old:1"), true);
        o.setReferenceWavelength(1, true);
        o.setReferenceWavelengthUnit(value<UnitsLength_Type>("mm"), true);
        o.setTestWavelength(2, true);
        o.setTestWavelengthUnit(value<UnitsLength_Type>("mm"), true);
        o.setXChromaticShift_RT(3, true);
        return o;
    };
    auto o = earlier();
    // The ID check comes before any member is read, so a missing ID leaves every member untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { o.fromXmlString("<ChromaticRegistrationEvaluation ReferenceWavelength=\"5\"/>", true); }),
              "Attribut ID in ChromaticRegistrationEvaluation is required");
    // The old values survive: the ID and a ReferenceWavelength of 1, not the 5 in the text.
    EXPECT_EQ(o.getID()->get(), "Old:1");
    EXPECT_EQ(o.getReferenceWavelength(), 1.0f);
    // Missing TestWavelength: the members before it are read, it and those after it kept.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // ID and ReferenceWavelength are present here, but TestWavelength is not.
                  o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"New:1\" ReferenceWavelength=\"5\" "
                                  "XChromaticShift_RT=\"7\"/>",
                                  true);
              }),
              "Attribut TestWavelength in ChromaticRegistrationEvaluation is required");
    // Members are read one by one in writer order. ID and ReferenceWavelength take the new values,
    // and the absent ReferenceWavelengthUnit is reset.
    EXPECT_EQ(o.getID()->get(), "New:1");
    EXPECT_EQ(o.getReferenceWavelength(), 5.0f);
    EXPECT_FALSE(o.hasReferenceWavelengthUnit());
    // The read stops at the missing TestWavelength. It and every later member, including
    // XChromaticShift_RT (3, not the 7 in the text), keep their old values.
    EXPECT_EQ(o.getTestWavelength(), 2.0f);
    EXPECT_EQ(o.getTestWavelengthUnit()->get(), "mm");
    EXPECT_EQ(o.getXChromaticShift_RT(), 3.0f);
    // The object is rebuilt so the next failure starts from the same state.
    o = earlier();
    // ID is read, then ReferenceWavelength is found missing. The ID is replaced while
    // ReferenceWavelength keeps its old 1.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"New:2\" TestWavelength=\"5\"/>", true); }),
              "Attribut ReferenceWavelength in ChromaticRegistrationEvaluation is required");
    EXPECT_EQ(o.getID()->get(), "New:2");
    EXPECT_EQ(o.getReferenceWavelength(), 1.0f);
    // Without the flag nothing is required and every absent attribute is reset.
    o.fromXmlString("<ChromaticRegistrationEvaluation><ChromaticRegistrationEvaluation ID=\"In:1\"/></ChromaticRegistrationEvaluation>",
                    false);
    // Without the flag a root with no attributes resets all members. The nested element's
    // ID="In:1" is ignored, because only the root's attributes are read.
    EXPECT_FALSE(o.hasID());
    EXPECT_FALSE(o.hasReferenceWavelengthUnit());
    EXPECT_FALSE(o.hasXChromaticShift_RT());

    // Number conversion: the leading number, or "stof" with the member left absent.
    o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"A:1\" ReferenceWavelength=\" 488nm\" TestWavelength=\"1e3\"/>", true);
    // Conversion takes the leading number. " 488nm" gives 488, since leading space is skipped and
    // trailing text ignored, and "1e3" gives 1000.
    EXPECT_EQ(o.getReferenceWavelength(), 488.0f);
    EXPECT_EQ(o.getTestWavelength(), 1000.0f);
    // "abc" has no leading number, so the conversion throws std::invalid_argument with the message
    // "stof".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"A:2\" ReferenceWavelength=\"abc\" TestWavelength=\"5\"/>",
                                  false);
              }),
              "stof");
    // ID was read before the failure.
    EXPECT_EQ(o.getID()->get(), "A:2");
    // ReferenceWavelength is left absent rather than old.
    EXPECT_FALSE(o.hasReferenceWavelength());
    // TestWavelength comes after the failure, so it keeps 1000 and not the 5 in the text.
    EXPECT_EQ(o.getTestWavelength(), 1000.0f);
    // 1e60 is beyond the float range, so std::out_of_range is thrown, again with "stof", and the
    // member stays absent.
    EXPECT_EQ(messageOf<std::out_of_range>(
                  [&] { o.fromXmlString("<ChromaticRegistrationEvaluation AxialChromaticShift_TR=\"1e60\"/>", false); }),
              "stof");
    EXPECT_FALSE(o.hasAxialChromaticShift_TR());

    // Value checks only with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"nocolon\" ReferenceWavelength=\"1\" TestWavelength=\"2\"/>",
                                  true);
              }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    // After a failed ID pattern check the ID is left absent, not kept.
    EXPECT_FALSE(o.hasID());
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // A unit value that is not in the UnitsLength_Type set is rejected on reading
                  // with the flag, although the writer accepted it.
                  o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"A:3\" ReferenceWavelength=\"1\" TestWavelength=\"2\" "
                                  "YChromaticShift_TRUnit=\"furlong\"/>",
                                  true);
              }),
              "Invalid UnitsLength_Type value: furlong");
    // Without the flag neither the ID pattern nor the unit set is checked.
    o.fromXmlString("<ChromaticRegistrationEvaluation ID=\"nocolon\" YChromaticShift_TRUnit=\"furlong\"/>", false);
    EXPECT_EQ(o.getYChromaticShift_TRUnit()->get(), "furlong");

    // Root and parse messages, whatever the flag.
    for (bool validate : {false, true}) {
        // The root-name check runs under either flag. A sibling class's element is rejected by
        // name.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("<FieldUniformityEvaluation ID=\"a:b\"/>", validate); }),
                  "Failed to parse XML in ChromaticRegistrationEvaluation: root element should be ChromaticRegistrationEvaluation "
                  "but is FieldUniformityEvaluation");
    }
    // Text with no element at all fails in the parser.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { o.fromXmlString("no xml", false); }),
              "Failed to parse XML in ChromaticRegistrationEvaluation: No document element found");
}

TEST(ChromaticRegistrationEvaluation, Json) {
    ChromaticRegistrationEvaluation e;
    // JSON numbers are read as floats, and booleans convert to numbers: true gives 1 and false
    // gives 0.
    e.fromJsonString(R"({"ID":"Evaluation:1","ReferenceWavelength":true,"ReferenceWavelengthUnit":"nm","TestWavelength":561.5,
                        "TestWavelengthUnit":"µm","XChromaticShift_RT":-1,"XChromaticShift_RTUnit":"pm",
                        "YChromaticShift_RT":2,"YChromaticShift_RTUnit":"nm","XChromaticShift_TR":3,"XChromaticShift_TRUnit":"nm",
                        "YChromaticShift_TR":4,"YChromaticShift_TRUnit":"nm","AxialChromaticShift_RT":5,
                        "AxialChromaticShift_RTUnit":"mm","AxialChromaticShift_TR":false,"AxialChromaticShift_TRUnit":"m"})",
                     true);
    // Every unit came from the JSON, so validation adds no default and the output shows the JSON
    // values.
    EXPECT_EQ(e.toXmlString(true), kDecl +
                                       "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"1\" "
                                       "ReferenceWavelengthUnit=\"nm\" TestWavelength=\"561.5\" TestWavelengthUnit=\"µm\" "
                                       "XChromaticShift_RT=\"-1\" XChromaticShift_RTUnit=\"pm\" YChromaticShift_RT=\"2\" "
                                       "YChromaticShift_RTUnit=\"nm\" XChromaticShift_TR=\"3\" XChromaticShift_TRUnit=\"nm\" "
                                       "YChromaticShift_TR=\"4\" YChromaticShift_TRUnit=\"nm\" AxialChromaticShift_RT=\"5\" "
                                       "AxialChromaticShift_RTUnit=\"mm\" AxialChromaticShift_TR=\"0\" "
                                       "AxialChromaticShift_TRUnit=\"m\" />\n");
    // Nulls and absent keys change nothing; nothing is required, no default is filled.
    e.fromJsonString(R"({"ID":null,"TestWavelength":null,"XChromaticShift_RTUnit":null})", true);
    // A null under a key counts as no key, and the member keeps its value.
    EXPECT_EQ(e.getID()->get(), "Evaluation:1");
    EXPECT_EQ(e.getTestWavelength(), 561.5f);
    EXPECT_EQ(e.getXChromaticShift_RTUnit()->get(), "pm");
    // The JSON reader checks no required member and adds no unit default: only XChromaticShift_RT
    // is set on the fresh object.
    ChromaticRegistrationEvaluation fresh;
    fresh.fromJsonString(R"({"XChromaticShift_RT":1})", true);
    EXPECT_FALSE(fresh.hasID());
    EXPECT_FALSE(fresh.hasXChromaticShift_RTUnit());
    // A top-level value that is not an object is ignored whole. This object has no lists, so
    // nothing changes.
    for (const char* text : {"[1,2]", "3", "\"x\"", "null"}) {
        e.fromJsonString(text, true);
        EXPECT_EQ(e.getReferenceWavelength(), 1.0f) << text;
    }
    // Type and value errors; the member keeps its value.
    EXPECT_TRUE(hasTypeError([&] { e.fromJsonString(R"({"ReferenceWavelength":"488"})", false); }, "type must be number, but is string"));
    EXPECT_TRUE(hasTypeError([&] { e.fromJsonString(R"({"TestWavelength":[1]})", false); }, "type must be number, but is array"));
    EXPECT_TRUE(hasTypeError([&] { e.fromJsonString(R"({"ID":5})", false); }, "type must be string, but is number"));
    EXPECT_TRUE(hasTypeError([&] { e.fromJsonString(R"({"TestWavelengthUnit":{}})", false); }, "type must be string, but is object"));
    // The ID is replaced first. The unit check then fails and the unit keeps its old "nm".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"ID":"A:2","ReferenceWavelengthUnit":"inch"})", true); }),
              "Invalid UnitsLength_Type value: inch");
    EXPECT_EQ(e.getID()->get(), "A:2");
    EXPECT_EQ(e.getReferenceWavelengthUnit()->get(), "nm");
    // Unlike the XML reader, which leaves the ID absent after a failed pattern check, the JSON
    // reader keeps the old ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"ID":"nocolon"})", true); }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    EXPECT_EQ(e.getID()->get(), "A:2");
    // Without the flag the ID pattern and the unit set are not checked.
    e.fromJsonString(R"({"ID":"nocolon","ReferenceWavelengthUnit":"inch"})", false);
    EXPECT_EQ(e.getID()->get(), "nocolon");
    EXPECT_EQ(e.getReferenceWavelengthUnit()->get(), "inch");
    // A JSON number beyond the float range fails the float conversion in the same way, with
    // std::out_of_range and "stof".
    EXPECT_EQ(messageOf<std::out_of_range>([&] { e.fromJsonString(R"({"TestWavelength":1e60})", false); }), "stof");
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { e.fromJsonString("{", false); }),
                           "Failed to parse JSON in ChromaticRegistrationEvaluation: "));
}

// ---------------------------------------------------------------------------------------
// Field uniformity evaluation

TEST(FieldUniformityEvaluation, ExactXml) {
    FieldUniformityEvaluation f;
    // The class has no defaults, so a new object writes an empty element.
    EXPECT_EQ(f.toXmlString(false), kDecl + "<FieldUniformityEvaluation />\n");
    f.setMaxIntensityPixelXCoordinate(511.5f, true);
    // 1234567 as a float writes as "1.23457e+06", the same six-digit form as elsewhere.
    f.setMaxIntensityPixelYCoordinate(1234567, true);
    f.setMeanMaxtoCornerIntensityRatio(1.25f, true);
    f.setSDMaxtoCornerIntensityRatio(0.0625f, true);
    f.addToFlatFieldImageRef_List(withId<FlatFieldImageRef, ImageID_Type>("Image:1"), true);
    // A null pointer is accepted into the list and left out when writing. The two IDs appear with
    // nothing between them.
    f.addToFlatFieldImageRef_List(nullptr, true);
    f.addToFlatFieldImageRef_List(withId<FlatFieldImageRef, ImageID_Type>("Image:2"), true);
    // ID is required even though there are children. The list is not checked before it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }),
              "Attribut ID in FieldUniformityEvaluation is required");
    f.setID(value<LSID_Type>("Evaluation:2"), true);
    const std::string text = kDecl +
                             "<FieldUniformityEvaluation ID=\"Evaluation:2\" MaxIntensityPixelXCoordinate=\"511.5\" "
                             "MaxIntensityPixelYCoordinate=\"1.23457e+06\" MeanMaxtoCornerIntensityRatio=\"1.25\" "
                             "SDMaxtoCornerIntensityRatio=\"0.0625\">\n"
                             "  <FlatFieldImageRef ID=\"Image:1\" />\n"
                             "  <FlatFieldImageRef ID=\"Image:2\" />\n"
                             "</FieldUniformityEvaluation>\n";
    // No member has a default, so the text is the same with and without the flag.
    EXPECT_EQ(f.toXmlString(true), text);
    EXPECT_EQ(f.toXmlString(false), text);
    // A reference's own check passes through.
    f.addToFlatFieldImageRef_List(std::make_shared<FlatFieldImageRef>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.toXmlString(true); }), "Attribut ID in ImageRef is required");
    // Without the flag the reference without an ID is written as an empty element at its list
    // position.
    EXPECT_EQ(f.toXmlString(false), kDecl +
                                        "<FieldUniformityEvaluation ID=\"Evaluation:2\" MaxIntensityPixelXCoordinate=\"511.5\" "
                                        "MaxIntensityPixelYCoordinate=\"1.23457e+06\" MeanMaxtoCornerIntensityRatio=\"1.25\" "
                                        "SDMaxtoCornerIntensityRatio=\"0.0625\">\n"
                                        "  <FlatFieldImageRef ID=\"Image:1\" />\n"
                                        "  <FlatFieldImageRef ID=\"Image:2\" />\n"
                                        "  <FlatFieldImageRef />\n"
                                        "</FieldUniformityEvaluation>\n");
    // clear empties the list, and set then replaces it with one item.
    f.clearFlatFieldImageRef_List();
    EXPECT_TRUE(f.getFlatFieldImageRef_List().empty());
    f.setFlatFieldImageRef_List({withId<FlatFieldImageRef, ImageID_Type>("Image:3")}, true);
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:3"}));

    checkNoValue<FieldUniformityEvaluation>({
        {"ID", [](const auto& o) { o.getID(); }},
        {"MaxIntensityPixelXCoordinate", [](const auto& o) { o.getMaxIntensityPixelXCoordinate(); }},
        {"MaxIntensityPixelYCoordinate", [](const auto& o) { o.getMaxIntensityPixelYCoordinate(); }},
        {"MeanMaxtoCornerIntensityRatio", [](const auto& o) { o.getMeanMaxtoCornerIntensityRatio(); }},
        {"SDMaxtoCornerIntensityRatio", [](const auto& o) { o.getSDMaxtoCornerIntensityRatio(); }},
    });
}

TEST(FieldUniformityEvaluation, XmlReading) {
    FieldUniformityEvaluation f;
    // An unknown attribute and an unknown child are skipped. A nested evaluation's reference
    // (Image:9) is not collected, because only direct children are read.
    f.fromXmlString("<FieldUniformityEvaluation ID=\"Evaluation:1\" MaxIntensityPixelXCoordinate=\"12px\" "
                    "MeanMaxtoCornerIntensityRatio=\"1.5\" Other=\"x\">"
                    "<FlatFieldImageRef ID=\"Image:2\"/><Other/>"
                    "<FieldUniformityEvaluation><FlatFieldImageRef ID=\"Image:9\"/></FieldUniformityEvaluation>"
                    "<FlatFieldImageRef ID=\"Image:1\"/></FieldUniformityEvaluation>",
                    true);
    EXPECT_EQ(f.getID()->get(), "Evaluation:1");
    // "12px" reads its leading number, 12.
    EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 12.0f);
    // MaxIntensityPixelYCoordinate is absent because the text lacks it.
    EXPECT_FALSE(f.hasMaxIntensityPixelYCoordinate());
    EXPECT_EQ(f.getMeanMaxtoCornerIntensityRatio(), 1.5f);
    // References keep document order, Image:2 then Image:1.
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:2", "Image:1"}));

    // A missing ID with the flag raises before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { f.fromXmlString("<FieldUniformityEvaluation MaxIntensityPixelXCoordinate=\"1\"/>", true); }),
              "Attribut ID in FieldUniformityEvaluation is required");
    // The missing ID is detected first. The old attributes and both old references survive.
    EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 12.0f);
    EXPECT_EQ(f.getFlatFieldImageRef_List().size(), 2u);
    // A reference's own checks pass through; those read before it stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The reference without an ID fails validation. Image:5 before it has already
                  // been added, and Image:6 after it is never reached.
                  f.fromXmlString("<FieldUniformityEvaluation ID=\"E:2\"><FlatFieldImageRef ID=\"Image:5\"/><FlatFieldImageRef/>"
                                  "<FlatFieldImageRef ID=\"Image:6\"/></FieldUniformityEvaluation>",
                                  true);
              }),
              "Attribut ID in ImageRef is required");
    // The list was cleared before the children were read, so only Image:5 remains.
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:5"}));
    // The attributes were read and reset before the children, so the old X coordinate is gone.
    EXPECT_FALSE(f.hasMaxIntensityPixelXCoordinate());
    // The number conversion fails after the ID is read.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  // "y" fails the conversion. ID and the X coordinate were read before it, and
                  // SDMaxtoCornerIntensityRatio comes after it.
                  f.fromXmlString("<FieldUniformityEvaluation ID=\"E:3\" MaxIntensityPixelXCoordinate=\"1\" "
                                  "MaxIntensityPixelYCoordinate=\"y\" SDMaxtoCornerIntensityRatio=\"1\"/>",
                                  false);
              }),
              "stof");
    EXPECT_EQ(f.getID()->get(), "E:3");
    EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 1.0f);
    // The member whose conversion failed is left absent.
    EXPECT_FALSE(f.hasMaxIntensityPixelYCoordinate());
    // The failure in the attributes stops the read before the list is cleared. The list from the
    // previous read stays.
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:5"}));
    // Without the flag an empty element leaves everything absent.
    f.fromXmlString("<FieldUniformityEvaluation/>", false);
    EXPECT_FALSE(f.hasID());
    EXPECT_FALSE(f.hasMaxIntensityPixelXCoordinate());
    // Without the flag an empty element gives an object with no members and no references.
    EXPECT_TRUE(f.getFlatFieldImageRef_List().empty());
    // A child element name is rejected as the root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { f.fromXmlString("<FlatFieldImageRef/>", false); }),
              "Failed to parse XML in FieldUniformityEvaluation: root element should be FieldUniformityEvaluation but is "
              "FlatFieldImageRef");
    // Mismatched tags fail in the parser. Only the prefix is pinned.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { f.fromXmlString("<a><b></a>", false); }),
                           "Failed to parse XML in FieldUniformityEvaluation: "));
}

TEST(FieldUniformityEvaluation, Json) {
    FieldUniformityEvaluation f;
    // "FlatFieldImage" is a short form for references. "na" is skipped; otherwise the text after
    // the first '/' is appended to "Image:", and text without '/' is appended whole. Ordinary
    // FlatFieldImageRef objects follow the short-form items.
    f.fromJsonString(R"({"ID":"Evaluation:1","MaxIntensityPixelXCoordinate":3,"MaxIntensityPixelYCoordinate":true,
                        "MeanMaxtoCornerIntensityRatio":1.5,"SDMaxtoCornerIntensityRatio":0.25,
                        "FlatFieldImage":["na","ab/cd/ef","Image:7"],"FlatFieldImageRef":[{"ID":"Image:8"},{}]})",
                     true);
    EXPECT_EQ(f.getID()->get(), "Evaluation:1");
    EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 3.0f);
    // true converts to 1 for a float member.
    EXPECT_EQ(f.getMaxIntensityPixelYCoordinate(), 1.0f);
    EXPECT_EQ(f.getSDMaxtoCornerIntensityRatio(), 0.25f);
    const auto refs = f.getFlatFieldImageRef_List();
    // Four items result: two from the short form (with "na" skipped) and two ordinary ones.
    ASSERT_EQ(refs.size(), 4u);
    // "ab/cd/ef" drops everything up to the first slash, giving "Image:cd/ef".
    EXPECT_EQ(refs[0]->getID()->get(), "Image:cd/ef");
    // "Image:7" has no slash and is prefixed whole, giving "Image:Image:7".
    EXPECT_EQ(refs[1]->getID()->get(), "Image:Image:7");
    EXPECT_EQ(refs[2]->getID()->get(), "Image:8");
    // An empty object gives a reference without an ID, which is accepted even under validation.
    EXPECT_FALSE(refs[3]->hasID());
    // A single text is one item; nulls keep the single members, the list is emptied all the same.
    f.fromJsonString(R"({"FlatFieldImage":"lab/img","ID":null,"MeanMaxtoCornerIntensityRatio":null})", true);
    // A single string is one item: "lab/img" gives "Image:img". The old list is replaced, not
    // extended.
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:img"}));
    EXPECT_EQ(f.getID()->get(), "Evaluation:1");
    // The nulls leave the single members alone.
    EXPECT_EQ(f.getMeanMaxtoCornerIntensityRatio(), 1.5f);
    // null under both list keys still empties the list, because it is cleared on every object
    // read.
    f.fromJsonString(R"({"FlatFieldImage":null,"FlatFieldImageRef":null})", true);
    EXPECT_TRUE(f.getFlatFieldImageRef_List().empty());
    // Values that are not objects empty the list and change nothing else.
    for (const char* text : {"[1]", "5", "\"text\"", "null"}) {
        // The list is refilled with one item before each case so that its emptying can be seen.
        f.fromJsonString(R"({"FlatFieldImage":"x"})", true);
        // Non-object top-level values still clear the list. Every other member stays, as the X
        // coordinate check shows.
        f.fromJsonString(text, true);
        EXPECT_TRUE(f.getFlatFieldImageRef_List().empty()) << text;
        EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 3.0f) << text;
    }
    // Nothing is required when reading JSON, so an object without an ID reads without error.
    FieldUniformityEvaluation noId;
    noId.fromJsonString(R"({"SDMaxtoCornerIntensityRatio":1})", true);
    EXPECT_FALSE(noId.hasID());
    // Errors: short-form items must be texts; the items before the failing one stay.
    EXPECT_TRUE(hasTypeError([&] { f.fromJsonString(R"({"FlatFieldImage":["a/1",2]})", false); }, "type must be string, but is number"));
    EXPECT_EQ(ids(f.getFlatFieldImageRef_List()), (Strings{"Image:1"}));
    // A string for a float member is a type error, and the member keeps its 3.
    EXPECT_TRUE(hasTypeError([&] { f.fromJsonString(R"({"MaxIntensityPixelXCoordinate":"3"})", false); },
                             "type must be number, but is string"));
    EXPECT_EQ(f.getMaxIntensityPixelXCoordinate(), 3.0f);
    // "none" has no colon and fails the LSID pattern under the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { f.fromJsonString(R"({"ID":"none"})", true); }),
              "Invalid LSID_Type value none with pattern " + LSID_Type::getPattern());
    // An unclosed array is malformed JSON.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { f.fromJsonString("[", false); }),
                           "Failed to parse JSON in FieldUniformityEvaluation: "));
}

// ---------------------------------------------------------------------------------------
// Optical calibration record

namespace {

// This is the text written with validation when only ID and Date are set. The five unit members
// that are unit objects get "nm", and the two number-valued units get nothing.
const std::string kOpticalRequired = "<OpticalCalibration ID=\"Calibration:1\" Date=\"2024-05-01\" "
                                     "TheoreticalXYSpotSize_FWHMUnit=\"nm\" MedianXYSpotSize_FWHMUnit=\"nm\" "
                                     "MinXYSpotSize_FWHMUnit=\"nm\" TheoreticaZSpotSize_FWHMUnit=\"nm\" PlanarityUnit=\"nm\" />";

}  // namespace

TEST(OpticalCalibration, ExactXml) {
    OpticalCalibration oc;
    // A new object without the flag writes an empty element.
    EXPECT_EQ(oc.toXmlString(false), kDecl + "<OpticalCalibration />\n");
    oc.setDate("2024-05-01", true);
    // Only Date is set, yet ID is named first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { oc.toXmlString(true); }), "Attribut ID in OpticalCalibration is required");
    // Date is reset so that, once ID is set, Date is the missing member named and CheckedNA does
    // not stand in for it.
    oc.resetDate();
    oc.setID(value<LSID_Type>("Calibration:1"), true);
    oc.setCheckedNA(true, true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { oc.toXmlString(true); }),
              "Attribut Date in OpticalCalibration is required");
    // CheckedNA is reset so that the expected text holds only ID, Date and the defaults.
    oc.resetCheckedNA();
    oc.setDate("2024-05-01", true);
    // The five unit objects get "nm"; the two units that are numbers get nothing.
    EXPECT_EQ(oc.toXmlString(true), kDecl + kOpticalRequired + "\n");

    // The setters run in an order unrelated to the written order. The writer follows its own
    // order.
    oc.setTheoreticalXYSpotSize_FWHM(180, true);
    oc.setTheoreticalXYSpotSize_FWHMUnit(value<UnitsLength_Type>("µm"), true);
    oc.setMedianXYSpotSize_FWHM(0.5f, true);
    oc.setMinXYSpotSize_FWHM(1234567, true);
    oc.setMaxXYSpotSize_FWHM(250, true);
    // MaxXYSpotSize_FWHMUnit is a float member and writes as "2.5". It is never defaulted.
    oc.setMaxXYSpotSize_FWHMUnit(2.5f, true);
    oc.setTheoreticaZSpotSize_FWHM(600, true);
    oc.setMedianZSpotSize_FWHM(700, true);
    // MedianZSpotSize_FWHMUnit is likewise a number, and a negative one is written as it is.
    oc.setMedianZSpotSize_FWHMUnit(-1, true);
    oc.setCheckedNA(false, true);
    oc.setZ_Dimension(true, true);
    oc.setNyquistRate(2.25f, true);
    // The sample size is a PositiveInt_Type object built from 12.
    oc.setSampleSize(number<PositiveInt_Type>(12), true);
    // An empty equation is present and writes PSFEquation="".
    oc.setPSFEquation("", true);
    oc.setPlanarity(0.125f, true);
    oc.setPlanarityUnit(value<UnitsLength_Type>("mm"), true);
    oc.setLateralAsymmetry(0.75f, true);
    oc.setAxialAsymmetry(-0.25f, true);
    // Added in another order than written; the standards keep their list order; files and
    // reports have no XML form; a plain standard and empty pointers are left out.
    oc.setAnnotationRef(std::make_shared<OpticalCalibration::InlineAnnotationRef>(), true);
    auto software = std::make_shared<CalibrationSoftware>();
    software->setName("PSFj", true);
    oc.addToCalibrationSoftware_List(software, true);
    oc.addToOpticalCalibrationStandardGroup_List(withId<ColoredBeadsSlide>("Standard:1"), true);
    // A plain base-class standard is stored in the list but not written. The written standards
    // skip Standard:0.
    oc.addToOpticalCalibrationStandardGroup_List(withId<OpticalCalibrationStandard_Type>("Standard:0"), true);
    oc.addToOpticalCalibrationStandardGroup_List(withId<CalibrationStandardSlide>("Standard:2"), true);
    // A null standard is stored and skipped on writing.
    oc.addToOpticalCalibrationStandardGroup_List(nullptr, true);
    oc.addToOpticalCalibrationStandardGroup_List(withId<DNAOrigami>("Standard:3"), true);
    oc.addToOpticalCalibrationStandardGroup_List(withId<FluorescentReferenceSlide>("Standard:4"), true);
    oc.addToFieldUniformityEvaluation_List(withId<FieldUniformityEvaluation>("Evaluation:2"), true);
    oc.addToChromaticRegistrationEvaluation_List(withId<ChromaticRegistrationEvaluation>("Evaluation:1"), true);
    oc.addToChromaticRegistrationEvaluation_List(nullptr, true);
    // Equation files and reports are kept in lists but have no element in the written text.
    oc.addToPSFEquationFile_List(std::make_shared<FileAnnotation_Type>(), true);
    oc.addToOpticalCalibrationReport_List(std::make_shared<FileAnnotation_Type>(), true);
    oc.addToOpticalCalibrationImageRef_List(withId<OpticalCalibrationImageRef, ImageID_Type>("Image:1"), true);
    oc.addToOpticalCalibrationImageRef_List(withId<OpticalCalibrationImageRef, ImageID_Type>("Image:2"), true);
    // The attributes are split into pieces so that the validated text can insert the default units
    // between them.
    const std::string attributes = "<OpticalCalibration ID=\"Calibration:1\" Date=\"2024-05-01\" TheoreticalXYSpotSize_FWHM=\"180\" "
                                   "TheoreticalXYSpotSize_FWHMUnit=\"µm\" MedianXYSpotSize_FWHM=\"0.5\" ";
    const std::string rest = "MinXYSpotSize_FWHM=\"1.23457e+06\" ";
    const std::string tail = "MaxXYSpotSize_FWHM=\"250\" MaxXYSpotSize_FWHMUnit=\"2.5\" TheoreticaZSpotSize_FWHM=\"600\" ";
    const std::string tail2 = "MedianZSpotSize_FWHM=\"700\" MedianZSpotSize_FWHMUnit=\"-1\" CheckedNA=\"false\" Z-Dimension=\"true\" "
                              "NyquistRate=\"2.25\" SampleSize=\"12\" PSFEquation=\"\" Planarity=\"0.125\" PlanarityUnit=\"mm\" "
                              "LateralAsymmetry=\"0.75\" AxialAsymmetry=\"-0.25\">\n";
    // The children are written grouped by kind in a fixed order: image references, chromatic
    // evaluations, field evaluations, standards in list order, software, then the annotation
    // reference. This holds whatever the order of adding.
    const std::string children = "  <OpticalCalibrationImageRef ID=\"Image:1\" />\n"
                                 "  <OpticalCalibrationImageRef ID=\"Image:2\" />\n"
                                 "  <ChromaticRegistrationEvaluation ID=\"Evaluation:1\" />\n"
                                 "  <FieldUniformityEvaluation ID=\"Evaluation:2\" />\n"
                                 "  <ColoredBeadsSlide ID=\"Standard:1\" />\n"
                                 "  <CalibrationStandardSlide ID=\"Standard:2\" />\n"
                                 "  <DNAOrigami ID=\"Standard:3\" />\n"
                                 "  <FluorescentReferenceSlide ID=\"Standard:4\" />\n"
                                 "  <CalibrationSoftware Name=\"PSFj\" />\n"
                                 "  <AnnotationRef />\n"
                                 "</OpticalCalibration>\n";
    // Without the flag the text holds exactly what was set, with no defaults and no checks.
    EXPECT_EQ(oc.toXmlString(false), kDecl + attributes + rest + tail + tail2 + children);
    // With the flag the defaults fill the absent units at their places, and every list item
    // is checked: the evaluations lack their wavelengths.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { oc.toXmlString(true); }),
              "Attribut ReferenceWavelength in ChromaticRegistrationEvaluation is required");
    // After the chromatic evaluation, the standards and the software are cleared, the remaining
    // children pass validation. The field evaluation needs only its ID.
    oc.clearChromaticRegistrationEvaluation_List();
    oc.clearOpticalCalibrationStandardGroup_List();
    oc.clearCalibrationSoftware_List();
    // The three absent unit objects get "nm" right after their values. TheoreticalXY and Planarity
    // keep the units set above, and the two number units stay as they were.
    EXPECT_EQ(oc.toXmlString(true), kDecl + attributes + "MedianXYSpotSize_FWHMUnit=\"nm\" " + rest +
                                        "MinXYSpotSize_FWHMUnit=\"nm\" " + tail + "TheoreticaZSpotSize_FWHMUnit=\"nm\" " +
                                        tail2 +
                                        "  <OpticalCalibrationImageRef ID=\"Image:1\" />\n"
                                        "  <OpticalCalibrationImageRef ID=\"Image:2\" />\n"
                                        "  <FieldUniformityEvaluation ID=\"Evaluation:2\" />\n"
                                        "  <AnnotationRef />\n"
                                        "</OpticalCalibration>\n");

    // Empty allowed-value lists mean that Date and PSFEquation take any text.
    EXPECT_TRUE(OpticalCalibration::getDateAllowedValues().empty());
    EXPECT_TRUE(OpticalCalibration::getPSFEquationAllowedValues().empty());
    // Each listed getter, including those of boolean, integer, text and reference members, throws
    // on a new object.
    checkNoValue<OpticalCalibration>({
        {"ID", [](const auto& o) { o.getID(); }},
        {"Date", [](const auto& o) { o.getDate(); }},
        {"TheoreticaZSpotSize_FWHMUnit", [](const auto& o) { o.getTheoreticaZSpotSize_FWHMUnit(); }},
        {"MaxXYSpotSize_FWHMUnit", [](const auto& o) { o.getMaxXYSpotSize_FWHMUnit(); }},
        {"CheckedNA", [](const auto& o) { o.getCheckedNA(); }},
        {"Z_Dimension", [](const auto& o) { o.getZ_Dimension(); }},
        {"SampleSize", [](const auto& o) { o.getSampleSize(); }},
        {"PSFEquation", [](const auto& o) { o.getPSFEquation(); }},
        {"AxialAsymmetry", [](const auto& o) { o.getAxialAsymmetry(); }},
        {"AnnotationRef", [](const auto& o) { o.getAnnotationRef(); }},
    });
}

TEST(OpticalCalibration, XmlReading) {
    OpticalCalibration oc;
    // These lists have no XML form, yet reading XML clears them (checked below).
    oc.addToPSFEquationFile_List(std::make_shared<FileAnnotation_Type>(), true);
    oc.addToOpticalCalibrationReport_List(std::make_shared<FileAnnotation_Type>(), true);
    oc.setNyquistRate(2, true);
    // Reading the required-only text resets NyquistRate, which is absent in it.
    oc.fromXmlString(kOpticalRequired, true);
    EXPECT_EQ(oc.getID()->get(), "Calibration:1");
    EXPECT_EQ(oc.getDate(), "2024-05-01");
    for (const auto& unit : {oc.getTheoreticalXYSpotSize_FWHMUnit(), oc.getMedianXYSpotSize_FWHMUnit(), oc.getMinXYSpotSize_FWHMUnit(),
                             oc.getTheoreticaZSpotSize_FWHMUnit(), oc.getPlanarityUnit()})
        EXPECT_EQ(unit->get(), "nm");
    // Reading replaces rather than merges, so the NyquistRate set before the read is gone.
    EXPECT_FALSE(oc.hasNyquistRate());
    EXPECT_FALSE(oc.hasTheoreticalXYSpotSize_FWHM());
    // Both lists without an XML form are emptied by the XML read.
    EXPECT_TRUE(oc.getPSFEquationFile_List().empty());
    EXPECT_TRUE(oc.getOpticalCalibrationReport_List().empty());
    // The read and the write agree, so the round trip of the minimal text is exact.
    EXPECT_EQ(oc.toXmlString(true), kDecl + kOpticalRequired + "\n");

    // Children: direct ones by name, the standards regrouped by kind, the first
    // annotation reference (whose identifier is dropped).
    const std::string children = "<OpticalCalibration ID=\"Calibration:2\" Date=\"\" MaxXYSpotSize_FWHMUnit=\"2.5\" "
                                 "Planarity=\"2.5nm\" CheckedNA=\"1\" Z-Dimension=\"0\" SampleSize=\"3\" PSFEquation=\"a*x^2\">"
                                 "<ColoredBeadsSlide ID=\"Standard:1\"/><AnnotationRef ID=\"Annotation:1\"/>"
                                 "<FluorescentReferenceSlide ID=\"Standard:4\"/><OpticalCalibrationImageRef ID=\"Image:2\"/>"
                                 "<CalibrationStandardSlide ID=\"Standard:2\"/><DNAOrigami ID=\"Standard:3\"/>"
                                 "<OpticalCalibrationStandard ID=\"Standard:0\"/><PSFEquationFile/>"
                                 "<FieldUniformityEvaluation ID=\"Evaluation:2\"/><AnnotationRef><Bad/></AnnotationRef>"
                                 "<ChromaticRegistrationEvaluation ID=\"Evaluation:1\"/><OpticalCalibrationImageRef ID=\"Image:1\"/>"
                                 "<CalibrationSoftware Name=\"PSFj\"/>"
                                 "<Wrapper><CalibrationSoftware Name=\"inner\"/></Wrapper></OpticalCalibration>";
    // The read is without the flag, so the empty Date and the lack of required checks on the
    // children are accepted.
    oc.fromXmlString(children, false);
    // Date="" reads as an empty text, which counts as present.
    EXPECT_EQ(oc.getDate(), "");
    EXPECT_EQ(oc.getMaxXYSpotSize_FWHMUnit(), 2.5f);
    // "2.5nm" reads its leading number, 2.5.
    EXPECT_EQ(oc.getPlanarity(), 2.5f);
    // "1" is true and "0" is false. Both are accepted along with "true" and "false".
    EXPECT_TRUE(oc.getCheckedNA());
    EXPECT_FALSE(oc.getZ_Dimension());
    // The sample size converts as an integer, 3.
    EXPECT_EQ(oc.getSampleSize()->get(), 3);
    EXPECT_EQ(oc.getPSFEquation(), "a*x^2");
    EXPECT_FALSE(oc.hasPlanarityUnit());
    // Image references keep document order, Image:2 before Image:1.
    EXPECT_EQ(ids(oc.getOpticalCalibrationImageRef_List()), (Strings{"Image:2", "Image:1"}));
    // The standards are regrouped by kind, not document order: CalibrationStandardSlide,
    // DNAOrigami, ColoredBeadsSlide, FluorescentReferenceSlide. The plain
    // OpticalCalibrationStandard element is not read.
    EXPECT_EQ(typeNames(oc.getOpticalCalibrationStandardGroup_List()),
              (Strings{"CalibrationStandardSlide", "DNAOrigami", "ColoredBeadsSlide", "FluorescentReferenceSlide"}));
    // The IDs follow the same regrouped order.
    EXPECT_EQ(ids(oc.getOpticalCalibrationStandardGroup_List()), (Strings{"Standard:2", "Standard:3", "Standard:1", "Standard:4"}));
    EXPECT_EQ(ids(oc.getChromaticRegistrationEvaluation_List()), (Strings{"Evaluation:1"}));
    EXPECT_EQ(ids(oc.getFieldUniformityEvaluation_List()), (Strings{"Evaluation:2"}));
    ASSERT_EQ(oc.getCalibrationSoftware_List().size(), 1u);
    EXPECT_EQ(oc.getCalibrationSoftware_List()[0]->getName(), "PSFj");
    // The PSFEquationFile element is not read into the file list.
    EXPECT_TRUE(oc.getPSFEquationFile_List().empty());
    ASSERT_TRUE(oc.hasAnnotationRef());
    // The first annotation reference is taken, and its ID is dropped. The second, with a child, is
    // ignored.
    EXPECT_EQ(oc.getAnnotationRef()->toXmlString(true), kDecl + "<AnnotationRef />\n");
    // Writing uses the regrouped standard order. The software is followed by the annotation
    // reference, and the wrapped software is absent.
    const std::string written = oc.toXmlString(false);
    EXPECT_NE(written.find("  <CalibrationStandardSlide ID=\"Standard:2\" />\n  <DNAOrigami ID=\"Standard:3\" />\n"
                           "  <ColoredBeadsSlide ID=\"Standard:1\" />\n  <FluorescentReferenceSlide ID=\"Standard:4\" />\n"),
              std::string::npos);
    EXPECT_NE(written.find("  <CalibrationSoftware Name=\"PSFj\" />\n  <AnnotationRef />\n</OpticalCalibration>"), std::string::npos);
    // The text is stable under a second round trip: reading what was written and writing again
    // gives the same text.
    OpticalCalibration again;
    again.fromXmlString(written, false);
    EXPECT_EQ(again.toXmlString(false), written);

    // Without an annotation reference child the reference stays; every list is emptied.
    const auto annotation = oc.getAnnotationRef();
    // Without an AnnotationRef child the reference is not replaced. It stays the same object, as
    // the pointer comparison shows.
    oc.fromXmlString("<OpticalCalibration/>", false);
    EXPECT_EQ(oc.getAnnotationRef(), annotation);
    EXPECT_TRUE(oc.getOpticalCalibrationImageRef_List().empty());
    EXPECT_TRUE(oc.getOpticalCalibrationStandardGroup_List().empty());
    EXPECT_TRUE(oc.getCalibrationSoftware_List().empty());
    EXPECT_FALSE(oc.hasSampleSize());
}

TEST(OpticalCalibration, XmlReadingFailures) {
    // A fresh populated object for each failure case, returned by value.
    auto earlier = [] {
        OpticalCalibration o;
        o.setID(value<LSID_Type>("Old:1"), true);
        o.setDate("old", true);
        o.setNyquistRate(2, true);
        o.addToCalibrationSoftware_List(std::make_shared<CalibrationSoftware>(), true);
        return o;
    };
    // No ID: nothing changes. ID without Date: only the ID is replaced.
    auto oc = earlier();
    // ID is checked before anything is read, so all old values stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { oc.fromXmlString("<OpticalCalibration Date=\"d\"/>", true); }),
              "Attribut ID in OpticalCalibration is required");
    // Both ID and Date keep their old values.
    EXPECT_EQ(oc.getID()->get(), "Old:1");
    EXPECT_EQ(oc.getDate(), "old");
    // ID is read and replaced. The check on Date then fails before NyquistRate and the children
    // are reached.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { oc.fromXmlString("<OpticalCalibration ID=\"New:1\" NyquistRate=\"3\"><CalibrationSoftware/></OpticalCalibration>", true); }),
              "Attribut Date in OpticalCalibration is required");
    EXPECT_EQ(oc.getID()->get(), "New:1");
    // The Date, the NyquistRate of 2 and the one old software item all survive.
    EXPECT_EQ(oc.getDate(), "old");
    EXPECT_EQ(oc.getNyquistRate(), 2.0f);
    EXPECT_EQ(oc.getCalibrationSoftware_List().size(), 1u);
    // A unit given as a number member: a unit text there does not convert.
    oc = earlier();
    // MaxXYSpotSize_FWHMUnit is a float member, so the unit text "nm" fails the float conversion.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  oc.fromXmlString("<OpticalCalibration ID=\"New:2\" Date=\"d\" MaxXYSpotSize_FWHM=\"4\" MaxXYSpotSize_FWHMUnit=\"nm\" "
                                   "NyquistRate=\"5\"/>",
                                   true);
              }),
              "stof");
    // MaxXYSpotSize_FWHM, read just before the unit, took the new value 4.
    EXPECT_EQ(oc.getMaxXYSpotSize_FWHM(), 4.0f);
    // The unit whose conversion failed is left absent.
    EXPECT_FALSE(oc.hasMaxXYSpotSize_FWHMUnit());
    // NyquistRate comes later and is never read. It keeps 2, and the software list keeps its item.
    EXPECT_EQ(oc.getNyquistRate(), 2.0f);
    EXPECT_EQ(oc.getCalibrationSoftware_List().size(), 1u);
    // Booleans: "true", "1", "false", "0" only, whatever the flag.
    for (bool validate : {false, true}) {
        // "TRUE" is rejected whatever the flag, because the accepted words are case-sensitive. The
        // message text is pinned as it stands.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { oc.fromXmlString("<OpticalCalibration ID=\"a:b\" Date=\"d\" CheckedNA=\"TRUE\"/>", validate); }),
                  "TRUE is not a correct boolen value");
        // The boolean whose conversion failed is left absent.
        EXPECT_FALSE(oc.hasCheckedNA());
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { oc.fromXmlString("<OpticalCalibration Z-Dimension=\"yes\"/>", false); }),
                  "yes is not a correct boolen value");
    }
    // The words "true" and "false" are accepted as well as "1" and "0".
    oc.fromXmlString("<OpticalCalibration CheckedNA=\"true\" Z-Dimension=\"false\"/>", false);
    EXPECT_TRUE(oc.getCheckedNA());
    EXPECT_FALSE(oc.getZ_Dimension());
    // Value checks of the members with the flag; the sample size converts as an integer.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { oc.fromXmlString("<OpticalCalibration ID=\"a:b\" Date=\"d\" PlanarityUnit=\"parsec\"/>", true); }),
              "Invalid UnitsLength_Type value: parsec");
    // 0 is not a positive integer, so the sample size fails its check under the flag.
    EXPECT_THROW(oc.fromXmlString("<OpticalCalibration ID=\"a:b\" Date=\"d\" SampleSize=\"0\"/>", true), MerivantOVKValidationException);
    // Without the flag a zero sample size and an unknown unit are both kept.
    oc.fromXmlString("<OpticalCalibration SampleSize=\"0\" PlanarityUnit=\"parsec\"/>", false);
    EXPECT_EQ(oc.getSampleSize()->get(), 0);
    // The sample size is converted with std::stoi, so a text without a leading number gives
    // invalid_argument with "stoi".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { oc.fromXmlString("<OpticalCalibration SampleSize=\"many\"/>", false); }), "stoi");
    // List items' checks pass through, after the items before them.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The children are read in document order. The image reference is added before
                  // the field evaluation without an ID fails its own check.
                  oc.fromXmlString("<OpticalCalibration ID=\"a:b\" Date=\"d\"><OpticalCalibrationImageRef ID=\"Image:1\"/>"
                                   "<FieldUniformityEvaluation/></OpticalCalibration>",
                                   true);
              }),
              "Attribut ID in FieldUniformityEvaluation is required");
    // The reference read before the failing child stays in the list.
    EXPECT_EQ(ids(oc.getOpticalCalibrationImageRef_List()), (Strings{"Image:1"}));
    // Another record's element is rejected as the root.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { oc.fromXmlString("<MechanicalCalibration/>", false); }),
              "Failed to parse XML in OpticalCalibration: root element should be OpticalCalibration but is MechanicalCalibration");
    // An unfinished start tag is a parse error. Only the prefix is pinned.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { oc.fromXmlString("<OpticalCalibration", false); }),
                           "Failed to parse XML in OpticalCalibration: "));
}

TEST(OpticalCalibration, Json) {
    OpticalCalibration oc;
    // Keys under both short and ordinary forms are read. "OpticalCalibrationImage" adds
    // "Image:"-prefixed references before the ordinary list, "na" is skipped, and "Annotation" is
    // the short form of the annotation reference.
    oc.fromJsonString(R"({"ID":"Calibration:1","Date":"","TheoreticalXYSpotSize_FWHM":180,"TheoreticalXYSpotSize_FWHMUnit":"nm",
        "MedianXYSpotSize_FWHM":true,"MedianXYSpotSize_FWHMUnit":"µm","MinXYSpotSize_FWHM":1,"MinXYSpotSize_FWHMUnit":"nm",
        "MaxXYSpotSize_FWHM":2,"MaxXYSpotSize_FWHMUnit":3,"TheoreticaZSpotSize_FWHM":4,"TheoreticaZSpotSize_FWHMUnit":"mm",
        "MedianZSpotSize_FWHM":5,"MedianZSpotSize_FWHMUnit":6.5,"CheckedNA":true,"Z-Dimension":false,"NyquistRate":0.5,
        "SampleSize":9,"PSFEquation":"gauss","Planarity":7,"PlanarityUnit":"nm","LateralAsymmetry":8,"AxialAsymmetry":9,
        "OpticalCalibrationImage":["na","ab/cd/ef"],"OpticalCalibrationImageRef":[{"ID":"Image:1"}],
        "PSFEquationFile":[{},{}],"OpticalCalibrationReport":[{}],
        "ChromaticRegistrationEvaluation":[{"ID":"Evaluation:1","ReferenceWavelength":488,"TestWavelength":561}],
        "FieldUniformityEvaluation":[{"ID":"Evaluation:2","FlatFieldImage":"img/3"}],
        "OpticalCalibrationStandardGroup":[{"ID":"Standard:1"},{"ID":"Standard:2"}],
        "CalibrationSoftware":[{"ID":"Software:1","Name":"PSFj","Version":"2","Developer":"lab","WebsiteURL":"u"}],
        "Annotation":"lab/a1"})",
                      true);
    // An empty Date string is read as present.
    EXPECT_EQ(oc.getDate(), "");
    // true converts to 1 for a float member.
    EXPECT_EQ(oc.getMedianXYSpotSize_FWHM(), 1.0f);
    // The number-valued units take JSON numbers, 3 and 6.5.
    EXPECT_EQ(oc.getMaxXYSpotSize_FWHMUnit(), 3.0f);
    EXPECT_EQ(oc.getMedianZSpotSize_FWHMUnit(), 6.5f);
    EXPECT_TRUE(oc.getCheckedNA());
    EXPECT_FALSE(oc.getZ_Dimension());
    EXPECT_EQ(oc.getSampleSize()->get(), 9);
    EXPECT_EQ(oc.getPSFEquation(), "gauss");
    // "ab/cd/ef" gives "Image:cd/ef", and the short-form item comes before the ordinary Image:1.
    EXPECT_EQ(ids(oc.getOpticalCalibrationImageRef_List()), (Strings{"Image:cd/ef", "Image:1"}));
    // The file and report lists are read from JSON, one item per object, even though XML never
    // carries them.
    EXPECT_EQ(oc.getPSFEquationFile_List().size(), 2u);
    EXPECT_EQ(oc.getOpticalCalibrationReport_List().size(), 1u);
    ASSERT_EQ(oc.getFieldUniformityEvaluation_List().size(), 1u);
    // The nested field evaluation applies its own short form, so "img/3" gives "Image:3".
    EXPECT_EQ(ids(oc.getFieldUniformityEvaluation_List()[0]->getFlatFieldImageRef_List()), (Strings{"Image:3"}));
    // Standards from JSON are of the base class, which the writer leaves out.
    EXPECT_EQ(typeNames(oc.getOpticalCalibrationStandardGroup_List()),
              (Strings{"OpticalCalibrationStandard_Type", "OpticalCalibrationStandard_Type"}));
    // The "Annotation" short form "lab/a1" created an annotation reference.
    EXPECT_TRUE(oc.hasAnnotationRef());
    // Validation passes, because the nested chromatic evaluation has its required members and gets
    // its unit defaults when written. The two base-class standards and the files and reports do
    // not appear.
    EXPECT_EQ(oc.toXmlString(true), kDecl +
                                        "<OpticalCalibration ID=\"Calibration:1\" Date=\"\" TheoreticalXYSpotSize_FWHM=\"180\" "
                                        "TheoreticalXYSpotSize_FWHMUnit=\"nm\" MedianXYSpotSize_FWHM=\"1\" "
                                        "MedianXYSpotSize_FWHMUnit=\"µm\" MinXYSpotSize_FWHM=\"1\" MinXYSpotSize_FWHMUnit=\"nm\" "
                                        "MaxXYSpotSize_FWHM=\"2\" MaxXYSpotSize_FWHMUnit=\"3\" TheoreticaZSpotSize_FWHM=\"4\" "
                                        "TheoreticaZSpotSize_FWHMUnit=\"mm\" MedianZSpotSize_FWHM=\"5\" "
                                        "MedianZSpotSize_FWHMUnit=\"6.5\" CheckedNA=\"true\" Z-Dimension=\"false\" "
                                        "NyquistRate=\"0.5\" SampleSize=\"9\" PSFEquation=\"gauss\" Planarity=\"7\" "
                                        "PlanarityUnit=\"nm\" LateralAsymmetry=\"8\" AxialAsymmetry=\"9\">\n"
                                        "  <OpticalCalibrationImageRef ID=\"Image:cd/ef\" />\n"
                                        "  <OpticalCalibrationImageRef ID=\"Image:1\" />\n"
                                        "  <ChromaticRegistrationEvaluation ID=\"Evaluation:1\" ReferenceWavelength=\"488\" "
                                        "TestWavelength=\"561\" XChromaticShift_RTUnit=\"nm\" YChromaticShift_RTUnit=\"nm\" "
                                        "XChromaticShift_TRUnit=\"nm\" YChromaticShift_TRUnit=\"nm\" "
                                        "AxialChromaticShift_RTUnit=\"nm\" AxialChromaticShift_TRUnit=\"nm\" />\n"
                                        "  <FieldUniformityEvaluation ID=\"Evaluation:2\">\n"
                                        "    <FlatFieldImageRef ID=\"Image:3\" />\n"
                                        "  </FieldUniformityEvaluation>\n"
                                        "  <CalibrationSoftware ID=\"Software:1\" Name=\"PSFj\" Version=\"2\" "
                                        "Developer=\"lab\" WebsiteURL=\"u\" />\n"
                                        "  <AnnotationRef />\n"
                                        "</OpticalCalibration>\n");

    // The annotation: "na" keeps it, any other text or any value under the ordinary key
    // replaces it; a null adds nothing.
    auto annotation = oc.getAnnotationRef();
    oc.fromJsonString(R"({"Annotation":"na","AnnotationRef":null})", true);
    // "na" under the short key keeps the reference, and null under the ordinary key adds nothing.
    // It is the same object.
    EXPECT_EQ(oc.getAnnotationRef(), annotation);
    // Any other short-form text, or any value at all under AnnotationRef, even an array, replaces
    // the reference with a new object.
    oc.fromJsonString(R"({"Annotation":"x","AnnotationRef":[1]})", true);
    EXPECT_NE(oc.getAnnotationRef(), annotation);
    OpticalCalibration fresh;
    // An object under the ordinary key gives a reference on a fresh record.
    fresh.fromJsonString(R"({"AnnotationRef":{"ID":"Annotation:1"}})", true);
    EXPECT_TRUE(fresh.hasAnnotationRef());
    // A single short-form string is one item, with no slash, so the whole text is prefixed.
    fresh.fromJsonString(R"({"OpticalCalibrationImage":"single"})", true);
    EXPECT_EQ(ids(fresh.getOpticalCalibrationImageRef_List()), (Strings{"Image:single"}));

    // Nulls under attribute keys keep the members; lists are emptied whatever the value.
    oc.fromJsonString(R"({"ID":"Calibration:1","OpticalCalibrationImage":"x","PSFEquationFile":[{}],"CalibrationSoftware":[{}],
                         "OpticalCalibrationStandardGroup":[{}],"ChromaticRegistrationEvaluation":[{}],
                         "FieldUniformityEvaluation":[{}],"OpticalCalibrationReport":[{}]})",
                      true);
    // The nulls leave Date, CheckedNA and SampleSize alone. The lists are emptied all the same,
    // whether named with null or not named at all.
    oc.fromJsonString(R"({"Date":null,"CheckedNA":null,"SampleSize":null,"PSFEquationFile":null,"OpticalCalibrationImageRef":null})", true);
    EXPECT_EQ(oc.getDate(), "");
    EXPECT_TRUE(oc.getCheckedNA());
    EXPECT_EQ(oc.getSampleSize()->get(), 9);
    EXPECT_TRUE(oc.getPSFEquationFile_List().empty());
    EXPECT_TRUE(oc.getOpticalCalibrationImageRef_List().empty());
    // The software list was not in the second object but is empty too, because every list is
    // cleared on each object read.
    EXPECT_TRUE(oc.getCalibrationSoftware_List().empty());
    // Whatever the top-level value, even an empty object, all seven lists are cleared. The ID and
    // the annotation reference stay.
    for (const char* text : {"[1]", "4", "\"t\"", "null", "{}"}) {
        oc.fromJsonString(R"({"OpticalCalibrationImage":"x","PSFEquationFile":[{}],"OpticalCalibrationReport":[{}],
                             "ChromaticRegistrationEvaluation":[{}],"FieldUniformityEvaluation":[{}],
                             "OpticalCalibrationStandardGroup":[{}],"CalibrationSoftware":[{}]})",
                          true);
        oc.fromJsonString(text, true);
        EXPECT_TRUE(oc.getOpticalCalibrationImageRef_List().empty()) << text;
        EXPECT_TRUE(oc.getPSFEquationFile_List().empty()) << text;
        EXPECT_TRUE(oc.getOpticalCalibrationReport_List().empty()) << text;
        EXPECT_TRUE(oc.getChromaticRegistrationEvaluation_List().empty()) << text;
        EXPECT_TRUE(oc.getFieldUniformityEvaluation_List().empty()) << text;
        EXPECT_TRUE(oc.getOpticalCalibrationStandardGroup_List().empty()) << text;
        EXPECT_TRUE(oc.getCalibrationSoftware_List().empty()) << text;
        EXPECT_EQ(oc.getID()->get(), "Calibration:1") << text;
        // The annotation reference is a single member, not a list, so it survives.
        EXPECT_TRUE(oc.hasAnnotationRef()) << text;
    }
    OpticalCalibration noId;
    // Nothing is required when reading JSON and no unit default is added.
    noId.fromJsonString(R"({"NyquistRate":1})", true);
    EXPECT_FALSE(noId.hasID());
    EXPECT_FALSE(noId.hasDate());
    EXPECT_FALSE(noId.hasPlanarityUnit());

    // Type errors; the failing member keeps its value.
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"MaxXYSpotSize_FWHMUnit":"nm"})", true); }, "type must be number, but is string"));
    // JSON booleans must be true or false. 1 is a type error, unlike "1" in XML, and CheckedNA
    // keeps true.
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"CheckedNA":1})", true); }, "type must be boolean, but is number"));
    EXPECT_TRUE(oc.getCheckedNA());
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"Z-Dimension":"true"})", true); }, "type must be boolean, but is string"));
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"Date":3})", true); }, "type must be string, but is number"));
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"PSFEquation":{}})", true); }, "type must be string, but is object"));
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"Annotation":5})", true); }, "type must be string, but is number"));
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"SampleSize":"9"})", true); }, "type must be number, but is string"));
    // The short-form array fails at its object item, and the item before it has already been added
    // as Image:a.
    EXPECT_TRUE(hasTypeError([&] { oc.fromJsonString(R"({"OpticalCalibrationImage":["a",{}]})", true); },
                             "type must be string, but is object"));
    EXPECT_EQ(ids(oc.getOpticalCalibrationImageRef_List()), (Strings{"Image:a"}));
    // A zero sample size fails its positive check with the flag and keeps the old 9.
    EXPECT_THROW(oc.fromJsonString(R"({"SampleSize":0})", true), MerivantOVKValidationException);
    EXPECT_EQ(oc.getSampleSize()->get(), 9);
    // A unit outside the UnitsLength_Type set is rejected under validation.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { oc.fromJsonString(R"({"PlanarityUnit":"parsec"})", true); }),
              "Invalid UnitsLength_Type value: parsec");
    // A missing colon between key and value is malformed JSON.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { oc.fromJsonString("{\"ID\" 1}", true); }),
                           "Failed to parse JSON in OpticalCalibration: "));
}

// ---------------------------------------------------------------------------------------
// Mechanical calibration record

namespace {

// Holds one float member's name and pointers to its set, has and reset methods, so loops can drive
// the members generically.
struct MechanicalFloat {
    const char* name;
    // set takes the value by const reference plus the validation flag, matching the setters called
    // directly elsewhere.
    void (MechanicalCalibration::*set)(const float&, bool);
    bool (MechanicalCalibration::*has)() const;
    void (MechanicalCalibration::*reset)();
};

// #N gives the name text, and set##N, has##N and reset##N paste the method names. The macro is
// undefined after the two tables.
#define OVK_MECHANICAL_FLOAT(N) \
    MechanicalFloat { #N, &MechanicalCalibration::set##N, &MechanicalCalibration::has##N, &MechanicalCalibration::reset##N }

// The six required measured values, in the order the writer checks them.
const MechanicalFloat kRequiredMeasures[] = {
    OVK_MECHANICAL_FLOAT(MeasuredXReproducibility), OVK_MECHANICAL_FLOAT(MeasuredYReproducibility),
    OVK_MECHANICAL_FLOAT(MeasuredFocalReproducibility), OVK_MECHANICAL_FLOAT(MeasuredXRepeatability),
    OVK_MECHANICAL_FLOAT(MeasuredYRepeatability), OVK_MECHANICAL_FLOAT(MeasuredFocalRepeatability),
};

// Settling times and standard deviations: never required, never defaulted.
const MechanicalFloat kOptionalMeasures[] = {
    OVK_MECHANICAL_FLOAT(MeasuredXSettlingTime),           OVK_MECHANICAL_FLOAT(MeasuredYSettlingTime),
    OVK_MECHANICAL_FLOAT(MeasuredFocalSettlingTime),       OVK_MECHANICAL_FLOAT(MeasuredXReproducibility_SD),
    OVK_MECHANICAL_FLOAT(MeasuredYReproducibility_SD),     OVK_MECHANICAL_FLOAT(MeasuredFocalReproducibility_SD),
    OVK_MECHANICAL_FLOAT(MeasuredXRepeatability_SD),       OVK_MECHANICAL_FLOAT(MeasuredYRepeatability_SD),
    OVK_MECHANICAL_FLOAT(MeasuredFocalRepeatability_SD),   OVK_MECHANICAL_FLOAT(MeasuredXSettlingTime_SD),
    OVK_MECHANICAL_FLOAT(MeasuredYSettlingTime_SD),        OVK_MECHANICAL_FLOAT(MeasuredFocalSettlingTime_SD),
};

#undef OVK_MECHANICAL_FLOAT

// Sets ID, Date and the six required measures to 1 through 6 in table order, since v++ hands out 1
// first. It is returned by value, so each call is independent.
MechanicalCalibration requiredOnly() {
    MechanicalCalibration m;
    m.setID(value<LSID_Type>("Calibration:1"), true);
    m.setDate("2024-05-01", true);
    float v = 1;
    for (const auto& f : kRequiredMeasures) (m.*f.set)(v++, true);
    return m;
}

// These are the nine unit defaults written with validation. The six length units get "µm", and the
// three settling-time units get "s" even when no settling time is set.
const std::string kMeasuredAll = "MeasuredXReproducibility=\"1\" MeasuredXReproducibilityUnit=\"µm\" "
                                 "MeasuredYReproducibility=\"2\" MeasuredYReproducibilityUnit=\"µm\" "
                                 "MeasuredFocalReproducibility=\"3\" MeasuredFocalReproducibilityUnit=\"µm\" "
                                 "MeasuredXRepeatability=\"4\" MeasuredXRepeatabilityUnit=\"µm\" "
                                 "MeasuredYRepeatability=\"5\" MeasuredYRepeatabilityUnit=\"µm\" "
                                 "MeasuredFocalRepeatability=\"6\" MeasuredFocalRepeatabilityUnit=\"µm\" "
                                 "MeasuredXSettlingTimeUnit=\"s\" MeasuredYSettlingTimeUnit=\"s\" MeasuredFocalSettlingTimeUnit=\"s\"";

}  // namespace

TEST(MechanicalCalibration, ExactXml) {
    MechanicalCalibration m;
    // A new object without the flag writes an empty element.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MechanicalCalibration />\n");
    // With the flag, ID is the first member checked.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut ID in MechanicalCalibration is required");
    // Each required member missing alone is the one named; so is the first of several.
    {
        // Date and MeasuredXReproducibility are both missing, and Date is named because it is
        // checked first.
        auto noDate = requiredOnly();
        noDate.resetDate();
        noDate.resetMeasuredXReproducibility();
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { noDate.toXmlString(true); }),
                  "Attribut Date in MechanicalCalibration is required");
    }
    // Resetting one required measure at a time shows that each is named alone in the message.
    for (const auto& f : kRequiredMeasures) {
        auto r = requiredOnly();
        (r.*f.reset)();
        // The reset through the member pointer really leaves the member absent.
        EXPECT_FALSE((r.*f.has)());
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
                  std::string("Attribut ") + f.name + " in MechanicalCalibration is required");
        // Without the flag the same object writes without error.
        EXPECT_NO_THROW(r.toXmlString(false));
    }
    // Only the required members: all nine unit defaults, no settling time, no child.
    auto r = requiredOnly();
    // Only ID, Date and the required measures are set, yet all nine unit defaults appear with
    // validation.
    EXPECT_EQ(r.toXmlString(true),
              kDecl + "<MechanicalCalibration ID=\"Calibration:1\" Date=\"2024-05-01\" " + kMeasuredAll + " />\n");
    // Without the flag the same object writes no units.
    EXPECT_EQ(r.toXmlString(false), kDecl +
                                        "<MechanicalCalibration ID=\"Calibration:1\" Date=\"2024-05-01\" "
                                        "MeasuredXReproducibility=\"1\" MeasuredYReproducibility=\"2\" "
                                        "MeasuredFocalReproducibility=\"3\" MeasuredXRepeatability=\"4\" "
                                        "MeasuredYRepeatability=\"5\" MeasuredFocalRepeatability=\"6\" />\n");
    // Every member: units as set, the references in their order whatever the order of setting.
    float v = 10;
    // The optional measures get 10 to 21 in table order: X, Y and Focal settling times first (10,
    // 11, 12), then the SDs 13 to 21.
    for (const auto& f : kOptionalMeasures) (r.*f.set)(v++, true);
    // This overwrites the X settling time's 10. It is written as "1.23457e+06".
    r.setMeasuredXSettlingTime(1234567, true);
    // The units set here replace their defaults. The rest still default to "µm" or "s".
    r.setMeasuredYReproducibilityUnit(value<UnitsLength_Type>("nm"), true);
    r.setMeasuredFocalRepeatabilityUnit(value<UnitsLength_Type>("mm"), true);
    r.setMeasuredYSettlingTimeUnit(value<UnitsTime_Type>("ms"), true);
    // The three references are set in an order unlike the written one: sample positioning, focus
    // stabilization, annotation.
    r.setAnnotationRef(std::make_shared<MechanicalCalibration::InlineAnnotationRef>(), true);
    r.setFocusStabilizationDeviceRef(withId<FocusStabilizationDeviceRef, FocusStabilizationID_Type>("FocusStabilization:1"), true);
    r.setSamplePositioningRef(withId<SamplePositioningRef, SamplePositioningID_Type>("SamplePositioning:1"), true);
    // Settling-time units follow their values. The twelve standard-deviation members have no units
    // and come last.
    const std::string full = "<MechanicalCalibration ID=\"Calibration:1\" Date=\"2024-05-01\" "
                             "MeasuredXReproducibility=\"1\" MeasuredXReproducibilityUnit=\"µm\" "
                             "MeasuredYReproducibility=\"2\" MeasuredYReproducibilityUnit=\"nm\" "
                             "MeasuredFocalReproducibility=\"3\" MeasuredFocalReproducibilityUnit=\"µm\" "
                             "MeasuredXRepeatability=\"4\" MeasuredXRepeatabilityUnit=\"µm\" "
                             "MeasuredYRepeatability=\"5\" MeasuredYRepeatabilityUnit=\"µm\" "
                             "MeasuredFocalRepeatability=\"6\" MeasuredFocalRepeatabilityUnit=\"mm\" "
                             "MeasuredXSettlingTime=\"1.23457e+06\" MeasuredXSettlingTimeUnit=\"s\" "
                             "MeasuredYSettlingTime=\"11\" MeasuredYSettlingTimeUnit=\"ms\" "
                             "MeasuredFocalSettlingTime=\"12\" MeasuredFocalSettlingTimeUnit=\"s\" "
                             "MeasuredXReproducibility_SD=\"13\" MeasuredYReproducibility_SD=\"14\" "
                             "MeasuredFocalReproducibility_SD=\"15\" MeasuredXRepeatability_SD=\"16\" "
                             "MeasuredYRepeatability_SD=\"17\" MeasuredFocalRepeatability_SD=\"18\" "
                             "MeasuredXSettlingTime_SD=\"19\" MeasuredYSettlingTime_SD=\"20\" "
                             "MeasuredFocalSettlingTime_SD=\"21\">\n"
                             "  <SamplePositioningRef ID=\"SamplePositioning:1\" />\n"
                             "  <FocusStabilizationDeviceRef ID=\"FocusStabilization:1\" />\n"
                             "  <AnnotationRef />\n"
                             "</MechanicalCalibration>\n";
    // Validation passes, because every required member is present.
    EXPECT_EQ(r.toXmlString(true), kDecl + full);
    // References without an identifier are never reported.
    r.setSamplePositioningRef(std::make_shared<SamplePositioningRef>(), true);
    // A reference without an ID is written as an empty element even with validation; its ID is not
    // checked.
    EXPECT_NE(r.toXmlString(true).find("  <SamplePositioningRef />\n  <FocusStabilizationDeviceRef"), std::string::npos);

    // Date takes any text.
    EXPECT_TRUE(MechanicalCalibration::getDateAllowedValues().empty());
    // The sample includes a required measure, a unit, an SD and all three references.
    checkNoValue<MechanicalCalibration>({
        {"ID", [](const auto& o) { o.getID(); }},
        {"Date", [](const auto& o) { o.getDate(); }},
        {"MeasuredFocalReproducibility", [](const auto& o) { o.getMeasuredFocalReproducibility(); }},
        {"MeasuredXSettlingTimeUnit", [](const auto& o) { o.getMeasuredXSettlingTimeUnit(); }},
        {"MeasuredFocalSettlingTime_SD", [](const auto& o) { o.getMeasuredFocalSettlingTime_SD(); }},
        {"SamplePositioningRef", [](const auto& o) { o.getSamplePositioningRef(); }},
        {"FocusStabilizationDeviceRef", [](const auto& o) { o.getFocusStabilizationDeviceRef(); }},
        {"AnnotationRef", [](const auto& o) { o.getAnnotationRef(); }},
    });
}

TEST(MechanicalCalibration, XmlReading) {
    // The text written with validation holds every default unit, so reading it back sets the units
    // without defaulting.
    const std::string written = requiredOnly().toXmlString(true);
    MechanicalCalibration m;
    // Reading with the flag accepts this text, because every required member is present.
    m.fromXmlString(written, true);
    EXPECT_EQ(m.getMeasuredFocalReproducibilityUnit()->get(), "µm");
    EXPECT_EQ(m.getMeasuredFocalSettlingTimeUnit()->get(), "s");
    // The settling time was never written, so it stays absent.
    EXPECT_FALSE(m.hasMeasuredFocalSettlingTime());
    // The round trip of the validated text is exact.
    EXPECT_EQ(m.toXmlString(true), written);

    // Missing MeasuredFocalRepeatability with the flag: members 1 to 12 read, the rest kept.
    auto earlier = [] {
        // A required-only record plus a settling time, a non-default unit, an SD and a sample
        // reference, all used to see which ones a failing read leaves alone.
        auto o = requiredOnly();
        o.setMeasuredXSettlingTime(50, true);
        o.setMeasuredFocalRepeatabilityUnit(value<UnitsLength_Type>("mm"), true);
        o.setMeasuredFocalSettlingTime_SD(60, true);
        o.setSamplePositioningRef(withId<SamplePositioningRef, SamplePositioningID_Type>("SamplePositioning:old"), true);
        return o;
    };
    m = earlier();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Here MeasuredFocalRepeatability is the missing member. Everything before it in
                  // writer order is present or absent as written.
                  m.fromXmlString("<MechanicalCalibration ID=\"New:1\" Date=\"any text\" MeasuredXReproducibility=\"11\" "
                                  "MeasuredYReproducibility=\"12\" MeasuredFocalReproducibility=\"13\" MeasuredXRepeatability=\"14\" "
                                  "MeasuredYRepeatability=\"15\" MeasuredXSettlingTime=\"99\">"
                                  "<SamplePositioningRef ID=\"SamplePositioning:new\"/></MechanicalCalibration>",
                                  true);
              }),
              "Attribut MeasuredFocalRepeatability in MechanicalCalibration is required");
    // The ID and Date before the failure take the new text.
    EXPECT_EQ(m.getID()->get(), "New:1");
    EXPECT_EQ(m.getDate(), "any text");
    EXPECT_EQ(m.getMeasuredYRepeatability(), 15.0f);
    // MeasuredYRepeatabilityUnit comes before the failure and is absent in the text, so it is
    // reset.
    EXPECT_FALSE(m.hasMeasuredYRepeatabilityUnit());
    // The missing member and everything after it keep their old values, including the 50 settling
    // time (not the 99 in the text) and the old sample reference.
    EXPECT_EQ(m.getMeasuredFocalRepeatability(), 6.0f);
    EXPECT_EQ(m.getMeasuredFocalRepeatabilityUnit()->get(), "mm");
    EXPECT_EQ(m.getMeasuredXSettlingTime(), 50.0f);
    EXPECT_EQ(m.getMeasuredFocalSettlingTime_SD(), 60.0f);
    EXPECT_EQ(m.getSamplePositioningRef()->getID()->get(), "SamplePositioning:old");
    // The first required one in order is named.
    m = earlier();
    // With Date and the later measures missing, Date is named because it is first in order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<MechanicalCalibration ID=\"New:2\" MeasuredXReproducibility=\"1\"/>", true); }),
              "Attribut Date in MechanicalCalibration is required");
    // The ID is replaced, but the Date keeps its old text.
    EXPECT_EQ(m.getID()->get(), "New:2");
    EXPECT_EQ(m.getDate(), "2024-05-01");

    // Without the flag: every attribute reset, the references never.
    m = earlier();
    m.setAnnotationRef(std::make_shared<MechanicalCalibration::InlineAnnotationRef>(), true);
    // Without the flag, attributes are reset but references are replaced only when a matching
    // child is present.
    m.fromXmlString("<MechanicalCalibration><FocusStabilizationDeviceRef ID=\"FocusStabilization:2\"/>"
                    "<FocusStabilizationDeviceRef ID=\"FocusStabilization:3\"/></MechanicalCalibration>",
                    false);
    // Every attribute absent from the text is reset: ID, Date, the measures and their units.
    EXPECT_FALSE(m.hasID());
    EXPECT_FALSE(m.hasDate());
    EXPECT_FALSE(m.hasMeasuredXReproducibility());
    EXPECT_FALSE(m.hasMeasuredFocalRepeatabilityUnit());
    for (const auto& f : kOptionalMeasures) EXPECT_FALSE((m.*f.has)()) << f.name;
    // No SamplePositioningRef child is present, so the old reference stays.
    EXPECT_EQ(m.getSamplePositioningRef()->getID()->get(), "SamplePositioning:old");
    // Of two FocusStabilizationDeviceRef children only the first is taken.
    EXPECT_EQ(m.getFocusStabilizationDeviceRef()->getID()->get(), "FocusStabilization:2");
    // The annotation reference set before the read stays, because there is no child to replace it.
    EXPECT_TRUE(m.hasAnnotationRef());
    // An annotation reference that names an annotation reads, and writes back empty.
    m.resetAnnotationRef();
    // The first annotation reference, with an ID, is read. The second, with a child, is ignored.
    m.fromXmlString("<MechanicalCalibration><AnnotationRef ID=\"Annotation:1\"/><AnnotationRef><x/></AnnotationRef></MechanicalCalibration>",
                    false);
    ASSERT_TRUE(m.hasAnnotationRef());
    // The read reference keeps no ID and writes as an empty element.
    EXPECT_NE(m.toXmlString(false).find("  <AnnotationRef />\n</MechanicalCalibration>"), std::string::npos);

    // Number conversion: the leading number, or "stof" with the members before it read.
    m.fromXmlString("<MechanicalCalibration MeasuredXSettlingTime=\"2.5ms\"/>", false);
    // "2.5ms" reads its leading number, 2.5.
    EXPECT_EQ(m.getMeasuredXSettlingTime(), 2.5f);
    // Both an empty text and "ms" lack a leading number, and each fails the float conversion.
    for (const char* bad : {"", "ms"}) {
        EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                      m.fromXmlString(std::string("<MechanicalCalibration ID=\"N:3\" MeasuredXSettlingTimeUnit=\"min\" "
                                                  "MeasuredYSettlingTime=\"") + bad + "\"/>",
                                      false);
                  }),
                  "stof");
        // ID, read first, took the new text.
        EXPECT_EQ(m.getID()->get(), "N:3");
        // The X settling time, absent in the text, was reset before the failure.
        EXPECT_FALSE(m.hasMeasuredXSettlingTime());
        // Without the flag the unit "min" is read unchecked, because it comes before the failing
        // member.
        EXPECT_EQ(m.getMeasuredXSettlingTimeUnit()->get(), "min");
        EXPECT_FALSE(m.hasMeasuredYSettlingTime());
    }
    // Units are checked against their own sets with the flag.
    const std::string measures = "Date=\"d\" MeasuredXReproducibility=\"1\" MeasuredYReproducibility=\"1\" "
                                 "MeasuredFocalReproducibility=\"1\" MeasuredXRepeatability=\"1\" MeasuredYRepeatability=\"1\" "
                                 "MeasuredFocalRepeatability=\"1\"";
    // Settling-time units are UnitsTime_Type, so a length unit is rejected there.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<MechanicalCalibration ID=\"a:b\" " + measures + " MeasuredXSettlingTimeUnit=\"µm\"/>", true);
              }),
              "Invalid UnitsTime_Type value: µm");
    // Repeatability units are UnitsLength_Type, so a time unit is rejected there.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  m.fromXmlString("<MechanicalCalibration ID=\"a:b\" " + measures + " MeasuredXRepeatabilityUnit=\"s\"/>", true);
              }),
              "Invalid UnitsLength_Type value: s");
    // The ID pattern is checked on reading with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<MechanicalCalibration ID=\"nocolon\" " + measures + "/>", true); }),
              "Invalid LSID_Type value nocolon with pattern " + LSID_Type::getPattern());
    // Every required member is present and the ID matches, so the validated read succeeds. Date
    // takes any text.
    m.fromXmlString("<MechanicalCalibration ID=\"a:b\" " + measures + "/>", true);
    EXPECT_EQ(m.getDate(), "d");
    // A foreign root is rejected.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<Plane/>", true); }),
              "Failed to parse XML in MechanicalCalibration: root element should be MechanicalCalibration but is Plane");
    // Malformed markup is a parse error. Only the prefix is pinned.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { m.fromXmlString("<<", false); }),
                           "Failed to parse XML in MechanicalCalibration: "));
}

TEST(MechanicalCalibration, Json) {
    MechanicalCalibration m;
    // "SamplePositioning" and "FocusStabilizationDevice" are short forms. After the first '/' the
    // text is prefixed with "SamplePositioning:" or "FocusStabilization:", and text without a
    // slash is prefixed whole.
    m.fromJsonString(R"({"ID":"Calibration:1","Date":"","MeasuredXReproducibility":1,"MeasuredXReproducibilityUnit":"nm",
        "MeasuredYReproducibility":true,"MeasuredFocalReproducibility":3,"MeasuredXRepeatability":4,"MeasuredYRepeatability":5,
        "MeasuredFocalRepeatability":6,"MeasuredFocalRepeatabilityUnit":"mm","MeasuredXSettlingTime":7,
        "MeasuredXSettlingTimeUnit":"ms","MeasuredFocalSettlingTime_SD":0.5,
        "SamplePositioning":"stage/SP1","FocusStabilizationDevice":"FSD1","Annotation":"a"})",
                     true);
    EXPECT_EQ(m.getDate(), "");
    // true converts to 1 for a float member.
    EXPECT_EQ(m.getMeasuredYReproducibility(), 1.0f);
    EXPECT_EQ(m.getMeasuredXSettlingTimeUnit()->get(), "ms");
    // "stage/SP1" drops the part before the slash, giving "SamplePositioning:SP1".
    EXPECT_EQ(m.getSamplePositioningRef()->getID()->get(), "SamplePositioning:SP1");
    // "FSD1" has no slash and is prefixed whole.
    EXPECT_EQ(m.getFocusStabilizationDeviceRef()->getID()->get(), "FocusStabilization:FSD1");
    EXPECT_TRUE(m.hasAnnotationRef());
    // The JSON read added no defaults, but the validated write does: MeasuredYReproducibilityUnit
    // gets "µm", and the unset settling-time units get "s".
    EXPECT_EQ(m.toXmlString(true), kDecl +
                                       "<MechanicalCalibration ID=\"Calibration:1\" Date=\"\" "
                                       "MeasuredXReproducibility=\"1\" MeasuredXReproducibilityUnit=\"nm\" "
                                       "MeasuredYReproducibility=\"1\" MeasuredYReproducibilityUnit=\"µm\" "
                                       "MeasuredFocalReproducibility=\"3\" MeasuredFocalReproducibilityUnit=\"µm\" "
                                       "MeasuredXRepeatability=\"4\" MeasuredXRepeatabilityUnit=\"µm\" "
                                       "MeasuredYRepeatability=\"5\" MeasuredYRepeatabilityUnit=\"µm\" "
                                       "MeasuredFocalRepeatability=\"6\" MeasuredFocalRepeatabilityUnit=\"mm\" "
                                       "MeasuredXSettlingTime=\"7\" MeasuredXSettlingTimeUnit=\"ms\" "
                                       "MeasuredYSettlingTimeUnit=\"s\" MeasuredFocalSettlingTimeUnit=\"s\" "
                                       "MeasuredFocalSettlingTime_SD=\"0.5\">\n"
                                       "  <SamplePositioningRef ID=\"SamplePositioning:SP1\" />\n"
                                       "  <FocusStabilizationDeviceRef ID=\"FocusStabilization:FSD1\" />\n"
                                       "  <AnnotationRef />\n"
                                       "</MechanicalCalibration>\n");
    // "na" and nulls keep the references; the ordinary key replaces the short form.
    const auto stage = m.getSamplePositioningRef();
    // The current objects are saved so that "kept" can be checked by pointer.
    const auto annotation = m.getAnnotationRef();
    // "na", null and an absent key all leave their members unchanged.
    m.fromJsonString(R"({"SamplePositioning":"na","FocusStabilizationDeviceRef":null,"Annotation":"na","Date":null})", true);
    // The same sample reference object remains.
    EXPECT_EQ(m.getSamplePositioningRef(), stage);
    EXPECT_EQ(m.getFocusStabilizationDeviceRef()->getID()->get(), "FocusStabilization:FSD1");
    EXPECT_EQ(m.getAnnotationRef(), annotation);
    EXPECT_EQ(m.getDate(), "");
    // When both forms are present, the ordinary SamplePositioningRef object wins over the short
    // form, so SP3 is read rather than SP2. "a/b/c" keeps everything after the first slash.
    m.fromJsonString(R"({"SamplePositioning":"SP2","SamplePositioningRef":{"ID":"SamplePositioning:SP3"},
                        "FocusStabilizationDevice":"a/b/c","AnnotationRef":"anything"})",
                     true);
    EXPECT_EQ(m.getSamplePositioningRef()->getID()->get(), "SamplePositioning:SP3");
    EXPECT_EQ(m.getFocusStabilizationDeviceRef()->getID()->get(), "FocusStabilization:b/c");
    // Even a string under the ordinary annotation key replaces the reference with a new object.
    EXPECT_NE(m.getAnnotationRef(), annotation);
    // An empty object gives a new reference without an ID.
    m.fromJsonString(R"({"SamplePositioningRef":{}})", true);
    EXPECT_FALSE(m.getSamplePositioningRef()->hasID());
    // Values that are not objects change nothing; nothing is required.
    for (const char* text : {"[1]", "2", "\"x\"", "null", "{}"}) {
        // Non-object values and an empty object change nothing. The references are single members,
        // not lists, so nothing is cleared.
        m.fromJsonString(text, true);
        EXPECT_EQ(m.getID()->get(), "Calibration:1") << text;
        EXPECT_TRUE(m.hasSamplePositioningRef()) << text;
    }
    MechanicalCalibration fresh;
    // JSON reading requires nothing and adds no unit default.
    fresh.fromJsonString(R"({"MeasuredYSettlingTime":1})", true);
    EXPECT_FALSE(fresh.hasID());
    EXPECT_FALSE(fresh.hasMeasuredYSettlingTimeUnit());
    // Type and value errors; the failing member keeps its value.
    EXPECT_TRUE(hasTypeError([&] { m.fromJsonString(R"({"SamplePositioning":["SP1"]})", true); }, "type must be string, but is array"));
    EXPECT_TRUE(hasTypeError([&] { m.fromJsonString(R"({"FocusStabilizationDevice":3})", true); }, "type must be string, but is number"));
    EXPECT_TRUE(hasTypeError([&] { m.fromJsonString(R"({"Date":false})", true); }, "type must be string, but is boolean"));
    EXPECT_TRUE(hasTypeError([&] { m.fromJsonString(R"({"MeasuredXReproducibility":"1"})", true); }, "type must be number, but is string"));
    // After the type error MeasuredXReproducibility keeps its 1.
    EXPECT_EQ(m.getMeasuredXReproducibility(), 1.0f);
    // "mm" is a length unit, not a time unit, so it is rejected under validation.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"MeasuredYSettlingTimeUnit":"mm"})", true); }),
              "Invalid UnitsTime_Type value: mm");
    // The failing unit was absent before and stays absent.
    EXPECT_FALSE(m.hasMeasuredYSettlingTimeUnit());
    // Without the flag the unit set is not checked and "mm" is kept.
    m.fromJsonString(R"({"MeasuredYSettlingTimeUnit":"mm"})", false);
    EXPECT_EQ(m.getMeasuredYSettlingTimeUnit()->get(), "mm");
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { m.fromJsonString("{,}", true); }),
                           "Failed to parse JSON in MechanicalCalibration: "));
}

TEST(MechanicalCalibration, Files) {
    ovktest::TempDir dir;
    const auto m = requiredOnly();
    // toXmlFile is called on a const object and writes exactly what toXmlString gives.
    m.toXmlFile(dir.file("m.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("m.xml")), m.toXmlString(true));
    MechanicalCalibration back;
    // Reading the file with validation restores an object that writes the same validated text.
    back.fromXmlFile(dir.file("m.xml"), true);
    EXPECT_EQ(back.toXmlString(true), m.toXmlString(true));
    ovktest::writeText(dir.file("m.json"), R"({"Date":"from file"})");
    // A JSON file updates only the keys it has, here just Date.
    back.fromJsonFile(dir.file("m.json"), true);
    EXPECT_EQ(back.getDate(), "from file");
    const std::string missing = dir.file("none/m.xml");
    // A path inside a missing directory cannot be opened, and every reader and writer reports it
    // the same way.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(missing, true); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(missing, true); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.toXmlFile(missing, true); }), "Failed to open " + missing);
    OpticalCalibration oc;
    oc.setID(value<LSID_Type>("Calibration:1"), true);
    oc.setDate("d", true);
    // Only ID and Date are set. The validated write fills the unit defaults, which the read then
    // takes from the file.
    oc.toXmlFile(dir.file("o.xml"), true);
    OpticalCalibration ocBack;
    ocBack.fromXmlFile(dir.file("o.xml"), true);
    EXPECT_EQ(ocBack.getPlanarityUnit()->get(), "nm");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { ocBack.fromJsonFile(missing, true); }), "Failed to open " + missing);
}

// ---------------------------------------------------------------------------------------
// Type queries

TEST(OpticalMechanicalCalibration, TypeQueries) {
    // Each row pairs a type with its fixed number, its type name and its element name.
    struct Names {
        EOVKType type;
        int value;
        const char* typeName;
        const char* xmlName;
    };
    // The two nested reference classes differ in type and number but share the element name
    // AnnotationRef.
    const Names names[] = {
        {EOVKType::OPTICAL_CALIBRATION_INLINE_ANNOTATION_REF, 0x226FEB, "OpticalCalibration::InlineAnnotationRef", "AnnotationRef"},
        {EOVKType::MECHANICAL_CALIBRATION_INLINE_ANNOTATION_REF, 0x495EB2, "MechanicalCalibration::InlineAnnotationRef",
         "AnnotationRef"},
        {EOVKType::CHROMATIC_REGISTRATION_EVALUATION, 0x54D675, "ChromaticRegistrationEvaluation", "ChromaticRegistrationEvaluation"},
        {EOVKType::FIELD_UNIFORMITY_EVALUATION, 0x1AC906, "FieldUniformityEvaluation", "FieldUniformityEvaluation"},
        {EOVKType::OPTICAL_CALIBRATION, 0x6E0C85, "OpticalCalibration", "OpticalCalibration"},
        {EOVKType::MECHANICAL_CALIBRATION, 0xF109E3, "MechanicalCalibration", "MechanicalCalibration"},
    };
    for (const Names& n : names) {
        SCOPED_TRACE(n.typeName);
        // OVKTypeToValue must return the number in the row.
        EXPECT_EQ(OVKUtils::OVKTypeToValue(n.type), n.value);
        // The factory must build an object for each type.
        auto o = OVKUtils::createElementFromType(n.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), n.type);
        EXPECT_EQ(o->getTypeName(), n.typeName);
        EXPECT_EQ(o->getXMLName(), n.xmlName);
        // A factory-built object starts with no children.
        EXPECT_TRUE(o->getChildren().empty());
    }
    // The chromatic evaluation has no child elements at all.
    EXPECT_TRUE(ChromaticRegistrationEvaluation().getSubElements().empty());
    // The field evaluation's only child kind is the flat-field reference.
    EXPECT_EQ(typeNames(FieldUniformityEvaluation().getSubElements()), (Strings{"FlatFieldImageRef"}));
    // The optical record lists seven kinds. FileAnnotation_Type appears once, and the standards
    // appear under their base type.
    EXPECT_EQ(typeNames(OpticalCalibration().getSubElements()),
              (Strings{"ChromaticRegistrationEvaluation", "OpticalCalibrationImageRef", "FileAnnotation_Type", "CalibrationSoftware",
                       "FieldUniformityEvaluation", "OpticalCalibration::InlineAnnotationRef", "OpticalCalibrationStandard_Type"}));
    // The mechanical record lists its three reference kinds.
    EXPECT_EQ(typeNames(MechanicalCalibration().getSubElements()),
              (Strings{"SamplePositioningRef", "MechanicalCalibration::InlineAnnotationRef", "FocusStabilizationDeviceRef"}));
    // fromBase returns the same pointer for its own class and null for any other class.
    const std::shared_ptr<OVKBaseClass> optical = std::make_shared<OpticalCalibration>();
    const std::shared_ptr<OVKBaseClass> mechanical = std::make_shared<MechanicalCalibration>();
    EXPECT_EQ(OpticalCalibration::fromBase(optical), optical);
    EXPECT_EQ(OpticalCalibration::fromBase(mechanical), nullptr);
    EXPECT_EQ(MechanicalCalibration::fromBase(mechanical), mechanical);
    EXPECT_EQ(ChromaticRegistrationEvaluation::fromBase(std::make_shared<FieldUniformityEvaluation>()), nullptr);
    EXPECT_NE(FieldUniformityEvaluation::fromBase(std::make_shared<FieldUniformityEvaluation>()), nullptr);
}
