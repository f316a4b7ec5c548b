// Optics holders (turrets, cubes, cube turrets, sliders, wheels), filter sets, prisms, prism
// settings and polarization optics: exact XML, the messages and their order, partial reads,
// the JSON short forms and null or non-object JSON, the type queries and the value sets.
#include "TestSupport.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/ApertureRef.h>
#include <merivant/ovk/DICPrismType_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/DichroicFilterSlider.h>
#include <merivant/ovk/DichroicFilterWheel.h>
#include <merivant/ovk/EmissionFilterRef.h>
#include <merivant/ovk/EmissionFilterSlider.h>
#include <merivant/ovk/EmissionFilterWheel.h>
#include <merivant/ovk/ExcitationFilterRef.h>
#include <merivant/ovk/ExcitationFilterSlider.h>
#include <merivant/ovk/ExcitationFilterWheel.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/FilterID_Type.h>
#include <merivant/ovk/FilterCube.h>
#include <merivant/ovk/FilterCubeRef.h>
#include <merivant/ovk/FilterCubeTurret.h>
#include <merivant/ovk/FilterRef.h>
#include <merivant/ovk/FilterSet.h>
#include <merivant/ovk/FilterSetID_Type.h>
#include <merivant/ovk/FilterSlider_Type.h>
#include <merivant/ovk/FilterWheel_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/LensRef.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/MirrorID_Type.h>
#include <merivant/ovk/MirroringDeviceRef.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalMaterialName_Type.h>
#include <merivant/ovk/OpticsHolder_Type.h>
#include <merivant/ovk/OpticsTurret.h>
#include <merivant/ovk/PolarizationOptics.h>
#include <merivant/ovk/PolarizationOpticsConstruction_Type.h>
#include <merivant/ovk/PolarizationOpticsFabrication_Type.h>
#include <merivant/ovk/PolarizationOpticsFunction_Type.h>
#include <merivant/ovk/PolarizationOpticsID_Type.h>
#include <merivant/ovk/PolarizationOpticsRef.h>
#include <merivant/ovk/PolarizationOpticsRetardation_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/Prism.h>
#include <merivant/ovk/PrismDesign_Type.h>
#include <merivant/ovk/PrismFunction_Type.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/PrismPositionSettingList_Type.h>
#include <merivant/ovk/PrismRef.h>
#include <merivant/ovk/PrismSettings.h>
#include <merivant/ovk/ReflectionWavelengthRangeSettings.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/StandardDichroicRef.h>
#include <merivant/ovk/TransmissionWavelengthRangeSettings.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsDensity_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>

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
using Strings = std::vector<std::string>;
using V = MerivantOVKValidationException;
using E = MerivantOVKException;
using TypeError = nlohmann::json::type_error;

namespace {

// Prefix that nlohmann::json puts on its type_error 302 messages. Tests join it with the "type
// must be X, but is Y" tail, so a wrong-typed JSON value can be matched by its full text.
const std::string k302 = "[json.exception.type_error.302] ";
// The three manufacturer attributes exactly as maker() sets them and the writer orders them. Tests
// splice the text into expected output and into input elements, so a reading passes the
// manufacturer check and fails on the next attribute.
const std::string kMaker = "Manufacturer=\"Zeiss\" Model=\"M\" CatalogNumber=\"1\"";
// The four sub-element type names that every holder reports ahead of its own. holderSub() starts
// from these.
const std::string kHolderSub[] = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"};

// Builds a checked PositiveFloat_Type. The flag is true, so a non-positive value throws here
// instead of inside the test. The range test compares its own refusal of 0 against this setter's
// message.
std::shared_ptr<PositiveFloat_Type> positive(float f) {
    auto v = std::make_shared<PositiveFloat_Type>();
    v->set(f, true);
    return v;
}

// A reference whose identifier is `id`, stored unchecked.
template <class R>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    using Id = typename decltype(r->getID())::element_type;
    // The identifier type is taken from the element type of getID's shared pointer, so one
    // template serves every reference class. Both setters pass false, so texts that break a
    // pattern (such as "a:1" on a FilterCubeRef) are stored as given.
    auto v = std::make_shared<Id>();
    v->set(id, false);
    r->setID(v, false);
    return r;
}

// Turns a reference into one comparable string. A null pointer gives "<absent>", a reference
// without identifier gives "<no ID>", and any other reference gives its identifier text.
template <class R>
std::string idOf(const std::shared_ptr<R>& r) {
    if (!r) return "<absent>";
    return r->hasID() ? r->getID()->get() : "<no ID>";
}

// Maps a reference list to idOf strings in list order. Expectations therefore check both the
// identifiers and the order in which the items were added or read.
template <class L>
Strings ids(const L& list) {
    Strings out;
    for (const auto& r : list) out.push_back(idOf(r));
    return out;
}

// A single reference member: its identifier, "<no ID>" or "<absent>".
template <class F>
std::string member(bool has, F get) {
    return has ? idOf(get()) : "<absent>";
}

// A map annotation that passes the writer's checks.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto m = std::make_shared<MapAnnotation>();
    m->setID(value<AnnotationID_Type>("Annotation:M"), true);
    m->setNamespace("ns", true);
    return m;
}

// Fills the three manufacturer fields with checking on. The Manufacturer check runs before the
// holder's own ID check, so tests call this first to reach the next message in the sequence.
void maker(ManufacturerSpec_Type& m) {
    m.setManufacturer("Zeiss", true);
    m.setModel("M", true);
    m.setCatalogNumber("1", true);
}

