// What a written document loses when it is read back, by the format's documented behaviour:
// every other member reads back to itself.
#include "TestSupport.h"

#include <merivant/ovk/Arc.h>
#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/Laser.h>
#include <merivant/ovk/LightSourceID_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/Plate.h>
#include <merivant/ovk/ROI_Choice.h>

#include <stdexcept>

using namespace Merivant::OVK;

namespace {

Map_Type::InlineM readBack(const std::string& xml) {
    Map_Type::InlineM back;
    back.fromXmlString(xml, false);
    return back;
}

}  // namespace

// The text content of the element written is written as it is, so its carriage returns come
// back as line feeds; in an attribute value they are written as references and kept.
TEST(Losses, CarriageReturnInTextContentComesBackAsLineFeed) {
    Map_Type::InlineM m;
    m.setK("a\rb", false);
    m.set("x\ry\r\nz", false);
    const std::string xml = m.toXmlString(false);
    EXPECT_EQ(xml, ovktest::kDecl + "<M K=\"a&#13;b\">x\ry\r\nz</M>\n");
    const Map_Type::InlineM back = readBack(xml);
    EXPECT_EQ(back.getK(), "a\rb");
    EXPECT_EQ(back.get(), "x\ny\nz");
}

// A text of white space only (a blank from a CDATA section, for instance) is written, and the
// reader drops it.
TEST(Losses, WhiteSpaceOnlyTextIsDroppedOnReading) {
    const Map_Type::InlineM fromCData = readBack("<M K=\"k\"><![CDATA[ \t ]]></M>");
    EXPECT_EQ(fromCData.get(), " \t ");
    const std::string xml = fromCData.toXmlString(false);
    EXPECT_EQ(xml, ovktest::kDecl + "<M K=\"k\"> \t </M>\n");
    EXPECT_EQ(readBack(xml).get(), "");
}

// A float that rounds to a subnormal number is written in six significant digits, which the
// text conversion reports as out of range: the written document does not read back.
TEST(Losses, SubnormalFloatDoesNotReadBack) {
    Plate plate;
    plate.fromJsonString(R"({"WellOriginX":1e-45})", false);
    const std::string xml = plate.toXmlString(false);
    EXPECT_EQ(xml, ovktest::kDecl + "<Plate WellOriginX=\"1.4013e-45\" />\n");
    Plate back;
    EXPECT_EQ(ovktest::messageOf<std::out_of_range>([&] { back.fromXmlString(xml, false); }), "stof");
    plate.fromJsonString(R"({"WellOriginX":1.2e-38})", false);  // the smallest normal floats read back
    back.fromXmlString(plate.toXmlString(false), false);
    EXPECT_FLOAT_EQ(back.getWellOriginX(), 1.2e-38f);
}

// A group list is written in the order it holds and read back class by class, in the group's
// reading order.
TEST(Losses, GroupListComesBackInClassOrder) {
    auto device = [](auto d, const std::string& id) {
        auto v = std::make_shared<LightSourceID_Type>();
        v->set(id, true);
        d->setID(v, true);
        return d;
    };
    Instrument instrument;
    instrument.addToLightSourceGroup_List(device(std::make_shared<Arc>(), "LightSource:1"), false);
    instrument.addToLightSourceGroup_List(device(std::make_shared<Laser>(), "LightSource:2"), false);
    instrument.addToLightSourceGroup_List(device(std::make_shared<Arc>(), "LightSource:3"), false);
    const std::string xml = instrument.toXmlString(false);
    EXPECT_LT(xml.find("<Arc ID=\"LightSource:1\""), xml.find("<Laser ID=\"LightSource:2\""));
    Instrument back;
    back.fromXmlString(xml, false);
    std::vector<std::string> order;
    for (const auto& d : back.getLightSourceGroup_List()) order.push_back(d->getTypeName() + " " + d->getID()->get());
    EXPECT_EQ(order, (std::vector<std::string>{"Laser LightSource:2", "Arc LightSource:1", "Arc LightSource:3"}));
    EXPECT_NE(back.toXmlString(false), xml);
}

// A choice that holds nothing writes an empty text of its own, which holds no element to read.
TEST(Losses, EmptyChoiceDoesNotReadBack) {
    ROI_Choice empty;
    empty.fromJsonString("{}", false);
    EXPECT_EQ(empty.toXmlString(true), "");
    ROI_Choice back;
    EXPECT_EQ(ovktest::messageOf<MerivantOVKException>([&] { back.fromXmlString(empty.toXmlString(false), false); }),
              "Failed to parse XML in ROI_Choice: No document element found");
}
