// Images and pixels: the image with its references, settings, calibration records and JSON
// short forms; the imaging environment and stage labels; the pixels with the choice of where
// the pixel data is stored (entries of TIFF data, NGFF data, metadata-only markers and binary
// data); the TIFF data with its file identifier; the pixel type and dimension order values.
#include "TestSupport.h"

#include <merivant/ovk/AdditionalDimensionMap.h>
#include <merivant/ovk/ChannelID_Type.h>
#include <merivant/ovk/Channel.h>
#include <merivant/ovk/AcquisitionSoftwareRef.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BinData.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/DetectorCalibration.h>
#include <merivant/ovk/EnvironmentalControlDeviceID_Type.h>
#include <merivant/ovk/ExperimentID_Type.h>
#include <merivant/ovk/ExperimentRef.h>
#include <merivant/ovk/ExperimenterGroupID_Type.h>
#include <merivant/ovk/ExperimenterGroupRef.h>
#include <merivant/ovk/ExperimenterID_Type.h>
#include <merivant/ovk/ExperimenterRef.h>
#include <merivant/ovk/FocusStabilizationDeviceRef.h>
#include <merivant/ovk/FocusStabilizationID_Type.h>
#include <merivant/ovk/Image.h>
#include <merivant/ovk/ImageID_Type.h>
#include <merivant/ovk/ImagingEnvironment.h>
#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/InstrumentRef.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/MetadataOnly.h>
#include <merivant/ovk/MicroscopeStandSettings.h>
#include <merivant/ovk/MicroscopeTableSettings.h>
#include <merivant/ovk/NGFFData.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/ObjectiveSettings.h>
#include <merivant/ovk/OpticalCalibration.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PixelType_Type.h>
#include <merivant/ovk/Pixels.h>
#include <merivant/ovk/PixelsDimensionOrder_Type.h>
#include <merivant/ovk/PixelsID_Type.h>
#include <merivant/ovk/Pixels_Choice.h>
#include <merivant/ovk/Plane.h>
#include <merivant/ovk/PlaneID_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROIRef.h>
#include <merivant/ovk/SamplePositioningSettings.h>
#include <merivant/ovk/SampleRef.h>
#include <merivant/ovk/SoftwareID_Type.h>
#include <merivant/ovk/StageInsertID_Type.h>
#include <merivant/ovk/StageInsertRef.h>
#include <merivant/ovk/StageLabel.h>
#include <merivant/ovk/TiffData.h>
#include <merivant/ovk/UniversallyUniqueIdentifier_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsPressure_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>

#include <nlohmann/json.hpp>

#include <algorithm>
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

// An identifier text that the tests use wherever an identifier must pass the
// UniversallyUniqueIdentifier_Type pattern; short texts such as "x", "no" or "bad" are the failing
// ones.
const std::string kUuid = "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e";
// Message heads of the JSON library's type error 302. typeError results are compared to one of
// these plus the kind that was met, for example kStringError + "number" when a number stands where
// a text is read.
const std::string kStringError = "[json.exception.type_error.302] type must be string, but is ";
const std::string kNumberError = "[json.exception.type_error.302] type must be number, but is ";
const std::string kBooleanError = "[json.exception.type_error.302] type must be boolean, but is ";

// Each getter, called on an absent member, raises the member's name + " has no value".
using Getters = std::vector<std::pair<const char*, std::function<void()>>>;
// Each getter runs on its own and its MerivantOVKException message is compared. A getter that
// returns instead of raising fails only its own expectation, and the rest are still checked.
void expectNoValue(const Getters& getters) {
    // The name is both the expected message head and the label that identifies which member
    // failed.
    for (const auto& [name, get] : getters)
        EXPECT_EQ(messageOf<MerivantOVKException>(get), std::string(name) + " has no value");
}

// A list getter hands out a copy of the sequence, never raises; set replaces, clear empties.
template <class H, class T>
void expectListOperations(H& h, std::vector<std::shared_ptr<T>> (H::*get)() const,
                          void (H::*set)(const std::vector<std::shared_ptr<T>>&, bool),
                          void (H::*add)(const std::shared_ptr<T>&, bool), void (H::*clear)()) {
    (h.*clear)();
    // The holder starts from an emptied list, so the size checks below count only what this helper
    // adds.
    EXPECT_TRUE((h.*get)().empty());
    (h.*add)(std::make_shared<T>(), false);
    // The returned vector is a copy. It gets a second item, and the next check still sees one item
    // in the holder, so editing the copy never reaches the held list.
    auto items = (h.*get)();
    items.push_back(std::make_shared<T>());
    // One item only, although the copy now holds two.
    EXPECT_EQ((h.*get)().size(), 1u);
    (h.*set)(items, false);
    // Comparing vectors of shared_ptr compares pointers, so after set the holder shares the very
    // items of the caller's vector rather than copies of them.
    EXPECT_EQ((h.*get)(), items);
    (h.*clear)();
    // clear leaves an empty list, and the getter then returns an empty vector without raising.
    EXPECT_TRUE((h.*get)().empty());
}

// A substring test, used where only one attribute or child line of a long written text matters.
bool hasText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// rfind starting at position 0 can match only at the start, so this is a prefix test. Parse error
// messages are compared by their head because the rest of the message comes from the parser.
bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

template <class R, class Id>
std::shared_ptr<R> ref(const std::string& id) {
    // A fresh reference object for each call, so no two list items share state.
    auto r = std::make_shared<R>();
    // The identifier is stored without the check, so a reference can carry any text, such as the
    // SampleRef holding a software identifier in fullImage.
    r->setID(uncheckedValue<Id>(id), false);
    return r;
}

// A stage insert reference keeps its identifier under setStageInsertID rather than setID, so the
// generic ref helper cannot build one.
std::shared_ptr<StageInsertRef> stageInsertRef(const std::string& id) {
    auto r = std::make_shared<StageInsertRef>();
    // Stored unchecked, like the other references.
    r->setStageInsertID(uncheckedValue<StageInsertID_Type>(id), false);
    return r;
}

template <class Refs>
Strings refIds(const Refs& refs) {
    Strings out;
    for (const auto& r : refs) out.push_back(r->hasID() ? r->getID()->get() : "<none>");
    return out;
}

// Only IFD is set. Written without the flag this gives <TiffData IFD="n" />; with the flag,
// FirstZ, FirstT and FirstC="0" are added.
std::shared_ptr<TiffData> tiff(int ifd) {
    auto t = std::make_shared<TiffData>();
    // The number is built checked, so a negative ifd would already fail inside number<>.
    t->setIFD(number<NonNegativeInt_Type>(ifd), false);
    return t;
}

// A binary data item in the shape the writer accepts with the flag: BigEndian and Length are both
// present.
std::shared_ptr<BinData> binData(const std::string& text, long long length) {
    auto b = std::make_shared<BinData>();
    // The text is stored as given without the check; "QUJD" with Length 3 is what the choice tests
    // write back.
    b->set(text, false);
    // Compression is left absent, so it appears only as Compression="none" when the item is
    // written with the flag.
    b->setBigEndian(false, false);
    b->setLength(number<NonNegativeLong_Type>(length), false);
    return b;
}

// A file identifier element with its text set unchecked and, optionally, a file name.
std::shared_ptr<TiffData::InlineUUID> uuid(const std::string& text, const char* fileName) {
    auto u = std::make_shared<TiffData::InlineUUID>();
    u->set(text, false);
    // A null fileName leaves FileName absent, while an empty text would be written as FileName="".
    if (fileName) u->setFileName(fileName, false);
    return u;
}

// The items a choice writes, as the element names of its text, in order.
Strings writtenKinds(const Pixels_Choice& c) {
    Strings out;
    // The choice is written without the flag, and each top-level item starts a line of its own, so
    // reading the lines in order gives the entries in written order.
    std::istringstream in(c.toXmlString(false));
    std::string line;
    // Indented child lines such as a TIFF item's UUID begin with a blank and are dropped by the
    // test below.
    while (std::getline(in, line)) {
        // Lines that are the declaration ("<?"), a closing tag ("</") or anything not starting
        // with "<" are skipped.
        if (line.size() < 2 || line[0] != '<' || line[1] == '?' || line[1] == '/') continue;
        // The name runs from after "<" to the first blank, "/" or ">". For "<BinData
        // BigEndian=..." the blank is at index 8, so substr(1, 7) gives "BinData".
        out.push_back(line.substr(1, line.find_first_of(" />", 1) - 1));
    }
    return out;
}

// A pixels element with its ten required members.
Pixels requiredPixels() {
    // Each of the ten gets a valid value with the flag. The four units stay absent, so writing
    // with the flag shows where their defaults go.
    Pixels p;
    // The ID matches the Pixels identifier pattern, which the XML reader checks with the flag.
    p.setID(value<PixelsID_Type>("Pixels:1"), true);
    p.setDimensionOrder(value<PixelsDimensionOrder_Type>("XYZCT"), true);
    p.setSizeX(number<PositiveInt_Type>(1), true);
    p.setSizeY(number<PositiveInt_Type>(2), true);
    p.setSizeZ(number<PositiveInt_Type>(3), true);
    p.setSizeC(number<PositiveInt_Type>(4), true);
    p.setSizeT(number<PositiveInt_Type>(5), true);
    p.setPhysicalSizeX(number<PositiveFloat_Type>(0.5f), true);
    p.setPhysicalSizeY(number<PositiveFloat_Type>(0.25f), true);
    p.setPixelType(value<PixelType_Type>("uint8"), true);
    return p;
}
// The first eight attributes in written order. Callers append PhysicalSizeY and PixelType
// themselves because, with the flag, PhysicalSizeXUnit is written between PhysicalSizeX and
// PhysicalSizeY.
const std::string kPixelsAttrs =
    "ID=\"Pixels:1\" DimensionOrder=\"XYZCT\" SizeX=\"1\" SizeY=\"2\" SizeZ=\"3\" SizeC=\"4\" SizeT=\"5\" PhysicalSizeX=\"0.5\"";

// A choice whose single entry holds one TIFF data item with the given IFD.
std::shared_ptr<Pixels_Choice> tiffChoice(int ifd) {
    auto c = std::make_shared<Pixels_Choice>();
    // The braces build the vector of items that makes up one entry.
    c->addTiffData({tiff(ifd)});
    return c;
}

// ID and Name are the two attributes the Image writer demands with the flag, so this image writes
// cleanly either way.
Image namedImage() {
    Image i;
    i.setID(value<ImageID_Type>("Image:1"), true);
    i.setName(value<Denomination_Type>("first"), true);
    return i;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Registry, factory and type queries

TEST(ImagesPixels, RegistryFactoryAndTypeQueries) {
    // One row per element or value class: the enum, its registry name and numeric value, then the
    // type name, XML name and sub-element type names reported by a new object.
    struct Case {
        EOVKType type;
        const char* name;
        int value;
        const char* typeName;
        const char* xmlName;
        Strings subElements;
    };
    // Every row is checked in both directions, enum to name and value and back, so a value shared
    // by two types or a renamed entry shows here.
    const Case cases[] = {
        {EOVKType::IMAGE, "IMAGE", 0xCC5125, "Image", "Image",
         {"MicroscopeTableSettings", "ExperimenterRef", "MicroscopeStandSettings", "DetectorCalibration",
          "ExperimenterGroupRef", "ExperimentRef", "AnnotationRef", "ImagingEnvironment", "InstrumentRef", "StageLabel",
          "SamplePositioningSettings", "StageInsertRef", "ObjectiveSettings", "OpticalCalibration", "SampleRef", "ROIRef",
          "Pixels", "AcquisitionSoftwareRef", "Description", "FocusStabilizationDeviceRef"}},
        {EOVKType::PIXELS, "PIXELS", 0x49D642, "Pixels", "Pixels", {}},  // relative order: below
        {EOVKType::PIXELS_CHOICE, "PIXELS_CHOICE", 0x7BE615, "Pixels_Choice", "Pixels_Choice", {}},
        {EOVKType::TIFF_DATA, "TIFF_DATA", 0xFA90BD, "TiffData", "TiffData", {"TiffData::InlineUUID"}},
        {EOVKType::TIFF_DATA_INLINE_UUID, "TIFF_DATA_INLINE_UUID", 0xD3CA94, "TiffData::InlineUUID", "UUID", {}},
        {EOVKType::METADATA_ONLY, "METADATA_ONLY", 0xFC47B8, "MetadataOnly", "MetadataOnly", {}},
        {EOVKType::NGFF_DATA, "NGFF_DATA", 0x9320F4, "NGFFData", "NGFFData", {}},
        {EOVKType::IMAGING_ENVIRONMENT, "IMAGING_ENVIRONMENT", 0xEA9594, "ImagingEnvironment", "ImagingEnvironment",
         {"Map_Type", "Description"}},
        {EOVKType::STAGE_LABEL, "STAGE_LABEL", 0x6B849A, "StageLabel", "StageLabel", {}},
        {EOVKType::PIXEL_TYPE_TYPE, "PIXEL_TYPE_TYPE", 0x07F077, "PixelType", "PixelType", {}},
        {EOVKType::PIXELS_DIMENSION_ORDER_TYPE, "PIXELS_DIMENSION_ORDER_TYPE", 0x9EDE35, "PixelsDimensionOrder",
         "PixelsDimensionOrder", {}},
    };
    // Every row runs through the same eleven checks.
    for (const Case& c : cases) {
        // The trace names the row in any failure message.
        SCOPED_TRACE(c.name);
        // The name and the numeric value must both convert both ways.
        EXPECT_EQ(OVKUtils::OVKTypeToString(c.type), c.name);
        EXPECT_EQ(OVKUtils::stringToOVKType(c.name), c.type);
        EXPECT_EQ(OVKUtils::OVKTypeToValue(c.type), c.value);
        EXPECT_EQ(OVKUtils::valueToOVKType(c.value), c.type);
        // The factory returns a new object of the requested type.
        auto o = OVKUtils::createElementFromType(c.type);
        // ASSERT stops the row here, since a null object would make every call below crash.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getOVKType(), c.type);
        EXPECT_EQ(o->getTypeName(), c.typeName);
        EXPECT_EQ(o->getXMLName(), c.xmlName);
        // A fresh element has no children yet.
        EXPECT_TRUE(o->getChildren().empty());
        // Sub-element type names come in a fixed order. The Pixels order is checked on its own,
        // after the loop.
        if (c.type != EOVKType::PIXELS) EXPECT_EQ(typeNames(o->getSubElements()), c.subElements);
    }
    // For Pixels the choice is listed first, before Channel, AdditionalDimensionMap and Plane.
    EXPECT_EQ(typeNames(Pixels().getSubElements()), (Strings{"Pixels_Choice", "Channel", "AdditionalDimensionMap", "Plane"}));
    // The file identifier is a value type of its own: the element derives from it.
    auto u = std::make_shared<TiffData::InlineUUID>();
    // This conversion compiles only because InlineUUID derives from
    // UniversallyUniqueIdentifier_Type.
    std::shared_ptr<UniversallyUniqueIdentifier_Type> asValue = u;
    // Through the base pointer getTypeName still answers with the element's name, so the call
    // reaches the derived class.
    EXPECT_EQ(asValue->getTypeName(), "TiffData::InlineUUID");

    // fromBase down-casts its own class only.
    const std::shared_ptr<OVKBaseClass> objects[] = {
        std::make_shared<Image>(),        std::make_shared<Pixels>(),       std::make_shared<Pixels_Choice>(),
        std::make_shared<TiffData>(),     u,                                std::make_shared<MetadataOnly>(),
        std::make_shared<NGFFData>(),     std::make_shared<ImagingEnvironment>(), std::make_shared<StageLabel>(),
        std::make_shared<PixelType_Type>(), std::make_shared<PixelsDimensionOrder_Type>(),
    };
    // casts[i] belongs to objects[i]: both arrays list the eleven classes in the same order.
    const std::function<bool(const std::shared_ptr<OVKBaseClass>&)> casts[] = {
        [](auto o) { return Image::fromBase(o) != nullptr; },
        [](auto o) { return Pixels::fromBase(o) != nullptr; },
        [](auto o) { return Pixels_Choice::fromBase(o) != nullptr; },
        [](auto o) { return TiffData::fromBase(o) != nullptr; },
        [](auto o) { return TiffData::InlineUUID::fromBase(o) != nullptr; },
        [](auto o) { return MetadataOnly::fromBase(o) != nullptr; },
        [](auto o) { return NGFFData::fromBase(o) != nullptr; },
        [](auto o) { return ImagingEnvironment::fromBase(o) != nullptr; },
        [](auto o) { return StageLabel::fromBase(o) != nullptr; },
        [](auto o) { return PixelType_Type::fromBase(o) != nullptr; },
        [](auto o) { return PixelsDimensionOrder_Type::fromBase(o) != nullptr; },
    };
    // An 11 by 11 grid: every cast is tried on every object.
    for (size_t i = 0; i < std::size(casts); ++i) {
        // A cast succeeds only on the diagonal, so no class accepts a sibling, and the file
        // identifier cast does not accept other elements.
        for (size_t k = 0; k < std::size(objects); ++k) EXPECT_EQ(casts[i](objects[k]), i == k) << i << " " << k;
        // A null base pointer gives null for every class.
        EXPECT_FALSE(casts[i](nullptr));
    }
    // The cast hands back the same object, not a copy.
    EXPECT_EQ(Image::fromBase(objects[0]), objects[0]);
    // A plain identifier is not a file identifier element.
    EXPECT_EQ(TiffData::InlineUUID::fromBase(std::make_shared<UniversallyUniqueIdentifier_Type>()), nullptr);
}

// Parse failures, root checks and files of the element classes.
TEST(ImagesPixels, ParseFailuresRootsAndFiles) {
    // One row per element class: its name in messages, its root element, four readers, and a
    // write-read-write round trip through a file.
    struct Case {
        const char* msgName;
        const char* root;
        std::function<void(const std::string&)> xml, json, xmlFile, jsonFile;
        // The round trip is expected to return the declaration plus the empty form below.
        std::function<std::string(const std::string&)> toFile;  // written, read back and written again
        std::string empty;  // a new object written without the flag
    };
    // Only the type of proto matters. Each lambda builds a fresh T, so the readers share no state
    // between calls.
    auto make = [](const char* msgName, const char* root, auto proto, std::string empty) {
        using T = decltype(proto);
        return Case{msgName, root,
                    [](const std::string& t) { T().fromXmlString(t, false); },
                    [](const std::string& t) { T().fromJsonString(t, false); },
                    [](const std::string& p) { T().fromXmlFile(p, false); },
                    [](const std::string& p) { T().fromJsonFile(p, false); },
                    [](const std::string& p) {
                        // A fresh object each time, so the round trip starts from all-absent
                        // members.
                        T o;
                        // Written without the flag, since a new object lacks its required
                        // attributes.
                        o.toXmlFile(p, false);
                        // Reading back the file just written must succeed without the flag.
                        o.fromXmlFile(p, false);
                        // The second write is compared both to the file's content and to the
                        // expected empty form.
                        return o.toXmlString(false);
                    },
                    std::move(empty)};
    };
    // The file identifier appears in messages as "TiffData::UUID" with the root "UUID". Being a
    // text value, it writes an opening and a closing tag even when empty.
    const Case cases[] = {
        make("Image", "Image", Image(), "<Image />\n"),
        make("Pixels", "Pixels", Pixels(), "<Pixels />\n"),
        make("TiffData", "TiffData", TiffData(), "<TiffData />\n"),
        make("TiffData::UUID", "UUID", TiffData::InlineUUID(), "<UUID></UUID>\n"),
        make("MetadataOnly", "MetadataOnly", MetadataOnly(), "<MetadataOnly />\n"),
        make("NGFFData", "NGFFData", NGFFData(), "<NGFFData />\n"),
        make("ImagingEnvironment", "ImagingEnvironment", ImagingEnvironment(), "<ImagingEnvironment />\n"),
        make("StageLabel", "StageLabel", StageLabel(), "<StageLabel />\n"),
    };
    // Every file of this test is named through dir.file, so the paths in expected messages come
    // from the same call.
    ovktest::TempDir dir;
    // All eight classes share the same parse and file behaviour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgName);
        // Every XML parse failure starts with this head, naming the class.
        const std::string xml = std::string("Failed to parse XML in ") + c.msgName + ": ";
        // An unclosed tag, an empty text and a wrong root each raise MerivantOVKException with the
        // parser's words after the head.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<X"); }), xml + "Error parsing start element tag");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml(""); }), xml + "No document element found");
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xml("<Other/>"); }),
                  xml + "root element should be " + c.root + " but is Other");
        // Broken JSON: an unclosed object, an empty text, a partial literal and a trailing comma.
        for (const char* json : {"{", "", "nul", "[1,]"})
            EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { c.json(json); }),
                                   std::string("Failed to parse JSON in ") + c.msgName + ": "))
                << json;
        // Any valid JSON value of another kind than an object reads nothing and raises nothing.
        for (const char* json : {"[1,2]", "5", "\"text\"", "null", "true"}) EXPECT_NO_THROW(c.json(json)) << json;
        // A missing file fails to open, with the path itself in the message.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xmlFile(dir.file("none.xml")); }), "Failed to open " + dir.file("none.xml"));
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.jsonFile(dir.file("none.json")); }),
                  "Failed to open " + dir.file("none.json"));
        // The file is named after the root, so the cases do not overwrite each other.
        const std::string file = dir.file(std::string(c.root) + ".xml");
        const std::string back = c.toFile(file);
        // The file holds exactly the text that the second write produced.
        EXPECT_EQ(ovktest::readText(file), back);
        // A fresh object round-trips to the declaration plus its empty element.
        EXPECT_EQ(back, kDecl + c.empty);
    }
    // A file that cannot be opened for writing fails once the text is made.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { Image().toXmlFile(dir.file("no/such/dir.xml"), false); }),
              "Failed to open " + dir.file("no/such/dir.xml"));
    // A writer that fails leaves an existing file as it was.
    const std::string kept = dir.file("kept.xml");
    // The file starts as "old", so any write that reached it would show.
    ovktest::writeText(kept, "old");
    // Each of these four classes lacks a required attribute, so the validating writer throws
    // before the file is touched.
    EXPECT_THROW(Image().toXmlFile(kept, true), MerivantOVKValidationException);
    EXPECT_THROW(Pixels().toXmlFile(kept, true), MerivantOVKValidationException);
    EXPECT_THROW(ImagingEnvironment().toXmlFile(kept, true), MerivantOVKValidationException);
    EXPECT_THROW(StageLabel().toXmlFile(kept, true), MerivantOVKValidationException);
    // All four failures left the file as it was.
    EXPECT_EQ(ovktest::readText(kept), "old");
    // The JSON files read as their texts do.
    const std::string json = dir.file("image.json");
    // A JSON file in which Pixels is read as a nested object.
    ovktest::writeText(json, R"({"ID":"Image:7","Pixels":{"SizeX":3}})");
    Image i;
    // The flag is on, yet Name may be absent: the JSON reader demands no member.
    i.fromJsonFile(json, true);
    EXPECT_EQ(i.getID()->get(), "Image:7");
    // The nested member was read from its own JSON object.
    EXPECT_EQ(i.getPixels()->getSizeX()->get(), 3);
}

