// Confocal scan heads (spinning disks, raster scanners), confocal scanner settings, pinholes
// and pinhole settings, TIRF hardware modules and their enumerations: exact XML with and
// without validation, the order of the messages, JSON reading with its short forms and its
// null and non-object values, the type queries and the enumerations' value sets.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalVendorInformation.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/ConfocalMultiChannelMode_Type.h>
#include <merivant/ovk/ConfocalScanDirectionality_Type.h>
#include <merivant/ovk/ConfocalScanFormat_Type.h>
#include <merivant/ovk/ConfocalScannerID_Type.h>
#include <merivant/ovk/ConfocalScannerSettings.h>
#include <merivant/ovk/ConfocalScanner_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/LensID_Type.h>
#include <merivant/ovk/ManufacturerSpec_Type.h>
#include <merivant/ovk/MapAnnotation.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/OpticalApertureID_Type.h>
#include <merivant/ovk/OpticalApertureSettings_Type.h>
#include <merivant/ovk/OpticalAperture_Type.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/Pinhole.h>
#include <merivant/ovk/PinholeSettings.h>
#include <merivant/ovk/PinholeShapeList_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/PrismID_Type.h>
#include <merivant/ovk/PrismRef.h>
#include <merivant/ovk/RasterScanner.h>
#include <merivant/ovk/RasterScannerType_Type.h>
#include <merivant/ovk/ReflectanceProfileFile.h>
#include <merivant/ovk/ScanIntegrationMethod_Type.h>
#include <merivant/ovk/ScanIntegrationMode_Type.h>
#include <merivant/ovk/Settings_Type.h>
#include <merivant/ovk/SpinningDisk.h>
#include <merivant/ovk/TIRFHardwareModule.h>
#include <merivant/ovk/TIRFMethod_Type.h>
#include <merivant/ovk/TransmittanceProfileFile.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsFrequency_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/UnitsVelocity_Type.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::number;
using ovktest::typeError;
using ovktest::typeNames;
using ovktest::uncheckedValue;
using ovktest::value;
using ovktest::values;

namespace {

using Strings = std::vector<std::string>;

// True when `part` occurs anywhere in `text`. It is used where only a fragment of the written XML
// or of a JSON library type-error message is compared, so the surrounding text may differ. An
// empty `part` matches any text.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds a reference of kind R through its own JSON reader, with the flag set, from an object
// holding only the ID key. Each call makes a new object, so references added to lists never share
// one instance.
template <class R>
std::shared_ptr<R> ref(const std::string& id) {
    auto r = std::make_shared<R>();
    // The id is joined into the JSON text without escaping, so callers pass ids that contain no
    // quote or backslash.
    r->fromJsonString("{\"ID\":\"" + id + "\"}", true);
    return r;
}

// Collects the ID text of each reference in list order, so one comparison with a Strings vector
// checks both content and order. An empty list gives an empty vector.
template <class T>
Strings ids(const std::vector<std::shared_ptr<T>>& refs) {
    Strings out;
    for (const auto& r : refs) out.push_back(r->getID()->get());
    return out;
}

// Each getter, called on an absent member, raises "<name> has no value".
void expectNoValues(const std::vector<std::pair<std::string, std::function<void()>>>& getters) {
    // Each lambda calls one getter on an object that lacks that member. The message must be
    // exactly the member name followed by " has no value", for example "DiskSpeed has no value".
    for (const auto& [name, get] : getters) EXPECT_EQ(messageOf<MerivantOVKException>(get), name + " has no value");
}

// Whether `actual` names only classes of `order`, in that order, and every class of `built`:
// the derived classes of other subsystems join the lists as they are built.
::testing::AssertionResult ordered(const Strings& actual, const Strings& order, const Strings& built) {
    // `i` is a cursor into `order` that only moves forward, so each name of `actual` must be found
    // at or after the previous match. Example: actual {B, A} with order {A, B, C}. B matches at 1
    // and i becomes 2; A is not found from 2 on, so A is reported as out of order.
    size_t i = 0;
    for (const auto& a : actual) {
        while (i < order.size() && order[i] != a) ++i;
        if (i == order.size()) return ::testing::AssertionFailure() << a << " is out of order or unexpected";
        // Stepping past the match means a name repeated in `actual` fails unless `order` repeats
        // it too.
        ++i;
    }
    // Every class in `built` must appear somewhere in `actual`. An empty `actual` passes the first
    // loop but fails here whenever `built` is not empty.
    for (const auto& b : built)
        if (std::find(actual.begin(), actual.end(), b) == actual.end()) return ::testing::AssertionFailure() << b << " is missing";
    return ::testing::AssertionSuccess();
}

// `xml` without the attribute `name` and its value.
std::string withoutAttr(const std::string& xml, const std::string& name) {
    // The leading space lets an attribute at the very start match the same ` name="` pattern as
    // one in the middle. The space and the `="` together keep PresetPinholeSize from matching
    // inside ` PresetPinholeSizeUnit=`, and ID from matching a longer name that ends in ID.
    const std::string spaced = " " + xml;
    const size_t at = spaced.find(" " + name + "=\"");
    // A missing attribute is recorded as a non-fatal failure and the text comes back unchanged, so
    // the calling loop goes on with its other cases.
    if (at == std::string::npos) {
        ADD_FAILURE() << "no attribute " << name;
        return xml;
    }
    // `at` points at the space, the name runs from at+1, and then come the = sign and the opening
    // quote. So the value starts at at + name.size() + 3, and the search from there finds the
    // closing quote. Values must therefore not contain a quote.
    const size_t end = spaced.find('"', at + name.size() + 3);
    // Drops the space before the attribute and the attribute itself, keeping whatever followed the
    // closing quote: either a space before the next attribute, or the end.
    const std::string rest = spaced.substr(0, at) + spaced.substr(end + 1);
    // If the attribute was first, the rest starts with the separator that followed it; for example
    // `ID="a" B="b"` leaves a space before B. Otherwise it starts with the added prefix space.
    // Either space is dropped, and a lone attribute leaves the empty string.
    return rest.empty() || rest[0] != ' ' ? rest : rest.substr(1);
}

// Sets the three maker attributes whose written form is kMakerAttrs and whose JSON form is
// kMakerJson. Manufacturer among them is the first member these tests see reported missing for
// ManufacturerSpec.
template <class T>
void setManufacturer(T& o) {
    o.setManufacturer("Acme", true);
    o.setModel("X1", true);
    o.setCatalogNumber("42", true);
}

// Must match the write order of the three maker attributes exactly, since the tests compare whole
// XML strings.
const std::string kMakerAttrs = "Manufacturer=\"Acme\" Model=\"X1\" CatalogNumber=\"42\"";
const std::string kMakerJson = R"("Manufacturer":"Acme","Model":"X1","CatalogNumber":"42")";

// The file annotation the profile-file short form makes of the path "spec.pdf".
const std::string kSpecId = "Annotation:8d20989f-39ea-42df-bf29-6d197442b573";
// Expected XML of the file annotation made from the path spec.pdf, indented one level as a child
// element. The tests expect the same ID, kSpecId, each time this path is read, whether as the
// SpecsFile of a pinhole or a TIRF module, or as a transmittance profile file.
const std::string kSpecXml = "  <SpecsFile ID=\"" + kSpecId + "\" Namespace=\"\">\n"
                             "    <BinaryFile FileName=\"\" Size=\"0\">\n"
                             "      <External href=\"spec.pdf\" SHA1=\"" + std::string(40, '0') + "\" Compression=\"none\" />\n"
                             "    </BinaryFile>\n"
                             "  </SpecsFile>\n";

template <class F>
void expectSpecFile(const std::shared_ptr<F>& f, const std::string& path) {
    // ASSERT_* returns only from this helper, not from the calling test, so the caller's later
    // checks still run after a failure here.
    ASSERT_NE(f, nullptr);
    // Goes from the file annotation to its BinaryFile, then to the choice inside it, then to its
    // External alternative. The next ASSERT ends the helper if the choice does not hold that
    // alternative.
    auto external = f->getBinaryFile()->getbinaryfile_choice()->asExternal();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->gethref(), path);
    EXPECT_EQ(external->getSHA1()->get(), std::string(40, '0'));
    // For both paths read in these tests, the binary file made by the short form reports a size of
    // 0.
    EXPECT_EQ(f->getBinaryFile()->getSize()->get(), 0);
}

// Returns a new map annotation on each call, read from JSON with the flag on. kMapXml is the exact
// self-closing element it writes as a child.
std::shared_ptr<MapAnnotation> mapAnnotation() {
    auto m = std::make_shared<MapAnnotation>();
    m->fromJsonString(R"({"ID":"Annotation:m","Namespace":"n"})", true);
    return m;
}
const std::string kMapXml = "<MapAnnotation ID=\"Annotation:m\" Namespace=\"n\" />";

