// Regions of interest: the shape base and its kinds, the union of shapes (a group list read
// back kind by kind), the ROI's choice read from all its children, and the description.
#include "TestSupport.h"

#include <merivant/ovk/AffineTransform_Type.h>
#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/AnnotationRef.h>
#include <merivant/ovk/BinData.h>
#include <merivant/ovk/Ellipse.h>
#include <merivant/ovk/FontFamily_Type.h>
#include <merivant/ovk/Label.h>
#include <merivant/ovk/Line.h>
#include <merivant/ovk/Marker_Type.h>
#include <merivant/ovk/Mask.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Point.h>
#include <merivant/ovk/Polygon.h>
#include <merivant/ovk/Polyline.h>
#include <merivant/ovk/ROI.h>
#include <merivant/ovk/ROIID_Type.h>
#include <merivant/ovk/ROI_Choice.h>
#include <merivant/ovk/Rectangle.h>
#include <merivant/ovk/ShapeID_Type.h>
#include <merivant/ovk/Shape_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>

#include <nlohmann/json.hpp>

using namespace Merivant::OVK;
using ovktest::kDecl;
using ovktest::messageOf;
using ovktest::typeNames;
using ovktest::value;

namespace {

// Builds a Point that passes the validating write: the base's ID plus the Point's required X and
// Y. Y is fixed at 1, so point("Shape:1", 5) is written as ID="Shape:1" X="5" Y="1". Every setter
// runs with the flag on, so a malformed id throws here rather than in the test body.
std::shared_ptr<Point> point(const std::string& id, float x) {
    auto p = std::make_shared<Point>();
    p->setID(value<ShapeID_Type>(id), true);
    p->setX(x, true);
    p->setY(1, true);
    return p;
}

// Builds a Rectangle with every required attribute set: ID, X=0, Y=0, Width=4 and Height=3. The
// union test expects exactly these numbers in the written text.
std::shared_ptr<Rectangle> rectangle(const std::string& id) {
    auto r = std::make_shared<Rectangle>();
    r->setID(value<ShapeID_Type>(id), true);
    r->setX(0, true);
    r->setY(0, true);
    r->setWidth(4, true);
    r->setHeight(3, true);
    return r;
}

// Turns each union item into "<type name> <id>" so that one comparison checks both the kind and
// the order of the items read back. Use it only on lists whose items all hold an ID.
std::vector<std::string> shapeIds(const ROI_Choice::InlineUnion& u) {
    std::vector<std::string> ids;
    for (const auto& s : u.getShapeGroup_List()) ids.push_back(s->getTypeName() + " " + s->getID()->get());
    return ids;
}

}  // namespace

