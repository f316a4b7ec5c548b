// Text value types: LSID_Type, Denomination_Type, Hex40_Type, UniversallyUniqueIdentifier_Type
// and base64Binary_Type (the unit enumerations share the frame and have tests of their own).
#include "TestSupport.h"

#include <merivant/ovk/Denomination_Type.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/UniversallyUniqueIdentifier_Type.h>
#include <merivant/ovk/UnitsAngle_Type.h>
#include <merivant/ovk/base64Binary_Type.h>

#include <nlohmann/json.hpp>

#include <sstream>

using namespace Merivant::OVK;
using ovktest::messageOf;

namespace {

// Expected verbatim from LSID_Type::getPattern and embedded in every LSID failure message. Either
// a urn:lsid form or any two non-blank runs around a colon; the cases below show the match must
// cover the whole text.
const std::string kLsidPattern = R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:\S+:\S+)|(\S+:\S+))";
const std::string kUuidPattern =
    "(urn:uuid:[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";

// One input for checkCases, paired with the exact validation message it must raise, if any.
struct Case {
    std::string value;
    std::string message;  // empty: accepted
};

// Every case once with the validate flag (accepted or the exact message, the old value kept
// on failure) and once without it (always stored).
template <class T>
void checkCases(const std::vector<Case>& cases) {
    // SCOPED_TRACE labels any failure with the input, because one test body runs many cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        T t;
        // Seeds a known value without validation, so a rejected validated set can be shown to
        // leave it in place.
        t.set("before:1", false);
        if (c.message.empty()) {
            t.set(c.value, true);
            EXPECT_EQ(t.get(), c.value);
        } else {
            // The message must match exactly, not just by prefix. After the throw, get must still
            // return the seed.
            EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { t.set(c.value, true); }), c.message);
            EXPECT_EQ(t.get(), "before:1");
        }
        // A fresh object, so the unvalidated store does not depend on the first object's state.
        // toXmlString(true) hands back even the rejected inputs unchanged, so that flag does not
        // re-check the value.
        T u;
        u.set(c.value, false);
        EXPECT_EQ(u.toXmlString(true), c.value);
    }
}

// For the empty value the message carries two spaces in a row, as the last LSID case spells out.
std::string lsidFails(const std::string& v) { return "Invalid LSID_Type value " + v + " with pattern " + kLsidPattern; }
std::string uuidFails(const std::string& v) {
    return "Invalid UniversallyUniqueIdentifier_Type value " + v + " with pattern " + kUuidPattern;
}
// The message reports half the byte count, rounded down by integer division. For example, 41 bytes
// gives "got 20" and 39 bytes gives "got 19", so "got 20" alone does not mean the value was
// accepted.
std::string hexFails(size_t half) {
    return "Invalid Hex40_Type value: expected 20 bytes long, got " + std::to_string(half);
}

}  // namespace

TEST(LSID, PatternAndChecks) {
    EXPECT_EQ(LSID_Type::getPattern(), kLsidPattern);
    // Guards the literal itself, so a stray edit to the raw string shows up here and not only as
    // message mismatches.
    EXPECT_EQ(kLsidPattern.size(), 52u);
    EXPECT_TRUE(LSID_Type::getAllowedValues().empty());
    // ":::" passes the second alternative with ":" as each non-blank run. "::" has too few
    // characters. "Image 1:2" fails because a blank breaks the first run. The entries ending in a
    // newline or holding a vertical tab fail because those characters are not \S.
    checkCases<LSID_Type>({
        {"Instrument:0", ""}, {"urn:lsid:a.b:Image:7", ""}, {"a:b", ""}, {":::", ""}, {"Bild:\xC3\xA4", ""},
        {"abc", lsidFails("abc")}, {"Instrument:", lsidFails("Instrument:")}, {":0", lsidFails(":0")},
        {"::", lsidFails("::")}, {"Image 1:2", lsidFails("Image 1:2")},
        {"Instrument:0\n", lsidFails("Instrument:0\n")}, {"a:\vb", lsidFails("a:\vb")},
        {"", "Invalid LSID_Type value  with pattern " + kLsidPattern},
    });
}