// ---------------------------------------------------------------------------------------
// Pixel type and dimension order

TEST(PixelEnumerations, ValueSetsInByteOrder) {
    // The values come in byte order: "Other" before the lower-case names, and "int12" before
    // "int8" because '1' sorts below '8'.
    EXPECT_EQ(ovktest::values<PixelType_Type>(),
              (Strings{"Other", "bit", "complex", "double", "double-complex", "float", "int12", "int14", "int16", "int32",
                       "int8", "uint12", "uint14", "uint16", "uint32", "uint8"}));
    // Only six orders are listed; their first two letters are always XY.
    EXPECT_EQ(ovktest::values<PixelsDimensionOrder_Type>(),
              (Strings{"XYCTZ", "XYCZT", "XYTCZ", "XYTZC", "XYZCT", "XYZTC"}));
    // Both value types check membership in their value set rather than a pattern, so the pattern
    // is empty.
    EXPECT_EQ(PixelType_Type::getPattern(), "");
    EXPECT_EQ(PixelsDimensionOrder_Type::getPattern(), "");
}

TEST(PixelEnumerations, ChecksMessagesAndForms) {
    // Access to one of the two value types through lambdas, so both run through the same steps.
    struct Case {
        std::function<void(const std::string&, bool)> set;
        std::function<void(const std::string&)> assign;
        std::function<std::string()> get;
        std::function<void(const std::string&, bool)> json;
        std::function<void(const std::string&, bool)> xmlFile;
        std::string typeName;
        Strings good, bad;
    };
    // Both values live outside the cases and are captured by reference, so each step of a case
    // works on the same instance and its state carries over.
    PixelType_Type type;
    PixelsDimensionOrder_Type order;
    // The good lists hold only members of the value set; the bad lists differ from them by case, a
    // trailing blank or line break, or are not listed at all.
    const Case cases[] = {
        {[&](const std::string& t, bool v) { type.set(t, v); }, [&](const std::string& t) { type = t; },
         [&] { return type.get(); }, [&](const std::string& t, bool v) { type.fromJsonString(t, v); },
         [&](const std::string& p, bool v) { type.fromXmlFile(p, v); }, "PixelType_Type",
         {"Other", "bit", "double-complex", "uint16"}, {"other", "INT8", "uint8 ", "int64", ""}},
        {[&](const std::string& t, bool v) { order.set(t, v); }, [&](const std::string& t) { order = t; },
         [&] { return order.get(); }, [&](const std::string& t, bool v) { order.fromJsonString(t, v); },
         [&](const std::string& p, bool v) { order.fromXmlFile(p, v); }, "PixelsDimensionOrder_Type",
         {"XYCZT", "XYZCT"}, {"XYZ", "TCZYX", "xyzct", "XYZCT\n"}},
    };
    // A new value holds the empty text.
    EXPECT_EQ(type.get(), "");
    // The value writes as bare text without a declaration, so an empty value writes nothing, even
    // with the flag.
    EXPECT_EQ(type.toXmlString(true), "");
    ovktest::TempDir dir;
    // Each case runs the same sequence of set, assign, JSON and file steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        // Every good value passes the check with the flag and reads back unchanged.
        for (const auto& g : c.good) {
            c.set(g, true);
            EXPECT_EQ(c.get(), g);
        }
        c.set(c.good.front(), true);  // kept through the failures below
        // The value every failed step below must leave in place.
        const std::string kept = c.get();
        for (const auto& b : c.bad) {
            // set with the flag names the type and the rejected text.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.set(b, true); }), "Invalid " + c.typeName + " value: " + b);
            // Assignment from a text checks as set with the flag does, and raises the same
            // message.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.assign(b); }), "Invalid " + c.typeName + " value: " + b);
            // Neither failure touched the held value.
            EXPECT_EQ(c.get(), kept);
            c.set(b, false);  // stored unchecked
            // Without the flag any text is stored, including the empty one.
            EXPECT_EQ(c.get(), b);
            // Restored so that the next bad text starts from the good value.
            c.set(kept, false);
        }
        // JSON: a string is set, null is ignored, any other value is a type error.
        c.json("\"" + c.good.back() + "\"", true);
        // c.good.back() is "uint16" for the pixel type and "XYZCT" for the dimension order.
        EXPECT_EQ(c.get(), c.good.back());
        // null is ignored, so the value stays.
        c.json("null", true);
        // The value from the previous JSON string is still held.
        EXPECT_EQ(c.get(), c.good.back());
        // A number or an array raises the JSON library's type error, not a validation error.
        EXPECT_EQ(typeError([&] { c.json("16", true); }), kStringError + "number");
        EXPECT_EQ(typeError([&] { c.json("[\"bit\"]", true); }), kStringError + "array");
        // A JSON string goes through the same check as set: rejected with the flag here, stored
        // without it on the next line.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.json("\"nothing\"", true); }),
                  "Invalid " + c.typeName + " value: nothing");
        c.json("\"nothing\"", false);
        // "nothing" is held unchecked.
        EXPECT_EQ(c.get(), "nothing");
        // An unquoted word is not valid JSON, so the parser fails before any value is touched.
        EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { c.json("uint16", true); }),
                               "Failed to parse JSON in " + c.typeName + ": "));
        // The parse failure left the unchecked value in place.
        EXPECT_EQ(c.get(), "nothing");
        // A file's whole content is the value, its line break included.
        const std::string file = dir.file(c.typeName);
        // The file holds the good value followed by a line break.
        ovktest::writeText(file, c.good.front() + "\n");
        // With the flag the line break makes the whole content an unknown value.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.xmlFile(file, true); }),
                  "Invalid " + c.typeName + " value: " + c.good.front() + "\n");
        // Without a line break the same file reads cleanly.
        ovktest::writeText(file, c.good.front());
        c.xmlFile(file, true);
        EXPECT_EQ(c.get(), c.good.front());
        // A missing file fails to open, as for the element classes.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.xmlFile(dir.file("none"), true); }), "Failed to open " + dir.file("none"));
    }
    // The bare text in XML and on streams; the conversion to a text.
    type.set("int64", false);
    // With the flag, writing does not check the value: "int64" is written as held.
    EXPECT_EQ(type.toXmlString(true), "int64");
    // Both values go to the stream as their bare text, without a declaration or quotes.
    std::ostringstream out;
    out << type << "|" << order;
    // order still holds whatever the last file read left in it.
    EXPECT_EQ(out.str(), "int64|" + order.get());
    // The conversion to a text gives the same bare value.
    EXPECT_EQ(static_cast<std::string>(type), "int64");
    // The whole XML string is the value; no element is parsed.
    type.fromXmlString("float", true);
    EXPECT_EQ(type.get(), "float");
    const std::string file = dir.file("out.txt");
    // Writing to a file produces the bare text, the same form a file is read in.
    type.toXmlFile(file, true);
    // No declaration and no line break are added.
    EXPECT_EQ(ovktest::readText(file), "float");
}

// ---------------------------------------------------------------------------------------
// Markers: metadata only and NGFF data

TEST(StorageMarkers, WrittenEmptyReadWithoutContent) {
    // Neither marker has attributes to default, so both write the same empty element with or
    // without the flag.
    EXPECT_EQ(MetadataOnly().toXmlString(true), kDecl + "<MetadataOnly />\n");
    // The flag makes no difference for a marker.
    EXPECT_EQ(MetadataOnly().toXmlString(false), MetadataOnly().toXmlString(true));
    EXPECT_EQ(NGFFData().toXmlString(true), kDecl + "<NGFFData />\n");
    // Attributes, children and text are passed over, with the flag too.
    NGFFData n;
    // The path attribute, the child and the text are read past, even with the flag.
    n.fromXmlString("<NGFFData path=\"x.zarr\"><Level>1</Level>text</NGFFData>", true);
    // Nothing of the read content is kept or written.
    EXPECT_EQ(n.toXmlString(false), kDecl + "<NGFFData />\n");
    MetadataOnly m;
    // A declaration at the head of the text is accepted.
    m.fromXmlString(kDecl + "<MetadataOnly a=\"1\"><b/></MetadataOnly>", true);
    EXPECT_EQ(m.toXmlString(false), kDecl + "<MetadataOnly />\n");
    // The root name is still checked: each marker accepts only its own.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { m.fromXmlString("<NGFFData/>", false); }),
              "Failed to parse XML in MetadataOnly: root element should be MetadataOnly but is NGFFData");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { n.fromXmlString("<MetadataOnly/>", false); }),
              "Failed to parse XML in NGFFData: root element should be NGFFData but is MetadataOnly");
    // Objects, arrays and numbers all read without error, even with the flag.
    for (const char* json : {"{}", "[]", "3", "{\"a\":{\"b\":1}}"}) {
        EXPECT_NO_THROW(m.fromJsonString(json, true));
        EXPECT_NO_THROW(n.fromJsonString(json, true));
    }
    // Only text that is not valid JSON fails, and the message names the class.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { n.fromJsonString("{\"a\":1", false); }),
                           "Failed to parse JSON in NGFFData: "));
}

// ---------------------------------------------------------------------------------------
// TIFF data and its file identifier

TEST(TiffData, ExactXmlWithDefaultsAndIdentifier) {
    // A fresh TIFF data item has all five numbers and the identifier absent.
    TiffData t;
    // The four counters default to "0" when validating; the plane count never does.
    EXPECT_EQ(t.toXmlString(true), kDecl + "<TiffData IFD=\"0\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n");
    // Without the flag nothing is written for absent members.
    EXPECT_EQ(t.toXmlString(false), kDecl + "<TiffData />\n");
    // FirstT is set, so only the other three counters fall back to "0" with the flag.
    t.setFirstT(number<NonNegativeInt_Type>(4), true);
    // A plane count of 0 is present and is written in both forms, unlike the counters, which are
    // only defaulted.
    t.setPlaneCount(number<NonNegativeInt_Type>(0), true);
    EXPECT_EQ(t.toXmlString(true), kDecl + "<TiffData IFD=\"0\" FirstZ=\"0\" FirstT=\"4\" FirstC=\"0\" PlaneCount=\"0\" />\n");
    // Without the flag only the two set members appear.
    EXPECT_EQ(t.toXmlString(false), kDecl + "<TiffData FirstT=\"4\" PlaneCount=\"0\" />\n");
    // Every member; values are written as held, a negative one too.
    auto negative = std::make_shared<NonNegativeInt_Type>();
    negative->set(-2, false);
    // The object holding -2 is taken with the flag and written as -2, so setting an object does
    // not recheck the number it holds.
    t.setIFD(negative, true);
    t.setFirstZ(number<NonNegativeInt_Type>(1), true);
    t.setFirstC(number<NonNegativeInt_Type>(3), true);
    // The "&" in the file name is escaped as "&amp;" in the written attribute.
    t.setUUID(uuid(kUuid, "a&b.ome.tif"), true);
    // With every member present, the flag has nothing to add.
    const std::string full = kDecl + "<TiffData IFD=\"-2\" FirstZ=\"1\" FirstT=\"4\" FirstC=\"3\" PlaneCount=\"0\">\n"
                                     "  <UUID FileName=\"a&amp;b.ome.tif\">" + kUuid + "</UUID>\n</TiffData>\n";
    // The identifier is written indented, as a child of the TIFF data item.
    EXPECT_EQ(t.toXmlString(false), full);
    // Writing with the flag gives the same text, since there is no default to add.
    EXPECT_EQ(t.toXmlString(true), full);
    TiffData back;
    // Read without the flag, -2 is kept and the text round-trips.
    back.fromXmlString(full, false);
    EXPECT_EQ(back.toXmlString(false), full);
    // The escaped name is decoded back to "&".
    EXPECT_EQ(back.getUUID()->getFileName(), "a&b.ome.tif");
    EXPECT_EQ(back.getUUID()->get(), kUuid);
    // With the flag the same text fails on IFD, the first attribute read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(full, true); }),
              "Invalid NonNegativeInt_Type value -2 (allowed range: 0 and above)");
    // The identifier is never checked when written; an empty one encloses nothing in its own
    // document, and is the empty element inside the TIFF data.
    auto empty = std::make_shared<TiffData::InlineUUID>();
    // In its own document the empty identifier is written with an opening and a closing tag around
    // no text.
    EXPECT_EQ(empty->toXmlString(true), kDecl + "<UUID></UUID>\n");
    // With the flag, writing does not check the identifier text against its pattern.
    EXPECT_EQ(uuid("not a uuid", nullptr)->toXmlString(true), kDecl + "<UUID>not a uuid</UUID>\n");
    TiffData holder;
    // With the flag, setting the empty identifier is accepted as well.
    holder.setUUID(empty, true);
    // Inside the TIFF data item the same empty identifier is a self-closing child.
    EXPECT_EQ(holder.toXmlString(false), kDecl + "<TiffData>\n  <UUID />\n</TiffData>\n");
    // That empty identifier fails the pattern when read validating, and reads empty otherwise.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(holder.toXmlString(false), true); }),
              "Invalid UniversallyUniqueIdentifier_Type value  with pattern " + UniversallyUniqueIdentifier_Type::getPattern());
    // Without the flag the empty identifier is read and kept.
    back.fromXmlString(holder.toXmlString(false), false);
    // The value is the empty text.
    EXPECT_EQ(back.getUUID()->get(), "");
    // The child had no FileName, so the name is absent, not empty.
    EXPECT_FALSE(back.getUUID()->hasFileName());
    // Absent getters.
    expectNoValue({
        {"IFD", [&] { TiffData().getIFD(); }},       {"FirstZ", [&] { TiffData().getFirstZ(); }},
        {"FirstT", [&] { TiffData().getFirstT(); }}, {"FirstC", [&] { TiffData().getFirstC(); }},
        {"PlaneCount", [&] { TiffData().getPlaneCount(); }}, {"UUID", [&] { TiffData().getUUID(); }},
        {"FileName", [&] { TiffData::InlineUUID().getFileName(); }},
    });
}