// Shows in what order a kind's validating write checks the base and the kind, which attributes
// come first in the text, and that every read checks the fill rule whatever the flag.
TEST(Shapes, ExactXmlOfTheBaseThroughAKind) {
    Point p;
    // With nothing set, the first failure is the base's ID, and the message names the base class
    // "Shape" rather than "Point". The base's checks therefore run before the kind's own.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut ID in Shape is required");
    p.setID(value<ShapeID_Type>("Shape:1"), true);
    // Once the ID is present, the next failure is the Point's own X, this time named "Point".
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }), "Attribut X in Point is required");
    // The float is written with six significant digits, so 0.1234567 becomes "0.123457". The
    // read-back at the end compares with 0.123457f, not with the value set here.
    p.setX(0.1234567f, true);
    p.setY(2, true);
    p.setFillRule("evenodd", false);  // stored without the check ...
    p.setLocked(true, true);
    // 1234567 has seven significant digits, one more than the writer keeps, so it is written in
    // exponent form as "1.23457e+06".
    p.setStrokeWidth(1234567, true);
    auto t = std::make_shared<AffineTransform_Type>();
    t->setA00(1, true);
    t->setA11(1, true);
    // Only A00 and A11 are set. The transform is a shared object, so later changes through t are
    // seen by p without setting it again.
    p.setTransform(t, true);
    auto ref = std::make_shared<AnnotationRef>();
    ref->setID(value<AnnotationID_Type>("Annotation:1"), true);
    // With the transform and an annotation reference attached, the text gets two child elements,
    // written in that order after the attributes.
    p.addToAnnotationRef_List(ref, true);
    // The transform checks its own coefficients.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.toXmlString(true); }),
              "Attribut A10 in AffineTransform is required");
    // FillRule and StrokeWidth come before Locked and ID in the attribute order, whichever order
    // they were set in. Both expected texts below share this prefix.
    const std::string attrs = "FillRule=\"evenodd\" StrokeWidth=\"1.23457e+06\" ";
    // Without the flag, no unit defaults are added and the incomplete transform is written as it
    // is. The transform appears under the element name "Transform", followed by the annotation
    // reference.
    EXPECT_EQ(p.toXmlString(false), kDecl + "<Point " + attrs + "Locked=\"true\" ID=\"Shape:1\" X=\"0.123457\" Y=\"2\">\n"
                                        "  <Transform A00=\"1\" A11=\"1\" />\n  <AnnotationRef ID=\"Annotation:1\" />\n</Point>\n");
    // Sets the four missing coefficients to 0 through member-function pointers, so the validating
    // write below passes the transform's own check.
    for (auto set : {&AffineTransform_Type::setA10, &AffineTransform_Type::setA01, &AffineTransform_Type::setA02,
                     &AffineTransform_Type::setA12})
        ((*t).*set)(0, true);
    // The units default in their places, ahead of the identifier; the transform is renamed.
    EXPECT_EQ(p.toXmlString(true), kDecl + "<Point " + attrs +
                                       "StrokeWidthUnit=\"Pixel\" FontSizeUnit=\"pt\" Locked=\"true\" ID=\"Shape:1\" X=\"0.123457\" "
                                       "Y=\"2\">\n  <Transform A00=\"1\" A10=\"0\" A01=\"0\" A11=\"1\" A02=\"0\" A12=\"0\" />\n"
                                       "  <AnnotationRef ID=\"Annotation:1\" />\n</Point>\n");
    // ... but every read checks it, whatever the flag.
    Point back;
    // The unvalidated text holds FillRule="evenodd", and reading it fails even with the flag off.
    // The message names Shape_Type's enumeration rather than a separate fill-rule type.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { back.fromXmlString(p.toXmlString(false), false); }),
              "Invalid Shape_Type value: evenodd");
    // The validating setter refuses "Serif" with the same Shape_Type message and leaves the font
    // family unset, as the next check shows.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.setFontFamily("Serif", true); }),
              "Invalid Shape_Type value: Serif");
    EXPECT_FALSE(p.hasFontFamily());
    // "EvenOdd" is an accepted spelling. With it, the validated text reads back under the flag.
    p.setFillRule("EvenOdd", true);
    // The validated text carries StrokeWidthUnit="Pixel". A read stores it, so the unit is present
    // afterwards, not just filled in on write.
    back.fromXmlString(p.toXmlString(true), true);
    EXPECT_EQ(back.getStrokeWidthUnit()->get(), "Pixel");
    EXPECT_EQ(back.getTransform()->getA11(), 1.f);
    EXPECT_EQ(back.getTransform()->getA10(), 0.f);
    // X reads back as the six-digit text, so it equals 0.123457f and no longer the 0.1234567f that
    // was set.
    EXPECT_EQ(back.getX(), 0.123457f);
}

