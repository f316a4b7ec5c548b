// Screening plates: screens with their plate references, plates, wells, well samples, plate
// acquisitions, reagents, the naming convention of plate rows and columns and the description
// texts of screens, plates, plate acquisitions and reagents.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/Color_Type.h>
#include <merivant/ovk/EOVKType.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImageRef.h>
#include <merivant/ovk/NamingConvention_Type.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Plate.h>
#include <merivant/ovk/PlateAcquisition.h>
#include <merivant/ovk/PlateAcquisitionID_Type.h>
#include <merivant/ovk/PlateID_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/Reagent.h>
#include <merivant/ovk/ReagentID_Type.h>
#include <merivant/ovk/ReagentRef.h>
#include <merivant/ovk/Reference_Type.h>
#include <merivant/ovk/Screen.h>
#include <merivant/ovk/ScreenID_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/Well.h>
#include <merivant/ovk/WellID_Type.h>
#include <merivant/ovk/WellSample.h>
#include <merivant/ovk/WellSampleID_Type.h>
#include <merivant/ovk/WellSampleRef.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using TypeError = nlohmann::json::type_error;
using Names = std::vector<std::string>;

namespace {

// Builds a simple value type and sets it with the flag on, so an invalid value throws here. V
// defaults to a string; numbers deduce V, as in value<NonNegativeInt_Type>(3).
template <class T, class V = std::string>
std::shared_ptr<T> value(const V& v) {
    auto o = std::make_shared<T>();
    o->set(v, true);
    return o;
}

// Builds a reference of type R whose ID is a validated Id value, for example ref<AnnotationRef,
// AnnotationID_Type>("Annotation:1").
template <class R, class Id>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    r->setID(value<Id>(id), true);
    return r;
}

// Prefixes a text with the id tag that nlohmann puts at the start of type_error 302 messages, so
// whole messages can be compared.
std::string typeError(const std::string& text) { return "[json.exception.type_error.302] " + text; }

// The pattern a plate ID is checked against, as it appears in messages. The Screen and Reagent
// patterns below have the same shape with their own word.
const std::string kPlatePattern = "(urn:lsid:([\\w\\-\\.]+\\.[\\w\\-\\.]+)+:Plate:\\S+)|(Plate:\\S+)";

// The identifiers of a list of references, in order.
template <class Refs>
Names ids(const Refs& refs) {
    Names out;
    // An item without ID is shown as "-", so unnamed items still count and keep their place in the
    // order.
    for (const auto& r : refs) out.push_back(r->hasID() ? r->getID()->get() : "-");
    return out;
}

// Builds a Well with its three required attributes. Column and row are set validating, so a
// negative value would throw here; the test that needs -1 builds its column unchecked instead.
std::shared_ptr<Well> well(const std::string& id, int column, int row) {
    auto w = std::make_shared<Well>();
    w->setID(value<WellID_Type>(id), true);
    w->setColumn(value<NonNegativeInt_Type>(column), true);
    w->setRow(value<NonNegativeInt_Type>(row), true);
    return w;
}

// Builds a WellSample with its two required attributes, ID and Index.
std::shared_ptr<WellSample> wellSample(const std::string& id, int index) {
    auto s = std::make_shared<WellSample>();
    s->setID(value<WellSampleID_Type>(id), true);
    s->setIndex(value<NonNegativeInt_Type>(index), true);
    return s;
}

// Builds any of the four nested description classes holding the given text.
template <class D>
std::shared_ptr<D> description(const std::string& text) {
    auto d = std::make_shared<D>();
    d->set(text, true);
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Type data of every class: names, enumerator, factory, children and sub-elements

TEST(ScreeningPlates, TypeDataAndFactory) {
    // One table row: the enumerator, its expected name from OVKTypeToString, the type name, the
    // XML name, and the type names of the sub-elements in order.
    struct Row {
        EOVKType type;
        const char* enumerator;
        const char* typeName;
        const char* xmlName;
        Names subElements;
    };
    // All four descriptions share the type name "InlineDescription" and the XML name "Description"
    // and differ only by enumerator. The plate reference has a qualified type name but the XML
    // name "PlateRef".
    const Row rows[] = {
        {EOVKType::SCREEN, "SCREEN", "Screen", "Screen",
         {"InlineDescription", "AnnotationRef", "Screen::InlinePlateRef", "Reagent"}},
        {EOVKType::SCREEN_INLINE_PLATE_REF, "SCREEN_INLINE_PLATE_REF", "Screen::InlinePlateRef", "PlateRef", {}},
        {EOVKType::SCREEN_INLINE_DESCRIPTION, "SCREEN_INLINE_DESCRIPTION", "InlineDescription", "Description", {}},
        {EOVKType::PLATE, "PLATE", "Plate", "Plate", {"Well", "InlineDescription", "AnnotationRef", "PlateAcquisition"}},
        {EOVKType::PLATE_INLINE_DESCRIPTION, "PLATE_INLINE_DESCRIPTION", "InlineDescription", "Description", {}},
        {EOVKType::WELL, "WELL", "Well", "Well", {"WellSample", "AnnotationRef", "ReagentRef"}},
        {EOVKType::WELL_SAMPLE, "WELL_SAMPLE", "WellSample", "WellSample", {"ImageRef"}},
        {EOVKType::PLATE_ACQUISITION, "PLATE_ACQUISITION", "PlateAcquisition", "PlateAcquisition",
         {"WellSampleRef", "InlineDescription", "AnnotationRef"}},
        {EOVKType::PLATE_ACQUISITION_INLINE_DESCRIPTION, "PLATE_ACQUISITION_INLINE_DESCRIPTION", "InlineDescription",
         "Description", {}},
        {EOVKType::REAGENT, "REAGENT", "Reagent", "Reagent", {"AnnotationRef", "InlineDescription"}},
        {EOVKType::REAGENT_INLINE_DESCRIPTION, "REAGENT_INLINE_DESCRIPTION", "InlineDescription", "Description", {}},
        {EOVKType::NAMING_CONVENTION_TYPE, "NAMING_CONVENTION_TYPE", "NamingConvention", "NamingConvention", {}},
    };
    // Each enumerator builds a non-null object that reports the same type back. None has children,
    // and each lists its sub-elements in the order given.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.enumerator);
        auto o = OVKUtils::createElementFromType(r.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), r.type);
        EXPECT_EQ(OVKUtils::OVKTypeToString(r.type), r.enumerator);
        EXPECT_EQ(o->getTypeName(), r.typeName);
        EXPECT_EQ(o->getXMLName(), r.xmlName);
        EXPECT_TRUE(o->getChildren().empty());
        EXPECT_EQ(typeNames(o->getSubElements()), r.subElements);
    }
    // Pins the numeric value of the WELL enumerator, so a change to the enumeration's values shows
    // up here.
    EXPECT_EQ(static_cast<int>(EOVKType::WELL), 3595449);
    // The description nested in each class is its own class, though all four share a type name.
    auto sub = Plate().getSubElements();
    // Index 1 of a Plate's sub-elements is its description. Only Plate's own nested class accepts
    // it in fromBase; Screen's gives null.
    EXPECT_NE(Plate::InlineDescription::fromBase(sub[1]), nullptr);
    EXPECT_EQ(Screen::InlineDescription::fromBase(sub[1]), nullptr);
    EXPECT_NE(PlateAcquisition::InlineDescription::fromBase(PlateAcquisition().getSubElements()[1]), nullptr);
    EXPECT_NE(Reagent::InlineDescription::fromBase(Reagent().getSubElements()[1]), nullptr);
    // In a Screen the description is the first sub-element, at index 0.
    EXPECT_NE(Screen::InlineDescription::fromBase(Screen().getSubElements()[0]), nullptr);
    // fromBase of an object of another class gives nullptr, and a factory-built WellSample casts
    // back to WellSample.
    EXPECT_EQ(Well::fromBase(std::make_shared<WellSample>()), nullptr);
    EXPECT_NE(WellSample::fromBase(OVKUtils::createElementFromType(EOVKType::WELL_SAMPLE)), nullptr);
    // The plate reference is the screen's own: the reference base does not list it.
    for (const auto& child : Reference_Type().getChildren()) EXPECT_NE(child->getTypeName(), "Screen::InlinePlateRef");
}

// ---------------------------------------------------------------------------------------
// Screen and its plate reference