TEST(Hex40, LengthOnly) {
    // Forty bytes, the only length Hex40_Type accepts.
    const std::string hex(40, 'a');
    std::string twoByte;
    for (int i = 0; i < 20; ++i) twoByte += "\xC3\xA9";
    // Only the byte count is checked: 'z' and twenty two-byte sequences (40 bytes) pass, so no
    // hex-digit test exists. A trailing newline makes 41 bytes and fails.
    checkCases<Hex40_Type>({
        {hex, ""}, {std::string(40, 'F'), ""}, {std::string(40, 'z'), ""}, {twoByte, ""},
        {std::string(39, 'a'), hexFails(19)}, {std::string(41, 'a'), hexFails(20)}, {"", hexFails(0)},
        {hex + "\n", hexFails(20)},
    });
}

TEST(UniversallyUniqueIdentifier, WholeTextPattern) {
    const std::string digits = "0123abcd-ef01-4a5b-8c9d-0123456789ab";
    // Hex digits may be any case, but the "urn:uuid:" prefix must be lowercase. Braces, one digit
    // too few or too many, a non-hex letter, or any leading or trailing blank fail the whole-text
    // match.
    checkCases<UniversallyUniqueIdentifier_Type>({
        {"urn:uuid:" + digits, ""},
        {"urn:uuid:0123ABCD-EF01-4A5B-8C9D-0123456789AB", ""},
        {"urn:uuid:0123AbCd-eF01-4a5B-8C9d-0123456789aB", ""},
        {digits, uuidFails(digits)},
        {"URN:UUID:" + digits, uuidFails("URN:UUID:" + digits)},
        {"urn:uuid:{" + digits + "}", uuidFails("urn:uuid:{" + digits + "}")},
        {"urn:uuid:0123abc-ef01-4a5b-8c9d-0123456789ab", uuidFails("urn:uuid:0123abc-ef01-4a5b-8c9d-0123456789ab")},
        {"urn:uuid:0123abcd-ef01-4a5b-8c9d-0123456789abc", uuidFails("urn:uuid:0123abcd-ef01-4a5b-8c9d-0123456789abc")},
        {"urn:uuid:0123abcg-ef01-4a5b-8c9d-0123456789ab", uuidFails("urn:uuid:0123abcg-ef01-4a5b-8c9d-0123456789ab")},
        {"urn:uuid:" + digits + "\n", uuidFails("urn:uuid:" + digits + "\n")},
        {" urn:uuid:" + digits, uuidFails(" urn:uuid:" + digits)},
    });
}

TEST(DenominationAndBase64, AcceptEveryText) {
    // These two types store any text, including empty, very long or malformed base64, and never
    // raise a validation error.
    const std::vector<Case> any = {{"", ""}, {"a name with blanks\nand lines", ""}, {std::string(100000, 'x'), ""},
                                   {"not base64 at all!", ""}, {"QUJD\n  RA==  ", ""}};
    checkCases<Denomination_Type>(any);
    checkCases<base64Binary_Type>(any);
}

// The frame shared by every text value type.
template <class T>
class TextFrame : public ::testing::Test {};
using TextTypes = ::testing::Types<LSID_Type, Denomination_Type, Hex40_Type, UniversallyUniqueIdentifier_Type,
                                   base64Binary_Type, UnitsAngle_Type>;
// Runs every TYPED_TEST below once per listed type, one unit enumeration included.
TYPED_TEST_SUITE(TextFrame, TextTypes);

TYPED_TEST(TextFrame, NewObjectIsEmpty) {
    TypeParam t;
    EXPECT_EQ(t.get(), "");
    EXPECT_EQ(static_cast<std::string>(t), "");
    EXPECT_EQ(t.toXmlString(true), "");
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "");
    // LSID_Type alone is exempt from the empty-children check.
    EXPECT_TRUE(t.getChildren().empty() || t.getTypeName() == "LSID");
    EXPECT_TRUE(t.getSubElements().empty());
    EXPECT_EQ(t.getTypeName(), t.getXMLName());
}

TYPED_TEST(TextFrame, XmlTextIsTheValueItselfAndNeverParsed) {
    TypeParam t;
    const std::string element = "<Instrument ID=\"Instrument:0\"/>";
    // The text is stored as given, not read as XML markup, and written back unchanged by
    // toXmlString and operator<<.
    t.fromXmlString(element, false);
    EXPECT_EQ(t.get(), element);
    EXPECT_EQ(t.toXmlString(false), element);
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), element);
}