// Each concrete kind: its XML root name and the message of its first missing required attribute
// once the base's ID is set.
TEST(Shapes, EveryKindChecksItsOwnAttributesAfterTheBase) {
    // One table row: the shape, held through the base pointer, its expected root name, and the
    // first error a validating write gives after the ID.
    struct Row {
        std::shared_ptr<Shape_Type> shape;
        std::string root, firstMissing;
    };
    const std::vector<Row> rows = {
        {std::make_shared<Rectangle>(), "Rectangle", "Attribut X in Rectangle is required"},
        {std::make_shared<Mask>(), "Mask", "Attribut X in Mask is required"},
        {std::make_shared<Polygon>(), "Polygon", "Attribut Points in Polygon is required"},
        {std::make_shared<Line>(), "Line", "Attribut X1 in Line is required"},
        {std::make_shared<Ellipse>(), "Ellipse", "Attribut X in Ellipse is required"},
        {std::make_shared<Point>(), "Point", "Attribut X in Point is required"},
        {std::make_shared<Polyline>(), "Polyline", "Attribut Points in Polyline is required"},
        {std::make_shared<Label>(), "Label", "Attribut X in Label is required"},
    };
    // The base lists the eight kinds as its children, in the same order as the table rows.
    EXPECT_EQ(typeNames(Shape_Type().getChildren()),
              (std::vector<std::string>{"Rectangle", "Mask", "Polygon", "Line", "Ellipse", "Point", "Polyline", "Label"}));
    // Each row is checked through the Shape_Type pointer, so the calls show which operations reach
    // the kind and which stay with the base.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        // getXMLName reaches the kind through the base pointer and gives "Rectangle", "Mask" and
        // so on.
        EXPECT_EQ(row.shape->getXMLName(), row.root);
        row.shape->setID(value<ShapeID_Type>("Shape:0"), true);
        // Writing goes through the kind's own writer: operations are not virtual.
        const std::string text = row.shape->toXmlString(false);
        // The text still has the root "Shape" and holds only the base's ID, whatever the kind. No
        // kind-specific attribute or default appears.
        EXPECT_EQ(text, kDecl + "<Shape ID=\"Shape:0\" />\n");
        // getOVKType through the base pointer gives the kind's type. The factory therefore builds
        // a fresh object of the same kind, whose first sub-element is the transform.
        auto fresh = OVKUtils::createElementFromType(row.shape->getOVKType());
        EXPECT_EQ(fresh->getTypeName(), row.root);
        EXPECT_EQ(typeNames(fresh->getSubElements()).front(), "AffineTransform_Type");
    }
    Rectangle r;
    r.setID(value<ShapeID_Type>("Shape:0"), true);
    // Called on a Rectangle object directly, the validating write reaches the kind's own check and
    // stops at X, the first table row's message.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { r.toXmlString(true); }), rows[0].firstMissing);
    // The element gives X, Y and Height but no Width. Width is checked before Height, so the read
    // fails there after X and Y were assigned.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { r.fromXmlString("<Rectangle ID=\"Shape:0\" X=\"1\" Y=\"2\" Height=\"3\"/>", true); }),
              "Attribut Width in Rectangle is required");
    EXPECT_EQ(r.getY(), 2.f);  // read before the failure
    Line l;
    // "Arrow" is an allowed Marker_Type value, so this validated read succeeds.
    l.fromXmlString("<Line ID=\"Shape:1\" X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\" MarkerEnd=\"Arrow\"/>", true);
    EXPECT_EQ(l.getMarkerEnd()->get(), "Arrow");
    // Only the case differs, and "arrow" is refused. The enumeration compares exact text.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.fromXmlString("<Line ID=\"Shape:1\" X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\" MarkerStart=\"arrow\"/>", true); }),
              "Invalid Marker_Type value: arrow");
    EXPECT_FALSE(l.hasMarkerStart());  // reset before its check
    EXPECT_TRUE(l.hasMarkerEnd());     // not reached
    Mask m;
    // In JSON a boolean Width converts to the number 1, and any BinData value, here the number 5,
    // still leaves a BinData member present.
    m.fromJsonString(R"({"X":3,"Width":true,"BinData":5})", true);
    EXPECT_EQ(m.getWidth(), 1.f);
    EXPECT_TRUE(m.hasBinData());
    // A Mask adds BinData after the base's two sub-elements, the transform and the annotation
    // reference.
    EXPECT_EQ(typeNames(m.getSubElements()), (std::vector<std::string>{"AffineTransform_Type", "AnnotationRef", "BinData"}));
    // An X without digits reaches std::stof, which throws std::invalid_argument with the message
    // "stof" even with the flag off.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { m.fromXmlString("<Mask X=\"px\"/>", false); }), "stof");
}