TEST(TiffData, XmlReading) {
    // The IFD, the plane count and the identifier are set so that the reads below can show which
    // of them survive.
    TiffData t;
    // An IFD of 9, which the read without attributes must clear.
    t.setIFD(number<NonNegativeInt_Type>(9), true);
    t.setPlaneCount(number<NonNegativeInt_Type>(9), true);
    t.setUUID(uuid(kUuid, "kept.tif"), true);
    // No attributes: the numbers are emptied, the identifier is kept.
    t.fromXmlString("<TiffData/>", true);
    // The element without attributes left all five numbers absent.
    EXPECT_FALSE(t.hasIFD() || t.hasFirstZ() || t.hasFirstT() || t.hasFirstC() || t.hasPlaneCount());
    // No UUID child was given, so the held identifier and its file name stay.
    EXPECT_EQ(t.getUUID()->getFileName(), "kept.tif");
    // The first of several identifiers; unknown attributes and children are ignored.
    const std::string other = "urn:uuid:11111111-2222-3333-4444-555555555555";
    // " 7x" converts to 7, since leading blanks are skipped and conversion stops at "x". Other and
    // Plane are ignored, and of two UUID children the first is read.
    t.fromXmlString("<TiffData IFD=\"0\" FirstZ=\" 7x\" Other=\"1\"><Plane/><UUID FileName=\"\">" + other +
                        "</UUID><UUID>" + kUuid + "</UUID></TiffData>",
                    true);
    // IFD="0" is read as a present zero.
    EXPECT_EQ(t.getIFD()->get(), 0);
    // 7 from " 7x".
    EXPECT_EQ(t.getFirstZ()->get(), 7);
    // The first UUID child wins; the second, kUuid, is not read.
    EXPECT_EQ(t.getUUID()->get(), other);
    // FileName="" gives a present, empty name.
    EXPECT_EQ(t.getUUID()->getFileName(), "");
    // A negative number is stored without the flag and rejected with it; the failing member
    // was reset, those before it were read, those after it and the identifier are kept.
    t.fromXmlString("<TiffData FirstC=\"-1\"/>", false);
    // Without the flag -1 is stored.
    EXPECT_EQ(t.getFirstC()->get(), -1);
    // The plane count is set to 6 so the failing read can show it is kept.
    t.setPlaneCount(number<NonNegativeInt_Type>(6), true);
    // Attributes are read in the order IFD, FirstZ, FirstT, FirstC, PlaneCount. IFD=2 is read,
    // FirstZ is reset as absent, and FirstT=-3 fails with the flag; FirstC, PlaneCount and the
    // identifier never get their turn.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { t.fromXmlString("<TiffData IFD=\"2\" FirstT=\"-3\" PlaneCount=\"1\"><UUID>x</UUID></TiffData>", true); }),
              "Invalid NonNegativeInt_Type value -3 (allowed range: 0 and above)");
    // IFD was read before the failing member.
    EXPECT_EQ(t.getIFD()->get(), 2);
    // FirstZ was reset because the element lacks it.
    EXPECT_FALSE(t.hasFirstZ());
    // The failing member is left absent, not at its former value.
    EXPECT_FALSE(t.hasFirstT());
    // FirstC keeps -1 from the unchecked read above.
    EXPECT_EQ(t.getFirstC()->get(), -1);
    // PlaneCount keeps 6, since it comes after the failure.
    EXPECT_EQ(t.getPlaneCount()->get(), 6);
    // The UUID child "x" was never read.
    EXPECT_EQ(t.getUUID()->get(), other);
    // Number texts convert as the standard conversion does, whatever the flag.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { t.fromXmlString("<TiffData IFD=\"first\"/>", false); }), "stoi");
    // The conversion error of std::stoi passed out unchanged with the message "stoi", and left IFD
    // absent.
    EXPECT_FALSE(t.hasIFD());
    // A count outside the range std::stoi can return raises std::out_of_range, even without the
    // flag.
    EXPECT_THROW(t.fromXmlString("<TiffData PlaneCount=\"4294967296\"/>", false), std::out_of_range);
    // A failing identifier leaves the one held.
    EXPECT_THROW(t.fromXmlString("<TiffData><UUID>bad</UUID></TiffData>", true), MerivantOVKValidationException);
    // The "bad" identifier failed its pattern with the flag, and the former identifier remains.
    EXPECT_EQ(t.getUUID()->get(), other);
}

TEST(TiffData, IdentifierElementReading) {
    TiffData::InlineUUID u;
    // The child's text becomes the value and the FileName attribute becomes the file name.
    u.fromXmlString("<UUID FileName=\"f.tif\">" + kUuid + "</UUID>", true);
    EXPECT_EQ(u.get(), kUuid);
    // The file name is read as given.
    EXPECT_EQ(u.getFileName(), "f.tif");
    // The file name has no value set, so any text is accepted for it.
    EXPECT_TRUE(TiffData::InlineUUID::getFileNameAllowedValues().empty());
    // Text over several lines keeps its blanks and line breaks and fails the pattern.
    const std::string spread = "\n  " + kUuid + "\n";
    // The blanks and line breaks are part of the checked text, so kUuid inside them does not pass.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { u.fromXmlString("<UUID>" + spread + "</UUID>", true); }),
              "Invalid UniversallyUniqueIdentifier_Type value " + spread + " with pattern " + UniversallyUniqueIdentifier_Type::getPattern());
    // The rejected text leaves the text and the file name as they were.
    EXPECT_EQ(u.get(), kUuid);
    // The failed read left the file name as well.
    EXPECT_EQ(u.getFileName(), "f.tif");
    // Without the flag the spread text is stored as is.
    u.fromXmlString("<UUID>" + spread + "</UUID>", false);
    EXPECT_EQ(u.get(), spread);
    // The element had no FileName, so the name is reset to absent.
    EXPECT_FALSE(u.hasFileName());
    // Entities are decoded, CDATA is text; no text at all empties the value.
    u.fromXmlString("<UUID FileName=\"x\"><![CDATA[a<b]]></UUID>", false);
    // CDATA content is plain text, "<" included.
    EXPECT_EQ(u.get(), "a<b");
    u.fromXmlString("<UUID>&lt;&amp;</UUID>", false);
    // Entities are decoded: "&lt;" to "<" and "&amp;" to "&".
    EXPECT_EQ(u.get(), "<&");
    u.fromXmlString("<UUID/>", false);
    // An element with no text gives the empty value.
    EXPECT_EQ(u.get(), "");
    // The inherited value operations remain: set checks the pattern with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { u.set("x", true); }),
              "Invalid UniversallyUniqueIdentifier_Type value x with pattern " + UniversallyUniqueIdentifier_Type::getPattern());
    // The kUuid text passes the pattern with the flag.
    u.set(kUuid, true);
    std::ostringstream out;
    out << u;
    // Streaming gives the bare value, without the element or the file name.
    EXPECT_EQ(out.str(), kUuid);
    // The conversion to a text gives the same.
    EXPECT_EQ(static_cast<std::string>(u), kUuid);
    // An empty file name is present, so it is written as FileName="".
    u.setFileName("", true);
    // Without the flag the element form is written, with the declaration.
    EXPECT_EQ(u.toXmlString(false), kDecl + "<UUID FileName=\"\">" + kUuid + "</UUID>\n");
}

TEST(TiffData, Json) {
    TiffData t;
    // JSON numbers: 2.9 is cut to 2 and true reads as 1, as the written text shows.
    t.fromJsonString(R"({"IFD":1,"FirstZ":2.9,"FirstT":true,"FirstC":0,"PlaneCount":5,
                         "UUID":{"#text":")" + kUuid + R"(","FileName":"f.tif"}})",
                     true);
    // "#text" gave the identifier's value and FileName its attribute.
    EXPECT_EQ(t.toXmlString(false), kDecl + "<TiffData IFD=\"1\" FirstZ=\"2\" FirstT=\"1\" FirstC=\"0\" PlaneCount=\"5\">\n"
                                            "  <UUID FileName=\"f.tif\">" + kUuid + "</UUID>\n</TiffData>\n");
    // Absent and null keys keep their members; nothing is reset.
    t.fromJsonString(R"({"IFD":null,"UUID":null})", true);
    // A null IFD kept 1.
    EXPECT_EQ(t.getIFD()->get(), 1);
    // A null UUID kept the identifier.
    EXPECT_EQ(t.getUUID()->get(), kUuid);
    // An identifier given as a text instead of an object gives an empty identifier element.
    t.fromJsonString(R"({"UUID":")" + kUuid + R"("})", true);
    // The text given in place of an object becomes an identifier element without a value.
    EXPECT_EQ(t.getUUID()->get(), "");
    // Neither the text nor a file name came with it.
    EXPECT_FALSE(t.getUUID()->hasFileName());
    // Type errors; the member whose key fails keeps its value, the ones before are read.
    EXPECT_EQ(typeError([&] { t.fromJsonString(R"({"IFD":7,"FirstZ":"0"})", true); }), kNumberError + "string");
    // IFD=7 was read before FirstZ raised.
    EXPECT_EQ(t.getIFD()->get(), 7);
    // FirstZ keeps 2 from the first read.
    EXPECT_EQ(t.getFirstZ()->get(), 2);
    // A number as "#text" raises a type error.
    EXPECT_EQ(typeError([&] { t.fromJsonString(R"({"UUID":{"#text":5}})", true); }), kStringError + "number");
    // A boolean as FileName raises a type error.
    EXPECT_EQ(typeError([&] { t.fromJsonString(R"({"UUID":{"FileName":false}})", true); }), kStringError + "boolean");
    // Range and pattern checks with the flag only.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.fromJsonString(R"({"PlaneCount":-1})", true); }),
              "Invalid NonNegativeInt_Type value -1 (allowed range: 0 and above)");
    // PlaneCount keeps 5 after the rejected -1.
    EXPECT_EQ(t.getPlaneCount()->get(), 5);
    t.fromJsonString(R"({"PlaneCount":-1,"UUID":{"#text":"no"}})", false);
    // Without the flag -1 is stored.
    EXPECT_EQ(t.getPlaneCount()->get(), -1);
    // Without the flag the text "no" is stored.
    EXPECT_EQ(t.getUUID()->get(), "no");
    // "no" fails the identifier's pattern with the flag.
    EXPECT_THROW(t.fromJsonString(R"({"UUID":{"#text":"no"}})", true), MerivantOVKValidationException);
    // The identifier element on its own.
    TiffData::InlineUUID u;
    // On its own the element reads "#text" as its value and FileName as its attribute.
    u.fromJsonString(R"({"#text":")" + kUuid + R"(","FileName":"g"})", true);
    EXPECT_EQ(u.get() + "|" + u.getFileName(), kUuid + "|g");
    // null for either key keeps what is held.
    u.fromJsonString(R"({"#text":null,"FileName":null})", true);
    EXPECT_EQ(u.get() + "|" + u.getFileName(), kUuid + "|g");
    // The element reports itself as "TiffData::UUID" in parse messages.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { u.fromJsonString("{", true); }),
                           "Failed to parse JSON in TiffData::UUID: "));
}

// ---------------------------------------------------------------------------------------
// The pixel data choice

TEST(PixelsChoice, EntriesContainsAndWriting) {
    Pixels_Choice c;
    // A new choice contains none of the four kinds.
    EXPECT_FALSE(c.containsNGFFData() || c.containsTiffData() || c.containsMetadataOnly() || c.containsBinData());
    // An empty choice writes only the declaration, even with the flag.
    EXPECT_EQ(c.toXmlString(true), kDecl);
    // An empty entry adds nothing to the text and contains nothing.
    c.addTiffData({});
    // The empty entry does not make the choice contain TIFF data.
    EXPECT_FALSE(c.containsTiffData());
    EXPECT_EQ(c.toXmlString(true), kDecl);
    // An empty pointer counts as an element, and is not written.
    c.addTiffData({nullptr});
    // A vector holding one null pointer counts for containsTiffData, though nothing is written for
    // it.
    EXPECT_TRUE(c.containsTiffData());
    // Only the kind that was added reports as contained.
    EXPECT_FALSE(c.containsBinData());
    // The null item writes nothing.
    EXPECT_EQ(c.toXmlString(true), kDecl);
    // Entries in the order added, each item of an entry in order; the validate flag goes to
    // the items (TIFF defaults, binary data compression and required attributes).
    c.addTiffData({tiff(1), nullptr, tiff(2)});
    // Binary data is written after the TIFF entry that was added before it.
    c.addBinData({binData("QUJD", 3)});
    c.addMetadataOnly({std::make_shared<MetadataOnly>()});
    // Both NGFF markers belong to one entry, and each writes its own line.
    c.addNGFFData({std::make_shared<NGFFData>(), std::make_shared<NGFFData>()});
    // A second TIFF entry added last is written last.
    c.addTiffData({tiff(3)});
    // All four kinds now report as contained.
    EXPECT_TRUE(c.containsNGFFData() && c.containsTiffData() && c.containsMetadataOnly() && c.containsBinData());
    // Without the flag each item writes only what it holds, and BinData has no Compression
    // attribute.
    EXPECT_EQ(c.toXmlString(false), kDecl +
                                        "<TiffData IFD=\"1\" />\n"
                                        "<TiffData IFD=\"2\" />\n"
                                        "<BinData BigEndian=\"false\" Length=\"3\">QUJD</BinData>\n"
                                        "<MetadataOnly />\n"
                                        "<NGFFData />\n"
                                        "<NGFFData />\n"
                                        "<TiffData IFD=\"3\" />\n");
    // With the flag the TIFF data items gain the three counters and the binary data gains
    // Compression="none"; the markers are unchanged.
    EXPECT_EQ(c.toXmlString(true), kDecl +
                                       "<TiffData IFD=\"1\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n"
                                       "<TiffData IFD=\"2\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n"
                                       "<BinData Compression=\"none\" BigEndian=\"false\" Length=\"3\">QUJD</BinData>\n"
                                       "<MetadataOnly />\n"
                                       "<NGFFData />\n"
                                       "<NGFFData />\n"
                                       "<TiffData IFD=\"3\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n");
    // Items are shared: a change after adding shows in the text.
    auto shared = tiff(5);
    // The choice holds the same TIFF object as the caller.
    Pixels_Choice d;
    d.addTiffData({shared});
    // The plane count is set on the caller's object after it was added.
    shared->setPlaneCount(number<NonNegativeInt_Type>(8), true);
    // The new plane count shows in the text, so the choice did not copy the item.
    EXPECT_EQ(d.toXmlString(false), kDecl + "<TiffData IFD=\"5\" PlaneCount=\"8\" />\n");
    // An item that fails its writer fails the choice.
    d.addBinData({std::make_shared<BinData>()});
    // A new BinData lacks BigEndian, and writing the choice with the flag fails on it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { d.toXmlString(true); }), "Attribut BigEndian in BinData is required");
    ovktest::TempDir dir;
    const std::string file = dir.file("choice.xml");
    // The file starts as "old", so the failed write can be detected.
    ovktest::writeText(file, "old");
    // The validating write raises before the file is changed.
    EXPECT_THROW(d.toXmlFile(file, true), MerivantOVKValidationException);
    // The file still holds "old".
    EXPECT_EQ(ovktest::readText(file), "old");
    // Without the flag the same choice writes.
    d.toXmlFile(file, false);
    // The file holds exactly the text the choice writes as a string.
    EXPECT_EQ(ovktest::readText(file), d.toXmlString(false));
}

TEST(PixelsChoice, ReadingKindByKindWithoutEmptying) {
    // Two TIFF data and then binary data: read back kind by kind, binary data first.
    Pixels_Choice c;
    // Two TIFF items in one entry, then a binary data entry.
    c.addTiffData({tiff(1), tiff(2)});
    c.addBinData({binData("QUJD", 3)});
    // Written with the flag, so the defaults are part of the text.
    const std::string text = c.toXmlString(true);
    Pixels_Choice back;
    // Reading with the flag passes because every item carries its required members.
    back.fromXmlString(text, true);  // the declaration at its head is passed over
    // Read back, the entries are grouped by kind with binary data before TIFF data, whatever order
    // the text had.
    EXPECT_EQ(writtenKinds(back), (Strings{"BinData", "TiffData", "TiffData"}));
    // Both kinds present in the text are contained.
    EXPECT_TRUE(back.containsBinData() && back.containsTiffData());
    // Kinds absent from the text are not.
    EXPECT_FALSE(back.containsMetadataOnly() || back.containsNGFFData());
    // The defaults written with the flag were read back, and the flag writes them again.
    EXPECT_EQ(back.toXmlString(true), kDecl +
                                          "<BinData Compression=\"none\" BigEndian=\"false\" Length=\"3\">QUJD</BinData>\n"
                                          "<TiffData IFD=\"1\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n"
                                          "<TiffData IFD=\"2\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n");
    // Reading appends: the same text twice doubles the entries.
    back.fromXmlString(text, true);
    // The second read added three more entries after the first three.
    EXPECT_EQ(writtenKinds(back), (Strings{"BinData", "TiffData", "TiffData", "BinData", "TiffData", "TiffData"}));

    // Each kind in its fixed order; other names, text between elements and elements nested
    // deeper are passed over; each element is an entry of its own.
    Pixels_Choice mixed;
    // The kinds come back as binary data, metadata only, NGFF data, then TIFF data. The TiffData
    // nested in Plane, the text and Channel are dropped, and each NGFFData is its own entry.
    mixed.fromXmlString("<TiffData IFD=\"4\"/>text<NGFFData a=\"1\"/><Channel/><Plane><TiffData IFD=\"9\"/></Plane>"
                        "<MetadataOnly x=\"y\"><c/></MetadataOnly><BinData BigEndian=\"true\" Length=\"0\"/><NGFFData/>",
                        false);
    // The marker's attribute and child and NGFF's attribute are lost on reading, as the markers
    // never keep content.
    EXPECT_EQ(mixed.toXmlString(false), kDecl +
                                            "<BinData BigEndian=\"true\" Length=\"0\" />\n"
                                            "<MetadataOnly />\n"
                                            "<NGFFData />\n"
                                            "<NGFFData />\n"
                                            "<TiffData IFD=\"4\" />\n");
    // Texts that hold none of the four names read without error and add nothing.
    for (const char* none : {"", "just text", "<Channel/><Plane/>", "<?xml version=\"1.0\"?>\n"}) {
        // A fresh choice for every text.
        Pixels_Choice e;
        // Text with none of the four names reads without error, even with the flag.
        EXPECT_NO_THROW(e.fromXmlString(none, true)) << none;
        // Nothing was added, so only the declaration is written.
        EXPECT_EQ(e.toXmlString(false), kDecl) << none;
    }
    // Parse failures name the choice.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { mixed.fromXmlString("<TiffData>", false); }),
              "Failed to parse XML in Pixels_Choice: Start-end tags mismatch");
    // An unclosed start tag fails with the class name in the head.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { mixed.fromXmlString("<a", false); }),
                           "Failed to parse XML in Pixels_Choice: "));
    // Both failed reads left mixed with its five entries.
    EXPECT_EQ(writtenKinds(mixed).size(), 5u);
    // A failing item stops the read: the entries before it stay, later kinds are not read.
    Pixels_Choice partial;
    // Binary data is read before markers. The first BinData is read, the second lacks Length and
    // fails, and the MetadataOnly, a later kind, is never reached.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  partial.fromXmlString("<MetadataOnly/><BinData BigEndian=\"true\" Length=\"1\">QQ==</BinData>"
                                        "<BinData BigEndian=\"true\"/>",
                                        true);
              }),
              "Attribut Length in BinData is required");
    // Only the binary data entry read before the failure is kept.
    EXPECT_EQ(writtenKinds(partial), (Strings{"BinData"}));
    // Inner failures of the items pass unchanged: a wrong identifier of a TIFF file.
    EXPECT_THROW(partial.fromXmlString("<TiffData><UUID>x</UUID></TiffData>", true), MerivantOVKValidationException);
    // JSON only parses: any valid text leaves the entries as they were.
    for (const char* json : {"{}", "[]", "{\"TiffData\":[{\"IFD\":1}]}", "null"}) {
        // Valid JSON, whether object, array or null, adds no entries and removes none.
        partial.fromJsonString(json, true);
        // The entry from the XML read is still the only one.
        EXPECT_EQ(writtenKinds(partial), (Strings{"BinData"})) << json;
    }
    // Text that is not valid JSON still fails to parse, with the class name.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { partial.fromJsonString("{", true); }),
                           "Failed to parse JSON in Pixels_Choice: "));
    // Files.
    ovktest::TempDir dir;
    // c was built at the start of this test, with two TIFF items and one binary data item.
    const std::string file = dir.file("choice.xml");
    // Written without the flag, so no defaults are added.
    c.toXmlFile(file, false);
    Pixels_Choice fromFile;
    // Read from the file without the flag.
    fromFile.fromXmlFile(file, false);
    // The file reads back in the same kind order as the string did.
    EXPECT_EQ(writtenKinds(fromFile), (Strings{"BinData", "TiffData", "TiffData"}));
    // A missing JSON file fails to open.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromJsonFile(file + "-none", false); }),
              "Failed to open " + file + "-none");
    // A missing XML file fails to open.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { fromFile.fromXmlFile(file + "-none", false); }),
              "Failed to open " + file + "-none");
}