// Returns the four inherited names followed by tail. For example, holderSub({"FilterCubeRef"})
// gives five names ending in FilterCubeRef. The comparison against typeNames is exact, so the
// order of the tail matters.
Strings holderSub(std::initializer_list<std::string> tail = {}) {
    Strings out(std::begin(kHolderSub), std::end(kHolderSub));
    out.insert(out.end(), tail);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The holder base

TEST(OpticsHolder, ExactXmlOfTheBase) {
    OpticsHolder_Type h;
    // Without validation an empty holder writes only the declaration and a self-closed element.
    // With validation it throws on the first missing required attribute, and the inherited
    // Manufacturer is reported before the holder's own ID.
    EXPECT_EQ(h.toXmlString(false), kDecl + "<OpticsHolder />\n");
    EXPECT_EQ(messageOf<V>([&] { h.toXmlString(true); }), "Attribut Manufacturer in ManufacturerSpec is required");
    maker(h);
    // Once the manufacturer is filled, the next failure is the identifier. It is reported under
    // OpticsHolder.
    EXPECT_EQ(messageOf<V>([&] { h.toXmlString(true); }), "Attribut ID in OpticsHolder is required");
    h.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    // A negative slot count is accepted and written back as -3. No range is enforced on NrOfSlots.
    h.setNrOfSlots(-3, true);
    // The float is written with six significant digits: 0.1234567 becomes "0.123457". Reading that
    // text back and writing it again gives the same string, which is why the round trip below
    // compares equal.
    h.setResponseTime(0.1234567f, true);
    // The setters are called in an order unlike the written one. The attribute order in the text
    // comes from the writer, not from the order of the calls.
    h.setMotorized(false, true);
    h.setName(value<Denomination_Type>("Revolver"), true);
    h.setID(value<LensID_Type>("Lens:H1"), true);
    h.setLotNumber("L7", true);
    // The map annotation is written before the AnnotationRef child, although it is added after it.
    h.addToMapAnnotation_List(mapAnnotation(), true);
    // The inherited attributes and children come first; no time unit is filled in.
    const std::string text = kDecl + "<OpticsHolder " + kMaker +
                             " LotNumber=\"L7\" ID=\"Lens:H1\" Name=\"Revolver\" Motorized=\"false\" ResponseTime=\"0.123457\" "
                             "NrOfSlots=\"-3\">\n  <MapAnnotation ID=\"Annotation:M\" Namespace=\"ns\" />\n  <AnnotationRef ID=\"Annotation:1\" />\n</OpticsHolder>\n";
    EXPECT_EQ(h.toXmlString(true), text);
    // The text is the same with and without validation. All required attributes are present, and
    // no response-time unit is added in either mode.
    EXPECT_EQ(h.toXmlString(false), text);
    OpticsHolder_Type back;
    // The written text is read back with checks on. The later comparison proves that nothing is
    // lost or reformatted between writing and reading.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.getNrOfSlots(), -3);
    EXPECT_FALSE(back.getMotorized());
    EXPECT_FALSE(back.hasResponseTimeUnit());
    EXPECT_EQ(back.toXmlString(true), text);

    OpticsHolder_Type empty;
    // Each getter of an unset member throws MerivantOVKException with "<name> has no value" rather
    // than returning a default. Callers must test the matching has... first.
    const std::pair<std::function<void()>, const char*> getters[] = {
        {[&] { empty.getID(); }, "ID has no value"},
        {[&] { empty.getName(); }, "Name has no value"},
        {[&] { empty.getMotorized(); }, "Motorized has no value"},
        {[&] { empty.getResponseTime(); }, "ResponseTime has no value"},
        {[&] { empty.getResponseTimeUnit(); }, "ResponseTimeUnit has no value"},
        {[&] { empty.getNrOfSlots(); }, "NrOfSlots has no value"},
        {[&] { empty.getAnnotationRef(); }, "AnnotationRef has no value"},
    };
    for (const auto& [get, message] : getters) EXPECT_EQ(messageOf<E>(get), message);
}

namespace {

// Every holder kind, base types included, reports the identifier in the base's name.
template <class K>
void expectHolderChecks(const std::string& elem) {
    // Names the kind in any failure message, since the same checks run for twelve classes.
    SCOPED_TRACE(elem);
    K fresh;
    // A fresh object writes its own element name, not the base's.
    EXPECT_EQ(fresh.toXmlString(false), kDecl + "<" + elem + " />\n");
    EXPECT_EQ(messageOf<V>([&] { fresh.toXmlString(true); }), "Attribut Manufacturer in ManufacturerSpec is required");
    K k;
    maker(k);
    // Every kind, including derived sliders and wheels, reports the missing identifier under
    // OpticsHolder, the class that owns the attribute.
    EXPECT_EQ(messageOf<V>([&] { k.toXmlString(true); }), "Attribut ID in OpticsHolder is required");
    // Reading with the flag applies the same check. An element with only the manufacturer
    // attributes fails on its identifier.
    EXPECT_EQ(messageOf<V>([&] { K().fromXmlString("<" + elem + " " + kMaker + "/>", true); }),
              "Attribut ID in OpticsHolder is required");
    EXPECT_EQ(k.getXMLName(), elem);
}

}  // namespace

// Runs the shared holder checks for the base, four direct kinds, the two base types and the six
// derived sliders and wheels.
TEST(OpticsHolder, EveryKindNamesTheBaseInItsIdentifierCheck) {
    expectHolderChecks<OpticsHolder_Type>("OpticsHolder");
    expectHolderChecks<OpticsTurret>("OpticsTurret");
    expectHolderChecks<FilterCube>("FilterCube");
    expectHolderChecks<FilterCubeTurret>("FilterCubeTurret");
    expectHolderChecks<FilterSlider_Type>("FilterSlider");
    expectHolderChecks<FilterWheel_Type>("FilterWheel");
    expectHolderChecks<ExcitationFilterSlider>("ExcitationFilterSlider");
    expectHolderChecks<EmissionFilterSlider>("EmissionFilterSlider");
    expectHolderChecks<DichroicFilterSlider>("DichroicFilterSlider");
    expectHolderChecks<ExcitationFilterWheel>("ExcitationFilterWheel");
    expectHolderChecks<EmissionFilterWheel>("EmissionFilterWheel");
    expectHolderChecks<DichroicFilterWheel>("DichroicFilterWheel");
}

TEST(OpticsHolder, ReadingXml) {
    OpticsHolder_Type h;
    // An element of any name is read as a holder.
    h.fromXmlString("<FilterCube " + kMaker + " ID=\"Lens:1\" Motorized=\"1\" NrOfSlots=\"12abc\" ResponseTime=\"5\" "
                    "ResponseTimeUnit=\"ms\"><AnnotationRef ID=\"Annotation:2\"/></FilterCube>",
                    true);
    // "1" is read as true. The boolean reader also takes "0" (seen in later tests) but refuses
    // other words such as "yes".
    EXPECT_TRUE(h.getMotorized());
    // "12abc" yields 12, because the leading digits are converted and the rest is ignored. Text
    // with no leading number fails instead, as shown below.
    EXPECT_EQ(h.getNrOfSlots(), 12);
    EXPECT_EQ(h.getResponseTime(), 5.f);
    // The unit is kept as its text. It is checked only when the flag is set.
    EXPECT_EQ(h.getResponseTimeUnit()->get(), "ms");
    // Read again: absent attributes are reset, the annotation reference stays.
    h.fromXmlString("<OpticsHolder Name=\"n\"/>", false);
    EXPECT_FALSE(h.hasID());
    EXPECT_FALSE(h.hasMotorized());
    EXPECT_FALSE(h.hasNrOfSlots());
    EXPECT_FALSE(h.hasResponseTimeUnit());
    EXPECT_EQ(h.getName()->get(), "n");
    EXPECT_EQ(idOf(h.getAnnotationRef()), "Annotation:2");

    // An empty input fails in the XML parser before any member is touched, so the Name read
    // earlier survives.
    EXPECT_EQ(messageOf<E>([&] { h.fromXmlString("", false); }), "Failed to parse XML in OpticsHolder: No document element found");
    EXPECT_EQ(h.getName()->get(), "n");
    EXPECT_EQ(messageOf<E>([&] { h.fromXmlString("<H Motorized=\"yes\"/>", false); }), "yes is not a correct boolen value");
    // Numeric conversions use std::stof and std::stoll. Their std::invalid_argument escapes
    // unwrapped, with the library's own message, instead of becoming a MerivantOVKException.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { h.fromXmlString("<H ResponseTime=\"abc\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { h.fromXmlString("<H NrOfSlots=\"x\"/>", false); }), "stoll");
    // Carries both required attributes, so the check gets past them and reaches the unit.
    const std::string valid = "<H " + kMaker + " ID=\"Lens:1\" ";
    EXPECT_EQ(messageOf<V>([&] { h.fromXmlString(valid + "ResponseTimeUnit=\"hours\"/>", true); }),
              "Invalid UnitsTime_Type value: hours");
    // The holder identifier is checked against LSID_Type's pattern. A text without the colon part,
    // such as "Lens", is refused.
    EXPECT_EQ(messageOf<V>([&] { h.fromXmlString("<H " + kMaker + " ID=\"Lens\"/>", true); }),
              "Invalid LSID_Type value Lens with pattern " + LSID_Type::getPattern());
    h.fromXmlString("<H ResponseTimeUnit=\"hours\"/>", false);  // unchecked without the flag
    EXPECT_EQ(h.getResponseTimeUnit()->get(), "hours");
}

TEST(OpticsHolder, ReadingJson) {
    OpticsHolder_Type h;
    // JSON readings coerce values: true gives a ResponseTime of 1 and 2.9 gives NrOfSlots 2. The
    // short form "a/b/c" keeps what follows the first slash and adds the "Annotation:" prefix.
    h.fromJsonString(R"({"Manufacturer":"Z","ID":"Lens:3","Name":"n","Motorized":true,"ResponseTime":true,
                        "ResponseTimeUnit":"s","NrOfSlots":2.9,"MapAnnotation":[{}],"Annotation":"a/b/c"})",
                     true);
    EXPECT_EQ(h.getManufacturer(), "Z");
    EXPECT_EQ(h.getID()->get(), "Lens:3");
    EXPECT_TRUE(h.getMotorized());
    // A JSON boolean where a number is expected converts to 1.0 instead of raising a type error. A
    // string there does raise one.
    EXPECT_EQ(h.getResponseTime(), 1.f);
    EXPECT_EQ(h.getResponseTimeUnit()->get(), "s");
    // The fraction is dropped: 2.9 is stored as 2.
    EXPECT_EQ(h.getNrOfSlots(), 2);
    EXPECT_EQ(idOf(h.getAnnotationRef()), "Annotation:b/c");

    // Each row reads one JSON text into a fresh holder. Lowercase "na" means no reference and
    // uppercase "NA" is kept. When both keys are present, AnnotationRef's object wins over the
    // short form. An empty AnnotationRef object makes a reference without identifier.
    const std::pair<const char*, const char*> shortForms[] = {
        {R"({"Annotation":"na"})", "<absent>"},
        {R"({"Annotation":"NA"})", "Annotation:NA"},
        {R"({"Annotation":"abc"})", "Annotation:abc"},
        {R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:y"}})", "Annotation:y"},
        {R"({"AnnotationRef":{}})", "<no ID>"},
    };
    for (const auto& [json, expected] : shortForms) {
        OpticsHolder_Type o;
        o.fromJsonString(json, false);
        EXPECT_EQ(member(o.hasAnnotationRef(), [&] { return o.getAnnotationRef(); }), expected) << json;
    }
    // Wrong JSON types surface as nlohmann's own type_error, not as a library exception. Each row
    // expects the 302 prefix plus the library text.
    const std::pair<const char*, std::string> typeErrors[] = {
        {R"({"Annotation":["a"]})", "type must be string, but is array"},
        {R"({"Motorized":1})", "type must be boolean, but is number"},
        {R"({"ResponseTime":"1"})", "type must be number, but is string"},
        {R"({"NrOfSlots":"2"})", "type must be number, but is string"},
        {R"({"ResponseTimeUnit":5})", "type must be string, but is number"},
    };
    for (const auto& [json, message] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { OpticsHolder_Type().fromJsonString(json, false); }), k302 + message) << json;

    h.fromJsonString("null", true);  // nothing changes, not even the inherited lists
    EXPECT_EQ(h.getMapAnnotation_List().size(), 1u);
    h.fromJsonString("[1]", true);  // handed to the base, which empties its lists
    EXPECT_TRUE(h.getMapAnnotation_List().empty());
    // The identifier read earlier survives the non-object reading. Only the inherited lists were
    // emptied.
    EXPECT_EQ(h.getID()->get(), "Lens:3");
    // Malformed JSON is wrapped in a MerivantOVKException whose message starts with the class
    // name. Only that prefix is compared, since the rest is the parser's text.
    EXPECT_EQ(messageOf<E>([&] { h.fromJsonString("{", false); }).rfind("Failed to parse JSON in OpticsHolder: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Optics turret

TEST(OpticsTurret, ListsWrittenInTheirOrder) {
    OpticsTurret t;
    // Without validation an empty turret writes a self-closed element.
    EXPECT_EQ(t.toXmlString(false), kDecl + "<OpticsTurret />\n");
    maker(t);
    t.setID(value<LensID_Type>("Lens:T"), true);
    t.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    t.addToPolarizationOpticsRef_List(ref<PolarizationOpticsRef>("PolarizationOptics:1"), true);
    t.addToFilterRef_List(ref<FilterRef>("Filter:1"), true);
    t.addToLensRef_List(ref<LensRef>("Lens:1"), true);
    // The prism reference is added between the two lens references. The written text below still
    // groups both lenses together.
    t.addToPrismRef_List(ref<PrismRef>("Prism:1"), true);
    t.addToLensRef_List(ref<LensRef>("Lens:2"), true);
    t.addToApertureRef_List(ref<ApertureRef>("OpticalAperture:1"), true);
    t.addToMirroringDeviceRef_List(ref<MirroringDeviceRef>("Mirror:1"), true);
    t.addToLensRef_List(nullptr, true);  // skipped
    // The writer emits each reference list as one group in a fixed order: lenses, mirroring
    // devices, apertures, filters, prisms, polarization optics. Within a group the insertion order
    // holds (Lens:1 before Lens:2). AnnotationRef comes first.
    const std::string text = kDecl + "<OpticsTurret " + kMaker +
                             " ID=\"Lens:T\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "  <LensRef ID=\"Lens:1\" />\n"
                             "  <LensRef ID=\"Lens:2\" />\n"
                             "  <MirroringDeviceRef ID=\"Mirror:1\" />\n"
                             "  <ApertureRef ID=\"OpticalAperture:1\" />\n"
                             "  <FilterRef ID=\"Filter:1\" />\n"
                             "  <PrismRef ID=\"Prism:1\" />\n"
                             "  <PolarizationOpticsRef ID=\"PolarizationOptics:1\" />\n"
                             "</OpticsTurret>\n";
    EXPECT_EQ(t.toXmlString(true), text);
    OpticsTurret back;
    // Reading the text back with checks and writing again must reproduce it, including the
    // grouping.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);
    // Through its base the turret is written as a holder, without its lists.
    const OpticsHolder_Type& asHolder = t;
    EXPECT_EQ(asHolder.toXmlString(true),
              kDecl + "<OpticsHolder " + kMaker + " ID=\"Lens:T\">\n  <AnnotationRef ID=\"Annotation:1\" />\n</OpticsHolder>\n");
}

TEST(OpticsTurret, ReadingXml) {
    OpticsTurret t;
    // Only children with the turret's exact element names are collected. StandardDichroicRef and
    // ExcitationFilterRef are not FilterRef, so both are dropped, and no MirroringDeviceRef
    // appears.
    t.fromXmlString("<OpticsTurret><FilterRef ID=\"Filter:1\"/><LensRef ID=\"Lens:1\"/><FilterRef ID=\"Filter:2\"/>"
                    "<StandardDichroicRef ID=\"Mirror:9\"/><ExcitationFilterRef ID=\"Filter:9\"/><LensRef ID=\"Lens:2\"/>"
                    "<PrismRef ID=\"Prism:1\"/></OpticsTurret>",
                    false);
    EXPECT_EQ(ids(t.getFilterRef_List()), (Strings{"Filter:1", "Filter:2"}));
    EXPECT_EQ(ids(t.getLensRef_List()), (Strings{"Lens:1", "Lens:2"}));
    EXPECT_EQ(ids(t.getPrismRef_List()), (Strings{"Prism:1"}));
    EXPECT_TRUE(t.getMirroringDeviceRef_List().empty());
    const std::string written = t.toXmlString(false);
    // Lens:2 was read after Filter:1, but the writer regroups by kind, so it is written before any
    // filter reference.
    EXPECT_LT(written.find("<LensRef ID=\"Lens:2\""), written.find("<FilterRef ID=\"Filter:1\""));
    // Every list is replaced by the second reading.
    t.fromXmlString("<OpticsTurret><LensRef ID=\"Lens:3\"/></OpticsTurret>", false);
    EXPECT_EQ(ids(t.getLensRef_List()), (Strings{"Lens:3"}));
    EXPECT_TRUE(t.getPrismRef_List().empty());
    EXPECT_TRUE(t.getFilterRef_List().empty());
    // The root must be exactly OpticsTurret. The base holder element and a related holder are
    // refused alike.
    for (const char* root : {"OpticsHolder", "FilterCubeTurret"})
        EXPECT_EQ(messageOf<E>([&] { t.fromXmlString(std::string("<") + root + "/>", false); }),
                  std::string("Failed to parse XML in OpticsTurret: root element should be OpticsTurret but is ") + root);
    // A refused root throws before any list is replaced, so the Lens:3 list from the previous
    // reading is intact.
    EXPECT_EQ(ids(t.getLensRef_List()), (Strings{"Lens:3"}));
    // With the flag, child references are checked as they are read. A PrismRef without identifier
    // fails.
    EXPECT_EQ(messageOf<V>([&] {
                  t.fromXmlString("<OpticsTurret " + kMaker + " ID=\"Lens:1\"><PrismRef/></OpticsTurret>", true);
              }),
              "Attribut ID in PrismRef is required");
}

TEST(OpticsTurret, ReferencesWithoutIdentifierWhenValidating) {
    // Each row adds one reference without identifier to an otherwise complete turret. A null
    // message means that kind may be written without an identifier. A text is the validation error
    // expected for that kind.
    const std::tuple<const char*, std::function<void(OpticsTurret&)>, const char*> rows[] = {
        {"LensRef", [](OpticsTurret& t) { t.addToLensRef_List(std::make_shared<LensRef>(), true); }, nullptr},
        {"MirroringDeviceRef", [](OpticsTurret& t) { t.addToMirroringDeviceRef_List(std::make_shared<MirroringDeviceRef>(), true); },
         nullptr},
        {"PolarizationOpticsRef",
         [](OpticsTurret& t) { t.addToPolarizationOpticsRef_List(std::make_shared<PolarizationOpticsRef>(), true); }, nullptr},
        {"ApertureRef", [](OpticsTurret& t) { t.addToApertureRef_List(std::make_shared<ApertureRef>(), true); },
         "Attribut ID in ApertureRef is required"},
        {"FilterRef", [](OpticsTurret& t) { t.addToFilterRef_List(std::make_shared<FilterRef>(), true); },
         "Attribut ID in FilterRef is required"},
        {"PrismRef", [](OpticsTurret& t) { t.addToPrismRef_List(std::make_shared<PrismRef>(), true); },
         "Attribut ID in PrismRef is required"},
    };
    for (const auto& [item, add, message] : rows) {
        OpticsTurret t;
        maker(t);
        t.setID(value<LensID_Type>("Lens:1"), true);
        add(t);
        // The expected message names the reference class itself (ApertureRef, FilterRef,
        // PrismRef), not the turret.
        if (message) EXPECT_EQ(messageOf<V>([&] { t.toXmlString(true); }), message);
        else EXPECT_EQ(t.toXmlString(true), kDecl + "<OpticsTurret " + kMaker + " ID=\"Lens:1\">\n  <" + item + " />\n</OpticsTurret>\n");
    }
}

TEST(OpticsTurret, JsonShortForms) {
    using Get = std::function<Strings(const OpticsTurret&)>;
    // One accessor per list, so the table can name which list each JSON row fills.
    const Get lenses = [](const OpticsTurret& t) { return ids(t.getLensRef_List()); };
    const Get mirrors = [](const OpticsTurret& t) { return ids(t.getMirroringDeviceRef_List()); };
    const Get apertures = [](const OpticsTurret& t) { return ids(t.getApertureRef_List()); };
    const Get filters = [](const OpticsTurret& t) { return ids(t.getFilterRef_List()); };
    const Get prisms = [](const OpticsTurret& t) { return ids(t.getPrismRef_List()); };
    const Get polarizers = [](const OpticsTurret& t) { return ids(t.getPolarizationOpticsRef_List()); };
    // The short key for each list is the element name without "Ref", and each kind has its own
    // prefix. "abc/12" gives "Lens:12" and "a/b/c" gives "OpticalAperture:b/c". Items equal to
    // "na" are skipped. An object's values are taken in nlohmann's sorted key order, so "a" gives
    // f1 before "b" gives f2. Short-form items come before those under the ordinary key.
    const std::tuple<const char*, Get, Strings> rows[] = {
        {R"({"Lens":"abc/12"})", lenses, {"Lens:12"}},
        {R"({"MirroringDevice":"m1"})", mirrors, {"Mirror:m1"}},
        {R"({"Aperture":"a/b/c"})", apertures, {"OpticalAperture:b/c"}},
        {R"({"Filter":["na","f1","NA"]})", filters, {"Filter:f1", "Filter:NA"}},
        {R"({"Filter":{"b":"f2","a":"f1"}})", filters, {"Filter:f1", "Filter:f2"}},
        {R"({"Prism":"p0","PrismRef":[{"ID":"Prism:1"},{"ID":"Prism:2"}]})", prisms, {"Prism:p0", "Prism:1", "Prism:2"}},
        {R"({"PolarizationOptics":"p"})", polarizers, {"PolarizationOptics:p"}},
        // Texts belong under the short key; a single object is gone through member by member.
        {R"({"LensRef":["Lens:1"]})", lenses, {"<no ID>"}},
        {R"({"LensRef":{"ID":"Lens:1"}})", lenses, {"<no ID>"}},
        {R"({"Lens":null,"LensRef":null})", lenses, {}},
        {R"({"Lens":"x/"})", lenses, {"Lens:"}},
    };
    // Each row reads into a fresh turret, so no list carries over from the previous row.
    for (const auto& [json, get, expected] : rows) {
        OpticsTurret t;
        t.fromJsonString(json, false);
        EXPECT_EQ(get(t), expected) << json;
    }
    OpticsTurret t;
    // A number under a short key is a type error, whether alone or inside an array.
    EXPECT_EQ(messageOf<TypeError>([&] { t.fromJsonString(R"({"Lens":5})", false); }), k302 + "type must be string, but is number");
    EXPECT_EQ(messageOf<TypeError>([&] { t.fromJsonString(R"({"Lens":["a",5]})", false); }),
              k302 + "type must be string, but is number");
    // Items converted before the failing one are already in the list. A failing short-form reading
    // is not rolled back.
    EXPECT_EQ(ids(t.getLensRef_List()), (Strings{"Lens:a"}));  // the items before the failure stay
    // Without the flag "x/" gives the bare prefix "Lens:". With it, that text fails LSID_Type's
    // pattern, which names the value after the prefix is added.
    EXPECT_EQ(messageOf<V>([&] { t.fromJsonString(R"({"Lens":"x/"})", true); }),
              "Invalid LSID_Type value Lens: with pattern " + LSID_Type::getPattern());

    // null empties the six lists and nothing else; a non-object goes to the bases.
    t.fromJsonString(R"({"ID":"Lens:7","MapAnnotation":[{}],"Lens":"l","MirroringDevice":"m","Aperture":"a",
                        "Filter":"f","Prism":"p","PolarizationOptics":"o"})",
                     true);
    t.fromJsonString("null", true);
    for (const Get& get : {lenses, mirrors, apertures, filters, prisms, polarizers}) EXPECT_TRUE(get(t).empty());
    // The identifier and the inherited map annotation survive the null reading. Only the turret's
    // six lists were emptied.
    EXPECT_EQ(t.getID()->get(), "Lens:7");
    EXPECT_EQ(t.getMapAnnotation_List().size(), 1u);
    t.fromJsonString(R"({"Prism":"p"})", true);
    // A JSON array is not an object, so the turret passes it to its bases. The prism list and the
    // inherited map annotation list both end up empty.
    t.fromJsonString("[]", true);
    EXPECT_TRUE(t.getPrismRef_List().empty());
    EXPECT_TRUE(t.getMapAnnotation_List().empty());
}