// The standalone transform: its required coefficients, its written root name, and how it reads XML
// under any root and JSON values of other types.
TEST(Shapes, AffineTransformReadsAnyRootColumnByColumn) {
    AffineTransform_Type t;
    t.setA00(1, true);
    t.setA10(0, true);
    // The coefficients are checked in the order A00, A10, A01, A11, A02, A12. With the first two
    // set, A01 is the first one missing.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.toXmlString(true); }),
              "Attribut A01 in AffineTransform is required");
    t.setA01(0, true);
    t.setA11(1, true);
    t.setA02(0, true);
    t.setA12(0, true);
    // Written on its own, the root is "AffineTransform". Inside a shape the same object is written
    // as "Transform".
    EXPECT_EQ(t.toXmlString(true), kDecl + "<AffineTransform A00=\"1\" A10=\"0\" A01=\"0\" A11=\"1\" A02=\"0\" A12=\"0\" />\n");
    // The root "Transform" is accepted. A00, A10 and A01 are read, then the missing A11 stops the
    // read before A02, so A02 keeps its earlier 0.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { t.fromXmlString("<Transform A00=\"2\" A10=\"2\" A01=\"2\" A02=\"5\"/>", true); }),
              "Attribut A11 in AffineTransform is required");
    EXPECT_EQ(t.getA01(), 2.f);
    EXPECT_EQ(t.getA02(), 0.f);  // not reached
    // Without the flag the root name is not checked, and A00 becomes absent. "2.5e0px" gives 2.5
    // because the number conversion stops at the first character it cannot use.
    t.fromXmlString("<Anything A12=\"2.5e0px\"/>", false);
    EXPECT_FALSE(t.hasA00());
    EXPECT_EQ(t.getA12(), 2.5f);
    // A JSON boolean true converts to the coefficient 1.
    t.fromJsonString(R"({"A00":true})", true);
    EXPECT_EQ(t.getA00(), 1.f);
    // A string where a number is expected raises nlohmann's type_error, whatever the flag.
    EXPECT_THROW(t.fromJsonString(R"({"A10":"1"})", false), nlohmann::json::type_error);
}

// The base's JSON reading through a Polygon: nested transform, annotation short forms and
// non-object input.
TEST(Shapes, JsonOfTheBase) {
    Polygon p;
    // "Annotation" is a short form. "na" adds nothing, and "x/y/z" keeps the text after the first
    // "/", giving "Annotation:y/z". These items come before the AnnotationRef items.
    p.fromJsonString(R"({"ID":"Shape:4","FillColor":-1,"Locked":false,"Points":"0,0 1,1","Transform":{"A02":7},
                         "Annotation":["na","x/y/z"],"AnnotationRef":[{"ID":"Annotation:7"}]})",
                     true);
    EXPECT_EQ(p.getPoints(), "0,0 1,1");
    // The Transform object is read into a new AffineTransform with only A02 set.
    EXPECT_EQ(p.getTransform()->getA02(), 7.f);
    ASSERT_EQ(p.getAnnotationRef_List().size(), 2u);
    EXPECT_EQ(p.getAnnotationRef_List()[0]->getID()->get(), "Annotation:y/z");
    EXPECT_EQ(p.getAnnotationRef_List()[1]->getID()->get(), "Annotation:7");
    p.fromJsonString("null", false);  // nothing, not even the base
    EXPECT_EQ(p.getAnnotationRef_List().size(), 2u);
    p.fromJsonString("[1]", false);  // the base empties its list and reads nothing else
    EXPECT_TRUE(p.getAnnotationRef_List().empty());
    // The non-object input only emptied the base's list; the Polygon's own Points are untouched.
    EXPECT_EQ(p.getPoints(), "0,0 1,1");
    // FontStyle values are capitalised, so "bold" is refused even with the flag off, again under
    // Shape_Type's name.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { p.fromJsonString(R"({"FontStyle":"bold"})", false); }),
              "Invalid Shape_Type value: bold");
    // A number for the boolean Locked and a number for the text Points both raise nlohmann type
    // errors.
    EXPECT_THROW(p.fromJsonString(R"({"Locked":1})", false), nlohmann::json::type_error);
    EXPECT_THROW(p.fromJsonString(R"({"Points":5})", false), nlohmann::json::type_error);
}