// ---------------------------------------------------------------------------------------
// Pixels: writing

TEST(Pixels, ExactXmlOfRequiredMembersWithAndWithoutDefaults) {
    // An empty Pixels writes without the flag.
    EXPECT_EQ(Pixels().toXmlString(false), kDecl + "<Pixels />\n");
    // With the flag, ID is the first required attribute checked.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { Pixels().toXmlString(true); }), "Attribut ID in Pixels is required");
    Pixels p = requiredPixels();
    // Without the flag no units are written, since none were set.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pixels " + kPixelsAttrs + " PhysicalSizeY=\"0.25\" PixelType=\"uint8\" />\n");
    // The four units default in their places, with or without their quantities.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Pixels " + kPixelsAttrs +
                                       " PhysicalSizeXUnit=\"µm\" PhysicalSizeY=\"0.25\" PhysicalSizeYUnit=\"µm\""
                                       " PhysicalSizeZUnit=\"nm\" TimeIncrementUnit=\"s\" PixelType=\"uint8\" />\n");
}

TEST(Pixels, ExactXmlOfEveryMemberInOrder) {
    // Every optional attribute is set below, each with its own value.
    Pixels p = requiredPixels();
    p.setPhysicalSizeXUnit(value<UnitsLength_Type>("mm"), true);
    p.setPhysicalSizeYUnit(value<UnitsLength_Type>("nm"), true);
    // This size has more than six significant digits, so its written form is rounded.
    p.setPhysicalSizeZ(number<PositiveFloat_Type>(1234567.f), true);
    p.setPhysicalSizeZUnit(value<UnitsLength_Type>("µm"), true);
    p.setTimeIncrement(number<PositiveFloat_Type>(1.5f), true);
    p.setTimeIncrementUnit(value<UnitsTime_Type>("ms"), true);
    // false is written as "false".
    p.setInterleaved(false, true);
    // SignificantBits is written after Interleaved.
    p.setSignificantBits(number<PositiveInt_Type>(12), true);
    // BigEndian is the last attribute written.
    p.setBigEndian(true, true);
    // The choice is set first and planes added after it: the storage elements come last.
    auto choice = std::make_shared<Pixels_Choice>();
    // A MetadataOnly entry before a TIFF entry: the two are written in that order.
    choice->addMetadataOnly({std::make_shared<MetadataOnly>()});
    choice->addTiffData({tiff(0)});
    // The choice is shared with this test, not copied.
    p.setpixels_choice(choice, true);
    auto plane = std::make_shared<Plane>();
    // This plane is written with its ID.
    plane->setID(value<PlaneID_Type>("Plane:1"), true);
    // Planes are written before the storage elements, though added after the choice.
    p.addToPlane_List(plane, true);
    // A null plane is stored in the list but writes nothing.
    p.addToPlane_List(nullptr, true);
    // A plane without an ID is written bare.
    p.addToPlane_List(std::make_shared<Plane>(), true);
    // PhysicalSizeZ 1234567 is written as "1.23457e+06", six significant digits, the default
    // precision of stream output.
    const std::string expected = kDecl + "<Pixels " + kPixelsAttrs +
                                 " PhysicalSizeXUnit=\"mm\" PhysicalSizeY=\"0.25\" PhysicalSizeYUnit=\"nm\" PhysicalSizeZ=\"1.23457e+06\""
                                 " PhysicalSizeZUnit=\"µm\" TimeIncrement=\"1.5\" TimeIncrementUnit=\"ms\" PixelType=\"uint8\""
                                 " Interleaved=\"false\" SignificantBits=\"12\" BigEndian=\"true\">\n"
                                 "  <Plane ID=\"Plane:1\" />\n"
                                 "  <Plane />\n"
                                 "  <MetadataOnly />\n"
                                 "  <TiffData IFD=\"0\" />\n"
                                 "</Pixels>\n";
    // Without the flag the members write without their own required checks.
    EXPECT_EQ(p.toXmlString(false), expected);
    // The flag reaches the members: the planes' required attributes.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut TheZ in Plane is required");
    // Read back, the same text; the rounded size comes back rounded.
    Pixels back;
    // Read back without the flag, the text gives the same members in the same order.
    back.fromXmlString(expected, false);
    EXPECT_EQ(back.toXmlString(false), expected);
    // "1.23457e+06" reads back as 1234570, not 1234567.
    EXPECT_EQ(back.getPhysicalSizeZ()->get(), 1234570.f);
    // The attribute text "false" reads as false.
    EXPECT_FALSE(back.getInterleaved());
    // The storage elements were read into a new choice.
    EXPECT_TRUE(back.getpixels_choice()->containsMetadataOnly());
    // A new choice without entries adds nothing; an empty one leaves the element short.
    Pixels q = requiredPixels();
    // A new choice without entries adds nothing to the text.
    q.setpixels_choice(std::make_shared<Pixels_Choice>(), true);
    // The text equals that of Pixels without a choice.
    EXPECT_EQ(q.toXmlString(false), requiredPixels().toXmlString(false));
    // The flag reaches the storage elements: their defaults are written.
    q.setpixels_choice(tiffChoice(7), true);
    // With the flag the TIFF defaults are written inside Pixels too.
    EXPECT_EQ(q.toXmlString(true), kDecl + "<Pixels " + kPixelsAttrs +
                                       " PhysicalSizeXUnit=\"µm\" PhysicalSizeY=\"0.25\" PhysicalSizeYUnit=\"µm\""
                                       " PhysicalSizeZUnit=\"nm\" TimeIncrementUnit=\"s\" PixelType=\"uint8\">\n"
                                       "  <TiffData IFD=\"7\" FirstZ=\"0\" FirstT=\"0\" FirstC=\"0\" />\n</Pixels>\n");
}

TEST(Pixels, WriterChecksRequiredMembersInOrder) {
    // A required member's name in messages and the call that removes it.
    struct Step {
        const char* name;
        std::function<void(Pixels&)> reset;
    };
    // Listed in the order in which the writer checks them.
    const Step steps[] = {
        {"ID", [](Pixels& q) { q.resetID(); }},
        {"DimensionOrder", [](Pixels& q) { q.resetDimensionOrder(); }},
        {"SizeX", [](Pixels& q) { q.resetSizeX(); }},
        {"SizeY", [](Pixels& q) { q.resetSizeY(); }},
        {"SizeZ", [](Pixels& q) { q.resetSizeZ(); }},
        {"SizeC", [](Pixels& q) { q.resetSizeC(); }},
        {"SizeT", [](Pixels& q) { q.resetSizeT(); }},
        {"PhysicalSizeX", [](Pixels& q) { q.resetPhysicalSizeX(); }},
        {"PhysicalSizeY", [](Pixels& q) { q.resetPhysicalSizeY(); }},
        {"PixelType", [](Pixels& q) { q.resetPixelType(); }},
    };
    // Each step removes one required member from a full set.
    for (const Step& s : steps) {
        // A fresh full set for each step, so only one member is missing.
        Pixels q = requiredPixels();
        s.reset(q);
        // With the flag each missing member gives its own message.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { q.toXmlString(true); }),
                  std::string("Attribut ") + s.name + " in Pixels is required");
        // Without the flag the same Pixels writes.
        EXPECT_NO_THROW(q.toXmlString(false));
    }
    // The first one missing wins.
    Pixels q = requiredPixels();
    // PhysicalSizeY comes before PixelType in the check order.
    q.resetPhysicalSizeY();
    q.resetPixelType();
    // The earlier check raises first, so PixelType is never reported.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { q.toXmlString(true); }),
              "Attribut PhysicalSizeY in Pixels is required");
    // Values are written as held, unchecked: an empty pixel type, a zero size.
    Pixels r = requiredPixels();
    // A new PixelType_Type holds the empty text, and the writer emits PixelType="" even with the
    // flag.
    r.setPixelType(std::make_shared<PixelType_Type>(), true);
    auto zero = std::make_shared<PositiveInt_Type>();
    // Zero is stored unchecked in a PositiveInt_Type.
    zero->set(0, false);
    // The setter takes the object holding zero with the flag.
    r.setSizeX(zero, true);
    // Zero is written as held, with the flag on.
    EXPECT_TRUE(hasText(r.toXmlString(true), "SizeX=\"0\""));
    // The empty pixel type counts as present for the required check.
    EXPECT_TRUE(hasText(r.toXmlString(true), "PixelType=\"\""));
    EXPECT_TRUE(hasText(r.toXmlString(false), "PixelType=\"\""));
}

TEST(Pixels, AccessorsOfAbsentMembers) {
    Pixels p;
    // Each of these getters raises on a new Pixels.
    expectNoValue({
        {"ID", [&] { p.getID(); }},
        {"DimensionOrder", [&] { p.getDimensionOrder(); }},
        {"SizeT", [&] { p.getSizeT(); }},
        {"PhysicalSizeXUnit", [&] { p.getPhysicalSizeXUnit(); }},
        {"TimeIncrement", [&] { p.getTimeIncrement(); }},
        {"PixelType", [&] { p.getPixelType(); }},
        {"Interleaved", [&] { p.getInterleaved(); }},
        {"SignificantBits", [&] { p.getSignificantBits(); }},
        {"BigEndian", [&] { p.getBigEndian(); }},
        {"pixels_choice", [&] { p.getpixels_choice(); }},
    });
    // A new Pixels has no choice.
    EXPECT_FALSE(p.haspixels_choice());
    auto choice = std::make_shared<Pixels_Choice>();
    // The getter returns the same choice object.
    p.setpixels_choice(choice, false);
    EXPECT_EQ(p.getpixels_choice(), choice);
    // After a reset the choice is absent.
    p.resetpixels_choice();
    EXPECT_FALSE(p.haspixels_choice());
    p.setpixels_choice(choice, false);
    // Setting a null pointer makes the choice absent.
    p.setpixels_choice(nullptr, false);
    EXPECT_FALSE(p.haspixels_choice());
    // A plain boolean member: set, got and reset.
    p.setInterleaved(true, false);
    EXPECT_TRUE(p.getInterleaved());
    p.resetInterleaved();
    // After the reset Interleaved is absent.
    EXPECT_FALSE(p.hasInterleaved());
    // The plane list follows the same copy, set, add and clear rules as the other lists.
    expectListOperations(p, &Pixels::getPlane_List, &Pixels::setPlane_List, &Pixels::addToPlane_List, &Pixels::clearPlane_List);
}

// ---------------------------------------------------------------------------------------
// Pixels: reading XML

TEST(Pixels, XmlReadingAttributes) {
    Pixels p;
    // Every attribute of Pixels, plus one the reader does not know.
    const std::string all = "<Pixels " + kPixelsAttrs +
                            " PhysicalSizeXUnit=\"mm\" PhysicalSizeY=\"0.25\" PhysicalSizeYUnit=\"nm\" PhysicalSizeZ=\"2\""
                            " PhysicalSizeZUnit=\"µm\" TimeIncrement=\"1.5\" TimeIncrementUnit=\"ms\" PixelType=\"uint8\""
                            " Interleaved=\"1\" SignificantBits=\"12\" BigEndian=\"0\" Unknown=\"x\"/>";
    // "1" and "0" read as true and false; Unknown is ignored.
    p.fromXmlString(all, true);
    // The booleans are written back as "true" and "false".
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Pixels " + kPixelsAttrs +
                                       " PhysicalSizeXUnit=\"mm\" PhysicalSizeY=\"0.25\" PhysicalSizeYUnit=\"nm\" PhysicalSizeZ=\"2\""
                                       " PhysicalSizeZUnit=\"µm\" TimeIncrement=\"1.5\" TimeIncrementUnit=\"ms\" PixelType=\"uint8\""
                                       " Interleaved=\"true\" SignificantBits=\"12\" BigEndian=\"false\" />\n");
    // A required attribute missing: those before it are read again, it and all after it stay.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // ID up to SizeC are read again from this element. SizeT is missing and the read
                  // stops, so PhysicalSizeX and PixelType keep 0.5 and uint8 although the element
                  // holds 3 and bit.
                  p.fromXmlString("<Pixels ID=\"Pixels:2\" DimensionOrder=\"XYCZT\" SizeX=\"6\" SizeY=\"7\" SizeZ=\"8\" SizeC=\"9\""
                                  " PhysicalSizeX=\"3\" PhysicalSizeY=\"4\" PixelType=\"bit\"/>",
                                  true);
              }),
              "Attribut SizeT in Pixels is required");
    // Read before the missing SizeT.
    EXPECT_EQ(p.getID()->get(), "Pixels:2");
    EXPECT_EQ(p.getDimensionOrder()->get(), "XYCZT");
    EXPECT_EQ(p.getSizeC()->get(), 9);
    // SizeT keeps 5 from the full read.
    EXPECT_EQ(p.getSizeT()->get(), 5);
    // Not reached, so the former value remains.
    EXPECT_EQ(p.getPhysicalSizeX()->get(), 0.5f);
    EXPECT_EQ(p.getPixelType()->get(), "uint8");
    // Interleaved comes after the failure and stays true.
    EXPECT_TRUE(p.getInterleaved());
    // With the ID missing, the read fails before ID is touched.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString("<Pixels/>", true); }),
              "Attribut ID in Pixels is required");
    // The ID from the earlier read is still held.
    EXPECT_EQ(p.getID()->get(), "Pixels:2");
    // A value that fails its check or conversion: reset and left absent; later ones are kept.
    struct Case {
        std::string attrs;
        std::function<void()> read;
        std::function<bool(const Pixels&)> absent;
    };
    // The ten required attributes with valid values.
    const std::string req = kPixelsAttrs + " PhysicalSizeY=\"0.25\" PixelType=\"uint8\"";
    // Builds req with one attribute's value replaced, or with the attribute appended when req
    // lacks it.
    auto withAttr = [&](const std::string& name, const std::string& text) {
        std::string a = req;
        // The first match of name="..." is used. For SizeX that is the plain attribute, since it
        // comes before PhysicalSizeX in req.
        const size_t at = a.find(name + "=\"");
        // Names absent from req, such as the two units, are appended at the end.
        if (at == std::string::npos) return a + " " + name + "=\"" + text + "\"";
        // end is the closing quote after the value, found from just past name=".
        const size_t end = a.find('"', at + name.size() + 2);
        // For SizeX with text "0", SizeX="1" becomes SizeX="0".
        return a.replace(at, end - at + 1, name + "=\"" + text + "\"");
    };
    // Each row holds the attribute, its bad text, the expected message and a test that the member
    // is absent.
    const std::tuple<std::string, std::string, std::string, std::function<bool(const Pixels&)>> checks[] = {
        {"SizeX", "0", "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)", [](const Pixels& q) { return !q.hasSizeX(); }},
        {"PixelType", "int64", "Invalid PixelType_Type value: int64", [](const Pixels& q) { return !q.hasPixelType(); }},
        {"DimensionOrder", "XYZ", "Invalid PixelsDimensionOrder_Type value: XYZ", [](const Pixels& q) { return !q.hasDimensionOrder(); }},
        {"ID", "Image:1", "Invalid value Image:1 with pattern " + PixelsID_Type::getPattern(), [](const Pixels& q) { return !q.hasID(); }},
        {"PhysicalSizeY", "-1", "Invalid PositiveFloat_Type value -1.000000 (allowed range: above 0)",
         [](const Pixels& q) { return !q.hasPhysicalSizeY(); }},
        {"TimeIncrementUnit", "sec", "Invalid UnitsTime_Type value: sec", [](const Pixels& q) { return !q.hasTimeIncrementUnit(); }},
        {"PhysicalSizeZUnit", "um", "Invalid UnitsLength_Type value: um", [](const Pixels& q) { return !q.hasPhysicalSizeZUnit(); }},
    };
    // Each row replaces one attribute with a text that fails its check.
    for (const auto& [name, text, message, absent] : checks) {
        // The trace names the attribute under test.
        SCOPED_TRACE(name);
        const std::string element = "<Pixels " + withAttr(name, text) + "/>";
        // p is refilled with every attribute first, so each row starts from the same state.
        p.fromXmlString(all, true);
        // With the flag the bad value raises its class's validation message.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromXmlString(element, true); }), message);
        // The failing member is left absent rather than at its former value.
        EXPECT_TRUE(absent(p));
        EXPECT_TRUE(p.getBigEndian() == false && p.getSignificantBits()->get() == 12);  // after it: kept
        // Without the flag the bad text is stored.
        p.fromXmlString(element, false);  // stored unchecked
        // The member holds the bad text.
        EXPECT_FALSE(absent(p));
        // BigEndian, which the element lacks, is reset by the unchecked read.
        EXPECT_FALSE(p.hasBigEndian());
    }
    // Conversions fail whatever the flag; booleans take only four texts.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Pixels SizeX=\"x1\"/>", false); }), "stoi");
    // The failing conversion left SizeX absent.
    EXPECT_FALSE(p.hasSizeX());
    // An empty text for a float fails std::stof with "stof".
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { p.fromXmlString("<Pixels PhysicalSizeX=\"\"/>", false); }), "stof");
    // BigEndian is set to true so the loop below can show it is kept.
    p.fromXmlString("<Pixels SizeX=\" 3px\" BigEndian=\"true\"/>", false);
    // " 3px" converts to 3: leading blanks are skipped and conversion stops at "p".
    EXPECT_EQ(p.getSizeX()->get(), 3);
    // Booleans take only four texts; these four are not among them and fail whatever the flag.
    for (const char* flag : {"yes", "True", "", " 1"}) {
        // The message quotes the rejected text first.
        EXPECT_EQ(messageOf<MerivantOVKException>([&] { p.fromXmlString(std::string("<Pixels Interleaved=\"") + flag + "\"/>", false); }),
                  std::string(flag) + " is not a correct boolen value");
        // Interleaved is reset and left absent.
        EXPECT_FALSE(p.hasInterleaved());
        // BigEndian, read after Interleaved, keeps true from the read above.
        EXPECT_TRUE(p.getBigEndian());
    }
}

