// The sixteen unit enumerations: their value sets in byte order and the exact membership test.
#include "TestSupport.h"

#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/UnitsConcentration_Type.h>
#include <merivant/ovk/UnitsDensity_Type.h>
#include <merivant/ovk/UnitsElectricCharge_Type.h>
#include <merivant/ovk/UnitsElectricCurrent_Type.h>
#include <merivant/ovk/UnitsElectricPotential_Type.h>
#include <merivant/ovk/UnitsFrequency_Type.h>
#include <merivant/ovk/UnitsIrradiance_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>
#include <merivant/ovk/UnitsPower_Type.h>
#include <merivant/ovk/UnitsPressure_Type.h>
#include <merivant/ovk/UnitsRatio_Type.h>
#include <merivant/ovk/UnitsTemperature_Type.h>
#include <merivant/ovk/UnitsTime_Type.h>
#include <merivant/ovk/UnitsVelocity_Type.h>
#include <merivant/ovk/UnitsVolume_Type.h>
#include <merivant/ovk/OVKUtils.h>

using namespace Merivant::OVK;
using ovktest::messageOf;

namespace {

// One row per unit enumeration: its type tag, the class's set accessor, the order that set must
// iterate in, and a validated setter.
struct UnitRow {
    EOVKType type;
    const std::set<std::string>& (*allowed)();
    // std::set<std::string> orders by unsigned byte. Capitals therefore come before lowercase
    // letters, and multi-byte characters such as µ, Å and ° come after all ASCII.
    std::vector<std::string> inByteOrder;
    // Lets accepts try a value against each class through one plain function pointer.
    void (*setValidated)(const std::string&);
};

template <class T>
void setValidated(const std::string& value) {
    // A fresh default object each call, so no earlier value affects the check.
    T t;
    t.set(value, true);
}

// The sets as the library documents their iteration order.
const UnitRow kUnits[] = {
    {EOVKType::UNITS_ANGLE_TYPE, &UnitsAngle_Type::getAllowedValues, {"deg", "gon", "mrad", "rad", "µrad"}, &setValidated<UnitsAngle_Type>},
    {EOVKType::UNITS_CONCENTRATION_TYPE, &UnitsConcentration_Type::getAllowedValues, {"%(V/V)", "%(W/V)", "Other", "Units/ml", "mg/ml", "ng/µl", "µg/µl"}, &setValidated<UnitsConcentration_Type>},
    {EOVKType::UNITS_DENSITY_TYPE, &UnitsDensity_Type::getAllowedValues, {"g/ml", "kg/m3", "mg/µg", "µg/ng"}, &setValidated<UnitsDensity_Type>},
    {EOVKType::UNITS_ELECTRIC_CHARGE_TYPE, &UnitsElectricCharge_Type::getAllowedValues, {"Coulomb", "Other", "e-"}, &setValidated<UnitsElectricCharge_Type>},
    {EOVKType::UNITS_ELECTRIC_CURRENT_TYPE, &UnitsElectricCurrent_Type::getAllowedValues, {"A", "e- rms", "e-/Pixel/sec"}, &setValidated<UnitsElectricCurrent_Type>},
    {EOVKType::UNITS_ELECTRIC_POTENTIAL_TYPE, &UnitsElectricPotential_Type::getAllowedValues, {"EV", "GV", "MV", "PV", "TV", "V", "YV", "ZV", "aV", "cV", "dV", "daV", "fV", "hV", "kV", "mV", "nV", "pV", "yV", "zV", "µV"}, &setValidated<UnitsElectricPotential_Type>},
    {EOVKType::UNITS_FREQUENCY_TYPE, &UnitsFrequency_Type::getAllowedValues, {"EHz", "GHz", "Hz", "MHz", "PHz", "Pixel per second", "THz", "YHz", "ZHz", "aHz", "cHz", "dHz", "daHz", "fHz", "fps", "hHz", "kHz", "mHz", "nHz", "pHz", "yHz", "zHz", "µHz"}, &setValidated<UnitsFrequency_Type>},
    {EOVKType::UNITS_IRRADIANCE_TYPE, &UnitsIrradiance_Type::getAllowedValues, {"W/m2", "mW/nm2", "mW/µm2", "µW/nm2", "µW/µm2"}, &setValidated<UnitsIrradiance_Type>},
    {EOVKType::UNITS_LENGTH_TYPE, &UnitsLength_Type::getAllowedValues, {"Em", "Gm", "Mm", "Pixel", "Pm", "Tm", "Ym", "Zm", "am", "cm", "dam", "dm", "fm", "ft", "hm", "in", "km", "li", "ly", "m", "mi", "mm", "nm", "pc", "pm", "pt", "reference frame", "thou", "ua", "yd", "ym", "zm", "µm", "Å"}, &setValidated<UnitsLength_Type>},
    {EOVKType::UNITS_POWER_TYPE, &UnitsPower_Type::getAllowedValues, {"%", "EW", "GW", "MW", "PW", "TW", "W", "YW", "ZW", "aW", "cW", "dW", "daW", "fW", "hW", "kW", "mW", "nW", "pW", "yW", "zW", "µW"}, &setValidated<UnitsPower_Type>},
    {EOVKType::UNITS_PRESSURE_TYPE, &UnitsPressure_Type::getAllowedValues, {"EPa", "GPa", "MPa", "Mbar", "PPa", "Pa", "TPa", "Torr", "YPa", "ZPa", "aPa", "atm", "bar", "cPa", "cbar", "dPa", "daPa", "dbar", "fPa", "hPa", "kPa", "kbar", "mPa", "mTorr", "mbar", "mm Hg", "nPa", "pPa", "psi", "yPa", "zPa", "µPa"}, &setValidated<UnitsPressure_Type>},
    {EOVKType::UNITS_RATIO_TYPE, &UnitsRatio_Type::getAllowedValues, {"bel", "decibel (dB)"}, &setValidated<UnitsRatio_Type>},
    {EOVKType::UNITS_TEMPERATURE_TYPE, &UnitsTemperature_Type::getAllowedValues, {"K", "°C", "°F", "°R"}, &setValidated<UnitsTemperature_Type>},
    {EOVKType::UNITS_TIME_TYPE, &UnitsTime_Type::getAllowedValues, {"Es", "Gs", "Ms", "Ps", "Ts", "Ys", "Zs", "as", "cs", "d", "das", "ds", "fs", "h", "hs", "ks", "min", "ms", "ns", "ps", "s", "ys", "zs", "µs"}, &setValidated<UnitsTime_Type>},
    {EOVKType::UNITS_VELOCITY_TYPE, &UnitsVelocity_Type::getAllowedValues, {"Other", "m/s", "mm/s", "nm/s", "µm/s"}, &setValidated<UnitsVelocity_Type>},
    {EOVKType::UNITS_VOLUME_TYPE, &UnitsVolume_Type::getAllowedValues, {"Other", "cm3", "liter", "ml", "µl"}, &setValidated<UnitsVolume_Type>},};

// Whether the class accepts `value` with the validate flag.
bool accepts(const UnitRow& row, const std::string& value) {
    // Only the validation exception counts as rejection. Any other exception propagates and fails
    // the test.
    try {
        row.setValidated(value);
        return true;
    } catch (const MerivantOVKValidationException&) {
        return false;
    }
}

}  // namespace