// The allowed values come out sorted by byte value: "cursive" before "serif", and "Bold" before
// "BoldItalic" because a prefix sorts first.
TEST(Shapes, EnumerationsIterateInByteOrder) {
    EXPECT_EQ(std::vector<std::string>(FontFamily_Type::getAllowedValues().begin(), FontFamily_Type::getAllowedValues().end()),
              (std::vector<std::string>{"cursive", "fantasy", "monospace", "sans-serif", "serif"}));
    EXPECT_EQ(std::vector<std::string>(Shape_Type::getFontStyleAllowedValues().begin(), Shape_Type::getFontStyleAllowedValues().end()),
              (std::vector<std::string>{"Bold", "BoldItalic", "Italic", "Normal"}));
    // Text is free text, so it has no allowed values to check against.
    EXPECT_TRUE(Shape_Type::getTextAllowedValues().empty());
    Marker_Type m;
    // The trailing space makes "Arrow " a different value, so it is refused; no trimming happens.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { m.set("Arrow ", true); }), "Invalid Marker_Type value: Arrow ");
    m.set("Arrow", true);
    // A simple type's XML text is the bare value, with no declaration and no element.
    EXPECT_EQ(m.toXmlString(true), "Arrow");
}

// Writing a union of mixed kinds, reading it back from XML grouped by kind, and reading it from
// JSON.
TEST(Union, WritesTheKindsAndReadsThemBackByKind) {
    auto u = std::make_shared<ROI_Choice::InlineUnion>();
    auto plain = std::make_shared<Shape_Type>();
    plain->setID(value<ShapeID_Type>("Shape:9"), true);
    // The list mixes two points, a plain base object, a rectangle and an empty pointer, in that
    // order.
    u->setShapeGroup_List({point("Shape:1", 5), plain, rectangle("Shape:2"), nullptr, point("Shape:3", 6)}, true);
    // In list order, each under its own element; the plain base and the empty pointer are left out.
    const std::string text = u->toXmlString(false);
    EXPECT_EQ(text, kDecl +
                        "<Union>\n  <Point ID=\"Shape:1\" X=\"5\" Y=\"1\" />\n"
                        "  <Rectangle ID=\"Shape:2\" X=\"0\" Y=\"0\" Width=\"4\" Height=\"3\" />\n"
                        "  <Point ID=\"Shape:3\" X=\"6\" Y=\"1\" />\n</Union>\n");
    ROI_Choice::InlineUnion back;
    // Reading gives the rectangle before both points, each kind in document order. List order is
    // therefore not kept across kinds.
    back.fromXmlString(text, true);
    EXPECT_EQ(shapeIds(back), (std::vector<std::string>{"Rectangle Shape:2", "Point Shape:1", "Point Shape:3"}));
    // A wrong root throws MerivantOVKException naming ROI_Choice::Union and the root found. The
    // list read before stays as it was.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<Shapes/>", true); }),
              "Failed to parse XML in ROI_Choice::Union: root element should be Union but is Shapes");
    EXPECT_EQ(back.getShapeGroup_List().size(), 3u);  // left as it was
    // From JSON every item is a plain base object, which is not written back.
    back.fromJsonString(R"({"ShapeGroup":[{"ID":"Shape:5","X":1}]})", true);
    ASSERT_EQ(back.getShapeGroup_List().size(), 1u);
    // With X present, the JSON item is still created as the plain base Shape_Type, not as a Point.
    EXPECT_EQ(back.getShapeGroup_List()[0]->getTypeName(), "Shape_Type");
    // Plain base items are skipped on write, so the union is written empty and self-closing.
    EXPECT_EQ(back.toXmlString(true), kDecl + "<Union />\n");
    // A JSON value that is not an object empties the list.
    back.fromJsonString("7", true);
    EXPECT_TRUE(back.getShapeGroup_List().empty());
    // The union reports the base Shape_Type as its only sub-element type, not the eight kinds.
    EXPECT_EQ(typeNames(back.getSubElements()), (std::vector<std::string>{"Shape_Type"}));
}