TEST(Screens, ExactXmlWithAndWithoutValidation) {
    // The screen's written form: attribute and child order, empty and null items, the short form
    // of an empty description, and getters on absent members.
    Screen s;
    // Without the flag, an empty screen is one self-closing element.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<Screen />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in Screen is required");

    // Lists are set in another order than they are written; an empty pointer is skipped.
    s.addToAnnotationRef_List(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    // A plate reference without ID is written unvalidated as a bare "<PlateRef />".
    auto unnamed = std::make_shared<Screen::InlinePlateRef>();
    s.setPlateRef_List({ref<Screen::InlinePlateRef, PlateID_Type>("Plate:1"), unnamed}, true);
    auto reagent = ref<Reagent, ReagentID_Type>("Reagent:1");
    reagent->setName("r", true);
    // The null entry in the reagent list is skipped when writing.
    s.setReagent_List({nullptr, reagent}, true);
    // In element text both "<" and ">" are escaped, unlike attributes, where ">" is kept.
    s.setDescription(description<Screen::InlineDescription>("about <it>"), true);
    s.setType("t", true);
    s.setReagentSetIdentifier("ri", true);
    s.setReagentSetDescription("rs", true);
    s.setProtocolDescription("", true);
    s.setProtocolIdentifier("p1", true);
    s.setName("n & m", true);
    // The ID is set last but written first: attribute order is fixed by the class, not by call
    // order.
    s.setID(value<ScreenID_Type>("Screen:1"), true);

    // Attributes run ID, Name, ProtocolIdentifier, ProtocolDescription, ReagentSetDescription,
    // ReagentSetIdentifier, Type. Children run Description, Reagent, PlateRef, AnnotationRef. The
    // empty ProtocolDescription is still written because it is set.
    const std::string expected = kDecl +
                                 "<Screen ID=\"Screen:1\" Name=\"n &amp; m\" ProtocolIdentifier=\"p1\" ProtocolDescription=\"\" "
                                 "ReagentSetDescription=\"rs\" ReagentSetIdentifier=\"ri\" Type=\"t\">\n"
                                 "  <Description>about &lt;it&gt;</Description>\n"
                                 "  <Reagent ID=\"Reagent:1\" Name=\"r\" />\n"
                                 "  <PlateRef ID=\"Plate:1\" />\n"
                                 "  <PlateRef />\n"
                                 "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                 "</Screen>\n";
    EXPECT_EQ(s.toXmlString(false), expected);
    // Validating, the plate reference without identifier is refused in its own words.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in InlinePlateRef is required");
    unnamed->setID(value<PlateID_Type>("Plate:2"), true);
    // The screen has no defaults, so the validated and unvalidated texts are identical.
    const std::string valid = s.toXmlString(true);
    EXPECT_EQ(valid, s.toXmlString(false));  // no defaults to fill in

    Screen back;
    // The validated text reads back and writes out unchanged. The "&lt;it&gt;" escapes become
    // "<it>" again.
    back.fromXmlString(valid, true);
    EXPECT_EQ(back.toXmlString(true), valid);
    EXPECT_EQ(back.getDescription()->get(), "about <it>");
    EXPECT_EQ(back.getProtocolDescription(), "");
    EXPECT_EQ(ids(back.getPlateRef_List()), (Names{"Plate:1", "Plate:2"}));

    // An empty description is written in the short form inside the screen and reads back empty.
    s.setDescription(description<Screen::InlineDescription>(""), true);
    // Setting an empty list, clearing and resetting leave only the ID and the description, which
    // are all a validating write needs here.
    s.setReagent_List({}, true);
    s.clearPlateRef_List();
    s.clearAnnotationRef_List();
    s.resetName();
    s.resetProtocolIdentifier();
    s.resetProtocolDescription();
    s.resetReagentSetDescription();
    s.resetReagentSetIdentifier();
    s.resetType();
    // Inside the screen an empty description uses the short form, whereas the standalone
    // description writes a start and an end tag.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<Screen ID=\"Screen:1\">\n  <Description />\n</Screen>\n");
    back.fromXmlString(s.toXmlString(true), true);
    EXPECT_EQ(back.getDescription()->get(), "");
    EXPECT_FALSE(back.hasName());
    // A getter on an absent member throws MerivantOVKException "<name> has no value", so check
    // with the has… call first.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.getName(); }), "Name has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { Screen().getDescription(); }), "Description has no value");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { Screen().getID(); }), "ID has no value");
    // Name and Type are free texts without allowed values.
    EXPECT_TRUE(Screen::getNameAllowedValues().empty());
    EXPECT_TRUE(Screen::getTypeAllowedValues().empty());
}

// Reading a screen from XML: interleaved children, failures part way through, identifiers of
// another kind, and reading without the flag.
TEST(Screens, XmlReading) {
    Screen s;
    // Children interleaved: each list in the document order of its own elements, the first
    // description; written back grouped by list.
    s.fromXmlString("<Screen ID=\"Screen:2\" Name=\"n\" Other=\"x\"><AnnotationRef ID=\"Annotation:1\"/><PlateRef ID=\"Plate:1\"/>"
                    "<Reagent ID=\"Reagent:1\"/><Description>first</Description><PlateRef ID=\"Plate:2\"/>"
                    "<Description>second</Description><Reagent ID=\"Reagent:2\"/><Unknown/></Screen>",
                    true);
    // Of the two descriptions only the first is read.
    EXPECT_EQ(s.getDescription()->get(), "first");
    EXPECT_EQ(ids(s.getReagent_List()), (Names{"Reagent:1", "Reagent:2"}));
    EXPECT_EQ(ids(s.getPlateRef_List()), (Names{"Plate:1", "Plate:2"}));
    // Written back, the children are grouped as Description, Reagents, PlateRefs, AnnotationRefs,
    // and Other is gone.
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<Screen ID=\"Screen:2\" Name=\"n\">\n  <Description>first</Description>\n"
                                       "  <Reagent ID=\"Reagent:1\" />\n  <Reagent ID=\"Reagent:2\" />\n"
                                       "  <PlateRef ID=\"Plate:1\" />\n  <PlateRef ID=\"Plate:2\" />\n"
                                       "  <AnnotationRef ID=\"Annotation:1\" />\n</Screen>\n");

    // Validating, a missing identifier is refused before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<Screen Name=\"m\"/>", true); }),
              "Attribut ID in Screen is required");
    // The required-attribute check runs before any member is assigned, so ID and name are those of
    // the earlier read.
    EXPECT_EQ(s.getID()->get(), "Screen:2");
    EXPECT_EQ(s.getName(), "n");
    EXPECT_EQ(s.getReagent_List().size(), 2u);

    // The third reagent fails: the first two are kept, the later lists are untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The ID is replaced and the absent Name removed before the third Reagent fails.
                  // The reagent list then holds only the two read so far, while the plate
                  // references and annotations are untouched, so reagents are read before them.
                  s.fromXmlString("<Screen ID=\"Screen:3\"><PlateRef ID=\"Plate:9\"/><Reagent ID=\"Reagent:5\"/>"
                                  "<Reagent ID=\"Reagent:6\"/><Reagent/></Screen>",
                                  true);
              }),
              "Attribut ID in Reagent is required");
    EXPECT_EQ(s.getID()->get(), "Screen:3");
    EXPECT_FALSE(s.hasName());
    EXPECT_EQ(ids(s.getReagent_List()), (Names{"Reagent:5", "Reagent:6"}));
    EXPECT_EQ(ids(s.getPlateRef_List()), (Names{"Plate:1", "Plate:2"}));
    EXPECT_EQ(s.getAnnotationRef_List().size(), 1u);

    // An identifier of another kind: reset, then refused; what follows it is unchanged.
    s.setName("kept", true);
    // "Plate:1" does not match the screen pattern. The ID is removed before the check fails, and
    // the name set just before is untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<Screen ID=\"Plate:1\"/>", true); }),
              "Invalid value Plate:1 with pattern (urn:lsid:([\\w\\-\\.]+\\.[\\w\\-\\.]+)+:Screen:\\S+)|(Screen:\\S+)");
    EXPECT_FALSE(s.hasID());
    EXPECT_EQ(s.getName(), "kept");

    // Without the flag: no identifier needed, the description held stays, the lists empty.
    s.fromXmlString("<Screen Type=\"t\"/>", false);
    EXPECT_FALSE(s.hasID());
    EXPECT_FALSE(s.hasName());
    EXPECT_EQ(s.getType(), "t");
    EXPECT_EQ(s.getDescription()->get(), "first");
    EXPECT_TRUE(s.getReagent_List().empty());
    EXPECT_TRUE(s.getPlateRef_List().empty());
    EXPECT_TRUE(s.getAnnotationRef_List().empty());

    // A wrong root is refused whatever the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Plate/>", false); }),
              "Failed to parse XML in Screen: root element should be Screen but is Plate");
    // An unclosed element gives only the "Failed to parse XML in Screen: " prefix. The rest comes
    // from the parser.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Screen>", false); }).rfind("Failed to parse XML in Screen: ", 0),
              0u);
}

// The screen's nested plate reference: written form, XML reading with its own pattern, and JSON
// reading with the generic one.
TEST(Screens, PlateReference) {
    Screen::InlinePlateRef r;
    // Without the flag, a reference without ID is written as a bare self-closing element.
    EXPECT_EQ(r.toXmlString(false), kDecl + "<PlateRef />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }), "Attribut ID in InlinePlateRef is required");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<PlateRef/>", true); }),
              "Attribut ID in InlinePlateRef is required");
    // The message calls the class "Screen::PlateRef", with the XML name rather than the type name.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<Plate ID=\"Plate:1\"/>", true); }),
              "Failed to parse XML in Screen::PlateRef: root element should be PlateRef but is Plate");
    // An empty text has no document element, and the refusal says so.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("", true); }),
              "Failed to parse XML in Screen::PlateRef: No document element found");
    // Asking for the absent ID throws.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.getID(); }), "ID has no value");

    r.fromXmlString("<PlateRef ID=\"Plate:4\"/>", true);
    EXPECT_EQ(r.toXmlString(true), kDecl + "<PlateRef ID=\"Plate:4\" />\n");
    // An identifier of another kind: refused by the plate identifier's own pattern, and the
    // reference is left without one; stored unchecked without the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<PlateRef ID=\"Annotation:1\"/>", true); }),
              "Invalid value Annotation:1 with pattern " + kPlatePattern);
    // As with the screen, a present but invalid ID is removed before the refusal.
    EXPECT_FALSE(r.hasID());
    // Without the flag, the ID of another kind is stored as it is.
    r.fromXmlString("<PlateRef ID=\"Annotation:1\"/>", false);
    EXPECT_EQ(r.getID()->get(), "Annotation:1");

    // JSON: only the generic identifier pattern is checked; null and other values read nothing.
    r.fromJsonString(R"({"ID":"Annotation:2"})", true);
    EXPECT_EQ(r.getID()->get(), "Annotation:2");
    r.fromJsonString(R"({"ID":"Plate:5"})", true);
    // null, an array, a number, a null ID and an empty object each leave the ID as it was. Only a
    // present ID replaces it.
    for (const char* text : {"null", "[1]", "3", R"({"ID":null})", "{}"}) {
        r.fromJsonString(text, true);
        EXPECT_EQ(r.getID()->get(), "Plate:5") << text;
    }
    // Broken JSON gives a message starting "Failed to parse JSON in Screen::PlateRef: ".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("{", true); }).rfind("Failed to parse JSON in Screen::PlateRef: ", 0),
              0u);
    // "no id" fails the generic LSID_Type pattern. Unlike the XML read, the ID held is kept, as
    // the next check shows.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromJsonString(R"({"ID":"no id"})", true); })
                  .rfind("Invalid LSID_Type value no id with pattern ", 0),
              0u);
    EXPECT_EQ(r.getID()->get(), "Plate:5");
}