TYPED_TEST(TextFrame, JsonForms) {
    TypeParam t;
    t.fromJsonString("\"deg\"", false);
    EXPECT_EQ(t.get(), "deg");
    // JSON null, even with validation on, leaves the stored value untouched.
    t.fromJsonString("null", true);
    EXPECT_EQ(t.get(), "deg");
    t.fromJsonString("  \"\\u00b5rad\"  ", false);
    EXPECT_EQ(t.get(), "\xC2\xB5rad");
    // The class name with its "_Type" ending names the JSON messages.
    const std::string cls = t.getTypeName() == "base64Binary" ? "base64Binary_Type" : t.getTypeName() + "_Type";
    // Each malformed input, including empty text and a comment, is wrapped as MerivantOVKException
    // with the JSON parser's parse_error text after a fixed prefix.
    for (const char* bad : {"", "deg", "\"a\" \"b\"", "[1,]", "// comment\n\"a\""}) {
        SCOPED_TRACE(bad);
        std::string msg = messageOf<MerivantOVKException>([&] { t.fromJsonString(bad, false); });
        EXPECT_EQ(msg.rfind("Failed to parse JSON in " + cls + ": [json.exception.parse_error.", 0), 0u) << msg;
    }
    // A well-formed non-string is not wrapped: the library's type_error 302 escapes as is.
    for (const char* wrong : {"5", "true", "{}", "[\"a\"]"}) {
        SCOPED_TRACE(wrong);
        try {
            t.fromJsonString(wrong, false);
            ADD_FAILURE() << "no type error";
        } catch (const nlohmann::json::type_error& e) {
            EXPECT_EQ(e.id, 302);
            EXPECT_NE(std::string(e.what()).find("type must be string, but is "), std::string::npos);
        }
    }
    // None of the failed calls above changed the stored value.
    EXPECT_EQ(t.get(), "\xC2\xB5rad");
}

TYPED_TEST(TextFrame, Files) {
    ovktest::TempDir dir;
    TypeParam t;
    ovktest::writeText(dir.file("v.txt"), "deg\n");
    t.fromXmlFile(dir.file("v.txt"), false);
    // fromXmlFile keeps the whole file, trailing newline included, with no trimming.
    EXPECT_EQ(t.get(), "deg\n");  // the whole content, line end included
    ovktest::writeText(dir.file("v.json"), "\"deg\"\n");
    t.fromJsonFile(dir.file("v.json"), false);
    EXPECT_EQ(t.get(), "deg");
    // Writing succeeds even for types such as LSID_Type that would reject "deg" on validation. The
    // file gets no trailing newline.
    t.toXmlFile(dir.file("out.txt"), true);
    EXPECT_EQ(ovktest::readText(dir.file("out.txt")), "deg");
    const std::string missing = dir.file("missing/v.txt");
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(missing, false); }), "Failed to open " + missing);
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromJsonFile(missing, false); }), "Failed to open " + missing);
    // A directory path fails to open just like a missing file.
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.fromXmlFile(dir.path(), false); }), "Failed to open " + dir.path());
    EXPECT_EQ(messageOf<MerivantOVKException>([&] { t.toXmlFile(missing, false); }), "Failed to open " + missing);
    // The failed file calls left the value intact.
    EXPECT_EQ(t.get(), "deg");
}

// With the flag off, invalid text is stored. With the flag on, or through operator=, it throws,
// and the old value stays.
TEST(TextFrame, ValidationOnlyWithTheFlagAndAlwaysOnAssignment) {
    LSID_Type id;
    id.fromXmlString("abc", false);
    EXPECT_EQ(id.get(), "abc");
    EXPECT_THROW(id.fromXmlString("abc", true), MerivantOVKValidationException);
    EXPECT_THROW(id = "abc", MerivantOVKValidationException);
    EXPECT_EQ(id.get(), "abc");
    id = "Instrument:0";
    EXPECT_EQ(id.get(), "Instrument:0");
    ovktest::TempDir dir;
    ovktest::writeText(dir.file("id"), "Instrument:0\n");
    // The file's trailing newline makes the content an invalid LSID, though the same text without
    // it passed a moment before.
    EXPECT_THROW(id.fromXmlFile(dir.file("id"), true), MerivantOVKValidationException);
    EXPECT_EQ(id.get(), "Instrument:0");
    EXPECT_THROW(id.fromJsonString("\"abc\"", true), MerivantOVKValidationException);
}