// ---------------------------------------------------------------------------------------
// Filter cube and filter cube turret

TEST(FilterCube, ExactXmlAndReading) {
    FilterCube cube;
    maker(cube);
    cube.setID(value<LensID_Type>("Lens:C1"), true);
    // The three references are set in reverse order. The writer emits excitation, dichroic,
    // emission after AnnotationRef.
    cube.setEmissionFilterRef(ref<EmissionFilterRef>("Filter:E"), true);
    cube.setStandardDichroicRef(ref<StandardDichroicRef>("Mirror:D"), true);
    cube.setExcitationFilterRef(ref<ExcitationFilterRef>("Filter:X"), true);
    cube.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    cube.setOpticsHolderPosition("", true);  // every text, the empty one included
    // An empty allowed-value list means the position is free text, which is why the empty string
    // above is accepted.
    EXPECT_TRUE(FilterCube::getOpticsHolderPositionAllowedValues().empty());
    const std::string text = kDecl + "<FilterCube " + kMaker +
                             " ID=\"Lens:C1\" OpticsHolderPosition=\"\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "  <ExcitationFilterRef ID=\"Filter:X\" />\n"
                             "  <StandardDichroicRef ID=\"Mirror:D\" />\n"
                             "  <EmissionFilterRef ID=\"Filter:E\" />\n"
                             "</FilterCube>\n";
    EXPECT_EQ(cube.toXmlString(true), text);
    FilterCube back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);

    // Single references stay when absent; the position is reset; the first of two is read.
    back.fromXmlString("<FilterCube><ExcitationFilterRef ID=\"Filter:1\"/><ExcitationFilterRef ID=\"Filter:2\"/></FilterCube>",
                       false);
    // Of two ExcitationFilterRef children, only the first is read. The second is ignored.
    EXPECT_EQ(idOf(back.getExcitationFilterRef()), "Filter:1");
    // The dichroic reference is absent from this reading and keeps its old value. Single
    // references are not reset by an XML reading.
    EXPECT_EQ(idOf(back.getStandardDichroicRef()), "Mirror:D");
    EXPECT_FALSE(back.hasOpticsHolderPosition());
    EXPECT_FALSE(back.hasID());
    // The root mismatch is detected before anything is read, so the Lens:9 identifier never
    // reaches the object.
    EXPECT_EQ(messageOf<E>([&] { back.fromXmlString("<FilterCubeTurret ID=\"Lens:9\"/>", false); }),
              "Failed to parse XML in FilterCube: root element should be FilterCube but is FilterCubeTurret");
    EXPECT_FALSE(back.hasID());
    // An EmissionFilterRef without identifier reports FilterRef. Excitation and emission
    // references share that class's check.
    EXPECT_EQ(messageOf<V>([&] {
                  back.fromXmlString("<FilterCube " + kMaker + " ID=\"Lens:1\"><EmissionFilterRef/></FilterCube>", true);
              }),
              "Attribut ID in FilterRef is required");

    FilterCube empty;
    // Each unset single member throws "<name> has no value" instead of returning null.
    const std::pair<std::function<void()>, const char*> getters[] = {
        {[&] { empty.getOpticsHolderPosition(); }, "OpticsHolderPosition has no value"},
        {[&] { empty.getExcitationFilterRef(); }, "ExcitationFilterRef has no value"},
        {[&] { empty.getStandardDichroicRef(); }, "StandardDichroicRef has no value"},
        {[&] { empty.getEmissionFilterRef(); }, "EmissionFilterRef has no value"},
    };
    for (const auto& [get, message] : getters) EXPECT_EQ(messageOf<E>(get), message);
}

TEST(FilterCube, Json) {
    using Get = std::function<std::string(const FilterCube&)>;
    // Each accessor reports a single reference as "<absent>", "<no ID>" or its identifier, using
    // member() so a missing reference is never fetched.
    const Get excitation = [](const FilterCube& c) { return member(c.hasExcitationFilterRef(), [&] { return c.getExcitationFilterRef(); }); };
    const Get dichroic = [](const FilterCube& c) { return member(c.hasStandardDichroicRef(), [&] { return c.getStandardDichroicRef(); }); };
    const Get emission = [](const FilterCube& c) { return member(c.hasEmissionFilterRef(), [&] { return c.getEmissionFilterRef(); }); };
    // Short keys add "Filter:" or "Mirror:" and keep what follows the first slash: "dichroics/D1"
    // gives "Mirror:D1". "na" leaves the reference absent. An explicit Ref object overrides the
    // short form. A string under the Ref key gives a reference without identifier.
    const std::tuple<const char*, Get, const char*> rows[] = {
        {R"({"ExcitationFilter":"F1"})", excitation, "Filter:F1"},
        {R"({"ExcitationFilter":"a/b/c"})", excitation, "Filter:b/c"},
        {R"({"ExcitationFilter":"na"})", excitation, "<absent>"},
        {R"({"StandardDichroic":"dichroics/D1"})", dichroic, "Mirror:D1"},
        {R"({"EmissionFilter":"e","EmissionFilterRef":{"ID":"Filter:r"}})", emission, "Filter:r"},
        {R"({"EmissionFilterRef":"text"})", emission, "<no ID>"},
    };
    for (const auto& [json, get, expected] : rows) {
        FilterCube c;
        c.fromJsonString(json, false);
        EXPECT_EQ(get(c), expected) << json;
    }
    FilterCube c;
    // The position is read from JSON as text. The map annotation and the excitation short form
    // fill the bases and the cube.
    c.fromJsonString(R"({"OpticsHolderPosition":"3","MapAnnotation":[{}],"ExcitationFilter":"x"})", false);
    EXPECT_EQ(c.getOpticsHolderPosition(), "3");
    // An array under a single-reference short key is a type error. That key takes only a string.
    EXPECT_EQ(messageOf<TypeError>([&] { c.fromJsonString(R"({"ExcitationFilter":["F1"]})", false); }),
              k302 + "type must be string, but is array");
    // The position must be a JSON string, even when it looks numeric.
    EXPECT_EQ(messageOf<TypeError>([&] { c.fromJsonString(R"({"OpticsHolderPosition":5})", false); }),
              k302 + "type must be string, but is number");
    EXPECT_TRUE(c.getMapAnnotation_List().empty());  // the bases read before the failure
    c.fromJsonString(R"({"MapAnnotation":[{}]})", false);
    c.fromJsonString("null", false);  // nothing changes, inherited members included
    EXPECT_EQ(c.getMapAnnotation_List().size(), 1u);
    c.fromJsonString("[]", false);  // the bases read it and empty their lists
    EXPECT_TRUE(c.getMapAnnotation_List().empty());
    // The excitation reference set by the first reading survives every later one. None of them had
    // an ExcitationFilter key, and absent single references are kept in JSON as in XML.
    EXPECT_EQ(idOf(c.getExcitationFilterRef()), "Filter:x");
    // A truncated array fails in the parser, and the error is wrapped with the cube's class name.
    EXPECT_EQ(messageOf<E>([&] { c.fromJsonString("[", false); }).rfind("Failed to parse JSON in FilterCube: ", 0), 0u);
}

TEST(FilterCubeTurret, XmlAndJson) {
    FilterCubeTurret t;
    // References are kept in insertion order, c2 before c1, not sorted.
    for (const char* id : {"Lens:c2", "Lens:c1", "Lens:c3"}) t.addToFilterCubeRef_List(ref<FilterCubeRef>(id), true);
    t.addToFilterCubeRef_List(std::make_shared<FilterCubeRef>(), true);  // no identifier required
    maker(t);
    t.setID(value<LensID_Type>("Lens:T"), true);
    const std::string text = kDecl + "<FilterCubeTurret " + kMaker +
                             " ID=\"Lens:T\">\n  <FilterCubeRef ID=\"Lens:c2\" />\n  <FilterCubeRef ID=\"Lens:c1\" />\n"
                             "  <FilterCubeRef ID=\"Lens:c3\" />\n  <FilterCubeRef />\n</FilterCubeTurret>\n";
    // The unidentified reference is written as a bare FilterCubeRef element after the three
    // identified ones.
    EXPECT_EQ(t.toXmlString(true), text);

    // Only FilterCubeRef children fill the list. The FilterRef is ignored. "a:1" is stored because
    // the reading is unchecked.
    t.fromXmlString("<FilterCubeTurret><FilterCubeRef ID=\"a:1\"/><AnnotationRef ID=\"Annotation:1\"/><FilterRef ID=\"Filter:1\"/>"
                    "<FilterCubeRef ID=\"a:2\"/></FilterCubeTurret>",
                    false);
    EXPECT_EQ(ids(t.getFilterCubeRef_List()), (Strings{"a:1", "a:2"}));
    // A wrong root throws before the list is replaced, so the two references read before remain.
    EXPECT_EQ(messageOf<E>([&] { t.fromXmlString("<FilterCube/>", false); }),
              "Failed to parse XML in FilterCubeTurret: root element should be FilterCubeTurret but is FilterCube");
    EXPECT_EQ(t.getFilterCubeRef_List().size(), 2u);
    // A turret element without children empties the list, since XML readings replace it.
    t.fromXmlString("<FilterCubeTurret/>", false);
    EXPECT_TRUE(t.getFilterCubeRef_List().empty());

    // The short form adds "Lens:" and keeps what follows the first slash, and "na" is skipped.
    // Short-form items precede those under FilterCubeRef. A non-object item under FilterCubeRef
    // still yields a reference, but without identifier.
    const std::pair<const char*, Strings> rows[] = {
        {R"({"FilterCube":"c1"})", {"Lens:c1"}},
        {R"({"FilterCube":["c1","na","x/y/z"]})", {"Lens:c1", "Lens:y/z"}},
        {R"({"FilterCubeRef":[{"ID":"Lens:r"}],"FilterCube":"s"})", {"Lens:s", "Lens:r"}},
        {R"({"FilterCube":"x/"})", {"Lens:"}},
        {R"({"FilterCubeRef":[1]})", {"<no ID>"}},
    };
    for (const auto& [json, expected] : rows) {
        FilterCubeTurret j;
        j.fromJsonString(json, false);
        EXPECT_EQ(ids(j.getFilterCubeRef_List()), expected) << json;
    }
    EXPECT_EQ(messageOf<TypeError>([&] { t.fromJsonString(R"({"FilterCube":["c",1]})", false); }),
              k302 + "type must be string, but is number");
    // With the flag, the bare prefix produced from "x/" is refused by LSID_Type's pattern.
    EXPECT_EQ(messageOf<V>([&] { t.fromJsonString(R"({"FilterCube":"x/"})", true); }),
              "Invalid LSID_Type value Lens: with pattern " + LSID_Type::getPattern());
    t.fromJsonString(R"({"ID":"Lens:1","FilterCube":"a"})", true);
    t.fromJsonString("null", true);
    EXPECT_TRUE(t.getFilterCubeRef_List().empty());
    // Null empties the turret's own list but leaves the inherited identifier.
    EXPECT_EQ(t.getID()->get(), "Lens:1");
    t.fromJsonString(R"({"FilterCube":"a"})", true);
    // An object without the FilterCube keys empties the reference list while the holder attributes
    // are read as usual.
    t.fromJsonString(R"({"Name":"n"})", true);  // the inherited members are read, the list emptied
    EXPECT_EQ(t.getName()->get(), "n");
    EXPECT_TRUE(t.getFilterCubeRef_List().empty());
}