TEST(Pixels, XmlReadingChildrenAndTheChoice) {
    // A full set with a choice and one plane, so the reads below can show what each one clears.
    Pixels p = requiredPixels();
    auto choice = tiffChoice(7);
    p.setpixels_choice(choice, true);
    // One plane that the next read must clear.
    p.addToPlane_List(std::make_shared<Plane>(), true);
    // Without attributes and children: every attribute and the list are emptied, the choice kept.
    p.fromXmlString("<Pixels/>", false);
    // All the attributes were reset by the element without them.
    EXPECT_FALSE(p.hasID() || p.hasSizeX() || p.hasPixelType() || p.hasInterleaved());
    // The plane list was emptied.
    EXPECT_TRUE(p.getPlane_List().empty());
    // The same choice object is kept.
    EXPECT_EQ(p.getpixels_choice(), choice);
    // Blank text makes no child node either.
    p.fromXmlString("<Pixels>\n   \n</Pixels>", false);
    // Blank text alone keeps the same choice object.
    EXPECT_EQ(p.getpixels_choice(), choice);
    // Any child node gives a new choice, which keeps only its own elements: here none.
    for (const char* children : {"<Channel ID=\"Channel:0\"/><Channel/>", "<Plane/>", "some text", "<Unknown/>"}) {
        // The trace names the children under test.
        SCOPED_TRACE(children);
        // The held choice is restored before every read.
        p.setpixels_choice(choice, true);
        // The read sees child nodes but none of the storage elements.
        p.fromXmlString(std::string("<Pixels>") + children + "</Pixels>", false);
        // A choice was made although no storage element was given.
        ASSERT_TRUE(p.haspixels_choice());
        // It is a new object, not the one set before.
        EXPECT_NE(p.getpixels_choice(), choice);
        // The new choice has no entries.
        EXPECT_EQ(p.getpixels_choice()->toXmlString(false), kDecl);
        // The old TIFF entry is gone from the written text.
        EXPECT_FALSE(hasText(p.toXmlString(false), "<TiffData"));
    }
    // Storage elements nested in other children are not the pixels' own.
    p.fromXmlString("<Pixels><Plane><TiffData IFD=\"3\"/></Plane></Pixels>", false);
    // A TiffData inside a Plane belongs to that plane, so the choice has no TIFF data.
    EXPECT_FALSE(p.getpixels_choice()->containsTiffData());
    // The plane's nested content is not written back here.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pixels>\n  <Plane />\n</Pixels>\n");
    // Storage elements anywhere among the children; planes in document order; written back
    // planes first, then channels, then the storage elements (kind by kind).
    const std::string text = "<Pixels><TiffData IFD=\"1\"/><Channel ID=\"Channel:0\"/><Plane ID=\"Plane:1\"/>"
                             "<MetadataOnly/><Plane ID=\"Plane:2\"/><TiffData IFD=\"2\"/></Pixels>";
    // Storage elements may come before, between or after the other children.
    p.fromXmlString(text, false);
    // Planes are read in document order.
    EXPECT_EQ(refIds(p.getPlane_List()), (Strings{"Plane:1", "Plane:2"}));
    // Both kinds from the text are in the choice.
    EXPECT_TRUE(p.getpixels_choice()->containsTiffData() && p.getpixels_choice()->containsMetadataOnly());
    const std::string written = p.toXmlString(false);
    // Planes first, then the channel, then the storage kinds: MetadataOnly before TiffData.
    EXPECT_EQ(written, kDecl +
                           "<Pixels>\n  <Plane ID=\"Plane:1\" />\n  <Plane ID=\"Plane:2\" />\n  <Channel ID=\"Channel:0\" />\n"
                           "  <MetadataOnly />\n  <TiffData IFD=\"1\" />\n  <TiffData IFD=\"2\" />\n</Pixels>\n");
    // The flag reaches the storage elements.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The BinData child lacks BigEndian, and the flag reaches it through the choice.
                  p.fromXmlString("<Pixels " + kPixelsAttrs + " PhysicalSizeY=\"1\" PixelType=\"bit\"><BinData/></Pixels>", true);
              }),
              "Attribut BigEndian in BinData is required");
    // A plane that fails stops the read: the planes before it stay, the choice is not read.
    Pixels q;
    // The choice is set so that the failed read can show it is kept.
    q.setpixels_choice(choice, true);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] {
                  // The second plane's TheZ="x" fails std::stoi, and the TiffData after it is
                  // never read.
                  q.fromXmlString("<Pixels><Plane ID=\"Plane:1\"/><Plane TheZ=\"x\"/><TiffData/></Pixels>", false);
              }),
              "stoi");
    // The first plane was read before the failure.
    EXPECT_EQ(refIds(q.getPlane_List()), (Strings{"Plane:1"}));
    // The choice is the one set before the read.
    EXPECT_EQ(q.getpixels_choice(), choice);
}

// ---------------------------------------------------------------------------------------
// Pixels: reading JSON

TEST(Pixels, ChannelsAndTheDimensionMap) {
    Pixels p;
    // A channel with an ID.
    auto channel = std::make_shared<Channel>();
    // The ID is written on the channel's element.
    channel->setID(value<ChannelID_Type>("Channel:1"), true);
    p.addToChannel_List(channel, true);
    auto map = std::make_shared<AdditionalDimensionMap>();
    // The unit is written as the map's only attribute.
    map->setUnit("s", true);
    p.setAdditionalDimensionMap(map, true);
    p.addToPlane_List(std::make_shared<Plane>(), true);
    auto choice = std::make_shared<Pixels_Choice>();
    choice->addMetadataOnly({std::make_shared<MetadataOnly>()});
    // The choice holds one MetadataOnly entry.
    p.setpixels_choice(choice, true);
    // Planes, channels, the map, then the storage elements.
    const std::string text = p.toXmlString(false);
    // The map comes after the channels and before the storage elements.
    EXPECT_EQ(text, kDecl +
                        "<Pixels>\n  <Plane />\n  <Channel ID=\"Channel:1\" />\n  <AdditionalDimensionMap Unit=\"s\" />\n"
                        "  <MetadataOnly />\n</Pixels>\n");
    Pixels back;
    back.fromXmlString(text, false);
    // One channel came back.
    ASSERT_EQ(back.getChannel_List().size(), 1u);
    // Its ID was read back.
    EXPECT_EQ(back.getChannel_List()[0]->getID()->get(), "Channel:1");
    // The map's unit came back.
    EXPECT_EQ(back.getAdditionalDimensionMap()->getUnit(), "s");
    // The map is kept when absent, the channels are emptied; the first of two maps is read.
    back.fromXmlString("<Pixels><AdditionalDimensionMap Unit=\"a\"/><AdditionalDimensionMap Unit=\"b\"/></Pixels>", false);
    // Of two maps, the first one's unit is read.
    EXPECT_EQ(back.getAdditionalDimensionMap()->getUnit(), "a");
    // The channels were emptied, since the text had none.
    EXPECT_TRUE(back.getChannel_List().empty());
    // The map object read from XML.
    auto kept = back.getAdditionalDimensionMap();
    back.fromXmlString("<Pixels><Channel/></Pixels>", false);
    // Without a map child the same map object is kept.
    EXPECT_EQ(back.getAdditionalDimensionMap(), kept);
    // One channel was read, from an element without attributes.
    EXPECT_EQ(back.getChannel_List().size(), 1u);
    // JSON: the channels are emptied whatever the text holds; the map is replaced when given.
    back.fromJsonString(R"({"AdditionalDimensionMap":{"Unit":"m"}})", false);
    // JSON empties the channel list, even when the text names no channel.
    EXPECT_TRUE(back.getChannel_List().empty());
    // A given map replaces the held one.
    EXPECT_EQ(back.getAdditionalDimensionMap()->getUnit(), "m");
    back.fromJsonString(R"({"Channel":[{"ID":"Channel:2"},{}]})", false);
    // Two channels came back, one of them from an empty object.
    EXPECT_EQ(back.getChannel_List().size(), 2u);
    back.fromJsonString("7", false);
    // A text that is not an object still empties the channels.
    EXPECT_TRUE(back.getChannel_List().empty());
    // The map is kept.
    EXPECT_EQ(back.getAdditionalDimensionMap()->getUnit(), "m");
}

TEST(Pixels, Json) {
    // Read with the flag: SizeY 2.7 is cut to 2, SizeT true reads as 1, and Unknown is dropped.
    Pixels p;
    p.fromJsonString(R"({"ID":"Pixels:1","DimensionOrder":"XYZCT","SizeX":1,"SizeY":2.7,"SizeZ":3,"SizeC":4,"SizeT":true,
                         "PhysicalSizeX":0.5,"PhysicalSizeXUnit":"mm","PhysicalSizeY":1,"PhysicalSizeYUnit":"nm",
                         "PhysicalSizeZ":2,"PhysicalSizeZUnit":"µm","TimeIncrement":1.5,"TimeIncrementUnit":"ms",
                         "PixelType":"uint8","Interleaved":false,"SignificantBits":12,"BigEndian":true,
                         "Plane":[{"ID":"Plane:1"},{"ID":"Plane:2"}],"Unknown":1})",
                     true);
    // Attributes are written in the usual order, whatever order the keys had.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Pixels ID=\"Pixels:1\" DimensionOrder=\"XYZCT\" SizeX=\"1\" SizeY=\"2\" SizeZ=\"3\""
                                            " SizeC=\"4\" SizeT=\"1\" PhysicalSizeX=\"0.5\" PhysicalSizeXUnit=\"mm\" PhysicalSizeY=\"1\""
                                            " PhysicalSizeYUnit=\"nm\" PhysicalSizeZ=\"2\" PhysicalSizeZUnit=\"µm\" TimeIncrement=\"1.5\""
                                            " TimeIncrementUnit=\"ms\" PixelType=\"uint8\" Interleaved=\"false\" SignificantBits=\"12\""
                                            " BigEndian=\"true\">\n"
                                            "  <Plane ID=\"Plane:1\" />\n  <Plane ID=\"Plane:2\" />\n</Pixels>\n");
    // No choice key was given, so there is no choice.
    EXPECT_FALSE(p.haspixels_choice());
    // An empty object empties the lists and keeps the rest; null keys too.
    p.setpixels_choice(tiffChoice(1), true);
    // The choice set just above, for the identity checks below.
    auto choice = p.getpixels_choice();
    // An empty object is read with the flag.
    p.fromJsonString("{}", true);
    // The plane list was emptied.
    EXPECT_TRUE(p.getPlane_List().empty());
    // The ID is kept.
    EXPECT_EQ(p.getID()->get(), "Pixels:1");
    // The same choice object is kept.
    EXPECT_EQ(p.getpixels_choice(), choice);
    // One plane from an empty object; the null keys change nothing.
    p.fromJsonString(R"({"Plane":[{}],"ID":null,"Interleaved":null,"pixels_choice":null})", true);
    // One plane, from the empty object.
    EXPECT_EQ(p.getPlane_List().size(), 1u);
    p.fromJsonString(R"({"Plane":null})", true);
    // "Plane":null empties the list, as an absent key does.
    EXPECT_TRUE(p.getPlane_List().empty());
    // The choice is still the same object.
    EXPECT_EQ(p.getpixels_choice(), choice);
    // Interleaved keeps false from the first read.
    EXPECT_FALSE(p.getInterleaved());
    // The choice from JSON is always a new one without entries.
    for (const char* given : {R"({"TiffData":[{"IFD":1}]})", "{}", "[1]", "\"TiffData\""}) {
        // The held choice is restored before each read.
        p.setpixels_choice(choice, true);
        // The key's value may be an object, an array or a text.
        p.fromJsonString(std::string("{\"pixels_choice\":") + given + "}", true);
        // Each value makes a choice.
        ASSERT_TRUE(p.haspixels_choice());
        // The choice is a new object.
        EXPECT_NE(p.getpixels_choice(), choice);
        // Whatever the value held, the new choice has no TIFF data.
        EXPECT_FALSE(p.getpixels_choice()->containsTiffData()) << given;
    }
    // Not an object: only the lists change.
    for (const char* text : {"[1]", "3", "\"Pixels:9\"", "null"}) {
        // A plane is added before each read so the emptying can be seen.
        p.addToPlane_List(std::make_shared<Plane>(), true);
        // The text is valid JSON but not an object.
        p.fromJsonString(text, true);
        // Only the plane list is emptied.
        EXPECT_TRUE(p.getPlane_List().empty()) << text;
        // The ID is kept.
        EXPECT_EQ(p.getID()->get(), "Pixels:1") << text;
    }
    // Type errors, raised here or by the member classes; those read before keep their values.
    p.addToPlane_List(std::make_shared<Plane>(), true);
    // SizeX=9 is read, then Interleaved as a text raises a boolean type error.
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"SizeX":9,"Interleaved":"true"})", true); }), kBooleanError + "string");
    // SizeX was read before the failing key.
    EXPECT_EQ(p.getSizeX()->get(), 9);
    // The plane list is emptied only after the failing key, so the one plane stays.
    EXPECT_EQ(p.getPlane_List().size(), 1u);  // its turn had not come
    // A text for a number raises a number type error.
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"SizeX":"3"})", true); }), kNumberError + "string");
    // An array for a text raises a string type error.
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"PixelType":["uint8"]})", true); }), kStringError + "array");
    // A number for a boolean raises a boolean type error, unlike the numbers, which accept true.
    EXPECT_EQ(typeError([&] { p.fromJsonString(R"({"BigEndian":1})", true); }), kBooleanError + "number");
    // Checks of the member classes with the flag only; no required member, no default.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"PixelType":"int64"})", true); }),
              "Invalid PixelType_Type value: int64");
    // The rejected pixel type left "uint8".
    EXPECT_EQ(p.getPixelType()->get(), "uint8");
    // Without the flag "int64" and zero are both stored.
    p.fromJsonString(R"({"PixelType":"int64","SizeX":0})", false);
    // The two values join to "int640".
    EXPECT_EQ(p.getPixelType()->get() + std::to_string(p.getSizeX()->get()), "int640");
    // Identifiers from JSON meet only the generic pattern.
    p.fromJsonString(R"({"ID":"Image:3"})", true);
    // The ID "Image:3" is kept from JSON, although it is not a Pixels identifier.
    EXPECT_EQ(p.getID()->get(), "Image:3");
    Pixels fresh;
    // A fresh Pixels reads an empty object with the flag.
    fresh.fromJsonString("{}", true);
    // Nothing was set, so the empty element is written.
    EXPECT_EQ(fresh.toXmlString(false), kDecl + "<Pixels />\n");
}