// One enumeration of the family: its values in byte order, texts it accepts and refuses, and
// its text, JSON and file forms.
template <class T>
void checkEnumeration(const std::string& className, const Strings& inByteOrder, const Strings& accepted,
                      const Strings& refused) {
    // Tags every failure below with the enumeration's class name, since one test body runs this
    // helper for eight types.
    SCOPED_TRACE(className);
    // The allowed values come out sorted by byte value, whatever order the accepted list uses. For
    // RasterScannerType_Type, G < O < R gives Galvanometer-mirror, Other, Resonant.
    EXPECT_EQ(values<T>(), inByteOrder);
    // Two calls return references to the same set object, so the set is shared rather than made
    // anew per call.
    EXPECT_EQ(&T::getAllowedValues(), &T::getAllowedValues());  // the set itself
    EXPECT_EQ(T::getPattern(), "");
    // The type name is the class name without its last five characters, the "_Type" suffix;
    // "TIRFMethod_Type" gives "TIRFMethod". Every className passed here must end in that suffix.
    EXPECT_EQ(T().getTypeName(), className.substr(0, className.size() - 5));
    // For the enumerations the XML name and the type name are the same text.
    EXPECT_EQ(T().getXMLName(), T().getTypeName());
    for (const auto& text : accepted) {
        T v;
        // Assigning a text checks it against the set, as the refused loop below shows for the same
        // operator.
        v = text;
        EXPECT_EQ(v.get(), text);
    }
    // The first accepted text is the value that each refused attempt must leave in place.
    const std::string kept = accepted.front();
    for (const auto& text : refused) {
        T v;
        v.set(kept, true);
        // Three routes refuse with the same message: the checked setter, assignment, and JSON
        // reading with the flag. json(text).dump() quotes and escapes the text, so inputs such as
        // "Frame\n" or "" still reach the check as JSON strings.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.set(text, true); }), "Invalid " + className + " value: " + text);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v = text; }), "Invalid " + className + " value: " + text);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromJsonString(nlohmann::json(text).dump(), true); }),
                  "Invalid " + className + " value: " + text);
        // A refused value never replaces the stored one, whichever of the three routes failed.
        EXPECT_EQ(v.get(), kept);  // kept after every failure
        // With the flag off the text is stored as given. Writing with the flag on does not check
        // it again, and both the XML text and the string conversion return it unchanged, so
        // out-of-set values survive a round trip.
        v.set(text, false);        // stored unchecked, written unchanged
        EXPECT_EQ(v.toXmlString(true), text);
        EXPECT_EQ(static_cast<std::string>(v), text);
    }
    // A default-constructed enumeration holds the empty text and writes nothing at all, neither a
    // value nor an XML declaration, even when written with the flag.
    T v;
    EXPECT_EQ(v.get(), "");
    EXPECT_EQ(v.toXmlString(true), "");
    std::ostringstream empty;
    empty << v;
    EXPECT_EQ(empty.str(), "");
    // The JSON form is a quoted string, and reading it with the flag checks it like the setter
    // does.
    v.fromJsonString("\"" + kept + "\"", true);
    EXPECT_EQ(v.get(), kept);
    // A JSON null leaves the stored value as it was.
    v.fromJsonString("null", true);
    EXPECT_EQ(v.get(), kept);
    // Any JSON value other than a string or null raises the JSON library's type error even with
    // the flag off. Numbers, booleans, arrays and objects are all tested.
    for (const auto& [json, type] : {std::pair{"3", "number"}, {"true", "boolean"}, {"[]", "array"}, {"{}", "object"}})
        EXPECT_TRUE(hasText(typeError([&] { v.fromJsonString(json, false); }), std::string("type must be string, but is ") + type))
            << json;
    // The unquoted value is not valid JSON, so parsing fails before any check. Only the prefix
    // naming the class is compared, since the rest is the JSON library's wording. rfind(prefix, 0)
    // == 0 tests that the message starts with that prefix.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromJsonString(kept, true); })
                  .rfind("Failed to parse JSON in " + className + ": ", 0),
              0u);
    // The failed parse leaves the value untouched.
    EXPECT_EQ(v.get(), kept);
    // The XML text is the value itself: an element around it is no value.
    const std::string element = "<V>" + kept + "</V>";
    // Reading XML takes the whole text as the value without parsing an element out of it. With the
    // flag, "<V>...</V>" is refused as outside the set; without it, the markup itself becomes the
    // value.
    EXPECT_THROW(v.fromXmlString(element, true), MerivantOVKValidationException);
    v.fromXmlString(element, false);
    EXPECT_EQ(v.get(), element);
    // Reading the bare value text with the flag restores a valid value before the stream check.
    v.fromXmlString(kept, true);
    std::ostringstream os;
    os << v;
    EXPECT_EQ(os.str(), kept);
    // A file is read whole, its line end included.
    ovktest::TempDir dir;
    // With the flag the line end makes the value leave the set, so the message ends in that
    // newline. Without the flag the stored value keeps the newline.
    ovktest::writeText(dir.file("line"), kept + "\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { v.fromXmlFile(dir.file("line"), true); }),
              "Invalid " + className + " value: " + kept + "\n");
    v.fromXmlFile(dir.file("line"), false);
    EXPECT_EQ(v.get(), kept + "\n");
    ovktest::writeText(dir.file("empty"), "");
    // An empty file yields the empty text, which none of these sets contains, so the flagged read
    // throws.
    EXPECT_THROW(v.fromXmlFile(dir.file("empty"), true), MerivantOVKValidationException);
    ovktest::writeText(dir.file("json"), "\"" + kept + "\"");
    // A JSON file holds the quoted value and is read like fromJsonString.
    v.fromJsonFile(dir.file("json"), true);
    EXPECT_EQ(v.get(), kept);
    // The written file holds only the value text, with no declaration and no line end.
    v.toXmlFile(dir.file("out"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out")), kept);
    // A missing XML or JSON input file, and an output path inside a directory that does not exist,
    // all give "Failed to open " followed by the path.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromXmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.fromJsonFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { v.toXmlFile(dir.file("no/such"), true); }), "Failed to open " + dir.file("no/such"));
    // Type queries.
    auto held = std::make_shared<T>();
    // fromBase returns the same pointer when the object is of kind T, and null for an unrelated
    // class or a null pointer.
    EXPECT_EQ(T::fromBase(held), held);
    EXPECT_EQ(T::fromBase(std::make_shared<ConfocalScanner_Type>()), nullptr);
    EXPECT_EQ(T::fromBase(nullptr), nullptr);
    // Enumerations have neither derived kinds nor child elements.
    EXPECT_TRUE(held->getChildren().empty());
    EXPECT_TRUE(held->getSubElements().empty());
}

// A confocal scanner base with its required attributes.
template <class T>
void setScanner(T& s) {
    // Sets the two attributes the scanner base requires, in the order its required check visits
    // them; kScannerAttrs is their written text.
    s.setID(value<ConfocalScannerID_Type>("ConfocalScanner:1"), true);
    s.setNrOfScanPoints(1000, true);
}
const std::string kScannerAttrs = "ID=\"ConfocalScanner:1\" NrOfScanPoints=\"1000\"";

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumerations

TEST(ConfocalEnumerations, ValueSetsChecksAndForms) {
    // Each refused list probes exact matching. Other case ("parallel"), leading or trailing spaces
    // ("Parallel ", " Other") and the empty text are all outside the set, so no case folding or
    // trimming takes place.
    checkEnumeration<ConfocalMultiChannelMode_Type>("ConfocalMultiChannelMode_Type", {"Other", "Parallel", "Sequential"},
                                                    {"Parallel", "Sequential", "Other"},
                                                    {"parallel", "SEQUENTIAL", "Parallel ", " Other", ""});
    // Other is refused here, though most of the other sets contain it, because each enumeration
    // has its own set. Likewise Line, valid for the scan format, is refused for the
    // directionality.
    checkEnumeration<ConfocalScanDirectionality_Type>("ConfocalScanDirectionality_Type", {"Bidirectional", "Unidirectional"},
                                                      {"Bidirectional", "Unidirectional"},
                                                      {"Other", "bidirectional", "Line", "Bi-directional", ""});
    checkEnumeration<ConfocalScanFormat_Type>("ConfocalScanFormat_Type", {"Frame", "Line", "Other", "Stack"},
                                              {"Frame", "Line", "Stack", "Other"}, {"frame", "Stack ", "Volume", ""});
    checkEnumeration<PinholeShapeList_Type>("PinholeShapeList_Type", {"Diamond", "Other", "Round", "Slit", "Square"},
                                            {"Round", "Square", "Diamond", "Slit", "Other"},
                                            {"round", "Round ", "Resonant", "Circle", ""});
    // The space-separated and differently capitalised spellings of Galvanometer-mirror are
    // refused; only the exact hyphenated text is a member.
    checkEnumeration<RasterScannerType_Type>("RasterScannerType_Type", {"Galvanometer-mirror", "Other", "Resonant"},
                                             {"Resonant", "Galvanometer-mirror", "Other"},
                                             {"Galvanometer mirror", "Galvanometer-Mirror", "resonant", ""});
    checkEnumeration<ScanIntegrationMethod_Type>("ScanIntegrationMethod_Type", {"Average", "Other", "Sum"},
                                                 {"Average", "Sum", "Other"}, {"average", "Mean", "Sum ", ""});
    // "Frame\n" differs from "Frame" only by a line end and is still refused, as in the file case
    // of checkEnumeration.
    checkEnumeration<ScanIntegrationMode_Type>("ScanIntegrationMode_Type", {"Frame", "Line", "Other", "Stack"},
                                               {"Frame", "Line", "Stack", "Other"}, {"line", "Pixel", "Frame\n", ""});
    checkEnumeration<TIRFMethod_Type>("TIRFMethod_Type", {"Lightguide", "Objective", "Other", "Prism"},
                                      {"Other", "Lightguide", "Objective", "Prism"},
                                      {"other", "Light guide", "LightGuide", "prism", ""});
}

// Every class of this subsystem comes from the factory under its enumerator.
TEST(ConfocalEnumerations, RegistryAndFactory) {
    // One row per class: the enumerator, its printed name, its integer value, and the type and XML
    // names the created object must report.
    struct Case {
        EOVKType type;
        const char* name;
        int value;
        const char* typeName;
        const char* xmlName;
    };
    // The expected integers are compared as plain ints with OVKTypeToValue. The mix of decimal and
    // hexadecimal literals changes nothing in the comparison.
    const Case cases[] = {
        {EOVKType::CONFOCAL_SCANNER_TYPE, "CONFOCAL_SCANNER_TYPE", 12007624, "ConfocalScanner_Type", "ConfocalScanner"},
        {EOVKType::SPINNING_DISK, "SPINNING_DISK", 0x8913C2, "SpinningDisk", "SpinningDisk"},
        {EOVKType::RASTER_SCANNER, "RASTER_SCANNER", 0xC55BD0, "RasterScanner", "RasterScanner"},
        {EOVKType::CONFOCAL_SCANNER_SETTINGS, "CONFOCAL_SCANNER_SETTINGS", 4947101, "ConfocalScannerSettings",
         "ConfocalScannerSettings"},
        {EOVKType::PINHOLE, "PINHOLE", 9276246, "Pinhole", "Pinhole"},
        {EOVKType::PINHOLE_SETTINGS, "PINHOLE_SETTINGS", 0x53F7EA, "PinholeSettings", "PinholeSettings"},
        {EOVKType::TIRF_HARDWARE_MODULE, "TIRF_HARDWARE_MODULE", 0xE8A17B, "TIRFHardwareModule", "TIRFHardwareModule"},
        {EOVKType::CONFOCAL_MULTI_CHANNEL_MODE_TYPE, "CONFOCAL_MULTI_CHANNEL_MODE_TYPE", 1729195, "ConfocalMultiChannelMode",
         "ConfocalMultiChannelMode"},
        {EOVKType::CONFOCAL_SCAN_DIRECTIONALITY_TYPE, "CONFOCAL_SCAN_DIRECTIONALITY_TYPE", 13305451,
         "ConfocalScanDirectionality", "ConfocalScanDirectionality"},
        {EOVKType::CONFOCAL_SCAN_FORMAT_TYPE, "CONFOCAL_SCAN_FORMAT_TYPE", 8631045, "ConfocalScanFormat", "ConfocalScanFormat"},
        {EOVKType::PINHOLE_SHAPE_LIST_TYPE, "PINHOLE_SHAPE_LIST_TYPE", 0x030454, "PinholeShapeList", "PinholeShapeList"},
        {EOVKType::RASTER_SCANNER_TYPE_TYPE, "RASTER_SCANNER_TYPE_TYPE", 0x71076C, "RasterScannerType", "RasterScannerType"},
        {EOVKType::SCAN_INTEGRATION_METHOD_TYPE, "SCAN_INTEGRATION_METHOD_TYPE", 0x76F983, "ScanIntegrationMethod",
         "ScanIntegrationMethod"},
        {EOVKType::SCAN_INTEGRATION_MODE_TYPE, "SCAN_INTEGRATION_MODE_TYPE", 0x0485C4, "ScanIntegrationMode",
         "ScanIntegrationMode"},
        {EOVKType::TIRF_METHOD_TYPE, "TIRF_METHOD_TYPE", 0xEA4BFD, "TIRFMethod", "TIRFMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OVKTypeToString must give the enumerator's own spelling, for example "PINHOLE" for
        // EOVKType::PINHOLE.
        EXPECT_EQ(OVKUtils::OVKTypeToString(c.type), c.name);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(c.type), c.value);
        // The factory returns a base-class pointer. Its enumerator, type name and XML name must
        // all match the row.
        auto o = OVKUtils::createElementFromType(c.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), c.type);
        // For the enumeration rows the type name drops "_Type" while the enumerator keeps _TYPE.
        // For the scanner base only the XML name drops it; the type name stays
        // ConfocalScanner_Type.
        EXPECT_EQ(o->getTypeName(), c.typeName);
        EXPECT_EQ(o->getXMLName(), c.xmlName);
        // The scanner base is skipped because its children list its two kinds; every other class
        // in the table must have none.
        if (c.type != EOVKType::CONFOCAL_SCANNER_TYPE) EXPECT_TRUE(o->getChildren().empty());
    }
}

// Parse failures, root checks and files name each class's element.
TEST(ConfocalElements, ParseFailuresRootsAndFiles) {
    // Each row wraps one class behind type-erased calls, so a single loop can drive seven
    // unrelated classes.
    struct Case {
        const char* name;
        bool rootCheck;
        std::function<void(const std::string&)> xml, json, xmlFile, jsonFile;
        // Writes an empty object to the path, reads it back into the same object and returns its
        // XML, so the file contents and the reread text can be compared.
        std::function<std::string(const std::string&)> toFile;  // the text written and read back
    };
    // decltype(proto) recovers the class from the prototype argument, which is used only for its
    // type. Each lambda builds a fresh object per call, so no state carries over between checks.
    auto make = [](const char* name, bool rootCheck, auto proto) {
        using T = decltype(proto);
        // Every call uses the flag off, so the failures checked below come from parsing and root
        // checks, not from required members.
        return Case{name, rootCheck, [](const std::string& t) { T().fromXmlString(t, false); },
                    [](const std::string& t) { T().fromJsonString(t, false); },
                    [](const std::string& p) { T().fromXmlFile(p, false); },
                    [](const std::string& p) { T().fromJsonFile(p, false); },
                    [](const std::string& p) {
                        T o;
                        o.toXmlFile(p, false);
                        o.fromXmlFile(p, false);
                        return o.toXmlString(false);
                    }};
    };
    // The scanner base reads any root element, so its row gets no root check; the other six refuse
    // an element with another name.
    const Case cases[] = {
        make("ConfocalScanner", false, ConfocalScanner_Type()),
        make("SpinningDisk", true, SpinningDisk()),
        make("RasterScanner", true, RasterScanner()),
        make("ConfocalScannerSettings", true, ConfocalScannerSettings()),
        make("Pinhole", true, Pinhole()),
        make("PinholeSettings", true, PinholeSettings()),
        make("TIRFHardwareModule", true, TIRFHardwareModule()),
    };
    ovktest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = std::string("Failed to parse XML in ") + c.name + ": ";
        // A truncated start tag and empty text each produce a parser message after the
        // class-specific prefix.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<X"); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml(""); }), xml + "No document element found");
        // Five malformed JSON texts are tried. Only the prefix is compared, because the remainder
        // is the JSON library's own wording.
        for (const char* json : {"{", "", "nul", "{\"a\"}", "[1,]"})
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.json(json); })
                          .rfind(std::string("Failed to parse JSON in ") + c.name + ": ", 0),
                      0u)
                << json;
        if (c.rootCheck)
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<Other/>"); }),
                      xml + "root element should be " + c.name + " but is Other");
        else
            EXPECT_NO_THROW(c.xml("<Other/>"));
        // A missing input file names its path for both file formats.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xmlFile(dir.file("none.xml")); }), "Failed to open " + dir.file("none.xml"));
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.jsonFile(dir.file("none.json")); }),
                  "Failed to open " + dir.file("none.json"));
        const std::string file = dir.file(std::string(c.name) + ".xml");
        const std::string back = c.toFile(file);
        EXPECT_EQ(ovktest::readText(file), back);
        // The file holds exactly the reread text: the declaration from kDecl and an empty
        // self-closing root element with a line end.
        EXPECT_EQ(back, kDecl + "<" + c.name + " />\n");
    }
}

// ---------------------------------------------------------------------------------------
// Confocal scanner base

TEST(ConfocalScanner, ExactXmlAndRequiredOrder) {
    // With the flag off nothing is required, and the empty scanner writes a self-closing element.
    ConfocalScanner_Type s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ConfocalScanner />\n");
    // The flagged write stops at the first missing required attribute, ID, before it looks at
    // NrOfScanPoints.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut ID in ConfocalScanner is required");
    s.setID(value<ConfocalScannerID_Type>("ConfocalScanner:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }),
              "Attribut NrOfScanPoints in ConfocalScanner is required");
    s.setNrOfScanPoints(1000, true);
    // No default for the frame rate unit, whatever the flag.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<ConfocalScanner " + kScannerAttrs + " />\n");
    s.setMaxFrameRate(0.1f, true);
    // 0.1f is printed as "0.1", its shortest form at six significant digits.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<ConfocalScanner " + kScannerAttrs + " MaxFrameRate=\"0.1\" />\n");

    // The members below are set in scrambled order, but the text follows one fixed order: ID,
    // Name, NrOfScanPoints, MaxFrameRate, MaxFrameRateUnit, PointsConfiguration, then the
    // AnnotationRef child.
    s.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);  // set first, written last
    s.setPointsConfiguration("grid 4x4", true);
    s.setMaxFrameRateUnit(value<UnitsFrequency_Type>("Hz"), true);
    // 1234567 stored as a float and printed with six significant digits becomes 1.23457e+06.
    s.setMaxFrameRate(1234567, true);
    // NrOfScanPoints takes a negative value even with the flag, and the flagged write accepts it,
    // so no range is enforced on it.
    s.setNrOfScanPoints(-5, true);
    s.setName(value<Denomination_Type>("head"), true);
    const std::string full = kDecl +
                             "<ConfocalScanner ID=\"ConfocalScanner:1\" Name=\"head\" NrOfScanPoints=\"-5\" MaxFrameRate=\"1.23457e+06\" "
                             "MaxFrameRateUnit=\"Hz\" PointsConfiguration=\"grid 4x4\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</ConfocalScanner>\n";
    // Once every required member is present, the flagged and unflagged writes give the same text,
    // and reading it back with the flag reproduces it exactly.
    EXPECT_EQ(s.toXmlString(true), full);
    EXPECT_EQ(s.toXmlString(false), full);
    ConfocalScanner_Type back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);

    // The points configuration accepts every text, also with the flag.
    EXPECT_TRUE(ConfocalScanner_Type::getPointsConfigurationAllowedValues().empty());
    // The set for PointsConfiguration is empty and is one shared object, like the enumerations'
    // sets. An empty set admits any text, as the loop shows with the flag on.
    EXPECT_EQ(&ConfocalScanner_Type::getPointsConfigurationAllowedValues(),
              &ConfocalScanner_Type::getPointsConfigurationAllowedValues());
    for (const char* t : {"", "hexagonal", "Other"}) {
        s.setPointsConfiguration(t, true);
        EXPECT_EQ(s.getPointsConfiguration(), t);
    }
    // On reading, the entity &amp; is decoded to a plain ampersand in the stored value.
    s.fromXmlString("<ConfocalScanner ID=\"S:1\" NrOfScanPoints=\"1\" PointsConfiguration=\"any &amp; every\"/>", true);
    EXPECT_EQ(s.getPointsConfiguration(), "any & every");
}