// ---------------------------------------------------------------------------------------
// Sliders and wheels

namespace {

template <class Kind, class Item>
struct KindRow {
    std::string elem, baseElem, item, shortKey, prefix;
    const char* required;  // the item's message for a missing identifier, or none
    // Member pointers to the kind's list getter and adder, so one function can drive all six
    // classes.
    std::vector<std::shared_ptr<Item>> (Kind::*get)() const;
    void (Kind::*add)(const std::shared_ptr<Item>&, bool);
};

template <class Kind, class Base, class Item>
void checkSliderOrWheel(const KindRow<Kind, Item>& r) {
    SCOPED_TRACE(r.elem);
    Kind k;
    maker(k);
    k.setID(value<LensID_Type>("Lens:W"), true);
    k.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    (k.*r.add)(ref<Item>(r.prefix + "1"), true);
    (k.*r.add)(ref<Item>(r.prefix + "2"), true);
    // Expected text: the manufacturer and identifier attributes, then AnnotationRef, then the two
    // references in insertion order.
    const std::string text = kDecl + "<" + r.elem + " " + kMaker + " ID=\"Lens:W\">\n  <AnnotationRef ID=\"Annotation:1\" />\n  <" +
                             r.item + " ID=\"" + r.prefix + "1\" />\n  <" + r.item + " ID=\"" + r.prefix + "2\" />\n</" + r.elem + ">\n";
    EXPECT_EQ(k.toXmlString(true), text);
    Kind back;
    back.fromXmlString(text, true);
    // The round trip keeps both references in their order.
    EXPECT_EQ(ids((back.*r.get)()), (Strings{r.prefix + "1", r.prefix + "2"}));
    EXPECT_EQ(back.toXmlString(true), text);

    // The base writes its own element and reads any, without the references.
    const Base& asBase = k;
    const std::string baseText = kDecl + "<" + r.baseElem + " " + kMaker + " ID=\"Lens:W\">\n  <AnnotationRef ID=\"Annotation:1\" />\n</" +
                                 r.baseElem + ">\n";
    // Through a base reference the kind is written under the base's element name, without its
    // reference list.
    EXPECT_EQ(asBase.toXmlString(true), baseText);
    Base base;
    // The base reads the kind's text without error, skipping the reference children it does not
    // know. Its output equals the base text.
    base.fromXmlString(text, true);
    EXPECT_EQ(base.toXmlString(true), baseText);
    // The kind refuses its base's element name as root, so the base text cannot be read back as
    // the kind.
    EXPECT_EQ(messageOf<E>([&] { Kind().fromXmlString(baseText, false); }),
              "Failed to parse XML in " + r.elem + ": root element should be " + r.elem + " but is " + r.baseElem);
    EXPECT_EQ(messageOf<E>([&] { Kind().fromXmlString("", false); }), "Failed to parse XML in " + r.elem + ": No document element found");
    // Malformed XML such as an unclosed element reports the parser's message under the base's
    // class name.
    EXPECT_EQ(messageOf<E>([&] { base.fromXmlString("<a>", false); }), "Failed to parse XML in " + r.baseElem + ": Start-end tags mismatch");

    // Other references are ignored, and the list is replaced.
    const std::string other = r.item == "ExcitationFilterRef" ? "EmissionFilterRef" : "ExcitationFilterRef";
    // A FilterRef, the other filter reference kind and a mirroring device reference are none of
    // this kind's items. The list ends up empty, replacing the two read before.
    back.fromXmlString("<" + r.elem + "><FilterRef ID=\"Filter:8\"/><" + other + " ID=\"Filter:9\"/><MirroringDeviceRef ID=\"M:1\"/></" +
                           r.elem + ">",
                       false);
    EXPECT_TRUE((back.*r.get)().empty());

    Kind missing;
    maker(missing);
    missing.setID(value<LensID_Type>("Lens:1"), true);
    (missing.*r.add)(std::make_shared<Item>(), true);
    // For filter references the missing identifier is refused under FilterRef. For dichroic
    // references (null required) an empty element is written instead.
    if (r.required) EXPECT_EQ(messageOf<V>([&] { missing.toXmlString(true); }), r.required);
    else EXPECT_NE(missing.toXmlString(true).find("<" + r.item + " />"), std::string::npos);

    // JSON: the short-form items first, then those of the ordinary key.
    Kind j;
    // Worked: "folder/a" gives prefix+"a", "na" is skipped, "b" gives prefix+"b", then the item
    // under the ordinary key gives prefix+"c". Short-form items come first.
    j.fromJsonString("{\"" + r.shortKey + "\":[\"folder/a\",\"na\",\"b\"],\"" + r.item + "\":[{\"ID\":\"" + r.prefix + "c\"}]}", false);
    EXPECT_EQ(ids((j.*r.get)()), (Strings{r.prefix + "a", r.prefix + "b", r.prefix + "c"}));
    // A second reading replaces the list. "x/y/z" keeps "y/z" after the first slash.
    j.fromJsonString("{\"" + r.shortKey + "\":\"x/y/z\"}", false);
    EXPECT_EQ(ids((j.*r.get)()), (Strings{r.prefix + "y/z"}));
    // Only the whole text "na" is skipped. "NA" is kept, "na/x" keeps "x", and "" gives the bare
    // prefix.
    j.fromJsonString("{\"" + r.shortKey + "\":[\"NA\",\"na/x\",\"\"]}", false);
    EXPECT_EQ(ids((j.*r.get)()), (Strings{r.prefix + "NA", r.prefix + "x", r.prefix}));
    EXPECT_EQ(messageOf<TypeError>([&] { j.fromJsonString("{\"" + r.shortKey + "\":[1]}", false); }),
              k302 + "type must be string, but is number");
    // Fills both the own list and an inherited list, so the next step can show which of them null
    // clears.
    j.fromJsonString("{\"MapAnnotation\":[{}],\"" + r.shortKey + "\":\"a\"}", false);
    j.fromJsonString("null", false);  // only the own list is emptied
    EXPECT_TRUE((j.*r.get)().empty());
    EXPECT_EQ(j.getMapAnnotation_List().size(), 1u);
    // The base alone changes nothing on null, so its map annotation stays.
    base.fromJsonString(R"({"MapAnnotation":[{}]})", false);
    base.fromJsonString("null", false);
    EXPECT_EQ(base.getMapAnnotation_List().size(), 1u);
    // An empty text is a JSON parse error, reported under the kind's or the base's own class name.
    EXPECT_EQ(messageOf<E>([&] { j.fromJsonString("", false); }).rfind("Failed to parse JSON in " + r.elem + ": ", 0), 0u);
    EXPECT_EQ(messageOf<E>([&] { base.fromJsonString("", false); }).rfind("Failed to parse JSON in " + r.baseElem + ": ", 0), 0u);

    // The sub-elements are the four inherited names plus the kind's one reference type. The kind
    // has no children of its own.
    EXPECT_EQ(typeNames(k.getSubElements()), holderSub({r.item}));
    EXPECT_TRUE(k.getChildren().empty());
    EXPECT_EQ(k.getTypeName(), r.elem);
}

}  // namespace

TEST(SlidersAndWheels, EveryKind) {
    // Filter kinds use the "Filter:" prefix and report a missing identifier under FilterRef.
    // Dichroic kinds use "Mirror:" and need no identifier.
    checkSliderOrWheel<ExcitationFilterSlider, FilterSlider_Type, ExcitationFilterRef>(
        {"ExcitationFilterSlider", "FilterSlider", "ExcitationFilterRef", "ExcitationFilter", "Filter:",
         "Attribut ID in FilterRef is required", &ExcitationFilterSlider::getExcitationFilterRef_List,
         &ExcitationFilterSlider::addToExcitationFilterRef_List});
    checkSliderOrWheel<EmissionFilterSlider, FilterSlider_Type, EmissionFilterRef>(
        {"EmissionFilterSlider", "FilterSlider", "EmissionFilterRef", "EmissionFilter", "Filter:",
         "Attribut ID in FilterRef is required", &EmissionFilterSlider::getEmissionFilterRef_List,
         &EmissionFilterSlider::addToEmissionFilterRef_List});
    checkSliderOrWheel<DichroicFilterSlider, FilterSlider_Type, StandardDichroicRef>(
        {"DichroicFilterSlider", "FilterSlider", "StandardDichroicRef", "StandardDichroic", "Mirror:", nullptr,
         &DichroicFilterSlider::getStandardDichroicRef_List, &DichroicFilterSlider::addToStandardDichroicRef_List});
    checkSliderOrWheel<ExcitationFilterWheel, FilterWheel_Type, ExcitationFilterRef>(
        {"ExcitationFilterWheel", "FilterWheel", "ExcitationFilterRef", "ExcitationFilter", "Filter:",
         "Attribut ID in FilterRef is required", &ExcitationFilterWheel::getExcitationFilterRef_List,
         &ExcitationFilterWheel::addToExcitationFilterRef_List});
    checkSliderOrWheel<EmissionFilterWheel, FilterWheel_Type, EmissionFilterRef>(
        {"EmissionFilterWheel", "FilterWheel", "EmissionFilterRef", "EmissionFilter", "Filter:",
         "Attribut ID in FilterRef is required", &EmissionFilterWheel::getEmissionFilterRef_List,
         &EmissionFilterWheel::addToEmissionFilterRef_List});
    checkSliderOrWheel<DichroicFilterWheel, FilterWheel_Type, StandardDichroicRef>(
        {"DichroicFilterWheel", "FilterWheel", "StandardDichroicRef", "StandardDichroic", "Mirror:", nullptr,
         &DichroicFilterWheel::getStandardDichroicRef_List, &DichroicFilterWheel::addToStandardDichroicRef_List});
}

// ---------------------------------------------------------------------------------------
// Filter set

TEST(FilterSet, ExactXml) {
    FilterSet s;
    // A filter set has no manufacturer attributes. Its first required attribute is its own
    // identifier.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<FilterSet />\n");
    EXPECT_EQ(messageOf<V>([&] { s.toXmlString(true); }), "Attribut ID in FilterSet is required");
    s.setAnnotationRef(ref<AnnotationRef>("Annotation:A"), true);
    s.setEmissionFilterRef(ref<EmissionFilterRef>("Filter:E"), true);
    s.setStandardDichroicRef(ref<StandardDichroicRef>("Mirror:D"), true);
    s.setExcitationFilterRef(ref<ExcitationFilterRef>("Filter:X"), true);
    s.setName(value<Denomination_Type>("DAPI"), true);
    s.setID(value<FilterSetID_Type>("FilterSet:FS1"), true);
    // Unlike the holders, the set writes AnnotationRef last, after excitation, dichroic and
    // emission, though it was set first.
    const std::string text = kDecl +
                             "<FilterSet ID=\"FilterSet:FS1\" Name=\"DAPI\">\n"
                             "  <ExcitationFilterRef ID=\"Filter:X\" />\n"
                             "  <StandardDichroicRef ID=\"Mirror:D\" />\n"
                             "  <EmissionFilterRef ID=\"Filter:E\" />\n"
                             "  <AnnotationRef ID=\"Annotation:A\" />\n"
                             "</FilterSet>\n";
    EXPECT_EQ(s.toXmlString(true), text);
    FilterSet back;
    // Read back with checks, the text must reproduce itself exactly.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);

    // The references check their own identifiers.
    const std::tuple<std::function<void(FilterSet&)>, const char*> refs[] = {
        {[](FilterSet& f) { f.setExcitationFilterRef(std::make_shared<ExcitationFilterRef>(), true); },
         "Attribut ID in FilterRef is required"},
        {[](FilterSet& f) { f.setEmissionFilterRef(std::make_shared<EmissionFilterRef>(), true); },
         "Attribut ID in FilterRef is required"},
        {[](FilterSet& f) { f.setAnnotationRef(std::make_shared<AnnotationRef>(), true); }, "Attribut ID in AnnotationRef is required"},
        {[](FilterSet& f) { f.setStandardDichroicRef(std::make_shared<StandardDichroicRef>(), true); }, nullptr},
    };
    for (const auto& [set, message] : refs) {
        FilterSet f;
        f.setID(value<FilterSetID_Type>("FilterSet:1"), true);
        set(f);
        if (message) EXPECT_EQ(messageOf<V>([&] { f.toXmlString(true); }), message);
        else EXPECT_EQ(f.toXmlString(true), kDecl + "<FilterSet ID=\"FilterSet:1\">\n  <StandardDichroicRef />\n</FilterSet>\n");
    }
    // The dichroic reference getter throws when unset rather than returning null.
    EXPECT_EQ(messageOf<E>([] { FilterSet().getStandardDichroicRef(); }), "StandardDichroicRef has no value");
}

TEST(FilterSet, ReadingXml) {
    FilterSet s;
    // A filter set only reads a FilterSet root; a holder element is refused before any member
    // changes.
    EXPECT_EQ(messageOf<E>([&] { s.fromXmlString("<FilterCube/>", false); }),
              "Failed to parse XML in FilterSet: root element should be FilterSet but is FilterCube");
    s.fromXmlString("<FilterSet ID=\"FilterSet:FS1\" Name=\"old\"><ExcitationFilterRef ID=\"Filter:1\"/>"
                    "<ExcitationFilterRef ID=\"Filter:2\"/><AnnotationRef ID=\"Annotation:1\"/></FilterSet>",
                    true);
    // Of two ExcitationFilterRef children the first is kept.
    EXPECT_EQ(idOf(s.getExcitationFilterRef()), "Filter:1");
    // The identifier is checked before anything changes.
    EXPECT_EQ(messageOf<V>([&] { s.fromXmlString("<FilterSet Name=\"new\"/>", true); }), "Attribut ID in FilterSet is required");
    // The Name from the earlier reading survives, proving the identifier check ran before the
    // reset.
    EXPECT_EQ(s.getName()->get(), "old");
    // The filter-set pattern applies to XML with the flag, not to JSON.
    EXPECT_EQ(messageOf<V>([&] { s.fromXmlString("<FilterSet ID=\"Filter:1\"/>", true); }),
              "Invalid value Filter:1 with pattern " + FilterSetID_Type::getPattern());
    // Here the identifier is reset before its pattern check fails, so the old FilterSet:FS1 is
    // gone after the throw.
    EXPECT_FALSE(s.hasID());  // reset before the failing read
    s.fromXmlString("<FilterSet ID=\"Filter:1\"/>", false);
    EXPECT_EQ(s.getID()->get(), "Filter:1");
    // The unchecked reading resets Name because the attribute is absent.
    EXPECT_FALSE(s.hasName());
    EXPECT_EQ(idOf(s.getAnnotationRef()), "Annotation:1");  // references stay when absent
    s.fromJsonString(R"({"ID":"Filter:2"})", true);
    // The same text that failed the filter-set pattern in XML is accepted from JSON with the flag.
    EXPECT_EQ(s.getID()->get(), "Filter:2");
}