// The choice between alternatives: when reading a Union succeeds, when it is dropped without
// error, and which failures pass through.
TEST(Union, TheChoiceFiltersTheUnionsFailures) {
    ROI_Choice c;
    // A choice without an alternative writes an empty string, with no declaration.
    EXPECT_EQ(c.toXmlString(true), "");
    EXPECT_FALSE(c.isUnion());
    EXPECT_EQ(c.asUnion(), nullptr);
    // Another first element, or a failure that is not a validation failure: no alternative.
    c.fromXmlString("<AnnotationRef/><Union/>", true);
    EXPECT_FALSE(c.isUnion());
    // Locked="yes" raises nothing here and leaves the choice without an alternative.
    c.fromXmlString("<Union><Point Locked=\"yes\"/></Union>", false);
    EXPECT_FALSE(c.isUnion());
    // A missing required Y is a validation failure, and it passes through the choice unchanged.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { c.fromXmlString("<Union><Point ID=\"Shape:1\" X=\"1\"/></Union>", true); }),
              "Attribut Y in Point is required");
    // X="x" escapes the choice as std::invalid_argument from the number conversion, and the choice
    // still has no alternative afterwards.
    EXPECT_THROW(c.fromXmlString("<Union><Point X=\"x\"/></Union>", false), std::invalid_argument);
    EXPECT_FALSE(c.isUnion());
    // Text without any element is refused, with the message naming ROI_Choice.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { c.fromXmlString("text only", true); }),
              "Failed to parse XML in ROI_Choice: No document element found");
    // The comment before the Union and the sibling after it are ignored. Without the flag, a Label
    // without ID is accepted.
    c.fromXmlString("<!-- first --><Union><Label X=\"1\" Y=\"2\"/></Union><Ignored/>", false);
    ASSERT_TRUE(c.isUnion());
    EXPECT_EQ(c.asUnion()->getShapeGroup_List().size(), 1u);
    // The choice's text is the union's own text, declaration included.
    EXPECT_EQ(c.toXmlString(false), kDecl + "<Union>\n  <Label X=\"1\" Y=\"2\" />\n</Union>\n");
    c.fromJsonString(R"({"Union":{}})", true);  // parsed only
    // Still the union from the XML read above, because the JSON object was only parsed.
    EXPECT_TRUE(c.isUnion());
    // Malformed JSON raises MerivantOVKException.
    EXPECT_THROW(c.fromJsonString("{", true), MerivantOVKException);
}