TEST(ConfocalScanner, GettersOfAbsentMembers) {
    ConfocalScanner_Type s;
    // Every getter of an absent member throws rather than returning a default.
    expectNoValues({
        {"ID", [&] { s.getID(); }},
        {"Name", [&] { s.getName(); }},
        {"NrOfScanPoints", [&] { s.getNrOfScanPoints(); }},
        {"MaxFrameRate", [&] { s.getMaxFrameRate(); }},
        {"MaxFrameRateUnit", [&] { s.getMaxFrameRateUnit(); }},
        {"PointsConfiguration", [&] { s.getPointsConfiguration(); }},
        {"AnnotationRef", [&] { s.getAnnotationRef(); }},
    });
    EXPECT_FALSE(s.hasID() || s.hasName() || s.hasNrOfScanPoints() || s.hasMaxFrameRate() || s.hasMaxFrameRateUnit() ||
                 s.hasPointsConfiguration() || s.hasAnnotationRef());
    // The unflagged write then omits the unit entirely.
    s.setMaxFrameRateUnit(nullptr, true);  // an empty pointer counts as absent
    EXPECT_FALSE(s.hasMaxFrameRateUnit());
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ConfocalScanner />\n");
}

TEST(ConfocalScanner, XmlReadingFromAnyRoot) {
    ConfocalScanner_Type s;
    s.setMaxFrameRate(3, true);
    s.setAnnotationRef(ref<AnnotationRef>("Annotation:old"), true);
    // The base ignores the root's name, so the same attributes are read from elements named after
    // the kinds, or even after an unrelated class.
    for (const char* root : {"ConfocalScanner", "RasterScanner", "SpinningDisk", "Pinhole"}) {
        SCOPED_TRACE(root);
        s.fromXmlString(std::string("<") + root + " ID=\"ConfocalScanner:" + root + "\" NrOfScanPoints=\"7\"/>", true);
        EXPECT_EQ(s.getID()->get(), std::string("ConfocalScanner:") + root);
        EXPECT_EQ(s.getNrOfScanPoints(), 7);
    }
    // MaxFrameRate was set before the loop and is absent from every text read, so it ends up
    // reset.
    EXPECT_FALSE(s.hasMaxFrameRate());  // absent attributes are emptied
    // Only attributes are reset; an absent child element leaves the previous reference in place.
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:old");  // a missing child is kept

    // Two references: the first is read.
    s.fromXmlString("<X><AnnotationRef ID=\"Annotation:a\"/><AnnotationRef ID=\"Annotation:b\"/></X>", false);
    // With two AnnotationRef children the first is taken. The ID attribute is absent from this
    // text and so is reset.
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:a");
    EXPECT_FALSE(s.hasID());

    // With the flag: a missing NrOfScanPoints raises after ID and Name have been replaced.
    s.setNrOfScanPoints(9, true);
    s.setMaxFrameRate(2, true);
    // Required attributes are checked as they are reached. ID and Name are already replaced when
    // NrOfScanPoints is found missing, while NrOfScanPoints and MaxFrameRate keep 9 and 2.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X ID=\"ConfocalScanner:2\" Name=\"n\"/>", true); }),
              "Attribut NrOfScanPoints in ConfocalScanner is required");
    EXPECT_EQ(s.getID()->get(), "ConfocalScanner:2");
    EXPECT_EQ(s.getName()->get(), "n");
    EXPECT_EQ(s.getNrOfScanPoints(), 9);
    EXPECT_EQ(s.getMaxFrameRate(), 2.f);
    // A missing ID raises before anything changes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X Name=\"m\" NrOfScanPoints=\"1\"/>", true); }),
              "Attribut ID in ConfocalScanner is required");
    // The failing read did not reach Name, which is still "n" from the earlier text.
    EXPECT_EQ(s.getName()->get(), "n");
    // Without the flag the same text reads and leaves NrOfScanPoints empty.
    s.fromXmlString("<X ID=\"ConfocalScanner:2\" Name=\"n\"/>", false);
    // Without the flag the missing NrOfScanPoints is reset instead of raising.
    EXPECT_FALSE(s.hasNrOfScanPoints());

    // Member checks with the flag: the identifier's generic pattern and the frequency unit.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<X ID=\"scanner\" NrOfScanPoints=\"1\"/>", true); }),
              "Invalid LSID_Type value scanner with pattern " + LSID_Type::getPattern());
    // Only the generic identifier pattern applies: Anything:1 passes, so the ConfocalScanner
    // prefix is not demanded, and the earlier message names LSID_Type.
    s.fromXmlString("<X ID=\"Anything:1\" NrOfScanPoints=\"1\"/>", true);  // any kind passes
    // The frequency unit is checked with the flag. mm/s, which the velocity unit accepts
    // elsewhere, is refused here.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { s.fromXmlString("<X ID=\"A:1\" NrOfScanPoints=\"1\" MaxFrameRateUnit=\"mm/s\" PointsConfiguration=\"p\"/>", true); }),
              "Invalid UnitsFrequency_Type value: mm/s");
    // The unit attribute is emptied before its value is checked, so the failure leaves it absent.
    EXPECT_FALSE(s.hasMaxFrameRateUnit());  // reset before the failing read
    // Without the flag the same unit text is stored as it stands.
    s.fromXmlString("<X MaxFrameRateUnit=\"mm/s\"/>", false);
    EXPECT_EQ(s.getMaxFrameRateUnit()->get(), "mm/s");
}

TEST(ConfocalScanner, NumberTexts) {
    struct Case {
        const char* text;
        int value;
    };
    // Integer attributes convert like std::stoi: leading spaces and a sign are accepted and
    // trailing text is ignored. So "12abc" gives 12 and "+4" gives 4; 2147483647 is the largest
    // int.
    const Case good[] = {{"12abc", 12}, {"  7", 7}, {"-3", -3}, {"+4", 4}, {"2147483647", 2147483647}};
    ConfocalScanner_Type s;
    for (const Case& c : good) {
        s.fromXmlString(std::string("<X NrOfScanPoints=\"") + c.text + "\"/>", false);
        EXPECT_EQ(s.getNrOfScanPoints(), c.value) << c.text;
    }
    // With no digit after the optional spaces and sign there is nothing to convert. "abc", "" and
    // " x1" all raise std::invalid_argument with the text "stoi".
    for (const char* bad : {"abc", "", " x1"})
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString(std::string("<X NrOfScanPoints=\"") + bad + "\"/>", false); }),
                  "stoi")
            << bad;
    // 2147483648 is one past the largest int and raises std::out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { s.fromXmlString("<X NrOfScanPoints=\"2147483648\"/>", false); }), "stoi");
    // The member was reset before the conversion failed, so the last good value does not survive.
    EXPECT_FALSE(s.hasNrOfScanPoints());  // reset before the failing conversion
    s.fromXmlString("<X MaxFrameRate=\"0.1\"/>", false);
    EXPECT_EQ(s.getMaxFrameRate(), 0.1f);
    // 1e40 exceeds the largest float, about 3.4e38, so the float conversion raises
    // std::out_of_range; a text with no number raises std::invalid_argument.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { s.fromXmlString("<X MaxFrameRate=\"1e40\"/>", false); }), "stof");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<X MaxFrameRate=\"fast\"/>", false); }), "stof");
}

TEST(ConfocalScanner, JsonReading) {
    ConfocalScanner_Type s;
    // The 12.9 read into the integer member is truncated to 12, and the key Unknown is ignored.
    // The short form "a/b/c" drops the text up to the first slash and prefixes "Annotation:",
    // giving Annotation:b/c.
    s.fromJsonString(R"({"ID":"ConfocalScanner:1","Name":"head","NrOfScanPoints":12.9,"MaxFrameRate":30,
                        "MaxFrameRateUnit":"Hz","PointsConfiguration":"grid","Annotation":"a/b/c","Unknown":1})",
                     true);
    EXPECT_EQ(s.getID()->get(), "ConfocalScanner:1");
    EXPECT_EQ(s.getName()->get(), "head");
    EXPECT_EQ(s.getNrOfScanPoints(), 12);
    EXPECT_EQ(s.getMaxFrameRate(), 30.f);
    EXPECT_EQ(s.getMaxFrameRateUnit()->get(), "Hz");
    EXPECT_EQ(s.getPointsConfiguration(), "grid");
    EXPECT_EQ(s.getAnnotationRef()->getID()->get(), "Annotation:b/c");

    // The annotation short form, then the ordinary key, which replaces it.
    const std::pair<const char*, const char*> shortForms[] = {
        {R"({"Annotation":"na"})", "Annotation:b/c"},
        {R"({"Annotation":"x"})", "Annotation:x"},
        {R"({"Annotation":"Annotation:x"})", "Annotation:Annotation:x"},
        {R"({"Annotation":"x","AnnotationRef":{"ID":"Annotation:z"}})", "Annotation:z"},
        {R"({"Annotation":null,"AnnotationRef":null})", "Annotation:z"},
    };
    // Each row is read into the same object in turn. "na" leaves the previous reference, and a
    // text without a slash is prefixed whole, even one that already starts with "Annotation:". An
    // AnnotationRef object in the same read replaces the short form's result, and nulls for both
    // keep it.
    for (const auto& [json, id] : shortForms) {
        s.fromJsonString(json, true);
        EXPECT_EQ(s.getAnnotationRef()->getID()->get(), id) << json;
    }

    // Booleans count as numbers; texts do not.
    s.fromJsonString(R"({"NrOfScanPoints":true,"MaxFrameRate":false})", true);
    // JSON true reads as 1 and false as 0 into the numeric members.
    EXPECT_EQ(s.getNrOfScanPoints(), 1);
    EXPECT_EQ(s.getMaxFrameRate(), 0.f);
    // A string where a number is expected raises the JSON library's type error even with the flag
    // off. The flag governs only value checks, such as the unit check below.
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"NrOfScanPoints":"5"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"MaxFrameRate":[1]})", false); }), "type must be number, but is array"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"PointsConfiguration":3})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"Annotation":["x"]})", false); }), "type must be string, but is array"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"MaxFrameRateUnit":1})", false); }), "type must be string, but is number"));
    // With the flag a unit outside the set is refused, and the earlier "Hz" stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"MaxFrameRateUnit":"hz"})", true); }),
              "Invalid UnitsFrequency_Type value: hz");
    EXPECT_EQ(s.getMaxFrameRateUnit()->get(), "Hz");
    // A failure midway leaves the keys before it applied and the later ones unchanged.
    EXPECT_THROW(s.fromJsonString(R"({"Name":"new","NrOfScanPoints":"x","MaxFrameRate":9})", false), nlohmann::json::type_error);
    // Name is replaced before NrOfScanPoints fails; MaxFrameRate, after it, still holds the 0 read
    // from false above.
    EXPECT_EQ(s.getName()->get(), "new");
    EXPECT_EQ(s.getMaxFrameRate(), 0.f);

    // No required check and no reset; values that are not objects read nothing.
    const std::string before = s.toXmlString(false);
    // An empty object and the non-object values null, array, number and string all leave the
    // written XML identical.
    for (const char* json : {"{}", "null", "[1,2]", "5", "\"x\""}) {
        s.fromJsonString(json, true);
        EXPECT_EQ(s.toXmlString(false), before) << json;
    }
}

TEST(ConfocalScanner, TypeQueriesAndKinds) {
    ConfocalScanner_Type s;
    // The base lists its two kinds in this order; the kinds themselves have no further kinds.
    EXPECT_EQ(typeNames(s.getChildren()), (Strings{"SpinningDisk", "RasterScanner"}));
    EXPECT_EQ(typeNames(s.getSubElements()), (Strings{"AnnotationRef"}));
    EXPECT_EQ(typeNames(SpinningDisk().getSubElements()), (Strings{"AnnotationRef"}));
    EXPECT_EQ(typeNames(RasterScanner().getSubElements()), (Strings{"AnnotationRef"}));
    EXPECT_TRUE(SpinningDisk().getChildren().empty());
    EXPECT_TRUE(RasterScanner().getChildren().empty());
    EXPECT_EQ(s.getTypeName(), "ConfocalScanner_Type");
    EXPECT_EQ(s.getXMLName(), "ConfocalScanner");
    // A kind held as the base class is the same object through the base's down-cast.
    auto disk = std::make_shared<SpinningDisk>();
    std::shared_ptr<OVKBaseClass> base = disk;
    // Down-casting the base pointer returns the same SpinningDisk. For a RasterScanner the result
    // still reports its own type name.
    EXPECT_EQ(ConfocalScanner_Type::fromBase(base), disk);
    EXPECT_EQ(ConfocalScanner_Type::fromBase(std::make_shared<RasterScanner>())->getTypeName(), "RasterScanner");
    // Casting to the wrong kind, from a bare base to a kind, or from an unrelated class gives
    // null.
    EXPECT_EQ(RasterScanner::fromBase(base), nullptr);
    EXPECT_EQ(SpinningDisk::fromBase(std::make_shared<ConfocalScanner_Type>()), nullptr);
    EXPECT_EQ(ConfocalScanner_Type::fromBase(std::make_shared<Pinhole>()), nullptr);
    // Through the base only the base's part is written and read.
    setScanner(*disk);
    disk->setDiskSpeed(5, true);
    // Writing through a base reference gives only the base's attributes, under the base's element
    // name; DiskSpeed is left out.
    const ConfocalScanner_Type& asBase = *disk;
    EXPECT_EQ(asBase.toXmlString(true), kDecl + "<ConfocalScanner " + kScannerAttrs + " />\n");
    // Reading through the base accepts the RasterScanner root and sets the base's ID, while
    // DiskSpeed, a member of the kind, stays 5.
    static_cast<ConfocalScanner_Type&>(*disk).fromXmlString("<RasterScanner ID=\"ConfocalScanner:2\"/>", false);
    EXPECT_EQ(disk->getID()->get(), "ConfocalScanner:2");
    EXPECT_EQ(disk->getDiskSpeed(), 5.f);
}

// ---------------------------------------------------------------------------------------
// Spinning disks