TEST(FilterSet, JsonShortForms) {
    using Get = std::function<std::string(const FilterSet&)>;
    const Get excitation = [](const FilterSet& f) { return member(f.hasExcitationFilterRef(), [&] { return f.getExcitationFilterRef(); }); };
    const Get dichroic = [](const FilterSet& f) { return member(f.hasStandardDichroicRef(), [&] { return f.getStandardDichroicRef(); }); };
    const Get emission = [](const FilterSet& f) { return member(f.hasEmissionFilterRef(), [&] { return f.getEmissionFilterRef(); }); };
    const Get annotation = [](const FilterSet& f) { return member(f.hasAnnotationRef(), [&] { return f.getAnnotationRef(); }); };
    // "filters/F1" keeps "F1". A full identifier under the short key gets the prefix again:
    // "Filter:F1" becomes "Filter:Filter:F1". "filters/" leaves the bare prefix. A string under
    // ExcitationFilterRef makes a reference without identifier.
    const std::tuple<const char*, Get, const char*> rows[] = {
        {R"({"ExcitationFilter":"na"})", excitation, "<absent>"},
        {R"({"ExcitationFilter":"NA"})", excitation, "Filter:NA"},
        {R"({"ExcitationFilter":"F1"})", excitation, "Filter:F1"},
        {R"({"ExcitationFilter":"filters/F1"})", excitation, "Filter:F1"},
        {R"({"ExcitationFilter":"a/b/c"})", excitation, "Filter:b/c"},
        {R"({"ExcitationFilter":"Filter:F1"})", excitation, "Filter:Filter:F1"},
        {R"({"ExcitationFilter":"filters/"})", excitation, "Filter:"},
        {R"({"ExcitationFilterRef":{}})", excitation, "<no ID>"},
        {R"({"ExcitationFilterRef":"Filter:1"})", excitation, "<no ID>"},
        {R"({"StandardDichroic":"D1"})", dichroic, "Mirror:D1"},
        {R"({"EmissionFilter":"e","EmissionFilterRef":{"ID":"Filter:r"}})", emission, "Filter:r"},
        {R"({"Annotation":"A1"})", annotation, "Annotation:A1"},
    };
    for (const auto& [json, get, expected] : rows) {
        FilterSet f;
        f.fromJsonString(json, false);
        EXPECT_EQ(get(f), expected) << json;
    }
    FilterSet f;
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"EmissionFilter":["e"]})", false); }),
              k302 + "type must be string, but is array");
    // With the flag, the bare "Filter:" from "filters/" fails LSID_Type's pattern.
    EXPECT_EQ(messageOf<V>([&] { f.fromJsonString(R"({"ExcitationFilter":"filters/"})", true); }),
              "Invalid LSID_Type value Filter: with pattern " + LSID_Type::getPattern());
    // The identifier must be a JSON string; a number is a type error.
    EXPECT_EQ(messageOf<TypeError>([&] { f.fromJsonString(R"({"ID":5})", false); }), k302 + "type must be string, but is number");
    f.fromJsonString(R"({"ID":"FilterSet:1","Name":"n","Annotation":"a"})", true);
    // None of these texts carries an ID or Annotation key, and JSON readings keep absent
    // attributes and single references. Null, an array, a number, an empty object and a string all
    // leave both unchanged.
    for (const char* text : {"null", "[]", "5", "{}", "\"ID\""}) {
        f.fromJsonString(text, true);
        EXPECT_EQ(f.getID()->get(), "FilterSet:1") << text;
        EXPECT_EQ(idOf(f.getAnnotationRef()), "Annotation:a") << text;
    }
    // A misspelt literal fails in the parser, and the error is wrapped with the FilterSet class
    // name.
    EXPECT_EQ(messageOf<E>([&] { f.fromJsonString("nul", false); }).rfind("Failed to parse JSON in FilterSet: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Type queries of the holders and the filter set

TEST(HoldersAndFilterSets, TypeQueries) {
    // The base holder lists five child classes in this order. The two slider and wheel bases stand
    // for their derived kinds.
    EXPECT_EQ(typeNames(OpticsHolder_Type().getChildren()),
              (Strings{"OpticsTurret", "FilterSlider_Type", "FilterCube", "FilterCubeTurret", "FilterWheel_Type"}));
    EXPECT_EQ(typeNames(OpticsHolder_Type().getSubElements()), holderSub());
    // The turret's six reference types follow the inherited four in this order, which is not the
    // order its writer emits them.
    EXPECT_EQ(typeNames(OpticsTurret().getSubElements()),
              holderSub({"FilterRef", "ApertureRef", "PrismRef", "LensRef", "PolarizationOpticsRef", "MirroringDeviceRef"}));
    EXPECT_EQ(typeNames(FilterCube().getSubElements()), holderSub({"ExcitationFilterRef", "EmissionFilterRef", "StandardDichroicRef"}));
    EXPECT_EQ(typeNames(FilterCubeTurret().getSubElements()), holderSub({"FilterCubeRef"}));
    EXPECT_EQ(typeNames(FilterSlider_Type().getChildren()), (Strings{"ExcitationFilterSlider", "EmissionFilterSlider", "DichroicFilterSlider"}));
    EXPECT_EQ(typeNames(FilterWheel_Type().getChildren()), (Strings{"ExcitationFilterWheel", "EmissionFilterWheel", "DichroicFilterWheel"}));
    EXPECT_EQ(typeNames(FilterSlider_Type().getSubElements()), holderSub());
    EXPECT_EQ(typeNames(FilterWheel_Type().getSubElements()), holderSub());
    // A filter set reports only its four reference types; no manufacturer-related names are
    // inherited.
    EXPECT_EQ(typeNames(FilterSet().getSubElements()),
              (Strings{"ExcitationFilterRef", "EmissionFilterRef", "AnnotationRef", "StandardDichroicRef"}));
    for (const auto& leaf : {OpticsTurret().getChildren(), FilterCube().getChildren(), FilterCubeTurret().getChildren(),
                             FilterSet().getChildren()})
        EXPECT_TRUE(leaf.empty());

    // fromBase yields the object when its dynamic type is the class or derives from it, and null
    // otherwise. A prism is not a holder, and a filter cube turret is not an optics turret.
    EXPECT_NE(OpticsHolder_Type::fromBase(std::make_shared<FilterCube>()), nullptr);
    EXPECT_EQ(OpticsHolder_Type::fromBase(std::make_shared<Prism>()), nullptr);
    EXPECT_EQ(OpticsTurret::fromBase(std::make_shared<FilterCubeTurret>()), nullptr);
    // The pointer is first widened to OVKBaseClass, so the conversion is driven by the dynamic
    // type alone.
    EXPECT_NE(OpticsTurret::fromBase(std::shared_ptr<OVKBaseClass>(std::make_shared<OpticsTurret>())), nullptr);
    EXPECT_NE(FilterSlider_Type::fromBase(std::make_shared<EmissionFilterSlider>()), nullptr);
    EXPECT_EQ(FilterWheel_Type::fromBase(std::make_shared<EmissionFilterSlider>()), nullptr);
    // Two sibling sliders do not convert to each other, and a slider does not convert to a wheel
    // base.
    EXPECT_EQ(DichroicFilterSlider::fromBase(std::make_shared<EmissionFilterSlider>()), nullptr);
    EXPECT_EQ(FilterSet::fromBase(std::make_shared<FilterCube>()), nullptr);
    EXPECT_NE(FilterSet::fromBase(std::make_shared<FilterSet>()), nullptr);

    // Holders, polarization optics and prisms all appear among ManufacturerSpec_Type's children,
    // and PrismSettings among Settings_Type's. Only membership is checked, not order.
    const Strings hardware = typeNames(ManufacturerSpec_Type().getChildren());
    for (const char* cls : {"OpticsHolder_Type", "PolarizationOptics", "Prism"})
        EXPECT_NE(std::find(hardware.begin(), hardware.end(), cls), hardware.end()) << cls;
    const Strings settings = typeNames(Settings_Type().getChildren());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "PrismSettings"), settings.end());
}

TEST(HoldersAndPrisms, FactoryMakesEveryClass) {
    // Type names keep the _Type suffix of holder bases but drop it for enumerations. Both inline
    // ranges share the XML name WavelengthRange while their type names carry the outer class.
    const std::tuple<EOVKType, const char*, const char*> rows[] = {
        {EOVKType::OPTICS_HOLDER_TYPE, "OpticsHolder_Type", "OpticsHolder"},
        {EOVKType::OPTICS_TURRET, "OpticsTurret", "OpticsTurret"},
        {EOVKType::FILTER_CUBE, "FilterCube", "FilterCube"},
        {EOVKType::FILTER_CUBE_TURRET, "FilterCubeTurret", "FilterCubeTurret"},
        {EOVKType::FILTER_SLIDER_TYPE, "FilterSlider_Type", "FilterSlider"},
        {EOVKType::EXCITATION_FILTER_SLIDER, "ExcitationFilterSlider", "ExcitationFilterSlider"},
        {EOVKType::EMISSION_FILTER_SLIDER, "EmissionFilterSlider", "EmissionFilterSlider"},
        {EOVKType::DICHROIC_FILTER_SLIDER, "DichroicFilterSlider", "DichroicFilterSlider"},
        {EOVKType::FILTER_WHEEL_TYPE, "FilterWheel_Type", "FilterWheel"},
        {EOVKType::EXCITATION_FILTER_WHEEL, "ExcitationFilterWheel", "ExcitationFilterWheel"},
        {EOVKType::EMISSION_FILTER_WHEEL, "EmissionFilterWheel", "EmissionFilterWheel"},
        {EOVKType::DICHROIC_FILTER_WHEEL, "DichroicFilterWheel", "DichroicFilterWheel"},
        {EOVKType::FILTER_SET, "FilterSet", "FilterSet"},
        {EOVKType::DIC_PRISM_TYPE_TYPE, "DICPrismType", "DICPrismType"},
        {EOVKType::PRISM_DESIGN_TYPE, "PrismDesign", "PrismDesign"},
        {EOVKType::PRISM_FUNCTION_TYPE, "PrismFunction", "PrismFunction"},
        {EOVKType::PRISM_POSITION_SETTING_LIST_TYPE, "PrismPositionSettingList", "PrismPositionSettingList"},
        {EOVKType::POLARIZATION_OPTICS_CONSTRUCTION_TYPE, "PolarizationOpticsConstruction", "PolarizationOpticsConstruction"},
        {EOVKType::POLARIZATION_OPTICS_FABRICATION_TYPE, "PolarizationOpticsFabrication", "PolarizationOpticsFabrication"},
        {EOVKType::POLARIZATION_OPTICS_FUNCTION_TYPE, "PolarizationOpticsFunction", "PolarizationOpticsFunction"},
        {EOVKType::POLARIZATION_OPTICS_RETARDATION_TYPE, "PolarizationOpticsRetardation", "PolarizationOpticsRetardation"},
        {EOVKType::PRISM_INLINE_WAVELENGTH_RANGE, "Prism::InlineWavelengthRange", "WavelengthRange"},
        {EOVKType::POLARIZATION_OPTICS_INLINE_WAVELENGTH_RANGE, "PolarizationOptics::InlineWavelengthRange", "WavelengthRange"},
        {EOVKType::PRISM, "Prism", "Prism"},
        {EOVKType::POLARIZATION_OPTICS, "PolarizationOptics", "PolarizationOptics"},
        {EOVKType::PRISM_SETTINGS, "PrismSettings", "PrismSettings"},
    };
    for (const auto& [type, typeName, xmlName] : rows) {
        // The factory must return an object for each enumerator. ASSERT stops the row before a
        // null pointer is dereferenced.
        auto o = OVKUtils::createElementFromType(type);
        ASSERT_NE(o, nullptr) << typeName;
        EXPECT_EQ(o->getTypeName(), typeName);
        EXPECT_EQ(o->getXMLName(), xmlName);
    }
    // The numeric values of two enumerators are fixed here. Renumbering the enumeration would fail
    // these checks.
    EXPECT_EQ(static_cast<int>(EOVKType::OPTICS_HOLDER_TYPE), 0xF7D0B6);
    EXPECT_EQ(static_cast<int>(EOVKType::PRISM_INLINE_WAVELENGTH_RANGE), 6047011);
}

// ---------------------------------------------------------------------------------------
// Prism and polarization-optics enumerations

