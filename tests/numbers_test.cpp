// Numeric range types and Color_Type.
#include "TestSupport.h"

#include <merivant/ovk/Color_Type.h>
#include <merivant/ovk/NonNegativeFloat_Type.h>
#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/NonNegativeLong_Type.h>
#include <merivant/ovk/PercentFraction_Type.h>
#include <merivant/ovk/PositiveFloat_Type.h>
#include <merivant/ovk/PositiveInt_Type.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <limits>

using namespace Merivant::OVK;
using ovktest::messageOf;

namespace {

template <class T, class V>
struct RangeCase {
    V value;
    std::string message;  // empty: accepted
};

template <class T, class V>
void checkRange(const std::vector<RangeCase<T, V>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        T t;
        t.set(V(5), false);
        if (c.message.empty()) {
            t.set(c.value, true);
            EXPECT_TRUE(t.get() == c.value || (std::isnan(double(t.get())) && std::isnan(double(c.value))));
        } else {
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set(c.value, true); }), c.message);
            EXPECT_EQ(t.get(), V(5));
            EXPECT_THROW(t = c.value, MerivantOVKValidationException);
        }
        T u;
        u.set(c.value, false);  // without the flag every value is stored
        EXPECT_EQ(u.toXmlString(true), u.toXmlString(false));
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(NumericRange, ChecksAndMessages) {
    const std::string nn = " (allowed range: 0 and above)";
    checkRange<NonNegativeInt_Type, int>({{0, ""}, {1, ""}, {INT_MAX, ""}, {-1, "Invalid NonNegativeInt_Type value -1" + nn}});
    checkRange<NonNegativeLong_Type, long long>(
        {{0, ""}, {LLONG_MAX, ""}, {-1, "Invalid NonNegativeLong_Type value -1" + nn},
         {LLONG_MIN, "Invalid NonNegativeLong_Type value -9223372036854775808" + nn}});
    checkRange<NonNegativeFloat_Type, float>({{0, ""}, {1, ""}, {-0.0f, ""}, {kNaN, ""}, {kInf, ""},
                                              {-0.5f, "Invalid NonNegativeFloat_Type value -0.500000" + nn},
                                              {-kInf, "Invalid NonNegativeFloat_Type value -inf" + nn}});
    checkRange<PositiveInt_Type, int>({{1, ""}, {0, "Invalid PositiveInt_Type value 0 (allowed range: 1 and above)"},
                                       {-1, "Invalid PositiveInt_Type value -1 (allowed range: 1 and above)"}});
    const std::string pos = " (allowed range: above 0)";
    checkRange<PositiveFloat_Type, float>({{1, ""}, {1e-30f, ""}, {kNaN, ""}, {kInf, ""},
                                           {0, "Invalid PositiveFloat_Type value 0.000000" + pos},
                                           {-0.0f, "Invalid PositiveFloat_Type value -0.000000" + pos},
                                           {-kInf, "Invalid PositiveFloat_Type value -inf" + pos}});
    checkRange<PercentFraction_Type, float>(
        {{0, ""}, {1, ""}, {0.5f, ""}, {-0.0f, ""}, {kNaN, ""},
         {std::nextafter(1.0f, 2.0f), "Invalid PercentFraction_Type value 1.000000 (allowed range: up to 1)"},
         {kInf, "Invalid PercentFraction_Type value inf (allowed range: up to 1)"},
         {-1, "Invalid PercentFraction_Type value -1.000000" + nn}});
    checkRange<Color_Type, int>({{-1, ""}, {INT_MIN, ""}, {INT_MAX, ""}, {0, ""}});
}

TEST(NumericRange, ValueTexts) {
    const std::pair<float, const char*> floats[] = {
        {0.5f, "0.5"}, {100000.f, "100000"}, {1000000.f, "1e+06"}, {1234567.f, "1.23457e+06"}, {3.14159265f, "3.14159"},
        {0.0001f, "0.0001"}, {0.000015f, "1.5e-05"}, {0.00001f, "1e-05"}, {-0.0f, "-0"}, {0.1f, "0.1"},
        {kNaN, "nan"}, {-kNaN, "-nan"}, {kInf, "inf"}, {-kInf, "-inf"}, {-2.5f, "-2.5"}};
    for (const auto& [v, text] : floats) {
        NonNegativeFloat_Type f;
        f.set(v, false);
        EXPECT_EQ(f.toXmlString(false), text);
    }
    Color_Type c;
    c.set(INT_MIN, true);
    EXPECT_EQ(c.toXmlString(true), "-2147483648");
    NonNegativeLong_Type l;
    l.set(LLONG_MAX, true);
    EXPECT_EQ(l.toXmlString(true), "9223372036854775807");
}