TEST(SpinningDisk, ExactXmlAfterTheInheritedAttributes) {
    SpinningDisk d;
    EXPECT_EQ(d.toXmlString(false), kDecl + "<SpinningDisk />\n");
    // The required check inherited from the base names the base's element, ConfocalScanner, not
    // SpinningDisk.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), "Attribut ID in ConfocalScanner is required");
    d.setID(value<ConfocalScannerID_Type>("ConfocalScanner:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }),
              "Attribut NrOfScanPoints in ConfocalScanner is required");
    d.setNrOfScanPoints(1000, true);
    // Once the base is satisfied the disk writes, since none of its own members is required.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<SpinningDisk " + kScannerAttrs + " />\n");  // nothing of its own required

    d.setDiskSpeedUnit(value<UnitsVelocity_Type>("mm/s"), true);
    d.setDiskSpeed(5000, true);
    d.setSingleDisk(false, true);
    d.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    d.setMaxFrameRateUnit(value<UnitsFrequency_Type>("fps"), true);
    d.setName(value<Denomination_Type>("CSU-W1"), true);
    // The disk's attributes SingleDisk, DiskSpeed and DiskSpeedUnit follow all the base
    // attributes, and the AnnotationRef child follows all attributes.
    const std::string full = kDecl +
                             "<SpinningDisk ID=\"ConfocalScanner:1\" Name=\"CSU-W1\" NrOfScanPoints=\"1000\" MaxFrameRateUnit=\"fps\" "
                             "SingleDisk=\"false\" DiskSpeed=\"5000\" DiskSpeedUnit=\"mm/s\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</SpinningDisk>\n";
    EXPECT_EQ(d.toXmlString(true), full);
    EXPECT_EQ(d.toXmlString(false), full);
    SpinningDisk back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    // false survives the round trip as a present value written as "false", distinct from an absent
    // member.
    EXPECT_FALSE(back.getSingleDisk());
    EXPECT_EQ(back.getDiskSpeed(), 5000.f);
    EXPECT_EQ(back.getDiskSpeedUnit()->get(), "mm/s");

    // A speed without a unit, and a unit without a speed.
    SpinningDisk speed;
    setScanner(speed);
    // A speed without a unit writes only DiskSpeed; no default unit is filled in.
    speed.setDiskSpeed(0.25f, true);
    EXPECT_EQ(speed.toXmlString(true), kDecl + "<SpinningDisk " + kScannerAttrs + " DiskSpeed=\"0.25\" />\n");
    speed.resetDiskSpeed();
    // A unit without a speed is written on its own, and the µ character passes the velocity unit
    // check unchanged.
    speed.setDiskSpeedUnit(value<UnitsVelocity_Type>("µm/s"), true);
    EXPECT_EQ(speed.toXmlString(true), kDecl + "<SpinningDisk " + kScannerAttrs + " DiskSpeedUnit=\"µm/s\" />\n");
    speed.resetDiskSpeedUnit();
    expectNoValues({{"SingleDisk", [&] { speed.getSingleDisk(); }},
                    {"DiskSpeed", [&] { speed.getDiskSpeed(); }},
                    {"DiskSpeedUnit", [&] { speed.getDiskSpeedUnit(); }}});
}

TEST(SpinningDisk, XmlReading) {
    SpinningDisk d;
    d.setDiskSpeed(7, true);
    d.setDiskSpeedUnit(value<UnitsVelocity_Type>("m/s"), true);
    // Four boolean texts are accepted: true and 1 read as true, false and 0 as false.
    const std::pair<const char*, bool> texts[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false}};
    for (const auto& [text, b] : texts) {
        d.fromXmlString(std::string("<SpinningDisk SingleDisk=\"") + text + "\"/>", false);
        EXPECT_EQ(d.getSingleDisk(), b) << text;
    }
    // DiskSpeed, set before the loop and absent from the texts, ends up reset.
    EXPECT_FALSE(d.hasDiskSpeed());  // absent attributes are emptied
    // A text that is no boolean fails with or without the flag and leaves the later members.
    d.setDiskSpeed(7, true);
    d.setDiskSpeedUnit(value<UnitsVelocity_Type>("m/s"), true);
    for (const char* bad : {"True", "yes", "", " 1"}) {
        for (bool validate : {false, true}) {
            // kScannerAttrs is included so that the flagged pass gets past the base's required
            // check and reaches SingleDisk.
            const std::string text = std::string("<SpinningDisk " + kScannerAttrs + " SingleDisk=\"") + bad + "\" DiskSpeed=\"9\"/>";
            // The boolean text is parsed the same way with and without the flag. A capitalised
            // word, another word, an empty text and a space-led digit all fail, with the text
            // quoted in the message.
            EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString(text, validate); }),
                      std::string(bad) + " is not a correct boolen value");
            // SingleDisk is reset before its parse fails. DiskSpeed and its unit keep 7 and m/s,
            // so DiskSpeed="9" from the text is never applied.
            EXPECT_FALSE(d.hasSingleDisk());
            EXPECT_EQ(d.getDiskSpeed(), 7.f);
            EXPECT_EQ(d.getDiskSpeedUnit()->get(), "m/s");
        }
    }
    // The inherited checks name the base's element; the unit is checked with the flag only.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromXmlString("<SpinningDisk NrOfScanPoints=\"1\"/>", true); }),
              "Attribut ID in ConfocalScanner is required");
    // With the flag the velocity unit is checked: "Hz" is refused and the unit is left reset.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { d.fromXmlString("<SpinningDisk " + kScannerAttrs + " DiskSpeedUnit=\"Hz\"/>", true); }),
              "Invalid UnitsVelocity_Type value: Hz");
    EXPECT_FALSE(d.hasDiskSpeedUnit());
    d.fromXmlString("<SpinningDisk DiskSpeedUnit=\"Hz\"/>", false);
    EXPECT_EQ(d.getDiskSpeedUnit()->get(), "Hz");
    // Without the flag the foreign unit is stored and written back, and the base's required
    // members are not demanded.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<SpinningDisk DiskSpeedUnit=\"Hz\" />\n");
    // A speed text with no number raises std::invalid_argument from the float conversion.
    EXPECT_THROW(d.fromXmlString("<SpinningDisk DiskSpeed=\"fast\"/>", false), std::invalid_argument);
    // The root is checked before the base reads anything.
    d.setName(value<Denomination_Type>("kept"), true);
    // The text carries another Name, yet the failed read leaves "kept" in place.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString("<RasterScanner Name=\"x\"/>", false); }),
              "Failed to parse XML in SpinningDisk: root element should be SpinningDisk but is RasterScanner");
    EXPECT_EQ(d.getName()->get(), "kept");
}

TEST(SpinningDisk, JsonReading) {
    SpinningDisk d;
    d.fromJsonString(R"({"ID":"ConfocalScanner:1","NrOfScanPoints":100,"Annotation":"x/1",
                        "SingleDisk":true,"DiskSpeed":5000,"DiskSpeedUnit":"mm/s"})",
                     true);
    // The disk's JSON reader also reads the base keys: the ID, and the annotation short form,
    // where "x/1" gives Annotation:1.
    EXPECT_EQ(d.getID()->get(), "ConfocalScanner:1");  // through the base
    EXPECT_EQ(d.getAnnotationRef()->getID()->get(), "Annotation:1");
    EXPECT_TRUE(d.getSingleDisk());
    EXPECT_EQ(d.getDiskSpeed(), 5000.f);
    EXPECT_EQ(d.getDiskSpeedUnit()->get(), "mm/s");
    // true counts as 1 for the float DiskSpeed.
    d.fromJsonString(R"({"DiskSpeed":true})", true);
    EXPECT_EQ(d.getDiskSpeed(), 1.f);
    d.fromJsonString(R"({"SingleDisk":null,"DiskSpeedUnit":null})", true);  // null and absent keys keep
    EXPECT_TRUE(d.getSingleDisk());
    EXPECT_EQ(d.getDiskSpeedUnit()->get(), "mm/s");
    // SingleDisk accepts only a JSON boolean, so 1 and "true" are both type errors.
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"SingleDisk":1})", false); }), "type must be boolean, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"SingleDisk":"true"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"DiskSpeed":"5"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { d.fromJsonString(R"({"DiskSpeedUnit":5})", false); }), "type must be string, but is number"));
    // The velocity unit is checked only with the flag; without it "rpm" is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.fromJsonString(R"({"DiskSpeedUnit":"rpm"})", true); }),
              "Invalid UnitsVelocity_Type value: rpm");
    d.fromJsonString(R"({"DiskSpeedUnit":"rpm"})", false);
    EXPECT_EQ(d.getDiskSpeedUnit()->get(), "rpm");
    const std::string before = d.toXmlString(false);
    // Null, an empty object and an array of objects change nothing; the array is not searched for
    // keys.
    for (const char* json : {"null", "{}", "[{\"DiskSpeed\":3}]"}) {
        d.fromJsonString(json, true);
        EXPECT_EQ(d.toXmlString(false), before) << json;
    }
}

// ---------------------------------------------------------------------------------------
// Raster scanners

TEST(RasterScanner, ExactXmlAndRequiredOrder) {
    RasterScanner r;
    EXPECT_EQ(r.toXmlString(false), kDecl + "<RasterScanner />\n");
    // The base's required ID is reported first, even after the raster scanner's own Type has been
    // set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }), "Attribut ID in ConfocalScanner is required");
    r.setType(value<RasterScannerType_Type>("Resonant"), true);  // the base's checks come first
    r.setID(value<ConfocalScannerID_Type>("ConfocalScanner:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }),
              "Attribut NrOfScanPoints in ConfocalScanner is required");
    r.setNrOfScanPoints(1000, true);
    // With the base satisfied, resetting Type makes it the missing member, named under
    // RasterScanner.
    r.resetType();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }), "Attribut Type in RasterScanner is required");
    // The unflagged write simply leaves out the missing Type.
    EXPECT_EQ(r.toXmlString(false), kDecl + "<RasterScanner " + kScannerAttrs + " />\n");
    r.setType(value<RasterScannerType_Type>("Galvanometer-mirror"), true);
    r.setHorizontalScanningSpeed(2.5f, true);
    // No unit is filled in for the speed.
    EXPECT_EQ(r.toXmlString(true),
              kDecl + "<RasterScanner " + kScannerAttrs + " Type=\"Galvanometer-mirror\" HorizontalScanningSpeed=\"2.5\" />\n");
    r.setHorizontalScanningSpeedUnit(value<UnitsVelocity_Type>("mm/s"), true);
    r.setPointsConfiguration("line", true);
    r.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    // PointsConfiguration is a base attribute and comes before Type, so all base attributes
    // precede the raster scanner's own.
    const std::string full = kDecl + "<RasterScanner " + kScannerAttrs +
                             " PointsConfiguration=\"line\" Type=\"Galvanometer-mirror\" HorizontalScanningSpeed=\"2.5\" "
                             "HorizontalScanningSpeedUnit=\"mm/s\">\n"
                             "  <AnnotationRef ID=\"Annotation:1\" />\n"
                             "</RasterScanner>\n";
    EXPECT_EQ(r.toXmlString(true), full);
    RasterScanner back;
    // The vertical speed set before reading is reset, since the text lacks it.
    back.setVerticalScanningSpeed(1, true);
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    EXPECT_EQ(back.getHorizontalScanningSpeed(), 2.5f);
    EXPECT_EQ(back.getHorizontalScanningSpeedUnit()->get(), "mm/s");
    EXPECT_FALSE(back.hasVerticalScanningSpeed());
    EXPECT_FALSE(back.hasVerticalScanningSpeedUnit());

    // 1234567 is written as 1.23457e+06, and the vertical attributes follow the horizontal ones.
    back.setVerticalScanningSpeed(1234567, true);
    back.setVerticalScanningSpeedUnit(value<UnitsVelocity_Type>("nm/s"), true);
    EXPECT_TRUE(hasText(back.toXmlString(true),
                        "HorizontalScanningSpeedUnit=\"mm/s\" VerticalScanningSpeed=\"1.23457e+06\" VerticalScanningSpeedUnit=\"nm/s\">"));
    RasterScanner none;
    // Each of the raster scanner's own getters throws when its member is absent.
    expectNoValues({
        {"Type", [&] { none.getType(); }},
        {"HorizontalScanningSpeed", [&] { none.getHorizontalScanningSpeed(); }},
        {"HorizontalScanningSpeedUnit", [&] { none.getHorizontalScanningSpeedUnit(); }},
        {"VerticalScanningSpeed", [&] { none.getVerticalScanningSpeed(); }},
        {"VerticalScanningSpeedUnit", [&] { none.getVerticalScanningSpeedUnit(); }},
    });
}

TEST(RasterScanner, XmlReading) {
    RasterScanner r;
    r.setType(value<RasterScannerType_Type>("Resonant"), true);
    r.setHorizontalScanningSpeed(3, true);
    r.setName(value<Denomination_Type>("old"), true);
    // With the flag a missing Type raises after the base has read; the own members keep theirs.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString("<RasterScanner " + kScannerAttrs + " Name=\"new\" HorizontalScanningSpeed=\"9\"/>", true); }),
              "Attribut Type in RasterScanner is required");
    // The base attributes were applied, making Name "new", before the missing Type was found. Type
    // and HorizontalScanningSpeed keep Resonant and 3, so the speed of 9 in the text was never
    // read.
    EXPECT_EQ(r.getName()->get(), "new");
    EXPECT_EQ(r.getType()->get(), "Resonant");
    EXPECT_EQ(r.getHorizontalScanningSpeed(), 3.f);
    // The base's checks come before the Type's.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString("<RasterScanner ID=\"S:1\" Type=\"Other\"/>", true); }),
              "Attribut NrOfScanPoints in ConfocalScanner is required");
    // Without the flag a missing Type is reset.
    r.fromXmlString("<RasterScanner HorizontalScanningSpeed=\" 4.5e1 mm/s\"/>", false);
    // Without the flag the absent Type is reset. " 4.5e1 mm/s" converts like std::stof: the space
    // is skipped, 4.5e1 gives 45, and the unit text after it is ignored.
    EXPECT_FALSE(r.hasType());
    EXPECT_EQ(r.getHorizontalScanningSpeed(), 45.f);
    // A Type outside the set: refused with the flag (and reset), stored without.
    r.setType(value<RasterScannerType_Type>("Other"), true);
    // The out-of-set Type is reset before its check fails. HorizontalScanningSpeed, read after
    // Type, keeps 45 rather than taking 8.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString("<RasterScanner " + kScannerAttrs + " Type=\"Polygon\" HorizontalScanningSpeed=\"8\"/>", true); }),
              "Invalid RasterScannerType_Type value: Polygon");
    EXPECT_FALSE(r.hasType());
    EXPECT_EQ(r.getHorizontalScanningSpeed(), 45.f);
    // Without the flag both the Type and a unit outside its set are stored, and written back in
    // member order.
    r.fromXmlString("<RasterScanner Type=\"Polygon\" VerticalScanningSpeedUnit=\"furlong\"/>", false);
    EXPECT_EQ(r.getType()->get(), "Polygon");
    EXPECT_EQ(r.toXmlString(false), kDecl + "<RasterScanner Type=\"Polygon\" VerticalScanningSpeedUnit=\"furlong\" />\n");
    // The wrong root fails before any attribute is read, so Type remains Polygon.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { r.fromXmlString("<SpinningDisk " + kScannerAttrs + "/>", false); }),
              "Failed to parse XML in RasterScanner: root element should be RasterScanner but is SpinningDisk");
    EXPECT_EQ(r.getType()->get(), "Polygon");  // nothing read before the root check
    // 1e39 exceeds the float range, and the member had been reset before the conversion failed.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { r.fromXmlString("<RasterScanner VerticalScanningSpeed=\"1e39\"/>", false); }), "stof");
    EXPECT_FALSE(r.hasVerticalScanningSpeed());
}