TEST(PrismEnumerations, ValueSetsInByteOrder) {
    // Value sets are listed in byte order, so uppercase letters sort before lowercase:
    // "deSenarmont" comes last because 'd' follows every capital. A value sorts before its own
    // extensions, as "Abbe" before "Abbe-Konig".
    EXPECT_EQ(values<DICPrismType_Type>(), (Strings{"Nomarski", "None", "Wollarston", "deSenarmont"}));
    EXPECT_EQ(values<PrismDesign_Type>(),
              (Strings{"Abbe", "Abbe-Konig", "Amici", "Amici-roof", "Dove", "Glan-Focault", "Glan-Taylor", "Glan-Thompson", "Grism",
                       "Nicol", "Nomarski", "Other", "Pellin\u2013Broca", "Penta", "Porro", "Porro-Abbe", "Rhomboid", "Right-Angle",
                       "Rochon", "Schmidt\u2013Pechan", "Senarmont", "Triangular", "Wedge", "Wollaston"}));
    EXPECT_EQ(values<PrismFunction_Type>(),
              (Strings{"Beam-shaping", "Deflecting", "Other", "Polarizing", "Reflecting", "Refracting (or Disperising)"}));
    EXPECT_EQ(values<PrismPositionSettingList_Type>(), (Strings{"H", "L", "M", "N1", "N2"}));
    EXPECT_EQ(values<PolarizationOpticsConstruction_Type>(), (Strings{"Achromatic", "Multiple Order", "Other", "Zero Order"}));
    EXPECT_EQ(values<PolarizationOpticsFabrication_Type>(),
              (Strings{"Birefringent", "Film", "Other", "Polarizing BandPass", "Polarizing Beamsplitter", "Polymer", "Quarz", "Variable",
                       "Wire Grid"}));
    EXPECT_EQ(values<PolarizationOpticsFunction_Type>(), (Strings{"Analyzer", "Other", "Polarizer"}));
    EXPECT_EQ(values<PolarizationOpticsRetardation_Type>(), (Strings{"Full Wave", "Half Wave", "Other", "Quarter Wave"}));
    // These four types have no pattern; only membership in the value set is checked.
    for (const std::string* pattern : {&DICPrismType_Type::getPattern(), &PrismDesign_Type::getPattern(),
                                       &PrismPositionSettingList_Type::getPattern(), &PolarizationOpticsRetardation_Type::getPattern()})
        EXPECT_TRUE(pattern->empty());
}

namespace {

// Returns the validation message for text, or "" when the checked setter accepts it. Exceptions of
// other types pass through.
template <class T>
std::string refusal(const std::string& text) {
    T v;
    try {
        v.set(text, true);
    } catch (const V& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(PrismEnumerations, ExactMembership) {
    // Membership is exact: case, trailing spaces and hyphen versus en dash all count, and the
    // empty text is refused. Each type has its own set, so a value accepted by one type is refused
    // by another.
    const std::pair<std::string, std::string> rows[] = {
        {refusal<DICPrismType_Type>("Wollarston"), ""},
        {refusal<DICPrismType_Type>("Wollaston"), "Invalid DICPrismType_Type value: Wollaston"},
        {refusal<PrismDesign_Type>("Wollaston"), ""},
        {refusal<PrismDesign_Type>("Wollarston"), "Invalid PrismDesign_Type value: Wollarston"},
        {refusal<DICPrismType_Type>("deSenarmont"), ""},
        {refusal<DICPrismType_Type>("Senarmont"), "Invalid DICPrismType_Type value: Senarmont"},
        {refusal<DICPrismType_Type>("nomarski"), "Invalid DICPrismType_Type value: nomarski"},
        {refusal<DICPrismType_Type>("None "), "Invalid DICPrismType_Type value: None "},
        {refusal<DICPrismType_Type>(""), "Invalid DICPrismType_Type value: "},
        {refusal<PrismDesign_Type>("Schmidt\u2013Pechan"), ""},
        {refusal<PrismDesign_Type>("Schmidt-Pechan"), "Invalid PrismDesign_Type value: Schmidt-Pechan"},
        {refusal<PrismPositionSettingList_Type>("N1"), ""},
        {refusal<PrismPositionSettingList_Type>("N"), "Invalid PrismPositionSettingList_Type value: N"},
        {refusal<PrismPositionSettingList_Type>("n1"), "Invalid PrismPositionSettingList_Type value: n1"},
        {refusal<PrismPositionSettingList_Type>("N3"), "Invalid PrismPositionSettingList_Type value: N3"},
        {refusal<PolarizationOpticsFabrication_Type>("Quarz"), ""},
        {refusal<PolarizationOpticsFabrication_Type>("Quartz"), "Invalid PolarizationOpticsFabrication_Type value: Quartz"},
        {refusal<PolarizationOpticsRetardation_Type>("Other"), ""},
        {refusal<PolarizationOpticsConstruction_Type>("Zero order"), "Invalid PolarizationOpticsConstruction_Type value: Zero order"},
        {refusal<PolarizationOpticsFunction_Type>("Analyser"), "Invalid PolarizationOpticsFunction_Type value: Analyser"},
        {refusal<PrismFunction_Type>("Refracting (or Dispersing)"), "Invalid PrismFunction_Type value: Refracting (or Dispersing)"},
    };
    // The row index is printed, because the table rows have no other name.
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].first, rows[i].second) << "row " << i;

    DICPrismType_Type dic;
    dic.set("nomarski", false);  // stored unchecked, and written unchecked
    EXPECT_EQ(dic.toXmlString(true), "nomarski");
    // Assigning a text checks it. A refused assignment throws and leaves the previous value in
    // place.
    dic = "Nomarski";
    EXPECT_THROW(dic = "Normarski", V);
    EXPECT_EQ(dic.get(), "Nomarski");
    EXPECT_THROW(dic.fromXmlString("<DIC>Nomarski</DIC>", true), V);  // the whole text is the value
    PolarizationOpticsRetardation_Type quarter;
    quarter.set("Quarter Wave", true);
    // Streaming writes the bare value text.
    std::ostringstream os;
    os << quarter;
    EXPECT_EQ(os.str(), "Quarter Wave");
    // The enumeration's type name drops the _Type suffix used by its C++ class.
    EXPECT_EQ(DICPrismType_Type().getTypeName(), "DICPrismType");
}

TEST(PrismEnumerations, Json) {
    DICPrismType_Type dic;
    dic.fromJsonString("\"Nomarski\"", true);
    // JSON null leaves an enumeration unchanged, and surrounding whitespace is allowed.
    dic.fromJsonString(" null ", true);
    EXPECT_EQ(dic.get(), "Nomarski");
    // Each non-string JSON value is a nlohmann type error naming its kind.
    const std::pair<const char*, const char*> typeErrors[] = {{"5", "number"}, {"[]", "array"}, {"true", "boolean"}, {"{}", "object"}};
    for (const auto& [json, kind] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { dic.fromJsonString(json, false); }), k302 + "type must be string, but is " + kind);
    // A bare word, an empty text and two values in a row are all parse errors, wrapped under the
    // class name with its _Type suffix.
    for (const char* text : {"Nomarski", "", "\"None\" \"None\""})
        EXPECT_EQ(messageOf<E>([&] { dic.fromJsonString(text, false); }).rfind("Failed to parse JSON in DICPrismType_Type: ", 0), 0u)
            << text;
    // A refused value throws and keeps the previous one.
    EXPECT_THROW(dic.fromJsonString("\"Wollaston\"", true), V);
    EXPECT_EQ(dic.get(), "Nomarski");
    PrismDesign_Type design;
    design.fromJsonString(R"("Schmidt\u2013Pechan")", true);
    EXPECT_EQ(design.get(), "Schmidt\u2013Pechan");
    PolarizationOpticsFabrication_Type fabrication;
    fabrication.fromJsonString("\"Quarz\"", true);
    EXPECT_THROW(fabrication.fromJsonString("\"Quartz\"", true), V);
}

// ---------------------------------------------------------------------------------------
// The nested wavelength ranges

namespace {

template <class R>
void checkRange(const std::string& outer) {
    SCOPED_TRACE(outer);
    // Parse errors name the nested class as outer::WavelengthRange, while validation messages name
    // InlineWavelengthRange.
    const std::string name = outer + "::WavelengthRange";
    R r;
    EXPECT_EQ(r.toXmlString(false), kDecl + "<WavelengthRange />\n");
    // The required attributes are checked in the order CutOn, CutOff, WavelengthProfile; each fill
    // reveals the next message.
    EXPECT_EQ(messageOf<V>([&] { r.toXmlString(true); }), "Attribut CutOn in InlineWavelengthRange is required");
    r.setCutOn(positive(400), true);
    EXPECT_EQ(messageOf<V>([&] { r.toXmlString(true); }), "Attribut CutOff in InlineWavelengthRange is required");
    r.setCutOff(positive(500), true);
    EXPECT_EQ(messageOf<V>([&] { r.toXmlString(true); }), "Attribut WavelengthProfile in InlineWavelengthRange is required");
    // The profile has no allowed-value list, so the empty text is accepted.
    r.setWavelengthProfile("", true);
    EXPECT_TRUE(R::getWavelengthProfileAllowedValues().empty());
    // Only the cut-on and cut-off units default, and the default is not stored.
    EXPECT_EQ(r.toXmlString(true),
              kDecl + "<WavelengthRange CutOn=\"400\" CutOnUnit=\"nm\" CutOff=\"500\" CutOffUnit=\"nm\" WavelengthProfile=\"\" />\n");
    EXPECT_FALSE(r.hasCutOnUnit());
    // 1234567 is written with six significant digits in exponent form, "1.23457e+06". Without
    // validation no default units appear.
    r.setPeakWavelength(1234567, true);
    EXPECT_EQ(r.toXmlString(false),
              kDecl + "<WavelengthRange PeakWavelength=\"1.23457e+06\" CutOn=\"400\" CutOff=\"500\" WavelengthProfile=\"\" />\n");

    // Reading resets each attribute; a missing required one stops the reading where it is.
    R x;
    // Fills every attribute with distinct values so the failing reading below shows which were
    // reset and which kept.
    x.fromXmlString("<WavelengthRange PeakWavelength=\"1\" PeakWavelengthUnit=\"um\" CutOn=\"2\" CutOnUnit=\"mm\" CutOff=\"3\" "
                    "CutOffUnit=\"mm\" WavelengthProfile=\"old\"/>",
                    false);
    // Worked: PeakWavelength "500nm" gives 500, and its unit is reset; CutOn becomes 10 with its
    // unit reset. The CutOff check then throws, so CutOff 3, its "mm" unit and the "old" profile
    // stay.
    EXPECT_EQ(messageOf<V>([&] { x.fromXmlString("<WavelengthRange PeakWavelength=\"500nm\" CutOn=\"10\"/>", true); }),
              "Attribut CutOff in InlineWavelengthRange is required");
    EXPECT_EQ(x.getPeakWavelength(), 500.f);
    EXPECT_FALSE(x.hasPeakWavelengthUnit());
    EXPECT_EQ(x.getCutOn()->get(), 10.f);
    EXPECT_FALSE(x.hasCutOnUnit());
    EXPECT_EQ(x.getCutOff()->get(), 3.f);
    EXPECT_EQ(x.getCutOffUnit()->get(), "mm");
    EXPECT_EQ(x.getWavelengthProfile(), "old");
    // The unchecked reading resets every absent attribute, leaving the range empty.
    x.fromXmlString("<WavelengthRange/>", false);
    EXPECT_FALSE(x.hasCutOff() || x.hasCutOffUnit() || x.hasWavelengthProfile() || x.hasPeakWavelength());
    EXPECT_EQ(messageOf<E>([&] { x.getCutOn(); }), "CutOn has no value");
    EXPECT_EQ(messageOf<E>([&] { x.fromXmlString("<Range/>", false); }),
              "Failed to parse XML in " + name + ": root element should be WavelengthRange but is Range");
    EXPECT_EQ(messageOf<E>([&] { x.fromXmlString("", false); }), "Failed to parse XML in " + name + ": No document element found");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { x.fromXmlString("<WavelengthRange PeakWavelength=\"abc\"/>", false); }), "stof");
    // With the flag, an unknown length unit is refused even though every required attribute is
    // present.
    EXPECT_EQ(messageOf<V>([&] { x.fromXmlString("<WavelengthRange CutOn=\"1\" CutOff=\"2\" CutOffUnit=\"parsec\" WavelengthProfile=\"\"/>",
                                                 true); }),
              "Invalid UnitsLength_Type value: parsec");

    // JSON: nothing is reset, non-objects read nothing.
    R j;
    // PeakWavelength true becomes 1. A CutOn of 0 is stored because the reading is unchecked.
    j.fromJsonString(R"({"PeakWavelength":true,"CutOn":0,"CutOnUnit":"mm","WavelengthProfile":"p"})", false);
    // An array, a number, null and an object whose only key is null all leave every attribute as
    // read.
    for (const char* text : {"[1]", "5", "null", R"({"CutOnUnit":null})"}) j.fromJsonString(text, true);
    EXPECT_EQ(j.getPeakWavelength(), 1.f);
    EXPECT_EQ(j.getCutOn()->get(), 0.f);
    EXPECT_EQ(j.getCutOnUnit()->get(), "mm");
    EXPECT_EQ(j.getWavelengthProfile(), "p");
    // With the flag, a CutOn of 0 fails with the same message as PositiveFloat_Type's checked
    // setter.
    EXPECT_EQ(messageOf<V>([&] { j.fromJsonString(R"({"CutOn":0})", true); }),
              messageOf<V>([] { PositiveFloat_Type().set(0, true); }));
    EXPECT_EQ(messageOf<TypeError>([&] { j.fromJsonString(R"({"WavelengthProfile":5})", false); }),
              k302 + "type must be string, but is number");
    EXPECT_EQ(messageOf<E>([&] { j.fromJsonString("{]", false); }).rfind("Failed to parse JSON in " + name + ": ", 0), 0u);
    // A range has neither children nor sub-elements.
    EXPECT_TRUE(j.getChildren().empty());
    EXPECT_TRUE(j.getSubElements().empty());
}

}  // namespace