// The screen's JSON: every attribute, short forms, null and absent keys, non-objects, and the
// order in which members are read.
TEST(Screens, Json) {
    Screen s;
    s.fromJsonString(R"({"ID":"Screen:1","Name":"n","ProtocolIdentifier":"pi","ProtocolDescription":"pd",
                         "ReagentSetDescription":"rd","ReagentSetIdentifier":"rs","Type":"t","Description":"d <x>",
                         "Reagent":[{"ID":"Reagent:1","Annotation":"a"}],
                         "Plate":["Plate/7","na","Plate:3"],"PlateRef":[{"ID":"Plate:8"}],
                         "Annotation":"x/A","AnnotationRef":[{"ID":"Annotation:B"}]})",
                     true);
    EXPECT_EQ(s.getID()->get(), "Screen:1");
    // The six texts are concatenated into one check: "n" + "pi" + "pd" + "rd" + "rs" + "t" =
    // "npipdrdrst".
    EXPECT_EQ(s.getName() + s.getProtocolIdentifier() + s.getProtocolDescription() + s.getReagentSetDescription() +
                  s.getReagentSetIdentifier() + s.getType(),
              "npipdrdrst");
    EXPECT_EQ(s.getDescription()->get(), "d <x>");
    ASSERT_EQ(ids(s.getReagent_List()), (Names{"Reagent:1"}));
    // The nested reagent reads its own short form: "a" has no "/" and gives "Annotation:a".
    EXPECT_EQ(ids(s.getReagent_List()[0]->getAnnotationRef_List()), (Names{"Annotation:a"}));
    // Short-form items first; the text after the first "/" or the whole text.
    EXPECT_EQ(ids(s.getPlateRef_List()), (Names{"Plate:7", "Plate:Plate:3", "Plate:8"}));
    EXPECT_EQ(ids(s.getAnnotationRef_List()), (Names{"Annotation:A", "Annotation:B"}));

    // A null list: emptied; absent or null singles are kept; the description keeps non-texts
    // as their JSON text.
    s.fromJsonString(R"({"PlateRef":null,"Name":null,"Description":12})", true);
    EXPECT_TRUE(s.getPlateRef_List().empty());
    EXPECT_TRUE(s.getReagent_List().empty());
    EXPECT_EQ(s.getName(), "n");
    EXPECT_EQ(s.getDescription()->get(), "12");
    // An object becomes its compact JSON text. The escaped character comes back as its UTF-8
    // bytes.
    s.fromJsonString(R"({"Description":{"a":[1,true,"\u00e9"]}})", true);
    EXPECT_EQ(s.getDescription()->get(), "{\"a\":[1,true,\"\xc3\xa9\"]}");

    // Not an object: the lists are emptied, nothing else changes.
    for (const char* text : {"[1,2]", "5", "null", "\"Screen:9\""}) {
        // Each round refills all three lists, so every input is shown to empty each of them.
        s.setPlateRef_List({std::make_shared<Screen::InlinePlateRef>()}, true);
        s.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true);
        s.addToReagent_List(std::make_shared<Reagent>(), true);
        // Each input leaves the ID from the first read.
        s.fromJsonString(text, true);
        EXPECT_TRUE(s.getPlateRef_List().empty() && s.getAnnotationRef_List().empty() && s.getReagent_List().empty()) << text;
        EXPECT_EQ(s.getID()->get(), "Screen:1") << text;
    }

    // A name that is no text fails after the identifier was read, before any list is emptied.
    s.addToReagent_List(std::make_shared<Reagent>(), true);
    // The ID is assigned before Name fails, and the reagent list keeps its one item, so lists are
    // read after the single members.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"ID":"Screen:9","Name":5,"Reagent":[]})", true); }),
              typeError("type must be string, but is number"));
    EXPECT_EQ(s.getID()->get(), "Screen:9");
    EXPECT_EQ(s.getReagent_List().size(), 1u);
    // A number inside the Plate short-form array raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"Plate":["Plate:1",5]})", true); }),
              typeError("type must be string, but is number"));
    // No required attribute in JSON, even validating.
    Screen empty;
    // JSON never checks for required members, so an empty object is accepted under the flag and
    // the ID stays absent.
    empty.fromJsonString("{}", true);
    EXPECT_FALSE(empty.hasID());
    // Broken JSON gives a message starting "Failed to parse JSON in Screen: ".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); }).rfind("Failed to parse JSON in Screen: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Plate

TEST(Plates, ExactXmlAndDefaults) {
    // The plate's written form: unit defaults, attribute order, float formatting, a naming
    // convention stored unchecked, and wells not bounded by rows or columns.
    Plate p;
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Plate />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in Plate is required");
    p.setID(value<PlateID_Type>("Plate:1"), true);
    // The validating write adds both unit defaults, "reference frame", even though neither origin
    // is set.
    EXPECT_EQ(p.toXmlString(true),
              kDecl + "<Plate ID=\"Plate:1\" WellOriginXUnit=\"reference frame\" WellOriginYUnit=\"reference frame\" />\n");
    // Without the flag no defaults are added.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Plate ID=\"Plate:1\" />\n");
    p.setWellOriginX(1.5f, true);
    // Setting the X unit replaces only the X default; the Y default is still written.
    p.setWellOriginXUnit(value<UnitsLength_Type>("mm"), true);
    EXPECT_EQ(p.toXmlString(true), kDecl +
                                       "<Plate ID=\"Plate:1\" WellOriginX=\"1.5\" WellOriginXUnit=\"mm\" "
                                       "WellOriginYUnit=\"reference frame\" />\n");

    // Every member, set in another order than written; origins in six significant digits.
    auto acquisition = ref<PlateAcquisition, PlateAcquisitionID_Type>("PlateAcquisition:1");
    // The acquisition and the annotation are added first but written last, after the description
    // and the wells.
    p.addToPlateAcquisition_List(acquisition, true);
    p.addToAnnotationRef_List(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    p.setWell_List({well("Well:1", 0, 1)}, true);
    p.setDescription(description<Plate::InlineDescription>("96 wells"), true);
    p.setFieldIndex(value<NonNegativeInt_Type>(0), true);
    p.setColumns(value<PositiveInt_Type>(3), true);
    p.setRows(value<PositiveInt_Type>(2), true);
    // "µm" is an accepted UnitsLength_Type value and is written as it is.
    p.setWellOriginYUnit(value<UnitsLength_Type>("µm"), true);
    // 10000000 is written as "1e+07" and 0.123456789 as "0.123457", both with six significant
    // digits.
    p.setWellOriginY(10000000.0f, true);
    p.setWellOriginX(0.123456789f, true);
    auto stored = std::make_shared<NamingConvention_Type>();
    stored->set("Letter", false);  // stored unchecked, and written as it is
    p.setRowNamingConvention(stored, true);
    // "number" is an allowed value and passes the check.
    p.setColumnNamingConvention(value<NamingConvention_Type>("number"), true);
    p.setExternalIdentifier("ext", true);
    // An empty Status is still written, as Status="".
    p.setStatus("", true);
    p.setName("screen plate", true);
    // The nested well gets its Color="-1" default because the validating flag reaches the
    // children.
    const std::string expected = kDecl +
                                 "<Plate ID=\"Plate:1\" Name=\"screen plate\" Status=\"\" ExternalIdentifier=\"ext\" "
                                 "ColumnNamingConvention=\"number\" RowNamingConvention=\"Letter\" WellOriginX=\"0.123457\" "
                                 "WellOriginXUnit=\"mm\" WellOriginY=\"1e+07\" WellOriginYUnit=\"µm\" Rows=\"2\" Columns=\"3\" "
                                 "FieldIndex=\"0\">\n"
                                 "  <Description>96 wells</Description>\n"
                                 "  <Well ID=\"Well:1\" Column=\"0\" Row=\"1\" Color=\"-1\" />\n"
                                 "  <AnnotationRef ID=\"Annotation:1\" />\n"
                                 "  <PlateAcquisition ID=\"PlateAcquisition:1\" />\n"
                                 "</Plate>\n";
    EXPECT_EQ(p.toXmlString(true), expected);
    // The naming convention stored unchecked fails when read back validating.
    Plate back;
    // The validated read refuses the stored "Letter".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(expected, true); }),
              "Invalid NamingConvention_Type value: Letter");
    // Read without the flag, the value is kept. A validating write writes it again without
    // checking it, so the text comes out identical.
    back.fromXmlString(expected, false);
    EXPECT_EQ(back.toXmlString(true), expected);
    // EXPECT_FLOAT_EQ compares with the six-digit value, which is all the text holds.
    EXPECT_FLOAT_EQ(back.getWellOriginX(), 0.123457f);
    EXPECT_EQ(back.getRows()->get(), 2);

    // Rows and columns bound nothing: ten wells on a plate of two by three.
    p.clearWell_List();
    // Ten wells at columns 0 to 9 in row 7, on a plate declared as 2 rows by 3 columns.
    for (int i = 0; i < 10; ++i) p.addToWell_List(well("Well:" + std::to_string(i), i, 7), true);
    // "Letter" is replaced by a valid value so that the validated read below passes.
    p.setRowNamingConvention(value<NamingConvention_Type>("letter"), true);
    back.fromXmlString(p.toXmlString(true), true);
    EXPECT_EQ(back.getWell_List().size(), 10u);
    EXPECT_EQ(back.getWell_List()[9]->getColumn()->get(), 9);
    // Status is free text without allowed values.
    EXPECT_TRUE(Plate::getStatusAllowedValues().empty());
}

