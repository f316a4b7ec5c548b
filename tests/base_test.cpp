// The common base: exceptions, down-casts and the type queries of the core classes.
#include "TestSupport.h"

#include <merivant/ovk/Color_Type.h>
#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Description.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/OVKUtils.h>
#include <merivant/ovk/Reference_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/base64Binary_Type.h>

using namespace Merivant::OVK;

// The validation exception is thrown and caught through the library's base exception class: what()
// still returns the original message, and the dynamic_cast shows the caught object is still the
// validation subclass.
TEST(Exceptions, ValidationIsCaughtAsLibraryExceptionWithItsText) {
    try {
        throw MerivantOVKValidationException("Attribut ID in InstrumentRef is required");
    } catch (const MerivantOVKException& e) {
        EXPECT_STREQ(e.what(), "Attribut ID in InstrumentRef is required");
        EXPECT_NE(dynamic_cast<const MerivantOVKValidationException*>(&e), nullptr);
    }
    // An empty message comes back as an empty what(), both through the library class and through a
    // std::exception reference, so the library exception can be caught as a standard exception.
    MerivantOVKException empty("");
    EXPECT_STREQ(empty.what(), "");
    const std::exception& asStd = empty;
    EXPECT_STREQ(asStd.what(), "");
}

// fromBase is a shared-pointer down-cast. A null input gives null. An object of the right class
// gives a pointer to the same object that shares ownership; use_count is 2 here, for map and
// asMap. An object of any other class gives null.
TEST(FromBase, SharesOwnershipOrIsEmpty) {
    EXPECT_EQ(Map_Type::fromBase(nullptr), nullptr);
    std::shared_ptr<OVKBaseClass> map = std::make_shared<Map_Type>();
    auto asMap = Map_Type::fromBase(map);
    ASSERT_NE(asMap, nullptr);
    EXPECT_EQ(asMap.get(), map.get());
    EXPECT_EQ(map.use_count(), 2);
    // Three mismatches give null: a Map is not a Reference, a Map is not its own nested InlineM,
    // and one factory-made unit class is not another.
    EXPECT_EQ(Reference_Type::fromBase(map), nullptr);
    EXPECT_EQ(Map_Type::InlineM::fromBase(map), nullptr);
    EXPECT_EQ(LSID_Type::fromBase(std::make_shared<Denomination_Type>()), nullptr);
    EXPECT_EQ(UnitsLength_Type::fromBase(OVKUtils::createElementFromType(EOVKType::UNITS_TIME_TYPE)), nullptr);
}

// One expected row: the factory enumerator, the texts that getTypeName and getXMLName must return,
// and how many prototype objects getSubElements lists.
struct Names {
    EOVKType type;
    const char* typeName;
    const char* xmlName;
    size_t subElements;
};

// Type and element names of the core classes, and how many sub-element objects they list.
TEST(TypeQueries, NamesOfTheCoreClasses) {
    const Names rows[] = {
        {EOVKType::REFERENCE_TYPE, "Reference_Type", "Reference", 0},
        {EOVKType::MAP_TYPE, "Map_Type", "Map", 1},
        {EOVKType::MAP_TYPE_INLINE_M, "Map_Type::InlineM", "M", 0},
        {EOVKType::DESCRIPTION, "Description", "Description", 0},
        {EOVKType::LSID_TYPE, "LSID", "LSID", 0},
        {EOVKType::DENOMINATION_TYPE, "Denomination", "Denomination", 0},
        {EOVKType::HEX40_TYPE, "Hex40", "Hex40", 0},
        {EOVKType::UNIVERSALLY_UNIQUE_IDENTIFIER_TYPE, "UniversallyUniqueIdentifier", "UniversallyUniqueIdentifier", 0},
        {EOVKType::BASE64_BINARY_TYPE, "base64Binary", "base64Binary", 0},
        {EOVKType::NON_NEGATIVE_INT_TYPE, "NonNegativeInt", "NonNegativeInt", 0},
        {EOVKType::NON_NEGATIVE_LONG_TYPE, "NonNegativeLong", "NonNegativeLong", 0},
        {EOVKType::NON_NEGATIVE_FLOAT_TYPE, "NonNegativeFloat", "NonNegativeFloat", 0},
        {EOVKType::POSITIVE_INT_TYPE, "PositiveInt", "PositiveInt", 0},
        {EOVKType::POSITIVE_FLOAT_TYPE, "PositiveFloat", "PositiveFloat", 0},
        {EOVKType::PERCENT_FRACTION_TYPE, "PercentFraction", "PercentFraction", 0},
        {EOVKType::COLOR_TYPE, "Color", "Color", 0},
        {EOVKType::UNITS_ANGLE_TYPE, "UnitsAngle", "UnitsAngle", 0},
        {EOVKType::UNITS_VOLUME_TYPE, "UnitsVolume", "UnitsVolume", 0},
    };
    // Each row builds an object through the factory from its enumerator. The object must report
    // that same enumerator back, along with both names. SCOPED_TRACE labels any failure with the
    // type name.
    for (const Names& r : rows) {
        SCOPED_TRACE(r.typeName);
        auto o = OVKUtils::createElementFromType(r.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getTypeName(), r.typeName);
        EXPECT_EQ(o->getXMLName(), r.xmlName);
        EXPECT_EQ(o->getOVKType(), r.type);
        EXPECT_EQ(o->getSubElements().size(), r.subElements);
    }
    // The one sub-element of Map is an object of the nested InlineM class, whose XML name is M.
    auto sub = Map_Type().getSubElements();
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0]->getTypeName(), "Map_Type::InlineM");
}

// Map has no derived classes, so getChildren is empty. getSubElements builds new objects on every
// call: two calls give different pointers, and each returned object is owned only by its vector
// (use_count 1).
TEST(TypeQueries, ChildrenAreNewObjectsAtEachCall) {
    Map_Type map;
    EXPECT_TRUE(map.getChildren().empty());
    auto a = map.getSubElements(), b = map.getSubElements();
    EXPECT_NE(a[0].get(), b[0].get());
    EXPECT_EQ(a[0].use_count(), 1);
}

// The type query is virtual. Through a base pointer, the object reports the nested class's
// enumerator, and OVKTypeToString gives that enumerator's own spelling.
TEST(TypeQueries, AnObjectReportsItsOwnClassThroughTheBase) {
    std::shared_ptr<OVKBaseClass> m = std::make_shared<Map_Type::InlineM>();
    EXPECT_EQ(m->getOVKType(), EOVKType::MAP_TYPE_INLINE_M);
    EXPECT_EQ(OVKUtils::OVKTypeToString(m->getOVKType()), "MAP_TYPE_INLINE_M");
}