TEST(NestedWavelengthRanges, BothClasses) {
    checkRange<Prism::InlineWavelengthRange>("Prism");
    checkRange<PolarizationOptics::InlineWavelengthRange>("PolarizationOptics");
    // The two nested classes do not convert to each other.
    EXPECT_EQ(Prism::InlineWavelengthRange::fromBase(std::make_shared<PolarizationOptics::InlineWavelengthRange>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Prism

namespace {

// Builds a valid prism range with the cut-off 100 above the cut-on; prismRange(400) gives 400 to
// 500, as in kPrismText.
std::shared_ptr<Prism::InlineWavelengthRange> prismRange(float cutOn) {
    auto r = std::make_shared<Prism::InlineWavelengthRange>();
    r->setCutOn(positive(cutOn), true);
    r->setCutOff(positive(cutOn + 100), true);
    r->setWavelengthProfile("flat", true);
    return r;
}

// The full prism text in the writer's attribute order. The deviation angle's unit is written under
// the DevianceAngleUnit attribute. The range child precedes AnnotationRef.
const std::string kPrismText = kDecl + "<Prism " + kMaker +
                               " ID=\"Prism:1\" Name=\"P\" DIC=\"Nomarski\" Function=\"Deflecting\" Condenser=\"false\" OilObjective=\"true\" "
                               "Compound=\"true\" RefractiveIndex=\"1.52\" Reflectance=\"0.5\" AngleOfIncidence=\"45\" "
                               "AngleOfIncidenceUnit=\"deg\" DeviationAngle=\"10\" DevianceAngleUnit=\"rad\" PrismAngle=\"60\" "
                               "PrismAngleUnit=\"deg\" Design=\"Penta\" AbbeNumber=\"64.2\" MaterialName=\"Calcite\" GlassCode=\"517642\" "
                               "Density=\"2.5\" DensityUnit=\"g/ml\">\n"
                               "  <WavelengthRange CutOn=\"400\" CutOnUnit=\"nm\" CutOff=\"500\" CutOffUnit=\"nm\" WavelengthProfile=\"flat\" />\n"
                               "  <AnnotationRef ID=\"Annotation:1\" />\n"
                               "</Prism>\n";

}  // namespace

TEST(Prism, RequiredAttributesAndDefaults) {
    Prism p;
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Prism />\n");
    const char* const expected[] = {"Attribut Manufacturer in ManufacturerSpec is required", "Attribut ID in Prism is required",
                                    "Attribut Function in Prism is required", "Attribut Condenser in Prism is required",
                                    "Attribut OilObjective in Prism is required", "Attribut Reflectance in Prism is required"};
    const std::function<void()> fill[] = {
        [&] { maker(p); },
        [&] { p.setID(value<PrismID_Type>("Prism:1"), true); },
        [&] { p.setFunction(value<PrismFunction_Type>("Deflecting"), true); },
        [&] { p.setCondenser(false, true); },
        [&] { p.setOilObjective(true, true); },
        [&] { p.setReflectance(0.5f, true); },
    };
    // Each step expects the current first missing attribute, then fills only that one. This proves
    // the six messages come in this order, with the manufacturer first.
    for (size_t step = 0; step < std::size(fill); ++step) {
        EXPECT_EQ(messageOf<V>([&] { p.toXmlString(true); }), expected[step]);
        fill[step]();
    }
    // The three angle units default to "deg" when validating, the density unit does not.
    const std::string required = kMaker + " ID=\"Prism:1\" Function=\"Deflecting\" Condenser=\"false\" OilObjective=\"true\" Reflectance=\"0.5\"";
    EXPECT_EQ(p.toXmlString(true),
              kDecl + "<Prism " + required + " AngleOfIncidenceUnit=\"deg\" DevianceAngleUnit=\"deg\" PrismAngleUnit=\"deg\" />\n");
    // Without validation no default is written. hasPrismAngleUnit stays false, so the validated
    // default was never stored.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Prism " + required + " />\n");
    EXPECT_FALSE(p.hasPrismAngleUnit());

    // The optional members are set in reverse of their written order. The comparison shows the
    // writer's order decides.
    p.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    p.addToWavelengthRange_List(prismRange(400), true);
    p.setDensityUnit(value<UnitsDensity_Type>("g/ml"), true);
    p.setDensity(2.5f, true);
    p.setGlassCode("517642", true);
    p.setMaterialName(value<OpticalMaterialName_Type>("Calcite"), true);
    p.setAbbeNumber(64.2f, true);
    p.setDesign(value<PrismDesign_Type>("Penta"), true);
    p.setPrismAngle(60, true);
    p.setDevianceAngleUnit(value<UnitsAngle_Type>("rad"), true);
    p.setDeviationAngle(10, true);
    p.setAngleOfIncidence(45, true);
    p.setRefractiveIndex(1.52f, true);
    p.setCompound(true, true);
    p.setDIC(value<DICPrismType_Type>("Nomarski"), true);
    p.setName(value<Denomination_Type>("P"), true);
    EXPECT_EQ(p.toXmlString(true), kPrismText);
    Prism back;
    back.fromXmlString(kPrismText, true);
    EXPECT_EQ(back.toXmlString(true), kPrismText);
    // The rad unit read back under DevianceAngleUnit is kept instead of the deg default.
    EXPECT_EQ(back.getDevianceAngleUnit()->get(), "rad");
    // The glass code has no allowed-value list, so any text is accepted.
    EXPECT_TRUE(Prism::getGlassCodeAllowedValues().empty());
    EXPECT_EQ(messageOf<E>([] { Prism().getDevianceAngleUnit(); }), "DevianceAngleUnit has no value");
    EXPECT_EQ(messageOf<E>([] { Prism().getReflectance(); }), "Reflectance has no value");
}

TEST(Prism, ReadingXml) {
    Prism p;
    p.fromXmlString(kPrismText, true);
    // A missing required attribute stops the reading: the members before it are new, the
    // ones from it on, the list and the annotation reference keep what they held.
    EXPECT_EQ(messageOf<V>([&] {
                  p.fromXmlString("<Prism " + kMaker + " ID=\"Prism:2\" Function=\"Other\" Condenser=\"1\" OilObjective=\"0\" "
                                  "RefractiveIndex=\"1.6\"><AnnotationRef ID=\"Annotation:2\"/></Prism>",
                                  true);
              }),
              "Attribut Reflectance in Prism is required");
    // ID, Condenser ("1" read as true) and RefractiveIndex are new. Name and Compound, absent in
    // this text, were reset.
    EXPECT_EQ(p.getID()->get(), "Prism:2");
    EXPECT_FALSE(p.hasName());
    EXPECT_FALSE(p.hasCompound());
    EXPECT_TRUE(p.getCondenser());
    EXPECT_EQ(p.getRefractiveIndex(), 1.6f);
    // Reflectance and AngleOfIncidence still hold the first reading's values, because reading
    // stopped at the missing Reflectance.
    EXPECT_EQ(p.getReflectance(), 0.5f);
    EXPECT_EQ(p.getAngleOfIncidence(), 45.f);
    EXPECT_EQ(p.getWavelengthRange_List().size(), 1u);
    EXPECT_EQ(idOf(p.getAnnotationRef()), "Annotation:1");
    // A refused enumeration value leaves its member empty.
    EXPECT_EQ(messageOf<V>([&] { p.fromXmlString("<Prism " + kMaker + " ID=\"Prism:3\" Name=\"n3\" DIC=\"Wollaston\"/>", true); }),
              "Invalid DICPrismType_Type value: Wollaston");
    // DIC is reset and then refused. Name is new, but Function keeps "Other" from the previous
    // reading, so DIC is read before Function.
    EXPECT_FALSE(p.hasDIC());
    EXPECT_EQ(p.getName()->get(), "n3");
    EXPECT_EQ(p.getFunction()->get(), "Other");

    // Without the flag nothing is required; a misspelt unit attribute is another attribute.
    p.fromXmlString("<Prism RefractiveIndex=\"1.52abc\" DeviationAngleUnit=\"rad\"><WavelengthRange CutOn=\"1\"/><AnnotationRef ID=\"Annotation:5\"/>"
                    "<WavelengthRange CutOn=\"2\"/><AnnotationRef ID=\"Annotation:6\"/></Prism>",
                    false);
    // Nothing is required, so the members absent here are simply reset. DeviationAngleUnit is not
    // the attribute the reader uses, so DevianceAngleUnit stays unset.
    EXPECT_FALSE(p.hasID() || p.hasFunction() || p.hasCondenser() || p.hasReflectance() || p.hasDevianceAngleUnit());
    // "1.52abc" yields 1.52, from the leading number.
    EXPECT_EQ(p.getRefractiveIndex(), 1.52f);
    // Both range children are read in order, but only the first AnnotationRef is kept.
    ASSERT_EQ(p.getWavelengthRange_List().size(), 2u);
    EXPECT_EQ(p.getWavelengthRange_List()[1]->getCutOn()->get(), 2.f);
    EXPECT_EQ(idOf(p.getAnnotationRef()), "Annotation:5");

    // A boolean the reader does not accept throws with or without the flag.
    for (bool flag : {false, true})
        EXPECT_EQ(messageOf<E>([&] { p.fromXmlString("<Prism " + kMaker + " ID=\"Prism:1\" Function=\"Other\" Condenser=\"yes\"/>", flag); }),
                  "yes is not a correct boolen value");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Prism Density=\"dense\"/>", false); }), "stof");
    // A prism only reads a Prism root.
    EXPECT_EQ(messageOf<E>([&] { p.fromXmlString("<PolarizationOptics/>", false); }),
              "Failed to parse XML in Prism: root element should be Prism but is PolarizationOptics");
}