TEST(RasterScanner, JsonReading) {
    RasterScanner r;
    r.fromJsonString(R"({"ID":"ConfocalScanner:1","NrOfScanPoints":512,"Type":"Resonant","HorizontalScanningSpeed":2.5,
                        "HorizontalScanningSpeedUnit":"mm/s","VerticalScanningSpeed":false,"VerticalScanningSpeedUnit":"m/s"})",
                     true);
    // VerticalScanningSpeed false reads as 0, and the base's NrOfScanPoints is read through the
    // base.
    EXPECT_EQ(r.getNrOfScanPoints(), 512);
    EXPECT_EQ(r.getType()->get(), "Resonant");
    EXPECT_EQ(r.getHorizontalScanningSpeed(), 2.5f);
    EXPECT_EQ(r.getVerticalScanningSpeed(), 0.f);
    EXPECT_EQ(r.getVerticalScanningSpeedUnit()->get(), "m/s");
    // true gives 1 for the speed, and a null Type keeps Resonant.
    r.fromJsonString(R"({"HorizontalScanningSpeed":true,"Type":null})", true);
    EXPECT_EQ(r.getHorizontalScanningSpeed(), 1.f);
    EXPECT_EQ(r.getType()->get(), "Resonant");
    EXPECT_TRUE(hasText(typeError([&] { r.fromJsonString(R"({"VerticalScanningSpeed":"2"})", false); }),
                        "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { r.fromJsonString(R"({"Type":1})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { r.fromJsonString(R"({"HorizontalScanningSpeedUnit":{}})", false); }),
                        "type must be string, but is object"));
    // The lower-case text is refused with the flag, leaving Resonant; without the flag it is
    // stored as is.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromJsonString(R"({"Type":"resonant"})", true); }),
              "Invalid RasterScannerType_Type value: resonant");
    EXPECT_EQ(r.getType()->get(), "Resonant");
    r.fromJsonString(R"({"Type":"resonant"})", false);
    EXPECT_EQ(r.getType()->get(), "resonant");
    const std::string before = r.toXmlString(false);
    // Null, an empty object, an array and a boolean leave the object unchanged. The absent
    // required ID is never demanded in JSON reading.
    for (const char* json : {"null", "{}", "[{\"Type\":\"Other\"}]", "true"}) {
        r.fromJsonString(json, true);  // no required check in JSON
        EXPECT_EQ(r.toXmlString(false), before) << json;
    }
}

// ---------------------------------------------------------------------------------------
// Confocal scanner settings

namespace {

// Builds settings with every attribute present and valid, in the order of kSettingsAttrs. The
// tests reset single members from this baseline.
std::shared_ptr<ConfocalScannerSettings> fullSettings() {
    auto s = std::make_shared<ConfocalScannerSettings>();
    s->setID(value<ConfocalScannerID_Type>("ConfocalScanner:1"), true);
    s->setPresetPinholeSize(0.5f, true);
    s->setPresetPinholeSizeUnit(value<UnitsLength_Type>("µm"), true);
    // 0.000001f is written as "1e-06": six significant digits in scientific form.
    s->setPinholeSpacing(0.000001f, true);
    s->setPinholeSpacingUnit(value<UnitsLength_Type>("mm"), true);
    s->setScanDirectionality(value<ConfocalScanDirectionality_Type>("Bidirectional"), true);
    s->setIntegrationNumber(number<PositiveInt_Type>(4), true);
    s->setIntegrationUnit(value<ScanIntegrationMode_Type>("Line"), true);
    s->setIntegrationMethod(value<ScanIntegrationMethod_Type>("Average"), true);
    // 1234567 is written as "1.23457e+06".
    s->setEffectiveZoom(1234567, true);
    s->setZoomAreaWidth(number<PositiveInt_Type>(512), true);
    s->setZoomAreaHeight(number<PositiveInt_Type>(256), true);
    s->setDescanned(true, true);
    s->setScanFormat(value<ConfocalScanFormat_Type>("Frame"), true);
    s->setMultiChannelMode(value<ConfocalMultiChannelMode_Type>("Sequential"), true);
    // 100000 fits in six significant digits and is written plainly as "100000".
    s->setScanTime(100000, true);
    s->setScanTimeUnit(value<UnitsTime_Type>("ms"), true);
    s->setConfocalFieldNumber(18, true);
    s->setRotation(-90, true);
    s->setRotationUnit(value<UnitsAngle_Type>("deg"), true);
    s->setScanningFrequency(number<PercentFraction_Type>(0.5f), true);
    return s;
}

// Expected attribute text of fullSettings in write order. withoutAttr cuts single attributes out
// of it for the required-member checks.
const std::string kSettingsAttrs =
    "ID=\"ConfocalScanner:1\" PresetPinholeSize=\"0.5\" PresetPinholeSizeUnit=\"µm\" PinholeSpacing=\"1e-06\" "
    "PinholeSpacingUnit=\"mm\" ScanDirectionality=\"Bidirectional\" IntegrationNumber=\"4\" IntegrationUnit=\"Line\" "
    "IntegrationMethod=\"Average\" EffectiveZoom=\"1.23457e+06\" ZoomAreaWidth=\"512\" ZoomAreaHeight=\"256\" Descanned=\"true\" "
    "ScanFormat=\"Frame\" MultiChannelMode=\"Sequential\" ScanTime=\"100000\" ScanTimeUnit=\"ms\" ConfocalFieldNumber=\"18\" "
    "Rotation=\"-90\" RotationUnit=\"deg\" ScanningFrequency=\"0.5\"";

// The required members in table order, each with its reset.
const std::pair<const char*, void (ConfocalScannerSettings::*)()> kRequiredSettings[] = {
    {"ID", &ConfocalScannerSettings::resetID},
    {"PresetPinholeSize", &ConfocalScannerSettings::resetPresetPinholeSize},
    {"ScanDirectionality", &ConfocalScannerSettings::resetScanDirectionality},
    {"IntegrationNumber", &ConfocalScannerSettings::resetIntegrationNumber},
    {"IntegrationUnit", &ConfocalScannerSettings::resetIntegrationUnit},
    {"IntegrationMethod", &ConfocalScannerSettings::resetIntegrationMethod},
    {"EffectiveZoom", &ConfocalScannerSettings::resetEffectiveZoom},
    {"Descanned", &ConfocalScannerSettings::resetDescanned},
    {"ScanFormat", &ConfocalScannerSettings::resetScanFormat},
    {"MultiChannelMode", &ConfocalScannerSettings::resetMultiChannelMode},
    {"ScanTime", &ConfocalScannerSettings::resetScanTime},
    {"ScanTimeUnit", &ConfocalScannerSettings::resetScanTimeUnit},
};

}  // namespace

TEST(ConfocalScannerSettings, ExactXmlWithoutDefaults) {
    // An empty settings object writes without complaint when the flag is off.
    EXPECT_EQ(ConfocalScannerSettings().toXmlString(false), kDecl + "<ConfocalScannerSettings />\n");
    auto s = fullSettings();
    // The vendor information is added first yet written after the map annotation, so the class
    // fixes child order, not insertion.
    s->addToAdditionalVendorInformation_List(std::make_shared<AdditionalVendorInformation>(), true);  // set first
    s->addToMapAnnotation_List(mapAnnotation(), true);
    const std::string full = kDecl + "<ConfocalScannerSettings " + kSettingsAttrs + ">\n  " + kMapXml +
                             "\n  <AdditionalVendorInformation />\n</ConfocalScannerSettings>\n";
    // Without the flag the empty vendor information element is written as it is.
    EXPECT_EQ(s->toXmlString(false), full);
    // With the flag, the inherited vendor information's own check comes first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s->toXmlString(true); }),
              "Attribut ID in AdditionalVendorInformation is required");
    // Removing the vendor entry leaves only valid content, so the flagged write succeeds.
    s->clearAdditionalVendorInformation_List();
    const std::string valid = kDecl + "<ConfocalScannerSettings " + kSettingsAttrs + ">\n  " + kMapXml + "\n</ConfocalScannerSettings>\n";
    EXPECT_EQ(s->toXmlString(true), valid);
    ConfocalScannerSettings back;
    back.fromXmlString(valid, true);
    EXPECT_EQ(back.toXmlString(true), valid);
    EXPECT_TRUE(back.getDescanned());
    // ScanningFrequency is held as a wrapped value whose get() yields the float.
    EXPECT_EQ(back.getScanningFrequency()->get(), 0.5f);

    // The optional units get no default with the flag.
    for (auto reset : {&ConfocalScannerSettings::resetPresetPinholeSizeUnit, &ConfocalScannerSettings::resetPinholeSpacingUnit,
                       &ConfocalScannerSettings::resetRotationUnit})
        ((*s).*reset)();
    // After the three resets the flagged write omits the units rather than filling in defaults, so
    // each size is followed directly by the next attribute.
    const std::string noUnits = s->toXmlString(true);
    for (const char* unit : {"PresetPinholeSizeUnit", "PinholeSpacingUnit", "RotationUnit"}) EXPECT_FALSE(hasText(noUnits, unit)) << unit;
    EXPECT_TRUE(hasText(noUnits, "PresetPinholeSize=\"0.5\" PinholeSpacing=\"1e-06\" ScanDirectionality="));
}

TEST(ConfocalScannerSettings, RequiredMembersOneAtATime) {
    // Writing: each required member missing alone names it; the first absent in table order wins.
    for (const auto& [name, reset] : kRequiredSettings) {
        // Starting each round from the full baseline leaves exactly one required member missing.
        // ((*s).*reset)() calls the reset through the member-function pointer.
        auto s = fullSettings();
        ((*s).*reset)();
        // The message names the member just reset, showing that each one in kRequiredSettings is
        // checked.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s->toXmlString(true); }),
                  std::string("Attribut ") + name + " in ConfocalScannerSettings is required");
        // The unflagged write of the same object equals the baseline text minus that one
        // attribute.
        EXPECT_EQ(s->toXmlString(false), kDecl + "<ConfocalScannerSettings " + withoutAttr(kSettingsAttrs, name) + " />\n");
    }
    // With two required members missing, the report names the one earlier in table order: ID
    // before EffectiveZoom.
    auto s = fullSettings();
    s->resetEffectiveZoom();
    s->resetID();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s->toXmlString(true); }),
              "Attribut ID in ConfocalScannerSettings is required");

    // Reading: the attributes before the missing one are replaced, it and the later ones kept.
    const std::string text = "<ConfocalScannerSettings " + kSettingsAttrs + "/>";
    // Each round reads the full text minus one required attribute into a fresh object marked with
    // PinholeSpacing 7 and Rotation 7.
    for (const auto& [name, reset] : kRequiredSettings) {
        SCOPED_TRACE(name);
        ConfocalScannerSettings r;
        r.setPinholeSpacing(7, true);
        r.setRotation(7, true);
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.fromXmlString(withoutAttr(text, name), true); }),
                  std::string("Attribut ") + name + " in ConfocalScannerSettings is required");
        // Rotation comes after every required member, so every failing read leaves it at 7.
        EXPECT_EQ(r.getRotation(), 7.f);  // after every required member
        // PinholeSpacing sits between PresetPinholeSize and ScanDirectionality. When ID or
        // PresetPinholeSize is the one missing, the read stops before PinholeSpacing and it stays
        // 7; otherwise it has been replaced by 1e-06.
        EXPECT_EQ(r.getPinholeSpacing(), std::string(name) == "ID" || std::string(name) == "PresetPinholeSize" ? 7.f : 0.000001f);
        // ID comes first, so it is present after every failing read except the one where it is
        // itself missing.
        EXPECT_EQ(r.hasID(), std::string(name) != "ID");
        // Without the flag the same text reads fully. The missing member stays absent, and both
        // markers take the text's values.
        r.fromXmlString(withoutAttr(text, name), false);  // without the flag it reads and stays absent
        EXPECT_EQ(r.toXmlString(false), kDecl + "<ConfocalScannerSettings " + withoutAttr(kSettingsAttrs, name) + " />\n");
    }
}