// Reading a plate from XML: failures part way through the attributes, the flag on numbers, and
// children in any order.
TEST(Plates, XmlReading) {
    Plate p;
    p.setColumns(value<PositiveInt_Type>(5), true);
    p.setFieldIndex(value<NonNegativeInt_Type>(1), true);
    p.setStatus("old", true);
    p.setDescription(description<Plate::InlineDescription>("keep"), true);
    p.addToWell_List(well("Well:1", 0, 0), true);
    // Rows of 0 refused: the members before it hold the element's values, those after their own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // Attributes are read in the order written. ID, Name and WellOriginX take the
                  // element's values, and the absent Status and unit are removed. Rows=0 is then
                  // refused, so Columns and FieldIndex keep 5 and 1, and the children are never
                  // reached.
                  p.fromXmlString("<Plate ID=\"Plate:2\" Name=\"n\" WellOriginX=\"2\" Rows=\"0\" Columns=\"7\"/>", true);
              }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    EXPECT_EQ(p.getID()->get(), "Plate:2");
    EXPECT_EQ(p.getName(), "n");
    EXPECT_FALSE(p.hasStatus());
    EXPECT_EQ(p.getWellOriginX(), 2.0f);
    EXPECT_FALSE(p.hasWellOriginXUnit());  // defaults are only written
    EXPECT_FALSE(p.hasRows());
    EXPECT_EQ(p.getColumns()->get(), 5);
    EXPECT_EQ(p.getFieldIndex()->get(), 1);
    EXPECT_EQ(p.getDescription()->get(), "keep");
    EXPECT_EQ(p.getWell_List().size(), 1u);
    // Without the flag, Rows=0 is stored.
    p.fromXmlString("<Plate Rows=\"0\"/>", false);
    EXPECT_EQ(p.getRows()->get(), 0);

    // FieldIndex 0 passes either way, -1 only without the flag; numbers without digits fail
    // whatever the flag.
    for (bool validate : {false, true}) {
        // FieldIndex 0 is accepted with and without the flag.
        p.fromXmlString("<Plate ID=\"Plate:1\" FieldIndex=\"0\"/>", validate);
        EXPECT_EQ(p.getFieldIndex()->get(), 0);
        // Texts without digits fail in std::stof or std::stoi with "stof" or "stoi", before any
        // flag applies.
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Plate ID=\"Plate:1\" WellOriginY=\"far\"/>", validate); }), "stof");
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Plate ID=\"Plate:1\" Columns=\"many\"/>", validate); }), "stoi");
    }
    // Only the message's start is pinned. A negative index is refused while validating.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Plate ID=\"Plate:1\" FieldIndex=\"-1\"/>", true); })
                  .rfind("Invalid NonNegativeInt_Type value -1", 0),
              0u);
    // Without the flag, -1 is stored as it is.
    p.fromXmlString("<Plate FieldIndex=\"-1\"/>", false);
    EXPECT_EQ(p.getFieldIndex()->get(), -1);
    // "furlong" is not an allowed length unit.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { p.fromXmlString("<Plate ID=\"Plate:1\" WellOriginYUnit=\"furlong\"/>", true); }),
              "Invalid UnitsLength_Type value: furlong");

    // Children read by element name whatever their order; a second reading without
    // description or wells keeps the description and empties the wells.
    p.fromXmlString("<Plate ID=\"Plate:3\"><PlateAcquisition ID=\"PlateAcquisition:1\"/><AnnotationRef ID=\"Annotation:1\"/>"
                    "<Well ID=\"Well:1\" Column=\"1\" Row=\"2\"/><Description>d</Description></Plate>",
                    true);
    // Written back without the flag, the children are in the usual grouping and the well has no
    // Color default.
    EXPECT_EQ(p.toXmlString(false), kDecl +
                                        "<Plate ID=\"Plate:3\">\n  <Description>d</Description>\n"
                                        "  <Well ID=\"Well:1\" Column=\"1\" Row=\"2\" />\n  <AnnotationRef ID=\"Annotation:1\" />\n"
                                        "  <PlateAcquisition ID=\"PlateAcquisition:1\" />\n</Plate>\n");
    // A second read without description or wells keeps the description "d", empties the wells and
    // the acquisitions, and replaces the annotations.
    p.fromXmlString("<Plate ID=\"Plate:3\"><AnnotationRef ID=\"Annotation:2\"/></Plate>", true);
    EXPECT_EQ(p.getDescription()->get(), "d");
    EXPECT_TRUE(p.getWell_List().empty());
    EXPECT_TRUE(p.getPlateAcquisition_List().empty());
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:2"}));

    // A missing ID is refused before any change, so "Plate:3" stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Plate/>", true); }), "Attribut ID in Plate is required");
    EXPECT_EQ(p.getID()->get(), "Plate:3");
    // A wrong root is refused even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString("<Well/>", false); }),
              "Failed to parse XML in Plate: root element should be Plate but is Well");
}

// The plate's JSON: every member, a boolean number, object-valued lists, non-objects, and type and
// value failures.
TEST(Plates, Json) {
    Plate p;
    // WellOriginY true becomes 1. "na" is skipped and "x/ann-1" gives "Annotation:ann-1" ahead of
    // the full reference.
    p.fromJsonString(R"({"ID":"Plate:1","Name":"n","Status":"s","ExternalIdentifier":"e","ColumnNamingConvention":"letter",
                         "RowNamingConvention":"number","WellOriginX":1.5,"WellOriginXUnit":"mm","WellOriginY":true,
                         "WellOriginYUnit":"nm","Rows":2,"Columns":3,"FieldIndex":0,"Description":"d",
                         "Well":[{"ID":"Well:1","Column":0,"Row":0}],"Annotation":["na","x/ann-1"],
                         "AnnotationRef":[{"ID":"Annotation:2"}],"PlateAcquisition":[{"ID":"PlateAcquisition:1"}]})",
                     true);
    // The validating write adds Color="-1" to the well read from JSON.
    EXPECT_EQ(p.toXmlString(true), kDecl +
                                       "<Plate ID=\"Plate:1\" Name=\"n\" Status=\"s\" ExternalIdentifier=\"e\" "
                                       "ColumnNamingConvention=\"letter\" RowNamingConvention=\"number\" WellOriginX=\"1.5\" "
                                       "WellOriginXUnit=\"mm\" WellOriginY=\"1\" WellOriginYUnit=\"nm\" Rows=\"2\" Columns=\"3\" "
                                       "FieldIndex=\"0\">\n  <Description>d</Description>\n"
                                       "  <Well ID=\"Well:1\" Column=\"0\" Row=\"0\" Color=\"-1\" />\n"
                                       "  <AnnotationRef ID=\"Annotation:ann-1\" />\n  <AnnotationRef ID=\"Annotation:2\" />\n"
                                       "  <PlateAcquisition ID=\"PlateAcquisition:1\" />\n</Plate>\n");

    // A single text is a list of one; an object's member values are its items, in key order.
    p.fromJsonString(R"({"Annotation":"ann-1","Well":{"b":{"ID":"Well:2"},"a":{"ID":"Well:1"}}})", true);
    EXPECT_EQ(ids(p.getAnnotationRef_List()), (Names{"Annotation:ann-1"}));
    EXPECT_EQ(ids(p.getWell_List()), (Names{"Well:1", "Well:2"}));
    // The absent PlateAcquisition key empties its list, while the absent Name is kept.
    EXPECT_TRUE(p.getPlateAcquisition_List().empty());
    EXPECT_EQ(p.getName(), "n");

    // Not an object: the lists are emptied, nothing else changes.
    p.fromJsonString("[]", true);
    EXPECT_TRUE(p.getWell_List().empty() && p.getAnnotationRef_List().empty());
    EXPECT_EQ(p.getID()->get(), "Plate:1");
    EXPECT_EQ(p.getDescription()->get(), "d");

    // Type errors and value checks of the members pass through; the member keeps its value.
    EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(R"({"Name":5})", true); }), typeError("type must be string, but is number"));
    EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(R"({"WellOriginX":"1"})", true); }),
              typeError("type must be number, but is string"));
    // "Letter" is refused by the validating JSON read, and the member keeps "number".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"RowNamingConvention":"Letter"})", true); }),
              "Invalid NamingConvention_Type value: Letter");
    EXPECT_EQ(p.getRowNamingConvention()->get(), "number");
    // Rows 0 is refused with the flag and the member keeps 2; without the flag the 0 is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"Rows":0})", true); }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    EXPECT_EQ(p.getRows()->get(), 2);
    p.fromJsonString(R"({"Rows":0})", false);
    EXPECT_EQ(p.getRows()->get(), 0);
    // An empty text is not JSON, and the message names Plate.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromJsonString("", true); }).rfind("Failed to parse JSON in Plate: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Well

TEST(Wells, ExactXmlAndRequiredOrder) {
    // The well's written form: required attributes in order, the Color default, an unchecked
    // column and full attribute and child order.
    Well w;
    EXPECT_EQ(w.toXmlString(false), kDecl + "<Well />\n");
    // Required attributes in member order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.toXmlString(true); }), "Attribut ID in Well is required");
    w.setID(value<WellID_Type>("Well:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.toXmlString(true); }), "Attribut Column in Well is required");
    w.setColumn(value<NonNegativeInt_Type>(0), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.toXmlString(true); }), "Attribut Row in Well is required");
    w.setRow(value<NonNegativeInt_Type>(0), true);

    // The colour's default is written when validating, and reads back as present.
    const std::string validated = w.toXmlString(true);
    // Only the validating write adds Color="-1", as the last attribute.
    EXPECT_EQ(validated, kDecl + "<Well ID=\"Well:1\" Column=\"0\" Row=\"0\" Color=\"-1\" />\n");
    EXPECT_EQ(w.toXmlString(false), kDecl + "<Well ID=\"Well:1\" Column=\"0\" Row=\"0\" />\n");
    Well back;
    // A default written into the text is present after reading: Color reads back as -1.
    back.fromXmlString(validated, true);
    EXPECT_EQ(back.getColor()->get(), -1);
    // Read from the text without defaults, the well has no Color. Reading does not fill defaults
    // in.
    back.fromXmlString(w.toXmlString(false), true);
    EXPECT_FALSE(back.hasColor());

    // Every member; a column stored unchecked is written as it is.
    auto column = std::make_shared<NonNegativeInt_Type>();
    // The -1 is stored unchecked in the column object.
    column->set(-1, false);
    // The validating setter accepts the object as it is. The -1 inside is not checked again.
    w.setColumn(column, true);
    w.addToAnnotationRef_List(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    w.setReagentRef(ref<ReagentRef, ReagentID_Type>("Reagent:1"), true);
    // The null well sample is skipped when writing.
    w.setWellSample_List({wellSample("WellSample:1", 2), nullptr}, true);
    w.setColor(value<Color_Type>(255), true);
    w.setType("control", true);
    w.setExternalIdentifier("B2", true);
    // An empty ExternalDescription is written, since it is set.
    w.setExternalDescription("", true);
    // Attributes run ID, Column, Row, ExternalDescription, ExternalIdentifier, Type, Color;
    // children run WellSample, ReagentRef, AnnotationRef.
    const std::string full = kDecl +
                             "<Well ID=\"Well:1\" Column=\"-1\" Row=\"0\" ExternalDescription=\"\" ExternalIdentifier=\"B2\" "
                             "Type=\"control\" Color=\"255\">\n"
                             "  <WellSample ID=\"WellSample:1\" Index=\"2\" />\n"
                             "  <ReagentRef ID=\"Reagent:1\" />\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</Well>\n";
    EXPECT_EQ(w.toXmlString(false), full);
    // Reading with the flag refuses the -1 column.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(full, true); })
                  .rfind("Invalid NonNegativeInt_Type value -1", 0),
              0u);
    // Without the flag, the text reads back and writes out unchanged.
    back.fromXmlString(full, false);
    EXPECT_EQ(back.toXmlString(false), full);
    // An absent reagent reference throws on access.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { Well().getReagentRef(); }), "ReagentRef has no value");
    // ExternalDescription is free text without allowed values.
    EXPECT_TRUE(Well::getExternalDescriptionAllowedValues().empty());
}