// ---------------------------------------------------------------------------------------
// Imaging environment

TEST(ImagingEnvironment, ExactXmlDefaultsAndRequiredOrder) {
    ImagingEnvironment e;
    // Without the flag an empty environment writes.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<ImagingEnvironment />\n");
    // With the flag Temperature is the first required attribute checked.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut Temperature in ImagingEnvironment is required");
    // Temperature is free text, so "37,5" is kept as given.
    e.setTemperature("37,5", true);
    // The next required attribute in order.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut CO2Percent in ImagingEnvironment is required");
    e.setCO2Percent("5", true);
    // Humidity is the last of the three.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.toXmlString(true); }),
              "Attribut Humidity in ImagingEnvironment is required");
    // "warm" is accepted as a humidity.
    e.setHumidity("warm", true);
    // The two units default in their places, the pressure unit without a pressure too.
    EXPECT_EQ(e.toXmlString(true), kDecl + "<ImagingEnvironment Temperature=\"37,5\" TemperatureUnit=\"°C\" CO2Percent=\"5\""
                                           " Humidity=\"warm\" AirPressureUnit=\"mbar\" />\n");
    // Without the flag the units are not written.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<ImagingEnvironment Temperature=\"37,5\" CO2Percent=\"5\" Humidity=\"warm\" />\n");
    // Every member in order.
    e.setID(value<EnvironmentalControlDeviceID_Type>("Environment:1"), true);
    // Any other listed temperature unit replaces the default.
    e.setTemperatureUnit(value<UnitsTemperature_Type>("K"), true);
    // AirPressure is a plain float here, not a checked value class.
    e.setAirPressure(1013.25f, true);
    e.setAirPressureUnit(value<UnitsPressure_Type>("atm"), true);
    // O2Percent is a fraction between 0 and 1.
    e.setO2Percent(number<PercentFraction_Type>(0.2f), true);
    // A map of one entry with key "k" and text "v".
    auto map = std::make_shared<Map_Type>();
    auto entry = std::make_shared<Map_Type::InlineM>();
    entry->setK("k", true);
    entry->set("v", true);
    map->addToM_List(entry, true);
    e.setMap(map, true);
    // An empty description.
    e.setDescription(std::make_shared<Description>(), true);
    // The Description child is written before the Map child.
    const std::string full = kDecl + "<ImagingEnvironment ID=\"Environment:1\" Temperature=\"37,5\" TemperatureUnit=\"K\""
                                     " CO2Percent=\"5\" Humidity=\"warm\" AirPressure=\"1013.25\" AirPressureUnit=\"atm\""
                                     " O2Percent=\"0.2\">\n"
                                     "  <Description />\n"
                                     "  <Map>\n"
                                     "    <M K=\"k\">v</M>\n"
                                     "  </Map>\n"
                                     "</ImagingEnvironment>\n";
    // With every member set the flag adds nothing.
    EXPECT_EQ(e.toXmlString(true), full);
    // The same text is written without the flag.
    EXPECT_EQ(e.toXmlString(false), full);
    ImagingEnvironment back;
    // Read with the flag, the full text passes every check.
    back.fromXmlString(full, true);
    // Written back unchanged.
    EXPECT_EQ(back.toXmlString(false), full);
    // An integer over a million for the pressure.
    e.setAirPressure(1234567, true);
    // The pressure is written rounded to six significant digits.
    EXPECT_TRUE(hasText(e.toXmlString(false), "AirPressure=\"1.23457e+06\""));
    // The free texts are stored as given; their sets are empty.
    for (const char* t : {"37.5", "", "warm"}) {
        // The three free texts are set with the flag.
        e.setTemperature(t, true);
        e.setCO2Percent(t, true);
        e.setHumidity(t, true);
        // Each text comes back as given, the empty one too.
        EXPECT_EQ(e.getTemperature() + e.getCO2Percent() + e.getHumidity(), std::string(t) + t + t);
    }
    // No value set restricts the temperature text.
    EXPECT_TRUE(ImagingEnvironment::getTemperatureAllowedValues().empty());
    // None for CO2Percent.
    EXPECT_TRUE(ImagingEnvironment::getCO2PercentAllowedValues().empty());
    // None for Humidity.
    EXPECT_TRUE(ImagingEnvironment::getHumidityAllowedValues().empty());
    // A new environment for the absent-member checks.
    ImagingEnvironment none;
    // Each of these getters raises on a new environment.
    expectNoValue({
        {"ID", [&] { none.getID(); }},
        {"Temperature", [&] { none.getTemperature(); }},
        {"TemperatureUnit", [&] { none.getTemperatureUnit(); }},
        {"CO2Percent", [&] { none.getCO2Percent(); }},
        {"Humidity", [&] { none.getHumidity(); }},
        {"AirPressure", [&] { none.getAirPressure(); }},
        {"AirPressureUnit", [&] { none.getAirPressureUnit(); }},
        {"O2Percent", [&] { none.getO2Percent(); }},
        {"Description", [&] { none.getDescription(); }},
        {"Map", [&] { none.getMap(); }},
    });
}

TEST(ImagingEnvironment, XmlReading) {
    // The three required texts, valid in every read below.
    const std::string texts = "Temperature=\"37\" CO2Percent=\"5\" Humidity=\"80\"";
    ImagingEnvironment e;
    // An empty description, kept through reads without that child.
    e.setDescription(std::make_shared<Description>(), true);
    auto map = std::make_shared<Map_Type>();
    // The map object, kept through reads without a Map child.
    e.setMap(map, true);
    // O2Percent comes after CO2Percent in the read order.
    e.setO2Percent(number<PercentFraction_Type>(1.f), true);
    // Required checks in order: those before the missing one are read again, the rest stays.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The attributes are read in the order ID, Temperature, TemperatureUnit,
                  // CO2Percent. CO2Percent is missing, so the read stops after the first three.
                  e.fromXmlString("<ImagingEnvironment ID=\"Env:2\" Temperature=\"20\" TemperatureUnit=\"°F\" Humidity=\"1\"/>", true);
              }),
              "Attribut CO2Percent in ImagingEnvironment is required");
    // ID was read before the failure.
    EXPECT_EQ(e.getID()->get(), "Env:2");
    EXPECT_EQ(e.getTemperature(), "20");
    // "°F" is a listed unit.
    EXPECT_EQ(e.getTemperatureUnit()->get(), "°F");
    // The missing member is left absent.
    EXPECT_FALSE(e.hasCO2Percent());
    // O2Percent comes after the failure, so it keeps 1.
    EXPECT_EQ(e.getO2Percent()->get(), 1.f);
    // Humidity is missing after Temperature and CO2Percent are read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { e.fromXmlString("<ImagingEnvironment Temperature=\"1\" CO2Percent=\"2\"/>", true); }),
              "Attribut Humidity in ImagingEnvironment is required");
    // Nothing at all: the first required check fails.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromXmlString("<ImagingEnvironment/>", true); }),
              "Attribut Temperature in ImagingEnvironment is required");
    // No Description or Map child: both kept; of two maps the first is read; a description's
    // text is not kept.
    e.fromXmlString("<ImagingEnvironment " + texts + "/>", true);
    // ID, O2Percent and AirPressure, absent from the element, are reset.
    EXPECT_FALSE(e.hasID() || e.hasO2Percent() || e.hasAirPressure());
    // No Map child, so the same map object is kept.
    EXPECT_EQ(e.getMap(), map);
    // Of two Map children only the first is read.
    e.fromXmlString("<ImagingEnvironment " + texts + "><Description>words</Description><Map><M K=\"a\">1</M></Map>"
                    "<Map><M K=\"b\">2</M></Map></ImagingEnvironment>",
                    true);
    // One entry, from the first map.
    ASSERT_EQ(e.getMap()->getM_List().size(), 1u);
    // Its key is "a", not "b".
    EXPECT_EQ(e.getMap()->getM_List()[0]->getK(), "a");
    // The description's words are not written back.
    EXPECT_TRUE(hasText(e.toXmlString(false), "  <Description />\n"));
    // Conversions and checks of the members; a failing member stays absent.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { e.fromXmlString("<ImagingEnvironment AirPressure=\"abc\"/>", false); }), "stof");
    // The failing member is left absent.
    EXPECT_FALSE(e.hasAirPressure());
    // "1013hPa" converts to 1013, since conversion stops at the letters.
    e.fromXmlString("<ImagingEnvironment AirPressure=\"1013hPa\" AirPressureUnit=\"hPa\"/>", false);
    // The pressure reads as 1013.
    EXPECT_EQ(e.getAirPressure(), 1013.f);
    // Each row pairs an attribute with its validation message.
    const std::pair<std::string, std::string> checks[] = {
        {"ID=\"Env\"", "Invalid LSID_Type value Env with pattern " + LSID_Type::getPattern()},
        {"TemperatureUnit=\"C\"", "Invalid UnitsTemperature_Type value: C"},
        {"AirPressureUnit=\"bar \"", "Invalid UnitsPressure_Type value: bar "},
        {"O2Percent=\"1.5\"", "Invalid PercentFraction_Type value 1.500000 (allowed range: up to 1)"},
    };
    // Each row adds one bad attribute to the three required texts.
    for (const auto& [attr, message] : checks) {
        // With the flag the member's check raises.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                      [&] { e.fromXmlString("<ImagingEnvironment " + texts + " " + attr + "/>", true); }),
                  message);
        // Without the flag the lone attribute reads, even without the required texts.
        EXPECT_NO_THROW(e.fromXmlString("<ImagingEnvironment " + attr + "/>", false));
    }
    // The 1.5 from the last row was stored unchecked.
    EXPECT_EQ(e.getO2Percent()->get(), 1.5f);
    // Identifiers of the device kind take every identifier text that the generic pattern does.
    e.fromXmlString("<ImagingEnvironment " + texts + " ID=\"Any:thing\"/>", true);
    // The ID is read with the flag from any text the generic identifier pattern accepts.
    EXPECT_EQ(e.getID()->get(), "Any:thing");
}

TEST(ImagingEnvironment, Json) {
    ImagingEnvironment e;
    // Read with the flag; the description is given as a text.
    e.fromJsonString(R"({"ID":"Env:1","Temperature":"37","TemperatureUnit":"K","CO2Percent":"5","Humidity":"90",
                         "AirPressure":1013,"AirPressureUnit":"atm","O2Percent":0.5,"Description":"any",
                         "Map":{"M":[{"K":"a","#text":"1"}]}})",
                     true);
    // The description text "any" gives an empty Description child.
    EXPECT_EQ(e.toXmlString(false), kDecl + "<ImagingEnvironment ID=\"Env:1\" Temperature=\"37\" TemperatureUnit=\"K\" CO2Percent=\"5\""
                                            " Humidity=\"90\" AirPressure=\"1013\" AirPressureUnit=\"atm\" O2Percent=\"0.5\">\n"
                                            "  <Description />\n  <Map>\n    <M K=\"a\">1</M>\n  </Map>\n</ImagingEnvironment>\n");
    // Absent and null keys keep their members; any non-null description is a new empty one.
    auto description = e.getDescription();
    // Null keys leave both members.
    e.fromJsonString(R"({"Temperature":null,"Description":null})", true);
    // Temperature kept "37".
    EXPECT_EQ(e.getTemperature(), "37");
    // The description is the same object.
    EXPECT_EQ(e.getDescription(), description);
    // A non-null description is a new empty element; true reads as 1 for the pressure.
    e.fromJsonString(R"({"Description":{"x":1},"AirPressure":true})", true);
    // The description is a new object.
    EXPECT_NE(e.getDescription(), description);
    // true reads as 1 for a float.
    EXPECT_EQ(e.getAirPressure(), 1.f);
    // Type errors; the keys read before stay.
    EXPECT_EQ(typeError([&] { e.fromJsonString(R"({"Temperature":37})", true); }), kStringError + "number");
    // Humidity is read before AirPressure raises.
    EXPECT_EQ(typeError([&] { e.fromJsonString(R"({"Humidity":"1","AirPressure":"1013"})", true); }), kNumberError + "string");
    // Humidity was set before the failure.
    EXPECT_EQ(e.getHumidity(), "1");
    // A unit given as a number raises a string type error.
    EXPECT_EQ(typeError([&] { e.fromJsonString(R"({"TemperatureUnit":1})", true); }), kStringError + "number");
    // A negative fraction fails with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { e.fromJsonString(R"({"O2Percent":-0.1})", true); }),
              "Invalid PercentFraction_Type value -0.100000 (allowed range: 0 and above)");
    // O2Percent keeps 0.5.
    EXPECT_EQ(e.getO2Percent()->get(), 0.5f);
    // A value that is not an object reads nothing.
    e.fromJsonString(R"([{"Temperature":"0"}])", true);
    // An array reads nothing, so Temperature keeps "37".
    EXPECT_EQ(e.getTemperature(), "37");
    // No required member in JSON.
    ImagingEnvironment empty;
    // A fresh environment read with the flag from a lone pressure.
    empty.fromJsonString(R"({"AirPressure":2})", true);
    // No required member is demanded in JSON.
    EXPECT_FALSE(empty.hasTemperature());
}

// ---------------------------------------------------------------------------------------
// Stage label

TEST(StageLabel, XmlWritingAndReading) {
    StageLabel s;
    // Without the flag an empty label writes.
    EXPECT_EQ(s.toXmlString(false), kDecl + "<StageLabel />\n");
    // Name is required with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.toXmlString(true); }), "Attribut Name in StageLabel is required");
    s.setName("", true);  // any text, the empty one included
    // An empty name satisfies the required check.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StageLabel Name=\"\" />\n");
    s.setName("A1", true);
    // Any name is written as given.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StageLabel Name=\"A1\" />\n");
    // No value set restricts the name.
    EXPECT_TRUE(StageLabel::getNameAllowedValues().empty());
    // X is a plain float; over a million it is written rounded.
    s.setX(1234567, true);
    s.setXUnits(value<UnitsLength_Type>("µm"), true);
    // Negative positions are allowed.
    s.setY(-0.5f, true);
    s.setYUnits(value<UnitsLength_Type>("mm"), true);
    s.setZ(3, true);
    // "furlong" is stored unchecked, and the writer with the flag does not check units.
    s.setZUnits(uncheckedValue<UnitsLength_Type>("furlong"), true);
    const std::string full =
        kDecl + "<StageLabel Name=\"A1\" X=\"1.23457e+06\" XUnits=\"µm\" Y=\"-0.5\" YUnits=\"mm\" Z=\"3\" ZUnits=\"furlong\" />\n";
    // The flag adds no unit defaults for the stage label.
    EXPECT_EQ(s.toXmlString(true), full);
    StageLabel back;
    // Read without the flag, "furlong" is kept.
    back.fromXmlString(full, false);
    // Written back unchanged.
    EXPECT_EQ(back.toXmlString(false), full);
    // The rounded text reads back as 1234570.
    EXPECT_EQ(back.getX(), 1234570.f);
    // With the flag the read fails at ZUnits, after Z was read.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(full, true); }),
              "Invalid UnitsLength_Type value: furlong");
    // The failing unit is left absent.
    EXPECT_FALSE(back.hasZUnits());
    // Z was read as 3 before the failure.
    EXPECT_EQ(back.getZ(), 3.f);
    // Reading resets what the element lacks; "XUnit" is no member; a unit without its value.
    back.fromXmlString("<StageLabel Name=\"B\" XUnit=\"mm\" YUnits=\"nm\"/>", true);
    // XUnit is not a member and is dropped; X and XUnits were reset, and YUnits is kept without a
    // Y.
    EXPECT_EQ(back.toXmlString(true), kDecl + "<StageLabel Name=\"B\" YUnits=\"nm\" />\n");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString("<StageLabel X=\"1\"/>", true); }),
              "Attribut Name in StageLabel is required");
    // The missing Name stopped the read before X was touched.
    EXPECT_EQ(back.getName(), "B");  // nothing changed
    // " 2.5abc" converts to 2.5, since conversion stops at the letters.
    back.fromXmlString("<StageLabel X=\" 2.5abc\"/>", false);
    EXPECT_EQ(back.getX(), 2.5f);
    // Name was reset, as the element lacks it.
    EXPECT_FALSE(back.hasName());
    // An empty text fails std::stof.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { back.fromXmlString("<StageLabel Y=\"\"/>", false); }), "stof");
    // 1e40 is beyond the float range, so std::stof raises std::out_of_range.
    EXPECT_THROW(back.fromXmlString("<StageLabel Z=\"1e40\"/>", false), std::out_of_range);
    StageLabel none;
    // Each of these getters raises on a new label.
    expectNoValue({
        {"Name", [&] { none.getName(); }}, {"X", [&] { none.getX(); }}, {"XUnits", [&] { none.getXUnits(); }},
        {"Y", [&] { none.getY(); }},       {"YUnits", [&] { none.getYUnits(); }}, {"Z", [&] { none.getZ(); }},
        {"ZUnits", [&] { none.getZUnits(); }},
    });
}