TEST(Units, SetsInByteOrder) {
    for (const UnitRow& row : kUnits) {
        SCOPED_TRACE(OVKUtils::OVKTypeToString(row.type));
        const std::set<std::string>& set = row.allowed();
        // Compares the full contents and their order, so a missing, extra or renamed unit fails.
        EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), row.inByteOrder);
        // Two calls return the same address, so the accessor hands out one shared set rather than
        // a copy.
        EXPECT_EQ(&set, &row.allowed());  // the class's one set, not a copy
        for (const std::string& v : row.inByteOrder) EXPECT_TRUE(accepts(row, v)) << v;
        // Membership is exact: no trimming, and empty text is never a unit.
        EXPECT_FALSE(accepts(row, ""));
        EXPECT_FALSE(accepts(row, " " + row.inByteOrder[0]));
        EXPECT_FALSE(accepts(row, row.inByteOrder[0] + "\n"));
    }
    // These enumerations check against their sets only, with no pattern.
    EXPECT_TRUE(UnitsLength_Type::getPattern().empty());
    EXPECT_TRUE(UnitsTime_Type::getPattern().empty());
}

// Each of these values belongs to exactly the classes listed.
TEST(Units, ExactMembership) {
    struct Case {
        std::string value;
        std::set<EOVKType> members;
    };
    // Values that differ only in case, spacing or a look-alike character must be rejected, and
    // "Other" must be accepted by exactly four classes.
    const Case cases[] = {
        {"\xC2\xB5m", {EOVKType::UNITS_LENGTH_TYPE}},
        {"\xCE\xBCm", {}},  // Greek small letter mu, not the micro sign
        {"\xC3\x85", {EOVKType::UNITS_LENGTH_TYPE}},
        {"\xE2\x84\xAB", {}},  // Angstrom sign
        {"Hz", {EOVKType::UNITS_FREQUENCY_TYPE}},
        {"hz", {}},
        {"HZ", {}},
        {"K", {EOVKType::UNITS_TEMPERATURE_TYPE}},
        {"k", {}},
        {"Mm", {EOVKType::UNITS_LENGTH_TYPE}},
        {"mm", {EOVKType::UNITS_LENGTH_TYPE}},
        {"mm Hg", {EOVKType::UNITS_PRESSURE_TYPE}},
        {"mmHg", {}},
        {"mm  Hg", {}},
        {"Other", {EOVKType::UNITS_CONCENTRATION_TYPE, EOVKType::UNITS_ELECTRIC_CHARGE_TYPE,
                   EOVKType::UNITS_VELOCITY_TYPE, EOVKType::UNITS_VOLUME_TYPE}},
        {"%", {EOVKType::UNITS_POWER_TYPE}},
        {"Pixel", {EOVKType::UNITS_LENGTH_TYPE}},
        {"reference frame", {EOVKType::UNITS_LENGTH_TYPE}},
        {"decibel (dB)", {EOVKType::UNITS_RATIO_TYPE}},
        {"dB", {}},
        {"deg", {EOVKType::UNITS_ANGLE_TYPE}},
        {"DEG", {}},
        {"\xC2\xB0" "C", {EOVKType::UNITS_TEMPERATURE_TYPE}},
        {"m", {EOVKType::UNITS_LENGTH_TYPE}},
        {"s", {EOVKType::UNITS_TIME_TYPE}},
    };
    // Every value is tried against all sixteen rows, so a stray acceptance elsewhere fails as
    // well. count is 0 or 1 because members is a set.
    for (const Case& c : cases)
        for (const UnitRow& row : kUnits)
            EXPECT_EQ(accepts(row, c.value), c.members.count(row.type) == 1)
                << c.value << " in " << OVKUtils::OVKTypeToString(row.type);
}