TEST(NumericRange, TextConversions) {
    PositiveInt_Type i;
    i.fromXmlString("42abc", true);
    EXPECT_EQ(i.get(), 42);
    i.fromXmlString(" \t7\n", true);
    EXPECT_EQ(i.get(), 7);
    i.fromXmlString("1e3", true);
    EXPECT_EQ(i.get(), 1);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { i.fromXmlString("abc", true); }), "stoi");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { i.fromXmlString("<v>5</v>", true); }), "stoi");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { i.fromXmlString("2147483648", true); }), "stoi");
    EXPECT_EQ(i.get(), 1);
    Color_Type c;
    EXPECT_EQ(messageOf<std::out_of_range>([&] { c.fromXmlString("4294967295", false); }), "stoi");
    c.fromXmlString("0x1F", false);
    EXPECT_EQ(c.get(), 0);
    NonNegativeLong_Type l;
    l.fromXmlString("2147483648", true);
    EXPECT_EQ(l.get(), 2147483648LL);
    EXPECT_EQ(messageOf<std::out_of_range>([&] { l.fromXmlString("9223372036854775808", true); }), "stoll");
    PercentFraction_Type p;
    p.fromXmlString("0x0.8p0", true);
    EXPECT_EQ(p.get(), 0.5f);
    EXPECT_THROW(p.fromXmlString("1e3", true), MerivantOVKValidationException);
    NonNegativeFloat_Type f;
    f.fromXmlString("1e3", true);
    EXPECT_EQ(f.get(), 1000.f);
    f.fromXmlString("nan", true);
    EXPECT_TRUE(std::isnan(f.get()));
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { f.fromXmlString("x", true); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromXmlString("1e40", true); }), "stof");
    EXPECT_THROW(NonNegativeInt_Type().fromXmlString("-1", true), MerivantOVKValidationException);
}

TEST(NumericRange, Json) {
    PositiveInt_Type i;
    i.fromJsonString("5", true);
    EXPECT_EQ(i.get(), 5);
    i.fromJsonString("5.9", true);
    EXPECT_EQ(i.get(), 5);
    i.fromJsonString("true", true);
    EXPECT_EQ(i.get(), 1);
    i.fromJsonString("null", true);
    EXPECT_EQ(i.get(), 1);
    i.fromJsonString("4294967295", false);  // an integer keeps its low 32 bits
    EXPECT_EQ(i.get(), -1);
    EXPECT_THROW(i.fromJsonString("4294967295", true), MerivantOVKValidationException);
    for (const char* wrong : {"\"5\"", "[5]", "{}"}) {
        try {
            i.fromJsonString(wrong, true);
            ADD_FAILURE() << wrong;
        } catch (const nlohmann::json::type_error& e) {
            EXPECT_EQ(e.id, 302);
            EXPECT_NE(std::string(e.what()).find("type must be number, but is "), std::string::npos);
        }
    }
    for (const char* bad : {"", "1 2", "05"}) {
        std::string msg = messageOf<MerivantOVKException>([&] { i.fromJsonString(bad, true); });
        EXPECT_EQ(msg.rfind("Failed to parse JSON in PositiveInt_Type: ", 0), 0u) << msg;
    }
    EXPECT_EQ(i.get(), -1);
}

// Floating-point JSON numbers beyond the member type's range are refused, not converted.
TEST(NumericRange, JsonNumbersOutOfRange) {
    NonNegativeInt_Type i;
    EXPECT_EQ(messageOf<std::out_of_range>([&] { i.fromJsonString("2147483648.0", false); }), "stoi");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { i.fromJsonString("-1e300", false); }), "stoi");
    i.fromJsonString("2147483647.9", false);
    EXPECT_EQ(i.get(), INT_MAX);
    i.fromJsonString("-2147483648.9", false);
    EXPECT_EQ(i.get(), INT_MIN);
    NonNegativeLong_Type l;
    EXPECT_EQ(messageOf<std::out_of_range>([&] { l.fromJsonString("1e19", false); }), "stoll");
    l.fromJsonString("18446744073709551615", false);  // an integer keeps its bits
    EXPECT_EQ(l.get(), -1);
    PositiveFloat_Type f;
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromJsonString("1e39", false); }), "stof");
    EXPECT_EQ(messageOf<std::out_of_range>([&] { f.fromJsonString("-1e300", false); }), "stof");
    f.fromJsonString("3.4e38", true);
    EXPECT_EQ(f.get(), 3.4e38f);
    f.fromJsonString("1e-50", false);
    EXPECT_EQ(f.get(), 0.0f);
    Color_Type c;
    c.fromJsonString("4294967295", true);
    EXPECT_EQ(c.get(), -1);
    EXPECT_EQ(messageOf<std::out_of_range>([&] { c.fromJsonString("4294967295.0", true); }), "stoi");
}

TEST(NumericRange, Files) {
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("n"), "7\n");
    PositiveInt_Type i;
    i.fromXmlFile(dir.file("n"), true);
    EXPECT_EQ(i.get(), 7);
    PositiveFloat_Type f;
    f.set(1234567.f, true);
    f.toXmlFile(dir.file("f"), true);
    EXPECT_EQ(ovktest::readText(dir.file("f")), "1.23457e+06");
    f.fromXmlFile(dir.file("f"), true);
    EXPECT_EQ(f.get(), 1234570.f);
    ovktest::writeText(dir.file("j"), " 12 \n");
    i.fromJsonFile(dir.file("j"), true);
    EXPECT_EQ(i.get(), 12);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { i.fromXmlFile(dir.file("none"), true); }),
              "Failed to open " + dir.file("none"));
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { i.toXmlFile(dir.file("no/dir"), true); }),
              "Failed to open " + dir.file("no/dir"));
}