// Reading a well from XML: interleaved children, a missing required attribute, absent members, and
// the flag on values and identifiers.
TEST(Wells, XmlReading) {
    Well w;
    // Interleaved children and two reagent references: the lists in their own document
    // order, the first reference; written back grouped.
    w.fromXmlString("<Well ID=\"Well:2\" Column=\"3\" Row=\"4\" Type=\"t\" Color=\"7\"><AnnotationRef ID=\"Annotation:1\"/>"
                    "<WellSample ID=\"WellSample:1\" Index=\"0\"/><ReagentRef ID=\"Reagent:1\"/><AnnotationRef ID=\"Annotation:2\"/>"
                    "<ReagentRef ID=\"Reagent:2\"/><WellSample ID=\"WellSample:2\" Index=\"1\"/></Well>",
                    true);
    // Of the two reagent references only the first, Reagent:1, is kept.
    EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:1");
    // The validating write adds the position unit defaults to each nested well sample.
    EXPECT_EQ(w.toXmlString(true), kDecl +
                                       "<Well ID=\"Well:2\" Column=\"3\" Row=\"4\" Type=\"t\" Color=\"7\">\n"
                                       "  <WellSample ID=\"WellSample:1\" PositionXUnit=\"reference frame\" "
                                       "PositionYUnit=\"reference frame\" Index=\"0\" />\n"
                                       "  <WellSample ID=\"WellSample:2\" PositionXUnit=\"reference frame\" "
                                       "PositionYUnit=\"reference frame\" Index=\"1\" />\n"
                                       "  <ReagentRef ID=\"Reagent:1\" />\n"
                                       "  <AnnotationRef ID=\"Annotation:1\" />\n  <AnnotationRef ID=\"Annotation:2\" />\n"
                                       "</Well>\n");

    // Without Column, validating: the identifier has been replaced, the rest is as it was.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.fromXmlString("<Well ID=\"Well:3\" Row=\"1\"/>", true); }),
              "Attribut Column in Well is required");
    // The ID is replaced, then the missing Column is refused. Column, Row, Type, the samples and
    // the annotations keep their earlier values.
    EXPECT_EQ(w.getID()->get(), "Well:3");
    EXPECT_EQ(w.getColumn()->get(), 3);
    EXPECT_EQ(w.getRow()->get(), 4);
    EXPECT_EQ(w.getType(), "t");
    EXPECT_EQ(w.getWellSample_List().size(), 2u);
    EXPECT_EQ(w.getAnnotationRef_List().size(), 2u);

    // Attributes that are absent are removed; an absent reagent reference is kept.
    w.fromXmlString("<Well ID=\"Well:3\" Column=\"0\" Row=\"0\"/>", true);
    EXPECT_FALSE(w.hasColor());
    EXPECT_FALSE(w.hasType());
    EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:1");
    EXPECT_TRUE(w.getWellSample_List().empty());

    // Column and row of 0 pass; -1 only without the flag; an identifier of another kind is
    // refused in XML but passes the generic check of JSON.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.fromXmlString("<Well ID=\"Well:3\" Column=\"0\" Row=\"-1\"/>", true); })
                  .rfind("Invalid NonNegativeInt_Type value -1", 0),
              0u);
    EXPECT_FALSE(w.hasRow());
    // Without the flag, -1 is stored.
    w.fromXmlString("<Well Column=\"0\" Row=\"-1\"/>", false);
    EXPECT_EQ(w.getRow()->get(), -1);
    // "red" fails in std::stoi whatever the flag.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { w.fromXmlString("<Well Color=\"red\"/>", false); }), "stoi");
    // "Plate:1" fails the well's own pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.fromXmlString("<Well ID=\"Plate:1\"/>", true); })
                  .rfind("Invalid value Plate:1 with pattern ", 0),
              0u);
    // In JSON only the generic pattern is checked, so the plate identifier is accepted as a well
    // ID.
    w.fromJsonString(R"({"ID":"Plate:1"})", true);
    EXPECT_EQ(w.getID()->get(), "Plate:1");
    // A wrong root is refused even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { w.fromXmlString("<WellSample/>", false); }),
              "Failed to parse XML in Well: root element should be Well but is WellSample");
}

// The well's JSON: the reagent's short form, its priority, every attribute, lists and non-objects,
// and failures.
TEST(Wells, Json) {
    Well w;
    // The reagent's short form: "na" names none, the text after the first "/" or the whole text.
    w.fromJsonString(R"({"Reagent":"na"})", true);
    EXPECT_FALSE(w.hasReagentRef());
    // The reference is reset before each read, so each text is shown to create one. "plate/R7" and
    // "R7" both give "Reagent:R7".
    for (const char* text : {R"({"Reagent":"plate/R7"})", R"({"Reagent":"R7"})"}) {
        w.resetReagentRef();
        w.fromJsonString(text, true);
        EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:R7") << text;
    }
    // With both keys present, the full ReagentRef wins over the short form.
    w.fromJsonString(R"({"Reagent":"R8","ReagentRef":{"ID":"Reagent:9"}})", true);
    EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:9");
    // The reagent's short form accepts only a single text; an array raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { w.fromJsonString(R"({"Reagent":["R8"]})", true); }),
              typeError("type must be string, but is array"));

    // A negative Color is accepted as an int and written as it is.
    w.fromJsonString(R"({"ID":"Well:1","Column":0,"Row":1,"ExternalDescription":"ed","ExternalIdentifier":"ei","Type":"t",
                         "Color":-16776961,"WellSample":[{"ID":"WellSample:1","Index":0}],
                         "Annotation":["na","x/A1"],"AnnotationRef":[{"ID":"Annotation:2"}]})",
                     true);
    // The reference from the earlier read, Reagent:9, is written even though this object names
    // none.
    EXPECT_EQ(w.toXmlString(false), kDecl +
                                        "<Well ID=\"Well:1\" Column=\"0\" Row=\"1\" ExternalDescription=\"ed\" "
                                        "ExternalIdentifier=\"ei\" Type=\"t\" Color=\"-16776961\">\n"
                                        "  <WellSample ID=\"WellSample:1\" Index=\"0\" />\n  <ReagentRef ID=\"Reagent:9\" />\n"
                                        "  <AnnotationRef ID=\"Annotation:A1\" />\n  <AnnotationRef ID=\"Annotation:2\" />\n"
                                        "</Well>\n");

    // An object without the lists empties them and keeps the reference; so does a non-object.
    w.fromJsonString(R"({"Type":"u"})", true);
    EXPECT_TRUE(w.getWellSample_List().empty() && w.getAnnotationRef_List().empty());
    EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:9");
    w.addToWellSample_List(wellSample("WellSample:1", 0), true);
    // An array empties the sample list and keeps Type and Color.
    w.fromJsonString("[]", true);
    EXPECT_TRUE(w.getWellSample_List().empty());
    EXPECT_EQ(w.getType(), "u");
    EXPECT_EQ(w.getColor()->get(), -16776961);

    // Column -1 is refused with the flag and the column keeps 0.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { w.fromJsonString(R"({"Column":-1})", true); })
                  .rfind("Invalid NonNegativeInt_Type value -1", 0),
              0u);
    EXPECT_EQ(w.getColumn()->get(), 0);
    // A number for Type raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { w.fromJsonString(R"({"Type":1})", true); }), typeError("type must be string, but is number"));
    // "{]" is not JSON, and the message names Well.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { w.fromJsonString("{]", true); }).rfind("Failed to parse JSON in Well: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Well sample

TEST(WellSamples, ExactXml) {
    // The well sample's written form: required attributes, position unit defaults, float
    // formatting and the image reference.
    WellSample s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<WellSample />\n");
    // ID is required first, then Index.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in WellSample is required");
    s.setID(value<WellSampleID_Type>("WellSample:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut Index in WellSample is required");
    s.setIndex(value<NonNegativeInt_Type>(0), true);
    // The validating write adds both position units, "reference frame", before Index, which is the
    // last attribute.
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<WellSample ID=\"WellSample:1\" PositionXUnit=\"reference frame\" "
                                       "PositionYUnit=\"reference frame\" Index=\"0\" />\n");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<WellSample ID=\"WellSample:1\" Index=\"0\" />\n");

    // Positions in six significant digits; the unit's default is independent of the position.
    s.setPositionXUnit(value<UnitsLength_Type>("mm"), true);
    // Positions and their written text, all in six significant digits.
    const std::pair<float, const char*> positions[] = {{1.5f, "1.5"}, {0.123456789f, "0.123457"}, {10000000.0f, "1e+07"}};
    for (const auto& [x, text] : positions) {
        s.setPositionX(x, true);
        EXPECT_EQ(s.toXmlString(true), kDecl + "<WellSample ID=\"WellSample:1\" PositionX=\"" + text +
                                           "\" PositionXUnit=\"mm\" PositionYUnit=\"reference frame\" Index=\"0\" />\n");
    }

    // An image reference without identifier is refused in its own words.
    s.setImageRef(std::make_shared<ImageRef>(), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut ID in ImageRef is required");
    s.setImageRef(ref<ImageRef, ImageID_Type>("Image:1"), true);
    // Timepoint is free text and is not parsed as a time.
    s.setTimepoint("not a time", true);
    // A negative position is accepted.
    s.setPositionY(-2, true);
    s.setPositionYUnit(value<UnitsLength_Type>("nm"), true);
    // Attributes run ID, PositionX, PositionXUnit, PositionY, PositionYUnit, Timepoint, Index,
    // followed by the image reference child.
    const std::string full = kDecl +
                             "<WellSample ID=\"WellSample:1\" PositionX=\"1e+07\" PositionXUnit=\"mm\" PositionY=\"-2\" "
                             "PositionYUnit=\"nm\" Timepoint=\"not a time\" Index=\"0\">\n"
                             "  <ImageRef ID=\"Image:1\" />\n</WellSample>\n";
    EXPECT_EQ(s.toXmlString(true), full);
    WellSample back;
    // The full text reads back under the flag and writes out unchanged.
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    EXPECT_TRUE(WellSample::getTimepointAllowedValues().empty());
    // An absent Timepoint throws on access.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { WellSample().getTimepoint(); }), "Timepoint has no value");
}