// The ROI's XML: child order on write, how each child is read back, and which members survive a
// failed or child-less read.
TEST(Roi, WritesTheUnionFirstAndReadsItLast) {
    ROI roi;
    // A validating write first requires the ROI's ID.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { roi.toXmlString(true); }), "Attribut ID in ROI is required");
    roi.setID(value<ROIID_Type>("ROI:1"), true);
    // In the attribute, "<" is escaped as "&lt;" while ">" is written as it is.
    roi.setName("cell <1>", true);
    auto choice = std::make_shared<ROI_Choice>();
    auto u = std::make_shared<ROI_Choice::InlineUnion>();
    u->addToShapeGroup_List(point("Shape:1", 5), true);
    choice->setUnion(u, true);
    roi.setroi_choice(choice, true);
    for (const char* id : {"Annotation:1", "Annotation:2"}) {
        auto r = std::make_shared<AnnotationRef>();
        r->setID(value<AnnotationID_Type>(id), true);
        roi.addToAnnotationRef_List(r, true);
    }
    auto d = std::make_shared<ROI::InlineDescription>();
    // An empty description is still a present member and is written in the short form
    // "<Description />".
    d->set("", true);
    roi.setDescription(d, true);
    // The validating write puts the union first, then the references, then the description. The
    // nested Point gets its unit defaults because the flag reaches it.
    const std::string text = roi.toXmlString(true);
    EXPECT_EQ(text, kDecl +
                        "<ROI ID=\"ROI:1\" Name=\"cell &lt;1>\">\n  <Union>\n"
                        "    <Point StrokeWidthUnit=\"Pixel\" FontSizeUnit=\"pt\" ID=\"Shape:1\" X=\"5\" Y=\"1\" />\n  </Union>\n"
                        "  <AnnotationRef ID=\"Annotation:1\" />\n  <AnnotationRef ID=\"Annotation:2\" />\n"
                        "  <Description />\n</ROI>\n");
    ROI back;
    // The validated text reads back fully: name unescaped, both references, the empty description
    // and the union's single point.
    back.fromXmlString(text, true);
    EXPECT_EQ(back.getName(), "cell <1>");
    EXPECT_EQ(back.getAnnotationRef_List().size(), 2u);
    EXPECT_EQ(back.getDescription()->get(), "");
    ASSERT_TRUE(back.getroi_choice()->isUnion());
    EXPECT_EQ(shapeIds(*back.getroi_choice()->asUnion()), (std::vector<std::string>{"Point Shape:1"}));

    // A union that is not the first child: read as a choice without alternative, silently.
    back.fromXmlString("<ROI ID=\"ROI:2\"><AnnotationRef ID=\"Annotation:3\"/><Union/><Description>d</Description></ROI>", true);
    // The description is read even though it comes after a misplaced union.
    EXPECT_EQ(back.getDescription()->get(), "d");
    ASSERT_TRUE(back.hasroi_choice());
    // A choice object exists but has no alternative, and writing it leaves no Union element.
    EXPECT_FALSE(back.getroi_choice()->isUnion());
    EXPECT_EQ(back.toXmlString(false), kDecl +
                                           "<ROI ID=\"ROI:2\">\n  <AnnotationRef ID=\"Annotation:3\" />\n"
                                           "  <Description>d</Description>\n</ROI>\n");
    // Without children: the choice and the description stay, the references go.
    back.setroi_choice(choice, true);
    // Without children and without the flag, the same choice object is kept and the description
    // stays "d", while the reference list is emptied.
    back.fromXmlString("<ROI ID=\"ROI:3\"></ROI>", false);
    EXPECT_EQ(back.getroi_choice(), choice);
    EXPECT_EQ(back.getDescription()->get(), "d");
    EXPECT_TRUE(back.getAnnotationRef_List().empty());
    // A validation failure inside the union passes through; the description was read before.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>(
                  [&] { back.fromXmlString("<ROI ID=\"ROI:4\"><Union><Point/></Union><Description>e</Description></ROI>", true); }),
              "Attribut ID in Shape is required");
    EXPECT_EQ(back.getDescription()->get(), "e");
    // The failed read kept the choice object that was set before it.
    EXPECT_EQ(back.getroi_choice(), choice);
    // The wrong root is refused, with a message naming ROI.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { back.fromXmlString("<ROIRef/>", false); }),
              "Failed to parse XML in ROI: root element should be ROI but is ROIRef");
    // The sub-elements are listed as description, choice, annotation reference, an order unlike
    // the one used for writing.
    EXPECT_EQ(typeNames(back.getSubElements()), (std::vector<std::string>{"InlineDescription", "ROI_Choice", "AnnotationRef"}));
}