TEST(Units, MessagesNameTheClassWithItsEnding) {
    UnitsAngle_Type a;
    // Unit messages put a colon right after the class name and end with the value, so empty input
    // leaves "value: " with a trailing blank.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.set("", true); }), "Invalid UnitsAngle_Type value: ");
    // Assignment always validates and throws for a unit outside the set.
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a = "nm"; }), "Invalid UnitsAngle_Type value: nm");
    // Without the flag, an out-of-set unit is stored.
    a.fromXmlString("nm", false);
    EXPECT_EQ(a.get(), "nm");
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { a.fromJsonString("\"DEG\"", true); }),
              "Invalid UnitsAngle_Type value: DEG");
    // The rejected JSON value left "nm" in place.
    EXPECT_EQ(a.get(), "nm");
    UnitsLength_Type l;
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { l.set("\xCE\xBCm", true); }),
              "Invalid UnitsLength_Type value: \xCE\xBCm");
    // getTypeName drops the "_Type" ending that the messages carry.
    EXPECT_EQ(a.getTypeName(), "UnitsAngle");
    // A bare word is not JSON, so parsing fails before any unit check and raises the wrapped parse
    // error instead.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { a.fromJsonString("deg", true); })
                  .rfind("Failed to parse JSON in UnitsAngle_Type: ", 0),
              0u);
}