// Reading a well sample from XML: a missing index, values refused by the flag, number conversion,
// and the image reference child.
TEST(WellSamples, XmlReading) {
    WellSample s;
    s.setIndex(value<NonNegativeInt_Type>(5), true);
    s.setImageRef(ref<ImageRef, ImageID_Type>("Image:1"), true);
    s.setPositionY(9, true);
    s.setTimepoint("t", true);
    // No index, validating: the attributes before it hold the element's values.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<WellSample ID=\"WellSample:2\" PositionX=\"3\"/>", true); }),
              "Attribut Index in WellSample is required");
    // Attributes before Index take the element's values: the ID, PositionX 3, and absent units,
    // PositionY and Timepoint. The refusal at Index keeps 5, and the child is never reached.
    EXPECT_EQ(s.getID()->get(), "WellSample:2");
    EXPECT_EQ(s.getPositionX(), 3.0f);
    EXPECT_FALSE(s.hasPositionXUnit());
    EXPECT_FALSE(s.hasPositionY());
    EXPECT_FALSE(s.hasTimepoint());
    EXPECT_EQ(s.getIndex()->get(), 5);
    EXPECT_EQ(s.getImageRef()->getID()->get(), "Image:1");

    // Index 0 passes; -1 only without the flag. A second reading without an image reference
    // keeps it, while the attributes it lacks become absent.
    s.fromXmlString("<WellSample ID=\"WellSample:2\" Index=\"0\"/>", true);
    EXPECT_EQ(s.getIndex()->get(), 0);
    EXPECT_FALSE(s.hasPositionX());
    EXPECT_EQ(s.getImageRef()->getID()->get(), "Image:1");
    // A present but invalid -1 is refused after the index was removed, while the missing index
    // above was refused with the member untouched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<WellSample ID=\"WellSample:2\" Index=\"-1\"/>", true); })
                  .rfind("Invalid NonNegativeInt_Type value -1", 0),
              0u);
    EXPECT_FALSE(s.hasIndex());
    // Without the flag, -1 is stored.
    s.fromXmlString("<WellSample Index=\"-1\"/>", false);
    EXPECT_EQ(s.getIndex()->get(), -1);
    // "left" fails in std::stof with either flag.
    for (bool validate : {false, true})
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<WellSample ID=\"WellSample:1\" PositionX=\"left\"/>", validate); }),
                  "stof");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The nested image reference without ID is refused in its own words.
                  s.fromXmlString("<WellSample ID=\"WellSample:1\" Index=\"0\"><ImageRef/></WellSample>", true);
              }),
              "Attribut ID in ImageRef is required");
    // A wrong root is refused even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Well/>", false); }),
              "Failed to parse XML in WellSample: root element should be WellSample but is Well");
}

// The well sample's JSON: every attribute, the image's short form and priority, type errors, and
// non-objects.
TEST(WellSamples, Json) {
    WellSample s;
    // "plate/42" gives "Image:42".
    s.fromJsonString(R"({"ID":"WellSample:1","PositionX":1.5,"PositionXUnit":"mm","PositionY":2,"PositionYUnit":"nm",
                         "Timepoint":"t0","Index":3,"Image":"plate/42"})",
                     true);
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<WellSample ID=\"WellSample:1\" PositionX=\"1.5\" PositionXUnit=\"mm\" PositionY=\"2\" "
                                       "PositionYUnit=\"nm\" Timepoint=\"t0\" Index=\"3\">\n  <ImageRef ID=\"Image:42\" />\n"
                                       "</WellSample>\n");

    // The image's short form; with "ImageRef" too, the reference given in full wins.
    const std::pair<const char*, const char*> images[] = {
        {R"({"Image":"na"})", "Image:42"},
        {R"({"Image":"42"})", "Image:42"},
        {R"({"Image":"a/b/c"})", "Image:b/c"},
        {R"({"Image":"a/b","ImageRef":{"ID":"Image:7"}})", "Image:7"},
        {R"({"Image":null,"ImageRef":null})", "Image:7"},
    };
    for (const auto& [text, id] : images) {
        s.fromJsonString(text, true);
        EXPECT_EQ(s.getImageRef()->getID()->get(), id) << text;
    }
    // A number as the image's short form raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"Image":42})", true); }), typeError("type must be string, but is number"));

    // Texts are texts, numbers numbers; null changes nothing.
    s.fromJsonString(R"({"Timepoint":null})", true);
    EXPECT_EQ(s.getTimepoint(), "t0");
    // A number for Timepoint and a string for PositionX raise type errors, and PositionX keeps
    // 1.5.
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"Timepoint":5})", true); }), typeError("type must be string, but is number"));
    EXPECT_EQ(messageOf<TypeError>([&] { s.fromJsonString(R"({"PositionX":"5"})", true); }),
              typeError("type must be number, but is string"));
    EXPECT_EQ(s.getPositionX(), 1.5f);
    // Not an object: nothing changes, nothing is raised; nothing is required.
    for (const char* text : {"[1]", "\"WellSample:9\"", "7"}) s.fromJsonString(text, true);
    EXPECT_EQ(s.getID()->get(), "WellSample:1");
    WellSample other;
    // No Index is required when reading JSON, even validating.
    other.fromJsonString(R"({"ID":"WellSample:2"})", true);
    EXPECT_FALSE(other.hasIndex());
    // Broken JSON gives a message starting "Failed to parse JSON in WellSample: ".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromJsonString("{", true); }).rfind("Failed to parse JSON in WellSample: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Plate acquisition

TEST(PlateAcquisitions, ExactXmlAndReading) {
    // The plate acquisition's written form and XML reading: times as free text, required ID,
    // descriptions and MaximumFieldCount.
    PlateAcquisition a;
    EXPECT_EQ(a.toXmlString(false), kDecl + "<PlateAcquisition />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.toXmlString(true); }),
              "Attribut ID in PlateAcquisition is required");
    a.addToAnnotationRef_List(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    // The null entry between the two references is skipped when writing.
    a.setWellSampleRef_List({ref<WellSampleRef, WellSampleID_Type>("WellSample:1"), nullptr,
                             ref<WellSampleRef, WellSampleID_Type>("WellSample:2")},
                            true);
    a.setDescription(description<PlateAcquisition::InlineDescription>("run 1"), true);
    a.setMaximumFieldCount(value<PositiveInt_Type>(4), true);
    a.setStartTime("2021-01-01T10:00:00", true);
    a.setEndTime("2020", true);  // before the start: never compared
    a.setName("acq", true);
    a.setID(value<PlateAcquisitionID_Type>("PlateAcquisition:1"), true);
    // Attributes run ID, Name, EndTime, StartTime, MaximumFieldCount. There are no defaults, so
    // both flags give this same text.
    const std::string full = kDecl +
                             "<PlateAcquisition ID=\"PlateAcquisition:1\" Name=\"acq\" EndTime=\"2020\" "
                             "StartTime=\"2021-01-01T10:00:00\" MaximumFieldCount=\"4\">\n"
                             "  <Description>run 1</Description>\n"
                             "  <WellSampleRef ID=\"WellSample:1\" />\n  <WellSampleRef ID=\"WellSample:2\" />\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</PlateAcquisition>\n";
    EXPECT_EQ(a.toXmlString(true), full);
    EXPECT_EQ(a.toXmlString(false), full);

    // Times are free texts, the empty one included, with and without the flag.
    for (bool validate : {false, true}) {
        PlateAcquisition t;
        t.setID(value<PlateAcquisitionID_Type>("PlateAcquisition:2"), true);
        // An arbitrary text and an empty text are both accepted as times.
        t.setStartTime("no date at all", validate);
        t.setEndTime("", validate);
        const std::string text = t.toXmlString(validate);
        EXPECT_EQ(text, kDecl + "<PlateAcquisition ID=\"PlateAcquisition:2\" EndTime=\"\" StartTime=\"no date at all\" />\n");
        PlateAcquisition back;
        back.fromXmlString(text, validate);
        EXPECT_EQ(back.getEndTime(), "");
        EXPECT_EQ(back.getStartTime(), "no date at all");
    }

    // Validating, a missing identifier leaves everything as it was; without the flag it empties
    // the identifier. Of two descriptions the first is read; none keeps the one held.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<PlateAcquisition Name=\"x\"><WellSampleRef ID=\"WellSample:3\"/></PlateAcquisition>", true); }),
              "Attribut ID in PlateAcquisition is required");
    EXPECT_EQ(a.toXmlString(true), full);
    // Without the flag, the absent ID and Name are removed, the first description is read, and the
    // reference lists are replaced.
    a.fromXmlString("<PlateAcquisition><Description>one</Description><Description>two</Description>"
                    "<AnnotationRef ID=\"Annotation:5\"/></PlateAcquisition>",
                    false);
    EXPECT_FALSE(a.hasID());
    EXPECT_FALSE(a.hasName());
    EXPECT_EQ(a.getDescription()->get(), "one");
    EXPECT_TRUE(a.getWellSampleRef_List().empty());
    EXPECT_EQ(ids(a.getAnnotationRef_List()), (Names{"Annotation:5"}));
    // An element without description keeps "one".
    a.fromXmlString("<PlateAcquisition/>", false);
    EXPECT_EQ(a.getDescription()->get(), "one");

    // A maximum field count of 0: refused validating (and left absent), kept and written as it is otherwise.
    a.setMaximumFieldCount(value<PositiveInt_Type>(4), true);
    // With the flag, MaximumFieldCount 0 is refused and the member is left absent.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { a.fromXmlString("<PlateAcquisition ID=\"PlateAcquisition:1\" MaximumFieldCount=\"0\"/>", true); }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    EXPECT_FALSE(a.hasMaximumFieldCount());
    // Without the flag, 0 is stored and written as it is.
    a.fromXmlString("<PlateAcquisition MaximumFieldCount=\"0\"/>", false);
    EXPECT_EQ(a.toXmlString(false), kDecl + "<PlateAcquisition MaximumFieldCount=\"0\">\n  <Description>one</Description>\n"
                                            "</PlateAcquisition>\n");
    // A wrong root is refused even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromXmlString("<Plate/>", false); }),
              "Failed to parse XML in PlateAcquisition: root element should be PlateAcquisition but is Plate");
    // The times have no allowed values.
    EXPECT_TRUE(PlateAcquisition::getEndTimeAllowedValues().empty());
    // An absent MaximumFieldCount throws on access.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { PlateAcquisition().getMaximumFieldCount(); }), "MaximumFieldCount has no value");
}