TEST(StageLabel, Json) {
    StageLabel s;
    // Y true reads as 1, and XUnit, not a member, is dropped.
    s.fromJsonString(R"({"Name":"A","X":1,"XUnits":"mm","Y":true,"YUnits":"nm","Z":2.5,"ZUnits":"µm","XUnit":"m"})", true);
    // The JSON keys give the same written order as the XML.
    EXPECT_EQ(s.toXmlString(true), kDecl + "<StageLabel Name=\"A\" X=\"1\" XUnits=\"mm\" Y=\"1\" YUnits=\"nm\" Z=\"2.5\" ZUnits=\"µm\" />\n");
    // Absent and null keys keep their members.
    s.fromJsonString(R"({"Name":null,"Z":4})", true);
    // Name kept "A" after a null.
    EXPECT_EQ(s.getName(), "A");
    // Z was replaced by 4.
    EXPECT_EQ(s.getZ(), 4.f);
    // The absent XUnits key left the member in place.
    EXPECT_TRUE(s.hasXUnits());
    // A text for a number raises a number type error.
    EXPECT_EQ(typeError([&] { s.fromJsonString(R"({"X":"1"})", true); }), kNumberError + "string");
    // A number for a text raises a string type error.
    EXPECT_EQ(typeError([&] { s.fromJsonString(R"({"Name":5})", true); }), kStringError + "number");
    // Y=7 is read, then the unit given as an array raises.
    EXPECT_EQ(typeError([&] { s.fromJsonString(R"({"Y":7,"YUnits":["mm"]})", true); }), kStringError + "array");
    // Y was read before the failure.
    EXPECT_EQ(s.getY(), 7.f);
    // YUnits keeps "nm".
    EXPECT_EQ(s.getYUnits()->get(), "nm");
    // An unlisted unit fails with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { s.fromJsonString(R"({"XUnits":"inch"})", true); }),
              "Invalid UnitsLength_Type value: inch");
    // Without the flag "inch" is stored.
    s.fromJsonString(R"({"XUnits":"inch"})", false);
    EXPECT_EQ(s.getXUnits()->get(), "inch");
    // An array reads nothing.
    s.fromJsonString("[1]", true);
    // Name kept "A".
    EXPECT_EQ(s.getName(), "A");
    StageLabel empty;
    // An empty object with the flag sets nothing, and Name is not required.
    empty.fromJsonString("{}", true);
    // Nothing was set, so the empty element is written.
    EXPECT_EQ(empty.toXmlString(false), kDecl + "<StageLabel />\n");
}

// ---------------------------------------------------------------------------------------
// Image: writing

namespace {

// An image with every member, its lists filled in another order than they are written.
Image fullImage() {
    // The lists are filled in a different order than kFullImage writes them.
    Image i = namedImage();
    // Added first, but written last.
    i.addToAnnotationRef_List(ref<AnnotationRef, AnnotationID_Type>("Annotation:1"), true);
    auto pixels = std::make_shared<Pixels>();
    // The Pixels ID is written on the nested element.
    pixels->setID(value<PixelsID_Type>("Pixels:1"), true);
    i.setPixels(pixels, true);
    // Members without required attributes are added with the flag; they fail only when written
    // with it.
    i.addToDetectorCalibration_List(std::make_shared<DetectorCalibration>(), true);
    i.addToOpticalCalibration_List(std::make_shared<OpticalCalibration>(), true);
    i.addToSamplePositioningSettings_List(std::make_shared<SamplePositioningSettings>(), true);
    auto label = std::make_shared<StageLabel>();
    // The label has a name, so it writes with the flag.
    label->setName("A1", true);
    i.addToStageLabel_List(label, true);
    i.setObjectiveSettings(std::make_shared<ObjectiveSettings>(), true);
    i.addToMicroscopeTableSettings_List(std::make_shared<MicroscopeTableSettings>(), true);
    i.setMicroscopeStandSettings(std::make_shared<MicroscopeStandSettings>(), true);
    auto environment = std::make_shared<ImagingEnvironment>();
    // The environment has only a temperature, so writing the image with the flag fails at
    // CO2Percent.
    environment->setTemperature("37", true);
    i.addToImagingEnvironment_List(environment, true);
    i.setDescription(std::make_shared<Description>(), true);
    i.addToAcquisitionSoftwareRef_List(ref<AcquisitionSoftwareRef, SoftwareID_Type>("Software:2"), true);
    i.addToFocusStabilizationDeviceRef_List(ref<FocusStabilizationDeviceRef, FocusStabilizationID_Type>("FocusStabilization:1"), true);
    // The stage insert reference is built through its own identifier setter.
    i.addToStageInsertRef_List(stageInsertRef("StageInsert:1"), true);
    i.addToROIRef_List(ref<ROIRef, ROIID_Type>("ROI:1"), true);
    // A null item sits between the two ROI references and writes nothing.
    i.addToROIRef_List(nullptr, true);
    i.addToROIRef_List(ref<ROIRef, ROIID_Type>("ROI:2"), true);
    i.addToExperimenterGroupRef_List(ref<ExperimenterGroupRef, ExperimenterGroupID_Type>("ExperimenterGroup:1"), true);
    // A SampleRef carrying a software identifier, stored unchecked.
    i.addToSampleRef_List(ref<SampleRef, SoftwareID_Type>("Software:1"), true);
    i.addToExperimenterRef_List(ref<ExperimenterRef, ExperimenterID_Type>("Experimenter:1"), true);
    // ExperimentRef is a single reference, not a list.
    i.setExperimentRef(ref<ExperimentRef, ExperimentID_Type>("Experiment:1"), true);
    i.setInstrumentRef(ref<InstrumentRef, InstrumentID_Type>("Instrument:1"), true);
    // The acquisition date is written as the last attribute.
    i.setAcquisitionDate("2024-05-06T07:08:09", true);
    return i;
}

// The written order: the three attributes, then the references, description, environment,
// settings, labels, calibrations, Pixels and the annotation references.
const std::string kFullImage = kDecl +
                               "<Image ID=\"Image:1\" Name=\"first\" AcquisitionDate=\"2024-05-06T07:08:09\">\n"
                               "  <InstrumentRef ID=\"Instrument:1\" />\n"
                               "  <ExperimentRef ID=\"Experiment:1\" />\n"
                               "  <ExperimenterRef ID=\"Experimenter:1\" />\n"
                               "  <SampleRef ID=\"Software:1\" />\n"
                               "  <ExperimenterGroupRef ID=\"ExperimenterGroup:1\" />\n"
                               "  <ROIRef ID=\"ROI:1\" />\n"
                               "  <ROIRef ID=\"ROI:2\" />\n"
                               "  <StageInsertRef StageInsertID=\"StageInsert:1\" />\n"
                               "  <FocusStabilizationDeviceRef ID=\"FocusStabilization:1\" />\n"
                               "  <AcquisitionSoftwareRef ID=\"Software:2\" />\n"
                               "  <Description />\n"
                               "  <ImagingEnvironment Temperature=\"37\" />\n"
                               "  <MicroscopeStandSettings />\n"
                               "  <MicroscopeTableSettings />\n"
                               "  <ObjectiveSettings />\n"
                               "  <StageLabel Name=\"A1\" />\n"
                               "  <SamplePositioningSettings />\n"
                               "  <OpticalCalibration />\n"
                               "  <DetectorCalibration />\n"
                               "  <Pixels ID=\"Pixels:1\" />\n"
                               "  <AnnotationRef ID=\"Annotation:1\" />\n"
                               "</Image>\n";

}  // namespace

TEST(Image, ExactXmlOfEveryMemberInOrder) {
    // A new image writes without the flag.
    EXPECT_EQ(Image().toXmlString(false), kDecl + "<Image />\n");
    // ID is the first required attribute.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([] { Image().toXmlString(true); }), "Attribut ID in Image is required");
    Image named = namedImage();
    // ID and Name suffice for writing with the flag.
    EXPECT_EQ(named.toXmlString(true), kDecl + "<Image ID=\"Image:1\" Name=\"first\" />\n");
    named.resetName();
    // Without Name the check of Name raises.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { named.toXmlString(true); }), "Attribut Name in Image is required");
    named.resetID();
    named.setName(value<Denomination_Type>("n"), true);
    // ID is checked before Name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { named.toXmlString(true); }), "Attribut ID in Image is required");

    Image i = fullImage();
    // The null ROI item writes nothing, and the lists come out in their fixed order.
    EXPECT_EQ(i.toXmlString(false), kFullImage);
    // The flag reaches the members, in the order they are written.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.toXmlString(true); }),
              "Attribut CO2Percent in ImagingEnvironment is required");
    // The item is shared with the caller: a change after adding it is written.
    auto roi = i.getROIRef_List()[0];
    // The first ROI item is changed through the pointer the list returned.
    roi->setID(value<ROIID_Type>("ROI:9"), true);
    // The changed ID is written, so the list shares the item.
    EXPECT_TRUE(hasText(i.toXmlString(false), "<ROIRef ID=\"ROI:9\" />\n  <ROIRef ID=\"ROI:2\" />"));
    // The acquisition date is any text, written unchanged; the empty one as an empty value.
    EXPECT_TRUE(Image::getAcquisitionDateAllowedValues().empty());
    // An empty date is present.
    i.setAcquisitionDate("", true);
    // It is written as an empty value.
    EXPECT_TRUE(hasText(i.toXmlString(false), "Name=\"first\" AcquisitionDate=\"\">"));
    // The date text is not checked.
    i.setAcquisitionDate("yesterday <noon>", true);
    // "<" is escaped as "&lt;" while ">" is written as is.
    EXPECT_TRUE(hasText(i.toXmlString(false), "AcquisitionDate=\"yesterday &lt;noon>\""));
}

TEST(Image, WriterPassesTheFlagToEveryMember) {
    // Each member that fails its own required check with the flag stops the writing.
    struct Case {
        // Adds one empty member to an image with ID and Name.
        std::function<void(Image&)> add;
        std::string message;
    };
    // The messages name the element each member reports, such as SoftwareRef for an acquisition
    // software reference and IntensityCalibration for a detector calibration.
    const Case cases[] = {
        {[](Image& i) { i.setInstrumentRef(std::make_shared<InstrumentRef>(), true); }, "Attribut ID in InstrumentRef is required"},
        {[](Image& i) { i.addToSampleRef_List(std::make_shared<SampleRef>(), true); }, "Attribut ID in SampleRef is required"},
        {[](Image& i) { i.addToAcquisitionSoftwareRef_List(std::make_shared<AcquisitionSoftwareRef>(), true); },
         "Attribut ID in SoftwareRef is required"},
        {[](Image& i) { i.addToImagingEnvironment_List(std::make_shared<ImagingEnvironment>(), true); },
         "Attribut Temperature in ImagingEnvironment is required"},
        {[](Image& i) { i.addToMicroscopeTableSettings_List(std::make_shared<MicroscopeTableSettings>(), true); },
         "Attribut ID in MicroscopeTableSettings is required"},
        {[](Image& i) { i.setObjectiveSettings(std::make_shared<ObjectiveSettings>(), true); },
         "Attribut ID in ObjectiveSettings is required"},
        {[](Image& i) { i.addToStageLabel_List(std::make_shared<StageLabel>(), true); }, "Attribut Name in StageLabel is required"},
        {[](Image& i) { i.addToOpticalCalibration_List(std::make_shared<OpticalCalibration>(), true); },
         "Attribut ID in OpticalCalibration is required"},
        {[](Image& i) { i.addToDetectorCalibration_List(std::make_shared<DetectorCalibration>(), true); },
         "Attribut ID in IntensityCalibration is required"},
        {[](Image& i) { i.setPixels(std::make_shared<Pixels>(), true); }, "Attribut ID in Pixels is required"},
        {[](Image& i) { i.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true); }, "Attribut ID in AnnotationRef is required"},
    };
    // A fresh image for every case, so only one member fails.
    for (const Case& c : cases) {
        Image i = namedImage();
        c.add(i);
        // With the flag the one member raises its own message.
        EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.toXmlString(true); }), c.message);
        // Without the flag the same image writes.
        EXPECT_NO_THROW(i.toXmlString(false));
    }
    // Optional references write nothing of their own without an identifier.
    Image i = namedImage();
    // An empty stage insert reference writes a bare element, even with the flag.
    i.addToStageInsertRef_List(std::make_shared<StageInsertRef>(), true);
    i.addToFocusStabilizationDeviceRef_List(std::make_shared<FocusStabilizationDeviceRef>(), true);
    i.setMicroscopeStandSettings(std::make_shared<MicroscopeStandSettings>(), true);
    // An empty description writes a bare element.
    i.setDescription(std::make_shared<Description>(), true);
    // These four members write with the flag, although none holds anything.
    EXPECT_EQ(i.toXmlString(true), kDecl + "<Image ID=\"Image:1\" Name=\"first\">\n  <StageInsertRef />\n"
                                           "  <FocusStabilizationDeviceRef />\n  <Description />\n"
                                           "  <MicroscopeStandSettings />\n</Image>\n");
}

TEST(Image, AccessorsOfAbsentMembers) {
    Image i;
    // Each of these getters raises on a new image.
    expectNoValue({
        {"ID", [&] { i.getID(); }},
        {"Name", [&] { i.getName(); }},
        {"AcquisitionDate", [&] { i.getAcquisitionDate(); }},
        {"InstrumentRef", [&] { i.getInstrumentRef(); }},
        {"ExperimentRef", [&] { i.getExperimentRef(); }},
        {"Description", [&] { i.getDescription(); }},
        {"MicroscopeStandSettings", [&] { i.getMicroscopeStandSettings(); }},
        {"ObjectiveSettings", [&] { i.getObjectiveSettings(); }},
        {"Pixels", [&] { i.getPixels(); }},
    });
    i.setInstrumentRef(ref<InstrumentRef, InstrumentID_Type>("Instrument:1"), true);
    // The reference is present after set.
    EXPECT_TRUE(i.hasInstrumentRef());
    i.setInstrumentRef(nullptr, true);
    // Setting a null pointer makes the reference absent.
    EXPECT_FALSE(i.hasInstrumentRef());
    // The getter then raises like any absent member.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { i.getInstrumentRef(); }), "InstrumentRef has no value");
    i.setAcquisitionDate("d", false);
    // A reset makes the date absent again.
    i.resetAcquisitionDate();
    EXPECT_FALSE(i.hasAcquisitionDate());
    // The stage labels follow the list rules.
    expectListOperations(i, &Image::getStageLabel_List, &Image::setStageLabel_List, &Image::addToStageLabel_List,
                         &Image::clearStageLabel_List);
    // So do the ROI references.
    expectListOperations(i, &Image::getROIRef_List, &Image::setROIRef_List, &Image::addToROIRef_List, &Image::clearROIRef_List);
    // And the optical calibrations.
    expectListOperations(i, &Image::getOpticalCalibration_List, &Image::setOpticalCalibration_List,
                         &Image::addToOpticalCalibration_List, &Image::clearOpticalCalibration_List);
}

// ---------------------------------------------------------------------------------------
// Image: reading XML

TEST(Image, XmlReadingGroupsListsAndKeepsFirstSingles) {
    // Interleaved elements: each list in document order, written back at its place; of two
    // single children the first is read.
    const std::string shuffled =
        "<Image ID=\"Image:1\" Name=\"first\" AcquisitionDate=\"2024-05-06T07:08:09\" Other=\"x\">"
        "<AnnotationRef ID=\"Annotation:1\"/><Pixels ID=\"Pixels:1\"/><Pixels ID=\"Pixels:2\"/>"
        "<ROIRef ID=\"ROI:1\"/><DetectorCalibration/><OpticalCalibration/><SamplePositioningSettings/>"
        "<StageLabel Name=\"A1\"/><ObjectiveSettings/><ObjectiveSettings ID=\"Objective:2\"/><MicroscopeTableSettings/>"
        "<MicroscopeStandSettings/><ImagingEnvironment Temperature=\"37\"/><Description>words</Description><Description/>"
        "<AcquisitionSoftwareRef ID=\"Software:2\"/><FocusStabilizationDeviceRef ID=\"FocusStabilization:1\"/>"
        "<StageInsertRef StageInsertID=\"StageInsert:1\"/><ROIRef ID=\"ROI:2\"/><ExperimenterGroupRef ID=\"ExperimenterGroup:1\"/>"
        "<SampleRef ID=\"Software:1\"/><Unknown/><ExperimenterRef ID=\"Experimenter:1\"/><ExperimentRef ID=\"Experiment:1\"/>"
        "<ExperimentRef ID=\"Experiment:2\"/><InstrumentRef ID=\"Instrument:1\"/><InstrumentRef ID=\"Instrument:2\"/>text"
        "</Image>";
    // The elements are interleaved with duplicates, an unknown element and text.
    Image i;
    // Read without the flag.
    i.fromXmlString(shuffled, false);
    // Written back in the fixed order, equal to kFullImage.
    EXPECT_EQ(i.toXmlString(false), kFullImage);
    // The ROI references keep document order although other elements lie between them.
    EXPECT_EQ(refIds(i.getROIRef_List()), (Strings{"ROI:1", "ROI:2"}));
    // Of the two Pixels children the first is read.
    EXPECT_EQ(i.getPixels()->getID()->get(), "Pixels:1");
    // The written text reads back to itself.
    Image back;
    // The written text reads back without the flag.
    back.fromXmlString(kFullImage, false);
    // And writes back to itself.
    EXPECT_EQ(back.toXmlString(false), kFullImage);
    // Only the identifier and name: the date is reset, every list emptied, the singles kept.
    auto pixels = i.getPixels();
    // The same InstrumentRef object, for the identity check below.
    auto instrument = i.getInstrumentRef();
    // Only ID and Name: the date is reset and every list emptied, while the single children are
    // kept.
    i.fromXmlString("<Image ID=\"Image:2\" Name=\"second\"/>", true);
    // The ID was read.
    EXPECT_EQ(i.getID()->get(), "Image:2");
    // The date was reset, as the element lacks it.
    EXPECT_FALSE(i.hasAcquisitionDate());
    // The five lists checked are all empty.
    EXPECT_TRUE(i.getROIRef_List().empty() && i.getStageLabel_List().empty() && i.getAnnotationRef_List().empty() &&
                i.getImagingEnvironment_List().empty() && i.getDetectorCalibration_List().empty());
    // Pixels is the same object.
    EXPECT_EQ(i.getPixels(), pixels);
    // So is the instrument reference.
    EXPECT_EQ(i.getInstrumentRef(), instrument);
    // The other single children are kept too.
    EXPECT_TRUE(i.hasExperimentRef() && i.hasDescription() && i.hasMicroscopeStandSettings() && i.hasObjectiveSettings());
    // Only the kept single children are written.
    EXPECT_EQ(i.toXmlString(false), kDecl + "<Image ID=\"Image:2\" Name=\"second\">\n"
                                            "  <InstrumentRef ID=\"Instrument:1\" />\n"
                                            "  <ExperimentRef ID=\"Experiment:1\" />\n"
                                            "  <Description />\n"
                                            "  <MicroscopeStandSettings />\n"
                                            "  <ObjectiveSettings />\n"
                                            "  <Pixels ID=\"Pixels:1\" />\n"
                                            "</Image>\n");
    // An empty date is a present, empty text, written back as such.
    i.fromXmlString("<Image AcquisitionDate=\"\"/>", false);
    // An empty date attribute gives a present date.
    EXPECT_TRUE(i.hasAcquisitionDate());
    // The date is the empty text.
    EXPECT_EQ(i.getAcquisitionDate(), "");
    // ID and Name were reset, as the element lacks them.
    EXPECT_FALSE(i.hasID() || i.hasName());
    // Written back as an empty value.
    EXPECT_TRUE(hasText(i.toXmlString(false), "<Image AcquisitionDate=\"\">"));
}