// The ROI's JSON: short forms, absent members, the choice key, non-object input and type errors.
TEST(Roi, Json) {
    ROI roi;
    auto choice = std::make_shared<ROI_Choice>();
    choice->setUnion(std::make_shared<ROI_Choice::InlineUnion>(), true);
    roi.setroi_choice(choice, true);
    // "x/y/z" is a single short-form text and gives "Annotation:y/z" ahead of the full reference.
    roi.fromJsonString(R"({"ID":"ROI:1","Name":"n","Annotation":"x/y/z","AnnotationRef":[{"ID":"Annotation:2"}],
                          "Description":"a <b>"})",
                       true);
    EXPECT_EQ(roi.getDescription()->get(), "a <b>");
    ASSERT_EQ(roi.getAnnotationRef_List().size(), 2u);
    EXPECT_EQ(roi.getAnnotationRef_List()[0]->getID()->get(), "Annotation:y/z");
    EXPECT_EQ(roi.getroi_choice(), choice);  // absent: kept
    // The key "roi_choice" is read, whatever its value, as a new choice without alternative. The
    // missing AnnotationRef key also empties the list.
    roi.fromJsonString(R"({"roi_choice":{"Union":{}}})", true);
    EXPECT_FALSE(roi.getroi_choice()->isUnion());  // any value: a choice without alternative
    EXPECT_TRUE(roi.getAnnotationRef_List().empty());
    roi.addToAnnotationRef_List(std::make_shared<AnnotationRef>(), true);
    // A non-object empties the reference list and leaves the name alone.
    roi.fromJsonString("[1,2]", true);
    EXPECT_TRUE(roi.getAnnotationRef_List().empty());
    EXPECT_EQ(roi.getName(), "n");
    // An object as the description's value raises a JSON type error here.
    EXPECT_THROW(roi.fromJsonString(R"({"Description":{"Description":"x"}})", true), nlohmann::json::type_error);
    // A number for Name raises a JSON type error.
    EXPECT_THROW(roi.fromJsonString(R"({"Name":3})", true), nlohmann::json::type_error);
}

// The ROI's description on its own: names, empty write, first-match XML reading and JSON reading.
TEST(Roi, Description) {
    ROI::InlineDescription d;
    EXPECT_EQ(d.getTypeName(), "InlineDescription");
    EXPECT_EQ(d.getXMLName(), "Description");
    // Written alone, an empty description gets a start and an end tag, unlike the short form used
    // inside the ROI.
    EXPECT_EQ(d.toXmlString(true), kDecl + "<Description></Description>\n");
    // The first top-level Description is found past the Other element, and "&amp;" is decoded.
    d.fromXmlString("<Other/><Description>x &amp; y</Description>", true);
    EXPECT_EQ(d.get(), "x & y");
    d.fromXmlString("<Other>z</Other>", true);  // none at the top level: nothing
    EXPECT_EQ(d.get(), "x & y");
    // Broken XML gives a message starting with "Failed to parse XML in ROI::Description: ". Only
    // that prefix is checked, so the parser's own wording is not fixed.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromXmlString("<", true); }).rfind("Failed to parse XML in ROI::Description: ", 0),
              0u);
    // A JSON string replaces the text, and null leaves it unchanged.
    d.fromJsonString("\"j\"", true);
    EXPECT_EQ(d.get(), "j");
    d.fromJsonString("null", true);
    EXPECT_EQ(d.get(), "j");
    // A number is not turned into text here; it raises a JSON type error.
    EXPECT_THROW(d.fromJsonString("12", true), nlohmann::json::type_error);
    // JSON parse errors name the class "ROI::InlineDescription", unlike the "ROI::Description" of
    // the XML messages.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { d.fromJsonString("{", true); }).rfind("Failed to parse JSON in ROI::InlineDescription: ", 0),
              0u);
}