// The plate acquisition's JSON: short forms of well samples, descriptions from other JSON types,
// non-objects and failures.
TEST(PlateAcquisitions, Json) {
    PlateAcquisition a;
    // Description true becomes the text "true". "A1/12" gives 12, "na" is skipped, "7" is taken
    // whole, and "NA" is kept, since only lowercase "na" is skipped.
    a.fromJsonString(R"({"ID":"PlateAcquisition:1","Name":"n","EndTime":"e","StartTime":"s","MaximumFieldCount":2,
                         "Description":true,"WellSample":["A1/12","na","7","NA"],"WellSampleRef":[{"ID":"WellSample:1"}],
                         "Annotation":"x/y/z","AnnotationRef":[{"ID":"Annotation:2"}]})",
                     true);
    // Name, EndTime and StartTime are checked together: "n" + "e" + "s" = "nes".
    EXPECT_EQ(a.getName() + a.getEndTime() + a.getStartTime(), "nes");
    EXPECT_EQ(a.getMaximumFieldCount()->get(), 2);
    EXPECT_EQ(a.getDescription()->get(), "true");
    // Only the exact text "na" names none.
    EXPECT_EQ(ids(a.getWellSampleRef_List()), (Names{"WellSample:12", "WellSample:7", "WellSample:NA", "WellSample:1"}));
    EXPECT_EQ(ids(a.getAnnotationRef_List()), (Names{"Annotation:y/z", "Annotation:2"}));
    // A single text is a list of one, and the absent Annotation key empties that list.
    a.fromJsonString(R"({"WellSample":"A1/12"})", true);
    EXPECT_EQ(ids(a.getWellSampleRef_List()), (Names{"WellSample:12"}));
    EXPECT_TRUE(a.getAnnotationRef_List().empty());

    // No key, an array or a number: the singles stay, both lists are emptied.
    for (const char* text : {"{}", "[{\"ID\":\"PlateAcquisition:2\"}]", "3"}) {
        a.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true);
        a.addToWellSampleRef_List(std::make_shared<WellSampleRef>(), true);
        a.fromJsonString(text, true);
        EXPECT_TRUE(a.getWellSampleRef_List().empty() && a.getAnnotationRef_List().empty()) << text;
        EXPECT_EQ(a.getID()->get(), "PlateAcquisition:1") << text;
        EXPECT_EQ(a.getDescription()->get(), "true") << text;
    }
    // A number for StartTime raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { a.fromJsonString(R"({"StartTime":20200101})", true); }),
              typeError("type must be string, but is number"));
    // MaximumFieldCount 0 is refused and the member keeps 2.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.fromJsonString(R"({"MaximumFieldCount":0})", true); }),
              "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)");
    EXPECT_EQ(a.getMaximumFieldCount()->get(), 2);
    // Broken JSON gives a message starting "Failed to parse JSON in PlateAcquisition: ".
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromJsonString("{", true); }).rfind("Failed to parse JSON in PlateAcquisition: ", 0),
              0u);
}

// ---------------------------------------------------------------------------------------
// Reagent

TEST(Reagents, XmlAndJson) {
    // The reagent's XML and JSON: attribute and child order, free-text identifier, the ID pattern,
    // descriptions and short forms.
    Reagent r;
    EXPECT_EQ(r.toXmlString(false), kDecl + "<Reagent />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }), "Attribut ID in Reagent is required");
    // The null entry in the annotation list is skipped when writing.
    r.setAnnotationRef_List({ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), nullptr}, true);
    r.setDescription(description<Reagent::InlineDescription>("siRNA"), true);
    r.setReagentIdentifier("", true);  // a free text, the empty one included
    r.setName("r1", true);
    r.setID(value<ReagentID_Type>("Reagent:1"), true);
    // The description is written before the annotation, although the sub-element list names
    // AnnotationRef first.
    const std::string full = kDecl +
                             "<Reagent ID=\"Reagent:1\" Name=\"r1\" ReagentIdentifier=\"\">\n  <Description>siRNA</Description>\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n</Reagent>\n";
    EXPECT_EQ(r.toXmlString(true), full);
    Reagent back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    // ReagentIdentifier takes any text. The absent Name is removed, the description is kept and
    // the annotation list is emptied.
    back.fromXmlString("<Reagent ID=\"Reagent:1\" ReagentIdentifier=\"Plate:1 ???\"/>", true);
    EXPECT_EQ(back.getReagentIdentifier(), "Plate:1 ???");
    EXPECT_FALSE(back.hasName());
    EXPECT_EQ(back.getDescription()->get(), "siRNA");
    EXPECT_TRUE(back.getAnnotationRef_List().empty());

    // The identifier is checked by its own pattern; without the flag a missing one empties it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<Reagent ID=\"Plate:1\"/>", true); })
                  .rfind("Invalid value Plate:1 with pattern (urn:lsid:([\\w\\-\\.]+\\.[\\w\\-\\.]+)+:Reagent:\\S+)|(Reagent:\\S+)", 0),
              0u);
    EXPECT_FALSE(back.hasID());
    back.setID(value<ReagentID_Type>("Reagent:2"), true);
    // The missing ID is refused before any change, so "Reagent:2" stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<Reagent Name=\"x\"/>", true); }),
              "Attribut ID in Reagent is required");
    EXPECT_EQ(back.getID()->get(), "Reagent:2");
    // Without the flag, the ID is removed and the first of two descriptions is read.
    back.fromXmlString("<Reagent Name=\"x\"><Description>a</Description><Description>b</Description></Reagent>", false);
    EXPECT_FALSE(back.hasID());
    EXPECT_EQ(back.getDescription()->get(), "a");
    // A wrong root is refused even without the flag.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Screen/>", false); }),
              "Failed to parse XML in Reagent: root element should be Reagent but is Screen");

    // JSON: short-form items first, "na" skipped; a single text is a list of one.
    r.fromJsonString(R"({"Name":"r2","ReagentIdentifier":"ri","Description":"d","Annotation":["12","na","lib/7"],
                         "AnnotationRef":[{"ID":"Annotation:8"}]})",
                     true);
    EXPECT_EQ(r.getName() + r.getReagentIdentifier() + r.getDescription()->get(), "r2rid");
    EXPECT_EQ(ids(r.getAnnotationRef_List()), (Names{"Annotation:12", "Annotation:7", "Annotation:8"}));
    // A single text is a list of one.
    r.fromJsonString(R"({"Annotation":"12"})", true);
    EXPECT_EQ(ids(r.getAnnotationRef_List()), (Names{"Annotation:12"}));
    // An empty object, an array and a number each empty the list. The concatenation "Reagent:1" +
    // "r2" + "ri" + "d" shows that every single member is kept.
    for (const char* text : {"{}", "[]", "1.5"}) {
        r.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true);
        r.fromJsonString(text, true);
        EXPECT_TRUE(r.getAnnotationRef_List().empty()) << text;
        EXPECT_EQ(r.getID()->get() + r.getName() + r.getReagentIdentifier() + r.getDescription()->get(), "Reagent:1r2rid") << text;
    }
    // A boolean for ReagentIdentifier raises a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { r.fromJsonString(R"({"ReagentIdentifier":false})", true); }),
              typeError("type must be string, but is boolean"));
    // "nope" is not JSON, and the message names Reagent.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromJsonString("nope", true); }).rfind("Failed to parse JSON in Reagent: ", 0), 0u);
    EXPECT_TRUE(Reagent::getReagentIdentifierAllowedValues().empty());
}

// ---------------------------------------------------------------------------------------
// Naming convention