TEST(ConfocalScannerSettings, XmlReading) {
    ConfocalScannerSettings s;
    // "1" reads as true, and " 2.5um" converts to 2.5, the space skipped and the suffix ignored.
    s.fromXmlString("<ConfocalScannerSettings Descanned=\"1\" PresetPinholeSize=\" 2.5um\" Rotation=\"3\"/>", false);
    EXPECT_TRUE(s.getDescanned());
    EXPECT_EQ(s.getPresetPinholeSize(), 2.5f);
    // Only the three attributes read are written, in member order.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ConfocalScannerSettings PresetPinholeSize=\"2.5\" Descanned=\"true\" Rotation=\"3\" />\n");
    s.fromXmlString("<ConfocalScannerSettings Descanned=\"0\"/>", false);
    EXPECT_FALSE(s.getDescanned());
    EXPECT_FALSE(s.hasRotation());  // an absent attribute is emptied, even when set before
    EXPECT_FALSE(s.hasPresetPinholeSize());
    // The text holds every attribute up to ZoomAreaHeight, then Descanned="yes". The boolean
    // failure is identical with and without the flag, because it arises before any later required
    // member is examined.
    for (bool validate : {false, true})
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      s.fromXmlString("<ConfocalScannerSettings " + kSettingsAttrs.substr(0, kSettingsAttrs.find(" Descanned")) +
                                          " Descanned=\"yes\"/>",
                                      validate);
                  }),
                  "yes is not a correct boolen value");
    // Descanned was reset before its text failed.
    EXPECT_FALSE(s.hasDescanned());
    s.setScanTime(5, true);
    // "um" has no digits, so the float conversion raises std::invalid_argument with the text
    // "stof".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<ConfocalScannerSettings PresetPinholeSize=\"um\" ScanTime=\"1\"/>", false); }),
              "stof");
    EXPECT_FALSE(s.hasPresetPinholeSize());
    // ScanTime, read after PresetPinholeSize, keeps the 5 set before the failing read.
    EXPECT_EQ(s.getScanTime(), 5.f);  // later attributes as they were

    // Enumerations outside their sets: stored and written back without the flag, refused with it.
    s.fromXmlString("<ConfocalScannerSettings IntegrationUnit=\"Pixel\" ScanFormat=\"Volume\"/>", false);
    // Without the flag, enumeration texts outside their sets are stored and written back
    // unchanged.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<ConfocalScannerSettings IntegrationUnit=\"Pixel\" ScanFormat=\"Volume\" />\n");
    const std::string text = "<ConfocalScannerSettings " + kSettingsAttrs + "/>";
    // Each row swaps one attribute's value for "Pixel" in the full text, and gives the message
    // that the flagged read must raise.
    const std::pair<std::string, std::string> refused[] = {
        {"IntegrationUnit=\"Line\"", "Invalid ScanIntegrationMode_Type value: Pixel"},
        {"IntegrationMethod=\"Average\"", "Invalid ScanIntegrationMethod_Type value: Pixel"},
        {"ScanDirectionality=\"Bidirectional\"", "Invalid ConfocalScanDirectionality_Type value: Pixel"},
        {"ScanFormat=\"Frame\"", "Invalid ConfocalScanFormat_Type value: Pixel"},
        {"MultiChannelMode=\"Sequential\"", "Invalid ConfocalMultiChannelMode_Type value: Pixel"},
        {"ScanTimeUnit=\"ms\"", "Invalid UnitsTime_Type value: Pixel"},
        {"RotationUnit=\"deg\"", "Invalid UnitsAngle_Type value: Pixel"},
    };
    for (const auto& [attr, message] : refused) {
        std::string bad = text;
        const std::string name = attr.substr(0, attr.find('='));
        // find locates the whole name="value" pair, which occurs once in the text; the replacement
        // keeps the name and swaps the value.
        bad.replace(bad.find(attr), attr.size(), name + "=\"Pixel\"");
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString(bad, true); }), message);
    }
    // Out-of-set numbers are refused with the flag (1.5 for ScanningFrequency, 0 for
    // IntegrationNumber) and stored without it.
    EXPECT_THROW(s.fromXmlString("<ConfocalScannerSettings ScanningFrequency=\"1.5\"/>", true), MerivantOVKValidationException);
    EXPECT_THROW(s.fromXmlString("<ConfocalScannerSettings IntegrationNumber=\"0\"/>", true), MerivantOVKValidationException);
    s.fromXmlString("<ConfocalScannerSettings ScanningFrequency=\"1.5\" IntegrationNumber=\"0\"/>", false);
    EXPECT_EQ(s.getScanningFrequency()->get(), 1.5f);
    EXPECT_EQ(s.getIntegrationNumber()->get(), 0);

    // A wrong root changes nothing, the lists included.
    s.addToMapAnnotation_List(mapAnnotation(), true);
    // A wrong root fails before anything is read, so the map annotation list and ScanningFrequency
    // keep their contents.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Settings ID=\"ConfocalScanner:1\"/>", false); }),
              "Failed to parse XML in ConfocalScannerSettings: root element should be ConfocalScannerSettings but is Settings");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s.getScanningFrequency()->get(), 1.5f);
    // A correct root with no children empties the inherited map annotation list.
    s.fromXmlString("<ConfocalScannerSettings/>", false);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
}

TEST(ConfocalScannerSettings, JsonReading) {
    ConfocalScannerSettings s;
    // The full JSON object yields exactly the XML of fullSettings plus the map annotation, so both
    // readers fill the same members.
    s.fromJsonString(R"({"ID":"ConfocalScanner:1","PresetPinholeSize":0.5,"PresetPinholeSizeUnit":"µm","PinholeSpacing":1e-6,
                        "PinholeSpacingUnit":"mm","ScanDirectionality":"Bidirectional","IntegrationNumber":4,"IntegrationUnit":"Line",
                        "IntegrationMethod":"Average","EffectiveZoom":1234567,"ZoomAreaWidth":512,"ZoomAreaHeight":256,
                        "Descanned":true,"ScanFormat":"Frame","MultiChannelMode":"Sequential","ScanTime":100000,"ScanTimeUnit":"ms",
                        "ConfocalFieldNumber":18,"Rotation":-90,"RotationUnit":"deg","ScanningFrequency":0.5,
                        "MapAnnotation":[{"ID":"Annotation:m","Namespace":"n"}]})",
                     true);
    EXPECT_EQ(s.toXmlString(true), kDecl + "<ConfocalScannerSettings " + kSettingsAttrs + ">\n  " + kMapXml +
                                       "\n</ConfocalScannerSettings>\n");
    // Absent and null keys keep their members; floats take booleans, the boolean only booleans.
    s.fromJsonString(R"({"Rotation":null,"EffectiveZoom":true})", true);
    // null keeps Rotation, and true is read as 1 into the float EffectiveZoom.
    EXPECT_EQ(s.getRotation(), -90.f);
    EXPECT_EQ(s.getEffectiveZoom(), 1.f);
    // The object read lacks the MapAnnotation key, and the inherited list is emptied rather than
    // kept.
    EXPECT_TRUE(s.getMapAnnotation_List().empty());  // the inherited lists are emptied
    // Descanned accepts only a JSON boolean, while the float members take booleans as numbers.
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"Descanned":"true"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"ScanTime":"1"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"IntegrationNumber":"4"})", false); }), "type must be number, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"ScanFormat":1})", false); }), "type must be string, but is number"));
    // A failure midway: the keys before it applied, the failing and later members as they were.
    EXPECT_THROW(s.fromJsonString(R"({"PresetPinholeSize":2,"ScanDirectionality":"Sideways","EffectiveZoom":3})", true),
                 MerivantOVKValidationException);
    // PresetPinholeSize is replaced and the invalid ScanDirectionality stays Bidirectional.
    // EffectiveZoom still holds the 1 read from true earlier, not 3.
    EXPECT_EQ(s.getPresetPinholeSize(), 2.f);
    EXPECT_EQ(s.getScanDirectionality()->get(), "Bidirectional");
    EXPECT_EQ(s.getEffectiveZoom(), 1.f);
    // IntegrationUnit is checked only with the flag; without it "Pixel" is stored.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"IntegrationUnit":"Pixel"})", true); }),
              "Invalid ScanIntegrationMode_Type value: Pixel");
    s.fromJsonString(R"({"IntegrationUnit":"Pixel"})", false);
    EXPECT_EQ(s.getIntegrationUnit()->get(), "Pixel");

    // No required key; null stops before the base; other values reach only the base.
    const std::string before = s.toXmlString(false);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    // null returns before the base is reached, so the inherited list keeps its entry.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    // An array is not an object: no own member is read, but the base still runs and empties its
    // lists.
    s.fromJsonString(R"([{"Rotation":1}])", true);
    EXPECT_TRUE(s.getMapAnnotation_List().empty());
    // An empty object reads no key and checks no required member, so the written text equals the
    // earlier one.
    s.fromJsonString("{}", true);
    EXPECT_EQ(s.toXmlString(false), before);
}

TEST(ConfocalScannerSettings, TypeQueries) {
    ConfocalScannerSettings s;
    EXPECT_TRUE(s.getChildren().empty());
    // The only child element types are the inherited map annotations and vendor information, in
    // that order.
    EXPECT_EQ(typeNames(s.getSubElements()), (Strings{"MapAnnotation", "AdditionalVendorInformation"}));
    // Settings_Type's kinds must appear in this order, and the three in the second list must be
    // among them.
    EXPECT_TRUE(ordered(typeNames(Settings_Type().getChildren()),
                        {"OpticalApertureSettings_Type", "LensSettings", "ShutterSettings", "AcoustoOpticalDeviceSettings_Type",
                         "LightSourceSettings", "ConfocalScannerSettings", "MicroscopeTableSettings", "PrismSettings",
                         "SamplePositioningSettings", "DetectorSettings_Type", "MirroringDeviceSettings", "ObjectiveSettings",
                         "ElectroOpticalDeviceSettings_Type", "TIRFSettings", "MicroscopeStandSettings"},
                        {"OpticalApertureSettings_Type", "ShutterSettings", "ConfocalScannerSettings"}));
    auto held = std::make_shared<ConfocalScannerSettings>();
    // Settings_Type::fromBase keeps a ConfocalScannerSettings, while the reverse cast of a bare
    // Settings_Type gives null.
    EXPECT_EQ(Settings_Type::fromBase(held), held);
    EXPECT_EQ(ConfocalScannerSettings::fromBase(std::make_shared<Settings_Type>()), nullptr);
    // Getters for required and optional members alike throw when the member is absent.
    expectNoValues({
        {"ID", [&] { s.getID(); }},
        {"PresetPinholeSizeUnit", [&] { s.getPresetPinholeSizeUnit(); }},
        {"Descanned", [&] { s.getDescanned(); }},
        {"ZoomAreaHeight", [&] { s.getZoomAreaHeight(); }},
        {"ScanningFrequency", [&] { s.getScanningFrequency(); }},
    });
}

// ---------------------------------------------------------------------------------------
// Pinholes

TEST(Pinhole, ExactXmlAfterTheApertureAttributes) {
    Pinhole p;
    // The empty pinhole writes without the flag.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pinhole />\n");
    p.setMaxDiameter(50, true);
    // With the flag the checks run from the topmost base down: ManufacturerSpec's Manufacturer
    // first, then OpticalAperture's ID, then the pinhole's own MaxDiameter.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(p);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in OpticalAperture is required");
    p.setID(value<LensID_Type>("Lens:1"), true);
    p.resetMaxDiameter();
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut MaxDiameter in Pinhole is required");
    // Without the flag the missing MaxDiameter is left out, and no OuterDiameterUnit appears.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pinhole " + kMakerAttrs + " ID=\"Lens:1\" />\n");
    p.setMaxDiameter(50, true);
    // The inherited unit gets its default, the pinhole's own none.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Pinhole " + kMakerAttrs + " ID=\"Lens:1\" OuterDiameterUnit=\"mm\" MaxDiameter=\"50\" />\n");
    p.setShape(value<PinholeShapeList_Type>("Round"), true);
    p.setMaxDiameterUnit(value<UnitsLength_Type>("µm"), true);
    p.setAnnotationRef(ref<AnnotationRef>("Annotation:1"), true);
    p.addToMapAnnotation_List(mapAnnotation(), true);
    p.setOuterDiameter(1.5f, true);
    // Attribute order is: maker attributes, the aperture's ID, OuterDiameter and its unit, then
    // MaxDiameter, MaxDiameterUnit and Shape. Among the children, MapAnnotation comes before
    // AnnotationRef.
    const std::string full = kDecl + "<Pinhole " + kMakerAttrs +
                             " ID=\"Lens:1\" OuterDiameter=\"1.5\" OuterDiameterUnit=\"mm\" MaxDiameter=\"50\" MaxDiameterUnit=\"µm\" "
                             "Shape=\"Round\">\n  " +
                             kMapXml + "\n  <AnnotationRef ID=\"Annotation:1\" />\n</Pinhole>\n";
    EXPECT_EQ(p.toXmlString(true), full);
    Pinhole back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    EXPECT_EQ(back.getShape()->get(), "Round");
    // µm survives the round trip as a length unit.
    EXPECT_EQ(back.getMaxDiameterUnit()->get(), "µm");

    // The setters check nothing: a shape outside the set is stored and written.
    p.setShape(uncheckedValue<PinholeShapeList_Type>("Hexagon"), true);
    // The flagged write does not check the shape against its set either.
    EXPECT_TRUE(hasText(p.toXmlString(true), "MaxDiameterUnit=\"µm\" Shape=\"Hexagon\">"));
    Pinhole none;
    // Each of the pinhole's own getters throws when its member is absent.
    expectNoValues({{"MaxDiameter", [&] { none.getMaxDiameter(); }},
                    {"MaxDiameterUnit", [&] { none.getMaxDiameterUnit(); }},
                    {"Shape", [&] { none.getShape(); }}});
}

TEST(Pinhole, XmlReading) {
    Pinhole p;
    p.setMaxDiameter(10, true);
    p.setMaxDiameterUnit(value<UnitsLength_Type>("mm"), true);
    p.setShape(value<PinholeShapeList_Type>("Slit"), true);
    p.setName(value<Denomination_Type>("old"), true);
    // With the flag a missing MaxDiameter raises after the inherited members have been read.
    const std::string head = "<Pinhole " + kMakerAttrs + " ID=\"Lens:2\" Name=\"new\"";
    // The bases read first and Name becomes "new" before the missing MaxDiameter is found. The
    // pinhole's own members keep 10, mm and Slit.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(head + " Shape=\"Round\"/>", true); }),
              "Attribut MaxDiameter in Pinhole is required");
    EXPECT_EQ(p.getName()->get(), "new");
    EXPECT_EQ(p.getMaxDiameter(), 10.f);
    EXPECT_EQ(p.getMaxDiameterUnit()->get(), "mm");
    EXPECT_EQ(p.getShape()->get(), "Slit");
    // The bases' checks come first.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Pinhole ID=\"Lens:1\" MaxDiameter=\"1\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // With the maker present, the next missing base member, the aperture's ID, is reported before
    // the pinhole's own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Pinhole " + kMakerAttrs + " MaxDiameter=\"1\"/>", true); }),
              "Attribut ID in OpticalAperture is required");
    // A shape outside the set: refused with the flag (after the reset), stored without.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(head + " MaxDiameter=\"5\" Shape=\"round\"/>", true); }),
              "Invalid PinholeShapeList_Type value: round");
    // MaxDiameter, read before Shape, is 5. Shape was reset before its check failed, and
    // MaxDiameterUnit, absent from the text, was reset too.
    EXPECT_EQ(p.getMaxDiameter(), 5.f);
    EXPECT_FALSE(p.hasShape());
    EXPECT_FALSE(p.hasMaxDiameterUnit());
    // "um" is not in the length unit set, while "µm" is.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(head + " MaxDiameter=\"5\" MaxDiameterUnit=\"um\"/>", true); }),
              "Invalid UnitsLength_Type value: um");
    // Without the flag "25.5 um" converts to 25.5, and the refused spellings of unit and shape are
    // stored as written.
    p.fromXmlString("<Pinhole MaxDiameter=\"25.5 um\" MaxDiameterUnit=\"um\" Shape=\"round\"/>", false);
    EXPECT_EQ(p.getMaxDiameter(), 25.5f);
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pinhole MaxDiameter=\"25.5\" MaxDiameterUnit=\"um\" Shape=\"round\" />\n");
    // An element with no attributes resets all three of the pinhole's own members.
    p.fromXmlString("<Pinhole/>", false);
    EXPECT_FALSE(p.hasMaxDiameter() || p.hasMaxDiameterUnit() || p.hasShape());
    // A size text with no number raises std::invalid_argument.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Pinhole MaxDiameter=\"wide\"/>", false); }), "stof");
    // The base alone reads an aperture root; the pinhole does not.
    p.setShape(value<PinholeShapeList_Type>("Diamond"), true);
    const std::string aperture = "<OpticalAperture ID=\"Lens:3\" MaxDiameter=\"1\"/>";
    // The pinhole demands its own root name, while the aperture base reads the same text. The
    // failed read leaves Shape as Diamond.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString(aperture, false); }),
              "Failed to parse XML in Pinhole: root element should be Pinhole but is OpticalAperture");
    EXPECT_NO_THROW(OpticalAperture_Type().fromXmlString(aperture, false));
    EXPECT_EQ(p.getShape()->get(), "Diamond");
}