TEST(Prism, Json) {
    // The short form keeps what follows the first slash: "files/x/ann-7" gives
    // "Annotation:x/ann-7". An explicit AnnotationRef wins over the short form.
    const std::pair<const char*, const char*> annotations[] = {
        {R"({"Annotation":"na"})", "<absent>"},
        {R"({"Annotation":"files/x/ann-7"})", "Annotation:x/ann-7"},
        {R"({"Annotation":"ann"})", "Annotation:ann"},
        {R"({"Annotation":"ann","AnnotationRef":{"ID":"Annotation:r"}})", "Annotation:r"},
    };
    for (const auto& [json, expected] : annotations) {
        Prism p;
        p.fromJsonString(json, false);
        EXPECT_EQ(member(p.hasAnnotationRef(), [&] { return p.getAnnotationRef(); }), expected) << json;
    }
    Prism p;
    p.fromJsonString(std::string(R"({"Manufacturer":"Z","MapAnnotation":[{}],"ID":"Prism:1","Reflectance":true,"GlassCode":"g",
                                    "DevianceAngleUnit":"rad","DeviationAngleUnit":"gon",
                                    "WavelengthRange":[{"CutOn":1},{"CutOn":2}]})"),
                     true);
    // Reflectance true converts to 1. The map annotation, ID and two partial ranges are accepted
    // with the flag.
    EXPECT_EQ(p.getReflectance(), 1.f);
    EXPECT_EQ(p.getGlassCode(), "g");
    EXPECT_EQ(p.getDevianceAngleUnit()->get(), "rad");
    EXPECT_EQ(p.getWavelengthRange_List().size(), 2u);
    // Each row puts a value of the wrong JSON type under one attribute key and expects nlohmann's
    // 302 message.
    const std::pair<const char*, const char*> typeErrors[] = {
        {R"({"Condenser":"true"})", "type must be boolean, but is string"},
        {R"({"GlassCode":5})", "type must be string, but is number"},
        {R"({"Density":"2"})", "type must be number, but is string"},
    };
    for (const auto& [json, message] : typeErrors)
        EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(json, false); }), k302 + message) << json;
    EXPECT_THROW(p.fromJsonString(R"({"DIC":"Wollaston"})", true), V);
    EXPECT_EQ(p.getWavelengthRange_List().size(), 2u);  // emptied only after the attribute keys
    // The annotation short form comes after the list.
    EXPECT_EQ(messageOf<TypeError>([&] { p.fromJsonString(R"({"Annotation":["a"]})", false); }),
              k302 + "type must be string, but is array");
    // This reading has no WavelengthRange key, so the list was emptied before the annotation short
    // form failed.
    EXPECT_TRUE(p.getWavelengthRange_List().empty());
    p.fromJsonString(R"({"MapAnnotation":[{}],"WavelengthRange":[{}]})", true);
    p.fromJsonString("null", true);  // empties the list, nothing else
    EXPECT_TRUE(p.getWavelengthRange_List().empty());
    EXPECT_EQ(p.getMapAnnotation_List().size(), 1u);
    p.fromJsonString(R"({"WavelengthRange":[{}]})", true);
    // An empty object empties the range list but keeps the identifier, since absent attributes are
    // not reset in JSON.
    p.fromJsonString("{}", true);
    EXPECT_TRUE(p.getWavelengthRange_List().empty());
    EXPECT_EQ(p.getID()->get(), "Prism:1");
    p.fromJsonString("[]", true);  // handed to the base
    EXPECT_TRUE(p.getMapAnnotation_List().empty());
    // A malformed object is wrapped in a MerivantOVKException under the Prism class name.
    EXPECT_EQ(messageOf<E>([&] { p.fromJsonString("{,}", false); }).rfind("Failed to parse JSON in Prism: ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Polarization optics

TEST(PolarizationOptics, XmlInOrder) {
    PolarizationOptics o;
    EXPECT_EQ(o.toXmlString(false), kDecl + "<PolarizationOptics />\n");
    maker(o);
    // After the manufacturer, the required attributes come in this order: ID, Function,
    // CrossPolarizer, DIC. Here DIC is a boolean, not the prism enumeration.
    const char* const expected[] = {"Attribut ID in PolarizationOptics is required", "Attribut Function in PolarizationOptics is required",
                                    "Attribut CrossPolarizer in PolarizationOptics is required", "Attribut DIC in PolarizationOptics is required"};
    const std::function<void()> fill[] = {
        [&] { o.setID(value<PolarizationOpticsID_Type>("PolarizationOptics:1"), true); },
        [&] { o.setFunction(value<PolarizationOpticsFunction_Type>("Analyzer"), true); },
        [&] { o.setCrossPolarizer(false, true); },
        [&] { o.setDIC(true, true); },
    };
    // Each step expects the next message before filling that attribute, which pins the order.
    for (size_t step = 0; step < std::size(fill); ++step) {
        EXPECT_EQ(messageOf<V>([&] { o.toXmlString(true); }), expected[step]);
        fill[step]();
    }
    auto range = std::make_shared<PolarizationOptics::InlineWavelengthRange>();
    range->setCutOn(positive(400), true);
    range->setCutOff(positive(700), true);
    range->setWavelengthProfile("w", true);
    o.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    o.addToWavelengthRange_List(range, true);
    // The empty glass code is accepted and written as an empty attribute.
    o.setGlassCode("", true);
    o.setMaterialName(value<OpticalMaterialName_Type>("Calcite"), true);
    o.setFabrication(value<PolarizationOpticsFabrication_Type>("Wire Grid"), true);
    o.setRetardation(value<PolarizationOpticsRetardation_Type>("Half Wave"), true);
    o.setConstruction(value<PolarizationOpticsConstruction_Type>("Zero Order"), true);
    o.setFaradayIsolator(false, true);
    o.setBeamSplitter(true, true);
    o.setName(value<Denomination_Type>("Pol"), true);
    // The attribute order comes from the writer. The range child precedes AnnotationRef, as in the
    // prism.
    const std::string text = kDecl + "<PolarizationOptics " + kMaker +
                             " ID=\"PolarizationOptics:1\" Name=\"Pol\" Function=\"Analyzer\" CrossPolarizer=\"false\" DIC=\"true\" "
                             "BeamSplitter=\"true\" FaradayIsolator=\"false\" Construction=\"Zero Order\" Retardation=\"Half Wave\" "
                             "Fabrication=\"Wire Grid\" MaterialName=\"Calcite\" GlassCode=\"\">\n"
                             "  <WavelengthRange CutOn=\"400\" CutOnUnit=\"nm\" CutOff=\"700\" CutOffUnit=\"nm\" WavelengthProfile=\"w\" />\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</PolarizationOptics>\n";
    EXPECT_EQ(o.toXmlString(true), text);
    PolarizationOptics back;
    back.fromXmlString(text, true);
    EXPECT_EQ(back.toXmlString(true), text);

    EXPECT_EQ(messageOf<V>([&] {
                  back.fromXmlString("<PolarizationOptics " + kMaker + " ID=\"PolarizationOptics:2\" Function=\"Other\" DIC=\"0\"/>", true);
              }),
              "Attribut CrossPolarizer in PolarizationOptics is required");
    // Function is already the new value and Name was reset when the CrossPolarizer check stopped
    // the reading.
    EXPECT_EQ(back.getFunction()->get(), "Other");
    EXPECT_FALSE(back.hasName());
    EXPECT_TRUE(back.getDIC());  // from the first reading
    EXPECT_EQ(back.getRetardation()->get(), "Half Wave");
    // The unchecked reading resets Retardation and empties the range list. "0" is read as false.
    back.fromXmlString("<PolarizationOptics DIC=\"0\"/>", false);
    EXPECT_FALSE(back.getDIC());
    EXPECT_FALSE(back.hasRetardation());
    EXPECT_EQ(back.getWavelengthRange_List().size(), 0u);
    // The single annotation reference is kept when absent from XML.
    EXPECT_EQ(idOf(back.getAnnotationRef()), "Annotation:1");
    // Boolean text is case-sensitive: "True" is refused like "yes".
    for (const char* text2 : {"True", "yes"})
        EXPECT_EQ(messageOf<E>([&] { back.fromXmlString(std::string("<PolarizationOptics DIC=\"") + text2 + "\"/>", false); }),
                  std::string(text2) + " is not a correct boolen value");
    EXPECT_EQ(messageOf<E>([&] { back.fromXmlString("<Prism/>", false); }),
              "Failed to parse XML in PolarizationOptics: root element should be PolarizationOptics but is Prism");
    // The optional boolean getter throws when unset.
    EXPECT_EQ(messageOf<E>([] { PolarizationOptics().getFaradayIsolator(); }), "FaradayIsolator has no value");
    EXPECT_TRUE(PolarizationOptics::getGlassCodeAllowedValues().empty());
}

TEST(PolarizationOptics, Json) {
    PolarizationOptics o;
    o.fromJsonString(R"({"MapAnnotation":[{}],"ID":"PolarizationOptics:1","CrossPolarizer":true,"Retardation":"Full Wave",
                        "WavelengthRange":[{"CutOn":1}],"Annotation":"a/b"})",
                     true);
    EXPECT_TRUE(o.getCrossPolarizer());
    EXPECT_EQ(o.getRetardation()->get(), "Full Wave");
    // The short form "a/b" keeps "b" and adds the "Annotation:" prefix.
    EXPECT_EQ(idOf(o.getAnnotationRef()), "Annotation:b");
    EXPECT_EQ(messageOf<TypeError>([&] { o.fromJsonString(R"({"CrossPolarizer":"true"})", false); }),
              k302 + "type must be boolean, but is string");
    EXPECT_EQ(messageOf<TypeError>([&] { o.fromJsonString(R"({"GlassCode":1})", false); }), k302 + "type must be string, but is number");
    // Both type errors occur on attribute keys, before the range list is emptied, so the list
    // still holds its one range.
    EXPECT_EQ(o.getWavelengthRange_List().size(), 1u);
    // The explicit AnnotationRef wins over the short form. The range list is emptied because its
    // key is absent.
    o.fromJsonString(R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:y"}})", false);
    EXPECT_EQ(idOf(o.getAnnotationRef()), "Annotation:y");
    EXPECT_TRUE(o.getWavelengthRange_List().empty());
    o.fromJsonString(R"({"MapAnnotation":[{}],"WavelengthRange":[{}]})", false);
    o.fromJsonString("null", false);
    EXPECT_TRUE(o.getWavelengthRange_List().empty());
    EXPECT_EQ(o.getMapAnnotation_List().size(), 1u);
    o.fromJsonString("[]", false);
    EXPECT_TRUE(o.getMapAnnotation_List().empty());
    // The CrossPolarizer read first survives null and the array, since neither resets attributes.
    EXPECT_TRUE(o.getCrossPolarizer());
}

TEST(PrismsAndPolarizationOptics, TypeQueries) {
    // The three names prisms and polarization optics share through their manufacturer base; each
    // class adds its own two after them.
    const Strings maker3 = {"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type"};
    Strings prism = maker3, polar = maker3;
    // The prism lists its inline range before AnnotationRef, while polarization optics lists them
    // the other way round.
    prism.insert(prism.end(), {"Prism::InlineWavelengthRange", "AnnotationRef"});
    polar.insert(polar.end(), {"AnnotationRef", "PolarizationOptics::InlineWavelengthRange"});
    EXPECT_EQ(typeNames(Prism().getSubElements()), prism);
    EXPECT_EQ(typeNames(PolarizationOptics().getSubElements()), polar);
    // Prism settings report everything Settings_Type reports, followed by these three names.
    Strings settings = typeNames(Settings_Type().getSubElements());
    settings.insert(settings.end(), {"ReflectionWavelengthRangeSettings", "TransmissionWavelengthRangeSettings", "FileAnnotation_Type"});
    EXPECT_EQ(typeNames(PrismSettings().getSubElements()), settings);
    for (const auto& leaf : {Prism().getChildren(), PolarizationOptics().getChildren(), PrismSettings().getChildren()})
        EXPECT_TRUE(leaf.empty());
    // fromBase accepts only the class itself here. A prism is neither polarization optics nor
    // prism settings.
    EXPECT_NE(Prism::fromBase(std::make_shared<Prism>()), nullptr);
    EXPECT_EQ(Prism::fromBase(std::make_shared<PolarizationOptics>()), nullptr);
    EXPECT_EQ(PrismSettings::fromBase(std::make_shared<Prism>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Prism settings

TEST(PrismSettings, XmlAndJson) {
    PrismSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<PrismSettings />\n");
    // The settings' only required attribute is the identifier, which is reported under
    // PrismSettings.
    EXPECT_EQ(messageOf<V>([&] { s.toXmlString(true); }), "Attribut ID in PrismSettings is required");
    // The checked reading takes the position, the map annotation and one item of each range kind.
    s.fromXmlString("<PrismSettings ID=\"Prism:1\" PositionSetting=\"N2\"><MapAnnotation ID=\"Annotation:M\" Namespace=\"ns\"/>"
                    "<ReflectionWavelengthRangeSettings CutOn=\"1\" CutOff=\"2\"/><TransmissionWavelengthRangeSettings CutOn=\"3\" CutOff=\"4\"/>"
                    "</PrismSettings>",
                    true);
    EXPECT_EQ(s.getPositionSetting()->get(), "N2");
    // The transmission settings are written first; the defaults of the items are theirs.
    EXPECT_EQ(s.toXmlString(true), kDecl +
                                       "<PrismSettings ID=\"Prism:1\" PositionSetting=\"N2\">\n"
                                       "  <MapAnnotation ID=\"Annotation:M\" Namespace=\"ns\" />\n"
                                       "  <TransmissionWavelengthRangeSettings CutOn=\"3\" CutOff=\"4\" WavelengthUnit=\"nm\" />\n"
                                       "  <ReflectionWavelengthRangeSettings CutOn=\"1\" CutOff=\"2\" WavelengthUnit=\"nm\" />\n"
                                       "</PrismSettings>\n");
    EXPECT_EQ(messageOf<E>([&] { s.fromXmlString("<DetectorSettings ID=\"Detector:1\"/>", false); }),
              "Failed to parse XML in PrismSettings: root element should be PrismSettings but is DetectorSettings");
    // The wrong root throws before any reset, so the identifier read earlier stays.
    EXPECT_EQ(s.getID()->get(), "Prism:1");
    // The identifier is checked before the position value, so N3 is not reported here.
    EXPECT_EQ(messageOf<V>([&] { s.fromXmlString("<PrismSettings PositionSetting=\"N3\"/>", true); }),
              "Attribut ID in PrismSettings is required");
    // With an identifier present, the position value is checked against its set, and N3 is outside
    // it.
    EXPECT_EQ(messageOf<V>([&] { s.fromXmlString("<PrismSettings ID=\"Prism:1\" PositionSetting=\"N3\"/>", true); }),
              "Invalid PrismPositionSettingList_Type value: N3");

    // The profile-file lists come from JSON only, under their own keys (the first without the l).
    PrismSettings j;
    j.fromJsonString(R"({"ID":"Prism:2","PositionSetting":"H","TransmittanceProfileFie":[{"Namespace":"a"},{"Namespace":"b"}],
                        "TransmittanceProfileFile":[{}],"ReflectanceProfileFile":[{}],"MapAnnotation":[{"ID":"Annotation:M","Namespace":"ns"}],
                        "TransmissionWavelengthRangeSettings":[{"CutOn":1,"CutOff":2}]})",
                     true);
    // Both items under the key without the l are read, in order. The second carries namespace "b".
    ASSERT_EQ(j.getTransmittanceProfileFie_List().size(), 2u);
    EXPECT_EQ(j.getTransmittanceProfileFie_List()[1]->getNamespace(), "b");
    EXPECT_EQ(j.getReflectanceProfileFile_List().size(), 1u);
    EXPECT_EQ(j.getTransmissionWavelengthRangeSettings_List().size(), 1u);
    // The profile-file lists are not written. The XML holds only the map annotation and the
    // transmission range settings, with the unit default added.
    EXPECT_EQ(j.toXmlString(true), kDecl +
                                       "<PrismSettings ID=\"Prism:2\" PositionSetting=\"H\">\n"
                                       "  <MapAnnotation ID=\"Annotation:M\" Namespace=\"ns\" />\n"
                                       "  <TransmissionWavelengthRangeSettings CutOn=\"1\" CutOff=\"2\" WavelengthUnit=\"nm\" />\n"
                                       "</PrismSettings>\n");
    j.fromJsonString(R"({"ReflectionWavelengthRangeSettings":null})", true);  // absent and null keys empty their lists
    // The profile and transmission lists were emptied, because their keys were absent from this
    // reading.
    EXPECT_TRUE(j.getTransmittanceProfileFie_List().empty());
    EXPECT_TRUE(j.getTransmissionWavelengthRangeSettings_List().empty());
    EXPECT_EQ(j.getPositionSetting()->get(), "H");  // JSON resets nothing
    j.fromJsonString(R"({"MapAnnotation":[{}],"TransmittanceProfileFie":[{}],"ReflectanceProfileFile":[{}],
                        "TransmissionWavelengthRangeSettings":[{}],"ReflectionWavelengthRangeSettings":[{}]})",
                     false);
    j.fromJsonString("null", false);  // the four own lists, not the inherited ones
    EXPECT_TRUE(j.getTransmittanceProfileFie_List().empty() && j.getReflectanceProfileFile_List().empty() &&
                j.getTransmissionWavelengthRangeSettings_List().empty() && j.getReflectionWavelengthRangeSettings_List().empty());
    EXPECT_EQ(j.getMapAnnotation_List().size(), 1u);
    j.fromJsonString(R"({"TransmittanceProfileFie":[{}],"ReflectanceProfileFile":[{}]})", false);
    j.fromXmlString("<PrismSettings/>", false);  // an XML reading empties the profile-file lists
    EXPECT_TRUE(j.getTransmittanceProfileFie_List().empty());
    EXPECT_TRUE(j.getReflectanceProfileFile_List().empty());
    // The XML reading also resets the absent PositionSetting, unlike JSON readings.
    EXPECT_FALSE(j.hasPositionSetting());
    EXPECT_EQ(messageOf<E>([] { PrismSettings().getPositionSetting(); }), "PositionSetting has no value");
    // A truncated object fails in the parser, under the PrismSettings class name.
    EXPECT_EQ(messageOf<E>([&] { j.fromJsonString("{", false); }).rfind("Failed to parse JSON in PrismSettings: ", 0), 0u);
}