TEST(NamingConvention, ValuesAndChecks) {
    // Only "letter" and "number" are allowed, and there is no pattern.
    EXPECT_EQ(Names(NamingConvention_Type::getAllowedValues().begin(), NamingConvention_Type::getAllowedValues().end()),
              (Names{"letter", "number"}));
    EXPECT_EQ(NamingConvention_Type::getPattern(), "");
    NamingConvention_Type n;
    // A new value is the empty text, written bare without a declaration.
    EXPECT_EQ(n.get(), "");
    EXPECT_EQ(n.toXmlString(true), "");
    n.set("letter", true);
    n.set("number", true);
    // Changed case, the empty text, a plural and a leading space are each refused by both set and
    // assignment, and the value stays "number".
    for (const char* text : {"Letter", "", "numbers", " number"}) {
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { n.set(text, true); }),
                  std::string("Invalid NamingConvention_Type value: ") + text);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { n = text; }),
                  std::string("Invalid NamingConvention_Type value: ") + text);
        EXPECT_EQ(n.get(), "number");
    }
    n.set("Letter", false);  // unchecked, and written as it is
    // The unchecked value is written as it is, even by a validating write.
    EXPECT_EQ(n.toXmlString(true), "Letter");
    n = "letter";
    std::ostringstream os;
    // Stream insertion and conversion to std::string both give the bare value: "letter" +
    // "letter".
    os << n;
    EXPECT_EQ(os.str() + std::string(n), "letterletter");

    // The XML text is the value itself, never parsed.
    const std::string markup = "<NamingConvention>letter</NamingConvention>";
    // The whole markup is taken as the value, so the flag refuses it.
    EXPECT_THROW(n.fromXmlString(markup, true), MerivantOVKValidationException);
    // Without the flag, the markup is stored as it stands.
    n.fromXmlString(markup, false);
    EXPECT_EQ(n.get(), markup);

    // JSON: a string through the check, null nothing, other values the type error.
    n.fromJsonString("\"number\"", true);
    n.fromJsonString("null", true);
    EXPECT_EQ(n.get(), "number");
    // Any non-string raises a type error, with or without the flag.
    EXPECT_EQ(messageOf<TypeError>([&] { n.fromJsonString("5", true); }), typeError("type must be string, but is number"));
    EXPECT_EQ(messageOf<TypeError>([&] { n.fromJsonString("{}", false); }), typeError("type must be string, but is object"));
    // "Number" is refused because the check compares exact text.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { n.fromJsonString("\"Number\"", true); }),
              "Invalid NamingConvention_Type value: Number");
    // Both an empty text and a value followed by extra input fail to parse, and "number" stays.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromJsonString("", true); }).rfind("Failed to parse JSON in NamingConvention_Type: ", 0),
              0u);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromJsonString("\"letter\" 1", true); })
                  .rfind("Failed to parse JSON in NamingConvention_Type: ", 0),
              0u);
    EXPECT_EQ(n.get(), "number");
    // fromBase of another simple type gives nullptr.
    EXPECT_EQ(NamingConvention_Type::fromBase(std::make_shared<UnitsLength_Type>()), nullptr);

    // Files: no line break is written, and one read back is part of the value.
    ovktest::TempDir dir;
    // The file holds only the value, with no declaration and no line break.
    n.toXmlFile(dir.file("n"), true);
    EXPECT_EQ(ovktest::readText(dir.file("n")), "number");
    NamingConvention_Type back;
    back.fromXmlFile(dir.file("n"), true);
    EXPECT_EQ(back.get(), "number");
    // The line break becomes part of the value. The flag refuses "letter\n", and without it the
    // value is stored as it is.
    ovktest::writeText(dir.file("newline"), "letter\n");
    EXPECT_THROW(back.fromXmlFile(dir.file("newline"), true), MerivantOVKValidationException);
    back.fromXmlFile(dir.file("newline"), false);
    EXPECT_EQ(back.get(), "letter\n");
    ovktest::writeText(dir.file("json"), "\"letter\"");
    // A JSON file is read like a JSON string.
    back.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(back.get(), "letter");
    // A missing file gives "Failed to open " followed by the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
}

// ---------------------------------------------------------------------------------------
// Description texts: the same behaviour in each of the four classes, under their own names

namespace {

// Runs the same checks on one nested description class D. outer is the enclosing class name used
// in messages: XML messages say "outer::Description", JSON messages "outer::InlineDescription".
template <class D>
void expectDescription(const std::string& outer) {
    SCOPED_TRACE(outer);
    const std::string xmlMsg = "Failed to parse XML in " + outer + "::Description: ";
    const std::string jsonMsg = "Failed to parse JSON in " + outer + "::InlineDescription: ";
    // A description is free text, with no allowed values and an empty pattern.
    EXPECT_TRUE(D::getAllowedValues().empty());
    EXPECT_EQ(D::getPattern(), "");
    D d;
    EXPECT_EQ(d.getTypeName(), "InlineDescription");
    EXPECT_EQ(d.getXMLName(), "Description");
    EXPECT_EQ(d.get(), "");
    // By itself, an empty text gives a start tag and an end tag.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Description></Description>\n");
    d.set("", true);
    // Assignment from a string replaces the text, and conversion to std::string gives it back.
    d = "any text";
    EXPECT_EQ(std::string(d), "any text");

    // Reserved characters are escaped and read back.
    d.set("a & b < c", true);
    const std::string text = d.toXmlString(false);
    // In element text both "&" and "<" are escaped.
    EXPECT_EQ(text, kDecl + "<Description>a &amp; b &lt; c</Description>\n");
    D back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.get(), "a & b < c");

    // The first top-level element of the name, whatever comes first; none changes nothing.
    const std::pair<const char*, const char*> reads[] = {
        {"<Reagent>x</Reagent>", "a & b < c"},
        {"<Other/><Description> spaced </Description>", " spaced "},
        {"<Description>one<b>inner</b>two</Description>", "one"},
        {"<Description><![CDATA[<cdata>]]></Description>", "<cdata>"},
        {"<Description>   </Description>", ""},
        {"<Description>kept</Description>", "kept"},
        {"<Description/>", ""},
    };
    for (const auto& [xml, expected] : reads) {
        back.fromXmlString(xml, true);
        EXPECT_EQ(back.get(), expected) << xml;
    }
    back.set("held", true);
    // The empty text fails with the exact "No document element found" message.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("", true); }), xmlMsg + "No document element found");
    // An unclosed element gives only the message prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Description>", true); }).rfind(xmlMsg, 0), 0u);

    // JSON: a string is the text, null nothing, any other value its compact JSON text.
    const std::pair<const char*, const char*> jsons[] = {
        {"\"j \\\"q\\\"\"", "j \"q\""}, {"null", "j \"q\""}, {"12", "12"}, {"true", "true"},
        {"[1, {\"k\": \"\\u00e9\"}]", "[1,{\"k\":\"\xc3\xa9\"}]"},
    };
    for (const auto& [json, expected] : jsons) {
        back.fromJsonString(json, true);
        EXPECT_EQ(back.get(), expected) << json;
    }
    // An empty text fails to parse and leaves the last text in place.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromJsonString("", true); }).rfind(jsonMsg, 0), 0u);
    EXPECT_EQ(back.get(), "[1,{\"k\":\"\xc3\xa9\"}]");
    // fromBase casts a D back to D and maps null to null.
    EXPECT_EQ(D::fromBase(std::make_shared<D>())->get(), "");
    EXPECT_EQ(D::fromBase(nullptr), nullptr);

    // Files.
    ovktest::TempDir dir;
    // A validating write to a file reads back to the same text.
    d.toXmlFile(dir.file("d.xml"), true);
    back.fromXmlFile(dir.file("d.xml"), true);
    EXPECT_EQ(back.get(), "a & b < c");
    ovktest::writeText(dir.file("d.json"), "\"from file\"");
    back.fromJsonFile(dir.file("d.json"), true);
    EXPECT_EQ(back.get(), "from file");
    // A missing file gives "Failed to open " followed by the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
}

}  // namespace

// Each of the four nested description classes behaves the same under its own enclosing name.
TEST(Descriptions, TextOnlyElements) {
    expectDescription<Screen::InlineDescription>("Screen");
    expectDescription<Plate::InlineDescription>("Plate");
    expectDescription<PlateAcquisition::InlineDescription>("PlateAcquisition");
    expectDescription<Reagent::InlineDescription>("Reagent");
}

// What an enclosing element does with its description: written under "Description" (empty
// and white space in the short form), read from its first child, JSON key kept when absent.
TEST(Descriptions, InEnclosingElements) {
    Reagent r;
    // Two spaces are written in the short form inside the reagent and read back as the empty text.
    r.setDescription(description<Reagent::InlineDescription>("  "), true);
    EXPECT_EQ(r.toXmlString(false), kDecl + "<Reagent>\n  <Description />\n</Reagent>\n");
    r.fromXmlString(r.toXmlString(false), false);
    EXPECT_EQ(r.getDescription()->get(), "");
    auto held = r.getDescription();
    // A null Description and an absent one both keep the very same object held.
    r.fromJsonString(R"({"Description":null})", true);
    EXPECT_EQ(r.getDescription(), held);
    r.fromJsonString("{}", true);
    EXPECT_EQ(r.getDescription(), held);
    r.fromJsonString(R"({"Description":"x & y"})", true);
    EXPECT_NE(r.getDescription(), held);  // a new object replaces the one held
    EXPECT_EQ(r.toXmlString(false), kDecl + "<Reagent>\n  <Description>x &amp; y</Description>\n</Reagent>\n");

    // A JSON read without Description leaves it absent.
    PlateAcquisition a;
    a.fromJsonString(R"({"Name":"n"})", true);
    EXPECT_FALSE(a.hasDescription());
    // CDATA inside the enclosing element gives the literal text "a<b".
    a.fromXmlString("<PlateAcquisition><Description><![CDATA[a<b]]></Description></PlateAcquisition>", false);
    EXPECT_EQ(a.getDescription()->get(), "a<b");
    a.resetDescription();
    EXPECT_FALSE(a.hasDescription());
}

// ---------------------------------------------------------------------------------------
// Files, on the classes with elements

TEST(ScreeningPlates, Files) {
    // File reading and writing through the classes that have child elements.
    ovktest::TempDir dir;
    Plate p;
    p.setID(value<PlateID_Type>("Plate:1"), true);
    p.addToWell_List(well("Well:1", 1, 1), true);
    // The file holds exactly the text of the validating string write.
    p.toXmlFile(dir.file("plate.xml"), true);
    EXPECT_EQ(ovktest::readText(dir.file("plate.xml")), p.toXmlString(true));
    Plate back;
    back.fromXmlFile(dir.file("plate.xml"), true);
    EXPECT_EQ(back.toXmlString(true), p.toXmlString(true));

    // A failing writer leaves an existing file as it was.
    Screen s;
    ovktest::writeText(dir.file("screen.xml"), "earlier");
    // The empty screen has no ID, so the validating write throws and the earlier contents remain.
    EXPECT_THROW(s.toXmlFile(dir.file("screen.xml"), true), MerivantOVKValidationException);
    EXPECT_EQ(ovktest::readText(dir.file("screen.xml")), "earlier");

    // The JSON file's reagent short form "R1" gives "Reagent:R1".
    ovktest::writeText(dir.file("well.json"), R"({"ID":"Well:5","Reagent":"R1"})");
    Well w;
    w.fromJsonFile(dir.file("well.json"), true);
    EXPECT_EQ(w.getReagentRef()->getID()->get(), "Reagent:R1");
    // Missing files give "Failed to open " followed by the path, for both XML and JSON.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { w.fromXmlFile(dir.file("none.xml"), true); }),
              "Failed to open " + dir.file("none.xml"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { w.fromJsonFile(dir.file("none.json"), true); }),
              "Failed to open " + dir.file("none.json"));
}