TEST(Pinhole, JsonReadingWithTheSpecificationFile) {
    Pinhole p;
    // SpecsFile given as plain text is a path short form that becomes a file annotation. "a/1"
    // gives Annotation:1 through the base.
    p.fromJsonString("{" + kMakerJson +
                         R"(,"ID":"Lens:1","SpecsFile":"spec.pdf","Annotation":"a/1","MaxDiameter":25,"MaxDiameterUnit":"µm",
                         "Shape":"Square"})",
                     true);
    EXPECT_EQ(p.getMaxDiameter(), 25.f);
    EXPECT_EQ(p.getShape()->get(), "Square");
    EXPECT_EQ(p.getAnnotationRef()->getID()->get(), "Annotation:1");
    expectSpecFile(p.getSpecsFile(), "spec.pdf");
    // As in the earlier flagged writes, OuterDiameterUnit appears as mm though the JSON never set
    // it. SpecsFile precedes AnnotationRef among the children.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Pinhole " + kMakerAttrs +
                                       " ID=\"Lens:1\" OuterDiameterUnit=\"mm\" MaxDiameter=\"25\" MaxDiameterUnit=\"µm\" Shape=\"Square\">\n" +
                                       kSpecXml + "  <AnnotationRef ID=\"Annotation:1\" />\n</Pinhole>\n");
    // Only a text is a path.
    EXPECT_TRUE(hasText(typeError([&] { p.fromJsonString(R"({"SpecsFile":{"ID":"Annotation:2"}})", false); }),
                        "type must be string, but is object"));

    Pinhole q;
    q.fromJsonString(R"({"MaxDiameter":25})", true);  // handed whole to the bases, which find nothing
    EXPECT_EQ(q.getMaxDiameter(), 25.f);
    // Without the flag, neither the default unit nor any required member appears.
    EXPECT_EQ(q.toXmlString(false), kDecl + "<Pinhole MaxDiameter=\"25\" />\n");
    // true is 1 for the float, and a null Shape keeps its value.
    q.fromJsonString(R"({"MaxDiameter":true,"Shape":null})", true);
    EXPECT_EQ(q.getMaxDiameter(), 1.f);
    EXPECT_TRUE(hasText(typeError([&] { q.fromJsonString(R"({"Shape":3})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { q.fromJsonString(R"({"MaxDiameter":"25"})", false); }), "type must be number, but is string"));
    // An out-of-set shape is refused with the flag and stored without it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { q.fromJsonString(R"({"Shape":"Oval"})", true); }),
              "Invalid PinholeShapeList_Type value: Oval");
    q.fromJsonString(R"({"Shape":"Oval"})", false);
    EXPECT_EQ(q.getShape()->get(), "Oval");
    // Null changes nothing; another value reaches only the bases, which empty their lists.
    q.addToMapAnnotation_List(mapAnnotation(), true);
    // null leaves the inherited list with its entry.
    q.fromJsonString("null", true);
    EXPECT_EQ(q.getMapAnnotation_List().size(), 1u);
    // An array reaches only the bases, which empty their lists. MaxDiameter keeps 1, since no key
    // of the pinhole is read.
    q.fromJsonString(R"([{"MaxDiameter":3}])", true);
    EXPECT_TRUE(q.getMapAnnotation_List().empty());
    EXPECT_EQ(q.getMaxDiameter(), 1.f);
}

TEST(Pinhole, TypeQueries) {
    // The aperture's kinds must keep this order, with IrisDiaphragm, Shutter and Pinhole among
    // them.
    EXPECT_TRUE(ordered(typeNames(OpticalAperture_Type().getChildren()),
                        {"DiffractionGrating", "HoffmanPlate", "IrisDiaphragm", "DarkFieldStop", "PhaseRing", "VarelRing", "Shutter",
                         "Pinhole", "MaskingPlate"},
                        {"IrisDiaphragm", "Shutter", "Pinhole"}));
    // The pinhole adds no child element types of its own; its list is exactly the aperture's.
    EXPECT_EQ(typeNames(Pinhole().getSubElements()), typeNames(OpticalAperture_Type().getSubElements()));
    EXPECT_EQ(typeNames(Pinhole().getSubElements()),
              (Strings{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "AnnotationRef"}));
    EXPECT_TRUE(Pinhole().getChildren().empty());
    auto held = std::make_shared<Pinhole>();
    // The pinhole is found both as an aperture and as the maker base above it, while a bare
    // aperture is not a pinhole.
    EXPECT_EQ(OpticalAperture_Type::fromBase(held), held);
    EXPECT_EQ(ManufacturerSpec_Type::fromBase(held), held);
    EXPECT_EQ(Pinhole::fromBase(std::make_shared<OpticalAperture_Type>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Pinhole settings

TEST(PinholeSettings, ExactXmlAndRequiredAperture) {
    PinholeSettings s;
    EXPECT_EQ(s.toXmlString(false), kDecl + "<PinholeSettings />\n");
    // Aperture is the only member the flagged write demands here.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut Aperture in PinholeSettings is required");
    s.setAperture(1234567, true);
    // 1234567 is written with six significant digits.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<PinholeSettings Aperture=\"1.23457e+06\" />\n");  // the identifier is optional
    s.setID(value<OpticalApertureID_Type>("OpticalAperture:1"), true);
    s.setAperture(0.5f, true);
    s.addToMapAnnotation_List(mapAnnotation(), true);
    const std::string full =
        kDecl + "<PinholeSettings ID=\"OpticalAperture:1\" Aperture=\"0.5\">\n  " + kMapXml + "\n</PinholeSettings>\n";
    EXPECT_EQ(s.toXmlString(true), full);
    PinholeSettings back;
    back.fromXmlString(full, true);
    EXPECT_EQ(back.toXmlString(true), full);
    EXPECT_EQ(back.getAperture(), 0.5f);
    s.resetAperture();
    // After the reset the getter throws, and the unflagged write drops Aperture while keeping the
    // ID and the child.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.getAperture(); }), "Aperture has no value");
    EXPECT_EQ(s.toXmlString(false), kDecl + "<PinholeSettings ID=\"OpticalAperture:1\">\n  " + kMapXml + "\n</PinholeSettings>\n");
}

TEST(PinholeSettings, XmlReading) {
    PinholeSettings s;
    s.setAperture(2, true);
    // The text lacks Aperture, so the earlier 2 is discarded.
    s.fromXmlString("<PinholeSettings ID=\"OpticalAperture:1\"/>", false);
    EXPECT_FALSE(s.hasAperture());  // emptied, though set before
    // " 1.25 AU" converts to 1.25: the leading space is skipped and the suffix ignored.
    s.fromXmlString("<PinholeSettings Aperture=\" 1.25 AU\"/>", false);
    EXPECT_EQ(s.getAperture(), 1.25f);
    // An empty Aperture text raises std::invalid_argument, and the member stays reset.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { s.fromXmlString("<PinholeSettings Aperture=\"\"/>", false); }), "stof");
    EXPECT_FALSE(s.hasAperture());
    // -1e39 lies below the lowest float and raises std::out_of_range.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { s.fromXmlString("<PinholeSettings Aperture=\"-1e39\"/>", false); }), "stof");
    // With the flag: the inherited members are read first, then the aperture is required.
    s.setAperture(3, true);
    // With the flag the inherited ID and map annotation are read first; then the missing Aperture
    // raises, and the earlier 3 remains.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  s.fromXmlString("<PinholeSettings ID=\"OpticalAperture:2\"><MapAnnotation ID=\"Annotation:m\" Namespace=\"n\"/>"
                                  "</PinholeSettings>",
                                  true);
              }),
              "Attribut Aperture in PinholeSettings is required");
    EXPECT_EQ(s.getID()->get(), "OpticalAperture:2");
    EXPECT_EQ(s.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(s.getAperture(), 3.f);
    // The optional ID, when present, is still checked against the generic identifier pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromXmlString("<PinholeSettings ID=\"aperture\" Aperture=\"1\"/>", true); }),
              "Invalid LSID_Type value aperture with pattern " + LSID_Type::getPattern());
    // The wrong root fails before reading, so Aperture keeps 3.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { s.fromXmlString("<Pinhole Aperture=\"1\"/>", false); }),
              "Failed to parse XML in PinholeSettings: root element should be PinholeSettings but is Pinhole");
    EXPECT_EQ(s.getAperture(), 3.f);
}

TEST(PinholeSettings, JsonReadingWithProfileFiles) {
    PinholeSettings s;
    // Each profile file key takes a path text, which becomes one file annotation in its list;
    // spec.pdf yields kSpecId again.
    s.fromJsonString(R"({"ID":"OpticalAperture:1","TransmittanceProfileFile":"spec.pdf","ReflectanceProfileFile":"r.csv",
                        "Aperture":1.5})",
                     true);
    EXPECT_EQ(s.getAperture(), 1.5f);
    ASSERT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    EXPECT_EQ(s.getTransmittanceProfileFile_List()[0]->getID()->get(), kSpecId);
    expectSpecFile(s.getTransmittanceProfileFile_List()[0], "spec.pdf");
    ASSERT_EQ(s.getReflectanceProfileFile_List().size(), 1u);
    expectSpecFile(s.getReflectanceProfileFile_List()[0], "r.csv");
    // The transmittance profile file is the first child written.
    EXPECT_TRUE(hasText(s.toXmlString(true), "<PinholeSettings ID=\"OpticalAperture:1\" Aperture=\"1.5\">\n"
                                             "  <TransmittanceProfileFile ID=\"" + kSpecId + "\""));
    // true is read as 1, and the object read empties the inherited profile list whose key it
    // lacks.
    s.fromJsonString(R"({"Aperture":true})", true);
    EXPECT_EQ(s.getAperture(), 1.f);
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());  // the inherited lists are emptied
    // A null Aperture keeps the 1.
    s.fromJsonString(R"({"Aperture":null})", true);
    EXPECT_EQ(s.getAperture(), 1.f);
    EXPECT_TRUE(hasText(typeError([&] { s.fromJsonString(R"({"Aperture":"1.5"})", false); }), "type must be number, but is string"));
    // Null reads nothing at all: the inherited lists stay.
    s.fromJsonString(R"({"TransmittanceProfileFile":"t","ReflectionWavelengthRangeSettings":[{}]})", true);
    // null stops before the base too, so both inherited lists keep their single entries.
    s.fromJsonString("null", true);
    EXPECT_EQ(s.getTransmittanceProfileFile_List().size(), 1u);
    EXPECT_EQ(s.getReflectionWavelengthRangeSettings_List().size(), 1u);
    // An empty object empties the inherited lists but keeps Aperture, and the absent required
    // member is not demanded.
    s.fromJsonString("{}", true);  // no required check
    EXPECT_TRUE(s.getTransmittanceProfileFile_List().empty());
    EXPECT_EQ(s.getAperture(), 1.f);
}

TEST(PinholeSettings, TypeQueries) {
    // The aperture settings' kinds keep this order, with GenericOpticalApertureSettings and
    // PinholeSettings among them.
    EXPECT_TRUE(ordered(typeNames(OpticalApertureSettings_Type().getChildren()),
                        {"GenericOpticalApertureSettings", "PinholeSettings", "DiffractionGratingSettings", "MaskingPlateSettings"},
                        {"GenericOpticalApertureSettings", "PinholeSettings"}));
    // PinholeSettings adds no child element types of its own.
    EXPECT_EQ(typeNames(PinholeSettings().getSubElements()), typeNames(OpticalApertureSettings_Type().getSubElements()));
    EXPECT_TRUE(PinholeSettings().getChildren().empty());
    auto held = std::make_shared<PinholeSettings>();
    EXPECT_EQ(OpticalApertureSettings_Type::fromBase(held), held);
    // A Pinhole is not a PinholeSettings, so fromBase gives null across the two hierarchies.
    EXPECT_EQ(PinholeSettings::fromBase(std::make_shared<Pinhole>()), nullptr);
}

// ---------------------------------------------------------------------------------------
// TIRF hardware modules

namespace {

// One JSON object sets every member. Prism and Annotation use the short forms, while PrismRef and
// AnnotationRef give full objects. The expected XML places each short form's reference before the
// explicit ones.
const std::string kModuleJson = "{" + kMakerJson +
                                R"(,"LotNumber":"L7","ID":"TIRF:1","Method":"Prism","RIng":true,"Motorized":false,
    "MapAnnotation":[{"ID":"Annotation:m","Namespace":"n"}],"SpecsFile":"spec.pdf",
    "AdditionalVendorInformation":[{"ID":"Vendor:1","VendorName":"v"}],
    "Prism":["p/1"],"PrismRef":[{"ID":"Prism:2"}],"Annotation":"a/3","AnnotationRef":[{"ID":"Annotation:4"}]})";

// Expected XML for kModuleJson: the module's attributes in member order after the maker
// attributes. Then come the map annotation, specification file, vendor information, prism
// references and annotation references.
const std::string kModuleXml = kDecl + "<TIRFHardwareModule " + kMakerAttrs +
                               " LotNumber=\"L7\" ID=\"TIRF:1\" Method=\"Prism\" RIng=\"true\" Motorized=\"false\">\n  " + kMapXml +
                               "\n" + kSpecXml +
                               "  <AdditionalVendorInformation ID=\"Vendor:1\" VendorName=\"v\" />\n"
                               "  <PrismRef ID=\"Prism:1\" />\n"
                               "  <PrismRef ID=\"Prism:2\" />\n"
                               "  <AnnotationRef ID=\"Annotation:3\" />\n"
                               "  <AnnotationRef ID=\"Annotation:4\" />\n"
                               "</TIRFHardwareModule>\n";

}  // namespace