TEST(Image, XmlReadingChecksAndFailures) {
    Image i = fullImage();
    // A missing identifier fails before anything changes; a missing name after the identifier.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromXmlString("<Image Name=\"n\"/>", true); }),
              "Attribut ID in Image is required");
    // A missing ID fails the read before anything changes, so the full image is written as before.
    EXPECT_EQ(i.toXmlString(false), kFullImage);
    // ID is read, then Name is found missing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromXmlString("<Image ID=\"Image:5\"/>", true); }),
              "Attribut Name in Image is required");
    // The ID was read.
    EXPECT_EQ(i.getID()->get(), "Image:5");
    // Name keeps "first".
    EXPECT_EQ(i.getName()->get(), "first");
    // The date comes after Name, so it is kept.
    EXPECT_TRUE(i.hasAcquisitionDate());
    // The ROI list still holds three items, the null one included.
    EXPECT_EQ(i.getROIRef_List().size(), 3u);
    // The identifier's own pattern and the generic one, with the flag only.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromXmlString("<Image ID=\"Pixels:1\" Name=\"n\"/>", true); }),
              "Invalid value Pixels:1 with pattern " + ImageID_Type::getPattern());
    // The ID failing its pattern is left absent.
    EXPECT_FALSE(i.hasID());
    // "Image:" without a suffix fails the pattern too.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromXmlString("<Image ID=\"Image:\" Name=\"n\"/>", true); }),
              "Invalid value Image: with pattern " + ImageID_Type::getPattern());
    // Without the flag any ID text is stored.
    i.fromXmlString("<Image ID=\"Pixels:1\"/>", false);
    // The Pixels identifier is held as the image's ID.
    EXPECT_EQ(i.getID()->get(), "Pixels:1");
    EXPECT_FALSE(i.hasName());  // reset, and absent from the element
    // A nested failure stops the read: lists before it filled, the one being filled keeps
    // what it had appended, later ones keep their former items.
    Image j = fullImage();
    // ROIRef is read, then the StageLabel list fails at its second item.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] {
                  // The label without Name raises, and AnnotationRef comes after the failure.
                  j.fromXmlString("<Image ID=\"Image:1\" Name=\"n\"><ROIRef ID=\"ROI:7\"/><StageLabel Name=\"L\"/><StageLabel/>"
                                  "<AnnotationRef ID=\"Annotation:7\"/></Image>",
                                  true);
              }),
              "Attribut Name in StageLabel is required");
    // The ROI list holds only what this read added.
    EXPECT_EQ(refIds(j.getROIRef_List()), (Strings{"ROI:7"}));
    // The environments, read before the labels, were emptied, as the text had none.
    EXPECT_TRUE(j.getImagingEnvironment_List().empty());
    // The label read before the failing one stays.
    ASSERT_EQ(j.getStageLabel_List().size(), 1u);
    // It is the label named "L".
    EXPECT_EQ(j.getStageLabel_List()[0]->getName(), "L");
    // The sample positioning settings come after the labels, so they keep their one item.
    EXPECT_EQ(j.getSamplePositioningSettings_List().size(), 1u);
    // The annotation references keep their former item.
    EXPECT_EQ(refIds(j.getAnnotationRef_List()), (Strings{"Annotation:1"}));
    // Nested root and parse failures pass through.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { j.fromXmlString("<Image ID=\"Image:1\" Name=\"n\"><InstrumentRef/></Image>", true); }),
              "Attribut ID in InstrumentRef is required");
    // A nested read raises its own failure: "no" is not a boolean text.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { j.fromXmlString("<Image><Pixels Interleaved=\"no\"/></Image>", false); }),
              "no is not a correct boolen value");
}

// ---------------------------------------------------------------------------------------
// Image: reading JSON

TEST(Image, JsonEveryKey) {
    Image i;
    // Every key of the image, with an unknown one that is dropped.
    i.fromJsonString(R"({"ID":"Image:1","Name":"first","AcquisitionDate":"2024-05-06T07:08:09",
        "InstrumentRef":{"ID":"Instrument:1"},"ExperimentRef":{"ID":"Experiment:1"},
        "ExperimenterRef":[{"ID":"Experimenter:1"}],"SampleRef":[{"ID":"Software:1"}],
        "ExperimenterGroupRef":[{"ID":"ExperimenterGroup:1"}],"ROIRef":[{"ID":"ROI:1"},{"ID":"ROI:2"}],
        "StageInsertRef":[{"StageInsertID":"StageInsert:1","ID":"ignored"}],
        "FocusStabilizationDeviceRef":[{"ID":"FocusStabilization:1"}],"AcquisitionSoftwareRef":[{"ID":"Software:2"}],
        "Description":"words","ImagingEnvironment":[{"Temperature":"37"}],"MicroscopeStandSettings":{},
        "MicroscopeTableSettings":[{}],"ObjectiveSettings":{},"StageLabel":[{"Name":"A1"}],
        "SamplePositioningSettings":[{}],"OpticalCalibration":[{}],"DetectorCalibration":[{}],
        "Pixels":{"ID":"Pixels:1"},"AnnotationRef":[{"ID":"Annotation:1"}],"Unknown":[1]})",
                     true);
    // The JSON read gives the same text as the full image.
    EXPECT_EQ(i.toXmlString(false), kFullImage);
    // An empty object keeps the singles and empties the fourteen lists.
    auto pixels = i.getPixels();
    // An empty object read with the flag.
    i.fromJsonString("{}", true);
    // Every list is empty; the attributes and single children remain.
    EXPECT_EQ(i.toXmlString(false), kDecl + "<Image ID=\"Image:1\" Name=\"first\" AcquisitionDate=\"2024-05-06T07:08:09\">\n"
                                            "  <InstrumentRef ID=\"Instrument:1\" />\n"
                                            "  <ExperimentRef ID=\"Experiment:1\" />\n"
                                            "  <Description />\n"
                                            "  <MicroscopeStandSettings />\n"
                                            "  <ObjectiveSettings />\n"
                                            "  <Pixels ID=\"Pixels:1\" />\n"
                                            "</Image>\n");
    // Pixels is the same object.
    EXPECT_EQ(i.getPixels(), pixels);
    // Not an object: the lists are emptied, nothing else changes.
    for (const char* text : {"[1,2]", "5", "\"Image:9\"", "null"}) {
        // A full image for every text.
        Image f = fullImage();
        // Valid JSON that is not an object.
        f.fromJsonString(text, true);
        // The fourteen lists are all emptied.
        EXPECT_TRUE(f.getROIRef_List().empty() && f.getExperimenterRef_List().empty() && f.getSampleRef_List().empty() &&
                    f.getExperimenterGroupRef_List().empty() && f.getStageInsertRef_List().empty() &&
                    f.getFocusStabilizationDeviceRef_List().empty() && f.getAcquisitionSoftwareRef_List().empty() &&
                    f.getImagingEnvironment_List().empty() && f.getMicroscopeTableSettings_List().empty() &&
                    f.getStageLabel_List().empty() && f.getSamplePositioningSettings_List().empty() &&
                    f.getOpticalCalibration_List().empty() && f.getDetectorCalibration_List().empty() &&
                    f.getAnnotationRef_List().empty())
            << text;
        // The ID is kept.
        EXPECT_EQ(f.getID()->get(), "Image:1") << text;
        // The single children and the date are kept.
        EXPECT_TRUE(f.hasPixels() && f.hasInstrumentRef() && f.hasAcquisitionDate()) << text;
    }
    // Null keys keep their members; any non-null description is a new, empty one.
    auto description = i.getDescription();
    // "Instrument" null is a short form left unused; the other null keys keep their members.
    i.fromJsonString(R"({"ID":null,"Name":null,"AcquisitionDate":null,"Pixels":null,"Description":null,"Instrument":null})", true);
    // The ID was kept.
    EXPECT_EQ(i.getID()->get(), "Image:1");
    // The description was kept.
    EXPECT_EQ(i.getDescription(), description);
    // Pixels was kept.
    EXPECT_EQ(i.getPixels(), pixels);
    // A non-null description makes a new, empty one.
    i.fromJsonString(R"({"Description":{"text":"x"}})", true);
    // A new description object.
    EXPECT_NE(i.getDescription(), description);
    // A list given as an object reads its member values in key order; any other value as one.
    i.fromJsonString(R"({"ROIRef":{"b":{"ID":"ROI:2"},"a":{"ID":"ROI:1"}},"StageLabel":3,"AnnotationRef":{"ID":"Annotation:5"}})", true);
    // A JSON object's keys are sorted, so "a" comes before "b" whatever the text's order.
    EXPECT_EQ(refIds(i.getROIRef_List()), (Strings{"ROI:1", "ROI:2"}));
    // The number 3 gives one item.
    ASSERT_EQ(i.getStageLabel_List().size(), 1u);  // an item that is no object: a label without members
    // That item has no Name.
    EXPECT_FALSE(i.getStageLabel_List()[0]->hasName());
    // The object's one member value is a text, not an object, so it gives one reference without an
    // ID.
    EXPECT_EQ(refIds(i.getAnnotationRef_List()), (Strings{"<none>"}));
    // No required member, and identifiers meet only the generic pattern, with the flag.
    Image j;
    // An ID of another kind is kept from JSON.
    j.fromJsonString(R"({"ID":"Pixels:1"})", true);
    // Held as read.
    EXPECT_EQ(j.getID()->get(), "Pixels:1");
    // Name is not required in JSON.
    EXPECT_FALSE(j.hasName());
    // A text without a colon fails the generic pattern with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { j.fromJsonString(R"({"ID":"Image"})", true); }),
              "Invalid LSID_Type value Image with pattern " + LSID_Type::getPattern());
    // The rejected ID left the former one.
    EXPECT_EQ(j.getID()->get(), "Pixels:1");
    // Truncated JSON fails to parse.
    EXPECT_TRUE(startsWith(messageOf<MerivantOVKException>([&] { j.fromJsonString("{\"ID\":", true); }),
                           "Failed to parse JSON in Image: "));
}

TEST(Image, JsonShortForms) {
    struct Case {
        // The short-form key, its JSON value, a function to read the ids back, and the expected
        // ids.
        const char* key;
        std::string given;
        std::function<Strings(const Image&)> ids;
        Strings expected;
    };
    // A short form keeps the text after its first "/" and adds the kind's prefix. Without "/" the
    // whole text is used, and "na" is skipped.
    const Case cases[] = {
        {"Instrument", R"("lab/scope/1")", [](const Image& i) { return Strings{i.getInstrumentRef()->getID()->get()}; },
         {"Instrument:scope/1"}},
        {"Instrument", R"("scope")", [](const Image& i) { return Strings{i.getInstrumentRef()->getID()->get()}; },
         {"Instrument:scope"}},
        {"Experiment", R"("x/E")", [](const Image& i) { return Strings{i.getExperimentRef()->getID()->get()}; },
         {"Experiment:E"}},
        {"Experimenter", R"(["na","a/b","c"])", [](const Image& i) { return refIds(i.getExperimenterRef_List()); },
         {"Experimenter:b", "Experimenter:c"}},
        {"Experimenter", R"("solo")", [](const Image& i) { return refIds(i.getExperimenterRef_List()); }, {"Experimenter:solo"}},
        {"Sample", R"(["s/1"])", [](const Image& i) { return refIds(i.getSampleRef_List()); }, {"Software:1"}},
        {"ExperimenterGroup", R"(["g"])", [](const Image& i) { return refIds(i.getExperimenterGroupRef_List()); },
         {"ExperimenterGroup:g"}},
        {"ROI", R"(["r/1","r/2"])", [](const Image& i) { return refIds(i.getROIRef_List()); }, {"ROI:1", "ROI:2"}},
        {"StageInsert", R"(["i/7"])",
         [](const Image& i) {
             // Stage insert references hold their identifier under StageInsertID.
             Strings out;
             // getStageInsertID, not getID.
             for (const auto& r : i.getStageInsertRef_List()) out.push_back(r->getStageInsertID()->get());
             // The ids in list order.
             return out;
         },
         {"StageInsert:7"}},
        {"FocusStabilizationDevice", R"(["f/1"])", [](const Image& i) { return refIds(i.getFocusStabilizationDeviceRef_List()); },
         {"FocusStabilization:1"}},
        {"AcquisitionSoftware", R"(["sw/2"])", [](const Image& i) { return refIds(i.getAcquisitionSoftwareRef_List()); },
         {"Software:2"}},
        {"Annotation", R"(["na","n/A"])", [](const Image& i) { return refIds(i.getAnnotationRef_List()); }, {"Annotation:A"}},
    };
    // Each short form is read into a fresh image.
    for (const Case& c : cases) {
        // The trace names the key and value.
        SCOPED_TRACE(std::string(c.key) + " " + c.given);
        Image i;
        // The value is read with the flag.
        i.fromJsonString(std::string("{\"") + c.key + "\":" + c.given + "}", true);
        // The ids come out as expected.
        EXPECT_EQ(c.ids(i), c.expected);
    }
    // "na" leaves a single reference as it was; the ordinary key replaces the short form.
    Image i;
    // An existing instrument reference.
    auto instrument = ref<InstrumentRef, InstrumentID_Type>("Instrument:0");
    i.setInstrumentRef(instrument, true);
    // "na" leaves it as it was.
    i.fromJsonString(R"({"Instrument":"na"})", true);
    // The same object is kept.
    EXPECT_EQ(i.getInstrumentRef(), instrument);
    // Both keys are given; the ordinary key is applied after the short form.
    i.fromJsonString(R"({"Instrument":"a/b","InstrumentRef":{"ID":"Instrument:full"}})", true);
    // The full reference wins.
    EXPECT_EQ(i.getInstrumentRef()->getID()->get(), "Instrument:full");
    // Short-form items come first, then the ordinary ones.
    i.fromJsonString(R"({"Experimenter":["na","x/short"],"ExperimenterRef":[{"ID":"Experimenter:full"}],
                         "StageInsert":["s"],"StageInsertRef":[{"StageInsertID":"StageInsert:full"}]})",
                     true);
    // The short-form item comes before the ordinary one; "na" was skipped.
    EXPECT_EQ(refIds(i.getExperimenterRef_List()), (Strings{"Experimenter:short", "Experimenter:full"}));
    // Two stage insert references, one from each key.
    ASSERT_EQ(i.getStageInsertRef_List().size(), 2u);
    // The second one is the ordinary one.
    EXPECT_EQ(i.getStageInsertRef_List()[1]->getStageInsertID()->get(), "StageInsert:full");
    // A text that ends in its first "/" gives a bare prefix: rejected by the generic pattern
    // with the flag, stored without it.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromJsonString(R"({"Instrument":"lab/"})", true); }),
              "Invalid LSID_Type value Instrument: with pattern " + LSID_Type::getPattern());
    // The rejected bare prefix left the former reference.
    EXPECT_EQ(i.getInstrumentRef()->getID()->get(), "Instrument:full");
    // Without the flag the bare prefix is stored.
    i.fromJsonString(R"({"Instrument":"lab/"})", false);
    // The ID is the prefix alone.
    EXPECT_EQ(i.getInstrumentRef()->getID()->get(), "Instrument:");
    // Short forms are texts only.
    EXPECT_EQ(typeError([&] { i.fromJsonString(R"({"Experimenter":5})", true); }), kStringError + "number");
    // A short form given as an object raises a string type error.
    EXPECT_EQ(typeError([&] { i.fromJsonString(R"({"Instrument":{"ID":"Instrument:1"}})", true); }), kStringError + "object");
    // A date given as a number raises a string type error.
    EXPECT_EQ(typeError([&] { i.fromJsonString(R"({"AcquisitionDate":20240506})", true); }), kStringError + "number");
}

TEST(Image, JsonFailuresStopTheRead) {
    // A full image, so the failure can show which members were read.
    Image i = fullImage();
    EXPECT_EQ(typeError([&] {
                  // Name and ROIRef are read, the environments emptied, and the second
                  // StageLabel's numeric Name raises; Pixels and AnnotationRef are not reached.
                  i.fromJsonString(R"({"Name":"second","ROIRef":[{"ID":"ROI:7"}],"StageLabel":[{"Name":"L"},{"Name":5}],
                                       "Pixels":{"ID":"Pixels:9"},"AnnotationRef":[]})",
                                   true);
              }),
              kStringError + "number");
    // Name was read.
    EXPECT_EQ(i.getName()->get(), "second");
    // The ROI list was replaced by this read.
    EXPECT_EQ(refIds(i.getROIRef_List()), (Strings{"ROI:7"}));
    // The environments were emptied before the labels.
    EXPECT_TRUE(i.getImagingEnvironment_List().empty());  // its turn came before: emptied
    // The label read before the failing one stays.
    ASSERT_EQ(i.getStageLabel_List().size(), 1u);
    // It is named "L".
    EXPECT_EQ(i.getStageLabel_List()[0]->getName(), "L");
    // The sample positioning settings keep their one item.
    EXPECT_EQ(i.getSamplePositioningSettings_List().size(), 1u);  // its turn had not come
    // Pixels keeps its former ID, since its turn had not come.
    EXPECT_EQ(i.getPixels()->getID()->get(), "Pixels:1");
    // The annotation references keep their item.
    EXPECT_EQ(refIds(i.getAnnotationRef_List()), (Strings{"Annotation:1"}));
    // The nested readers' own errors pass through.
    EXPECT_EQ(typeError([&] { i.fromJsonString(R"({"Pixels":{"Interleaved":"yes"}})", true); }), kBooleanError + "string");
    // The nested Pixels reader checks the pixel type with the flag.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { i.fromJsonString(R"({"Pixels":{"PixelType":"int64"}})", true); }),
              "Invalid PixelType_Type value: int64");
}