TEST(TIRFHardwareModule, ExactXmlAndRequiredOrder) {
    TIRFHardwareModule m;
    EXPECT_EQ(m.toXmlString(false), kDecl + "<TIRFHardwareModule />\n");
    m.setID(value<LSID_Type>("TIRF:1"), true);
    // The maker base is checked first, even though the ID is already set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    setManufacturer(m);
    m.resetID();
    m.setRIng(false, true);
    // With the maker present, the module's own ID is the first missing member.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut ID in TIRFHardwareModule is required");
    m.setID(value<LSID_Type>("TIRF:1"), true);
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut Method in TIRFHardwareModule is required");
    // The unflagged write omits the missing Method but still writes a false RIng.
    EXPECT_EQ(m.toXmlString(false), kDecl + "<TIRFHardwareModule " + kMakerAttrs + " ID=\"TIRF:1\" RIng=\"false\" />\n");
    m.setMethod(value<TIRFMethod_Type>("Objective"), true);
    m.resetRIng();
    // RIng is required as a presence: false satisfies it, a reset does not.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.toXmlString(true); }), "Attribut RIng in TIRFHardwareModule is required");
    m.setRIng(false, true);
    // Motorized is never required and gets no default.
    EXPECT_EQ(m.toXmlString(true), kDecl + "<TIRFHardwareModule " + kMakerAttrs + " ID=\"TIRF:1\" Method=\"Objective\" RIng=\"false\" />\n");

    // Every member, lists in their order; empty pointers in a list are skipped.
    TIRFHardwareModule full;
    full.fromJsonString(kModuleJson, true);
    // A null entry added to the prism list is skipped when writing, so the XML still equals
    // kModuleXml.
    full.addToPrismRef_List(nullptr, true);
    EXPECT_EQ(full.toXmlString(true), kModuleXml);
    TIRFHardwareModule back;
    back.fromXmlString(kModuleXml, true);
    // Reading kModuleXml with the flag reproduces it, and the short-form reference comes back as
    // an ordinary PrismRef.
    EXPECT_EQ(back.toXmlString(true), kModuleXml);
    EXPECT_EQ(ids(back.getPrismRef_List()), (Strings{"Prism:1", "Prism:2"}));
    EXPECT_EQ(ids(back.getAnnotationRef_List()), (Strings{"Annotation:3", "Annotation:4"}));

    TIRFHardwareModule none;
    expectNoValues({{"ID", [&] { none.getID(); }},
                    {"Method", [&] { none.getMethod(); }},
                    {"RIng", [&] { none.getRIng(); }},
                    {"Motorized", [&] { none.getMotorized(); }}});
    // An empty object returns empty lists rather than throwing for them.
    EXPECT_TRUE(none.getPrismRef_List().empty());
    // setPrismRef_List replaces the list, addToPrismRef_List appends to it, and clearPrismRef_List
    // empties it.
    none.setPrismRef_List({ref<PrismRef>("Prism:5")}, true);
    none.addToPrismRef_List(ref<PrismRef>("Prism:6"), true);
    EXPECT_EQ(ids(none.getPrismRef_List()), (Strings{"Prism:5", "Prism:6"}));
    none.clearPrismRef_List();
    EXPECT_TRUE(none.getPrismRef_List().empty());
}

TEST(TIRFHardwareModule, XmlReading) {
    TIRFHardwareModule m;
    m.setRIng(false, true);
    m.setMotorized(true, true);
    m.addToPrismRef_List(ref<PrismRef>("Prism:old"), true);
    const std::string head = "<TIRFHardwareModule " + kMakerAttrs + " ID=\"TIRF:2\" Method=\"Lightguide\"";
    // With the flag a missing RIng raises after ID and Method have been replaced.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString(head + " Motorized=\"false\"><PrismRef ID=\"Prism:1\"/></TIRFHardwareModule>", true); }),
              "Attribut RIng in TIRFHardwareModule is required");
    // With the flag, the maker, ID and Method have been read when the missing RIng raises, and
    // RIng and Motorized keep false and true.
    EXPECT_EQ(m.getID()->get(), "TIRF:2");
    EXPECT_EQ(m.getMethod()->get(), "Lightguide");
    EXPECT_FALSE(m.getRIng());
    EXPECT_TRUE(m.getMotorized());
    // The text's PrismRef was not read, so the prism list still holds the old reference.
    EXPECT_EQ(ids(m.getPrismRef_List()), (Strings{"Prism:old"}));
    // Without the flag it reads, RIng absent; the lists in document order.
    m.fromXmlString(head + "><AnnotationRef ID=\"Annotation:b\"/><PrismRef ID=\"Prism:1\"/><AnnotationRef ID=\"Annotation:a\"/>"
                           "<PrismRef ID=\"Prism:0\"/></TIRFHardwareModule>",
                    false);
    // Without the flag the missing RIng and Motorized are reset.
    EXPECT_FALSE(m.hasRIng());
    EXPECT_FALSE(m.hasMotorized());
    // Interleaved children go to their own lists, each in document order.
    EXPECT_EQ(ids(m.getPrismRef_List()), (Strings{"Prism:1", "Prism:0"}));
    EXPECT_EQ(ids(m.getAnnotationRef_List()), (Strings{"Annotation:b", "Annotation:a"}));
    // Boolean texts.
    m.fromXmlString(head + " RIng=\"1\" Motorized=\"0\"/>", true);
    // 1 and 0 are accepted for the booleans. This text has no children, and the prism list is
    // emptied.
    EXPECT_TRUE(m.getRIng());
    EXPECT_FALSE(m.getMotorized());
    EXPECT_TRUE(m.getPrismRef_List().empty());
    // Booleans are written back as true and false.
    EXPECT_TRUE(hasText(m.toXmlString(true), "RIng=\"true\" Motorized=\"false\" />"));
    m.addToAnnotationRef_List(ref<AnnotationRef>("Annotation:kept"), true);
    for (bool validate : {false, true}) {
        // The bad Motorized text fails with and without the flag. Motorized is reset and the
        // children are not read, so the text's PrismRef is not added and the added annotation
        // reference stays.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] {
                      m.fromXmlString(head + " RIng=\"true\" Motorized=\"yes\"><PrismRef ID=\"Prism:1\"/></TIRFHardwareModule>", validate);
                  }),
                  "yes is not a correct boolen value");
        EXPECT_FALSE(m.hasMotorized());
        EXPECT_TRUE(m.getPrismRef_List().empty());
        EXPECT_EQ(ids(m.getAnnotationRef_List()), (Strings{"Annotation:kept"}));
    }
    // Method and ID values are checked with the flag only.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<TIRFHardwareModule " + kMakerAttrs + " ID=\"TIRF:2\" Method=\"Evanescent\" RIng=\"1\"/>", true); }),
              "Invalid TIRFMethod_Type value: Evanescent");
    // The refused Method is reset before its check fails.
    EXPECT_FALSE(m.hasMethod());
    // The module's ID is checked against the generic identifier pattern.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { m.fromXmlString("<TIRFHardwareModule " + kMakerAttrs + " ID=\"tirf\" Method=\"Prism\" RIng=\"1\"/>", true); }),
              "Invalid LSID_Type value tirf with pattern " + LSID_Type::getPattern());
    // Without the flag neither the identifier nor the method is checked, and the maker attributes
    // are not demanded.
    m.fromXmlString("<TIRFHardwareModule ID=\"tirf\" Method=\"Evanescent\"/>", false);
    EXPECT_EQ(m.getMethod()->get(), "Evanescent");
    EXPECT_EQ(m.toXmlString(false), kDecl + "<TIRFHardwareModule ID=\"tirf\" Method=\"Evanescent\" />\n");
    // The bases' checks come first; a reference's own check fails the read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromXmlString("<TIRFHardwareModule ID=\"TIRF:1\"/>", true); }),
              "Attribut Manufacturer in ManufacturerSpec is required");
    // A PrismRef child without an ID fails its own check during the flagged read.
    EXPECT_THROW(m.fromXmlString(head + " RIng=\"1\"><PrismRef/></TIRFHardwareModule>", true), MerivantOVKValidationException);
    // A TIRFSettings root is refused by the module's root check.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<TIRFSettings ID=\"TIRF:1\"/>", false); }),
              "Failed to parse XML in TIRFHardwareModule: root element should be TIRFHardwareModule but is TIRFSettings");
}

TEST(TIRFHardwareModule, JsonShortFormsNullAndEmptyObject) {
    TIRFHardwareModule m;
    // In the array short form, "na" adds nothing, "a/b" gives Prism:b and "c" gives Prism:c, all
    // before the explicit PrismRef object. "Annotation:x" is prefixed again, giving
    // Annotation:Annotation:x.
    m.fromJsonString(R"({"Prism":["na","a/b","c"],"PrismRef":[{"ID":"Prism:own"}],"Annotation":"Annotation:x"})", true);
    EXPECT_EQ(ids(m.getPrismRef_List()), (Strings{"Prism:b", "Prism:c", "Prism:own"}));
    EXPECT_EQ(ids(m.getAnnotationRef_List()), (Strings{"Annotation:Annotation:x"}));
    // A single text adds one reference; an object gives its values in key order.
    m.fromJsonString(R"({"Prism":"x/y/z","Annotation":{"b":"2","a":"1"}})", true);
    // Each object read rebuilds the lists. A single prism text adds one reference, "x/y/z" losing
    // only the part up to its first slash. An annotation object contributes its values in key
    // order, a before b, though b is written first.
    EXPECT_EQ(ids(m.getPrismRef_List()), (Strings{"Prism:y/z"}));
    EXPECT_EQ(ids(m.getAnnotationRef_List()), (Strings{"Annotation:1", "Annotation:2"}));
    // Every element of a prism array must be a string.
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"Prism":["p",3]})", false); }), "type must be string, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"RIng":"true"})", false); }), "type must be boolean, but is string"));
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"Motorized":0})", false); }), "type must be boolean, but is number"));
    EXPECT_TRUE(hasText(typeError([&] { m.fromJsonString(R"({"Method":1})", false); }), "type must be string, but is number"));
    // The module's Method is checked with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.fromJsonString(R"({"Method":"prism"})", true); }),
              "Invalid TIRFMethod_Type value: prism");

    // Null empties the own lists only; an empty object empties every list and keeps the attributes.
    m.fromJsonString(kModuleJson, true);
    // null empties the module's own reference lists but touches neither the inherited lists nor
    // the attributes.
    m.fromJsonString("null", true);
    EXPECT_TRUE(m.getPrismRef_List().empty());
    EXPECT_TRUE(m.getAnnotationRef_List().empty());
    EXPECT_EQ(m.getMapAnnotation_List().size(), 1u);
    EXPECT_EQ(m.getAdditionalVendorInformation_List().size(), 1u);
    EXPECT_EQ(m.getID()->get(), "TIRF:1");
    m.fromJsonString(kModuleJson, true);
    // An empty object empties every list, the module's own and the inherited, but keeps the
    // attributes and the specification file.
    m.fromJsonString("{}", true);
    EXPECT_TRUE(m.getPrismRef_List().empty());
    EXPECT_TRUE(m.getAnnotationRef_List().empty());
    EXPECT_TRUE(m.getMapAnnotation_List().empty());
    EXPECT_EQ(m.toXmlString(true), kDecl + "<TIRFHardwareModule " + kMakerAttrs +
                                       " LotNumber=\"L7\" ID=\"TIRF:1\" Method=\"Prism\" RIng=\"true\" Motorized=\"false\">\n" + kSpecXml +
                                       "</TIRFHardwareModule>\n");
    // Other values empty the lists and read no key.
    m.fromJsonString(kModuleJson, true);
    // An array also empties the lists but reads no key, so Method stays Prism.
    m.fromJsonString(R"([{"Prism":"p"}])", true);
    EXPECT_TRUE(m.getPrismRef_List().empty());
    EXPECT_TRUE(m.getMapAnnotation_List().empty());
    EXPECT_EQ(m.getMethod()->get(), "Prism");
    // The specification file comes from its path.
    expectSpecFile(m.getSpecsFile(), "spec.pdf");
    // The specification file read from spec.pdf carries kSpecId here as well.
    EXPECT_EQ(m.getSpecsFile()->getID()->get(), kSpecId);
}

TEST(TIRFHardwareModule, TypeQueries) {
    TIRFHardwareModule m;
    EXPECT_TRUE(m.getChildren().empty());
    // The child element types are the maker base's three followed by the module's own two
    // reference kinds.
    EXPECT_EQ(typeNames(m.getSubElements()),
              (Strings{"MapAnnotation", "AdditionalVendorInformation", "FileAnnotation_Type", "PrismRef", "AnnotationRef"}));
    // ManufacturerSpec_Type's kinds must keep this order, with the four in the second list among
    // them.
    EXPECT_TRUE(ordered(typeNames(ManufacturerSpec_Type().getChildren()),
                        {"SamplePositioning_Type", "StageInsert", "LightSourceCoupling_Type", "Objective", "LightSource_Type",
                         "Lens_Type", "TIRFHardwareModule", "FocusStabilizationDevice", "MountingMedium", "SampleHolder",
                         "EnvironmentalControlDevice", "IntensityCalibrationTool", "Detector_Type", "OpticalAssembly_Type",
                         "MicroscopeStand_Type", "LightSensor", "MirroringDevice_Type", "PolarizationOptics", "MicroscopeTable",
                         "OpticsHolder_Type", "OpticalCalibrationStandard_Type", "Prism", "ImmersionLiquid",
                         "ElectroOpticalDevice_Type", "Filter_Type", "Fluorophore", "CoverGlass", "AcoustoOpticalDevice_Type",
                         "OpticalAperture_Type", "ColoredBeads"},
                        {"Lens_Type", "TIRFHardwareModule", "FocusStabilizationDevice", "OpticalAperture_Type"}));
    auto held = std::make_shared<TIRFHardwareModule>();
    // The module is found as its maker base, while a bare maker base is not a module, and null
    // gives null.
    EXPECT_EQ(ManufacturerSpec_Type::fromBase(held), held);
    EXPECT_EQ(TIRFHardwareModule::fromBase(std::make_shared<ManufacturerSpec_Type>()), nullptr);
    EXPECT_EQ(TIRFHardwareModule::fromBase(nullptr), nullptr);
}
