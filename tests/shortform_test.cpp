// The JSON short form of reference members, through a small holder of one single and one list
// reference member.
#include "TestSupport.h"

#include "core/runtime/Runtime.h"
#include "identifiers/AnnotationID_Type.impl.h"
#include "identifiers/InstrumentID_Type.impl.h"
#include "references/AnnotationRef.impl.h"
#include "references/InstrumentRef.impl.h"

#include <nlohmann/json.hpp>

using namespace Merivant::OVK;
using ovktest::messageOf;

namespace {

// Holds one list and one single reference member, so a test can see how each kind is filled from
// the same JSON object.
struct Holder {
    std::vector<std::shared_ptr<AnnotationRef>> annotations;
    std::shared_ptr<InstrumentRef> instrument;
};

// Reads as a holder with the list first, then the single member.
void read(Holder& h, const std::string& json, bool validate = false) {
    // The list member is read before the single member, so a type error in the list leaves the
    // instrument unread. Each ShortForm names the JSON key of the short form and the prefix put
    // before its text.
    detail::fromJsonText(json, "Holder", [&](const detail::Json& j) {
        // The validate flag turns on pattern checks of the identifiers that are built.
        const detail::JCtx c{validate, 0};
        detail::readJsonRefList(c, j, "AnnotationRef", detail::ShortForm{"Annotation", "Annotation:", "ID"}, h.annotations);
        detail::readJsonRefChild(c, j, "InstrumentRef", detail::ShortForm{"Instrument", "Instrument:", "ID"}, h.instrument);
    });
}

std::vector<std::string> ids(const Holder& h) {
    std::vector<std::string> out;
    for (const auto& r : h.annotations) out.push_back(r->hasID() ? r->getID()->get() : "<none>");
    return out;
}

std::string instrument(const Holder& h) {
    return !h.instrument ? "<absent>" : h.instrument->hasID() ? h.instrument->getID()->get() : "<none>";
}

}  // namespace

// In a short form, text after the first slash is kept. For example, "x/y/z" gives "Annotation:y/z"
// and "/" gives "Annotation:". The exact "na" is skipped, but "NA" is not. The prefix is added
// even when the text already has it. Short-form items come before the full AnnotationRef entries.
// A full InstrumentRef wins over the short form unless it is null.
TEST(ShortForm, Table) {
    struct Case {
        const char* json;
        std::vector<std::string> annotations;
        std::string instrument;
    };
    const Case cases[] = {
        {R"({"Annotation":"na"})", {}, "<absent>"},
        {R"({"Annotation":"NA"})", {"Annotation:NA"}, "<absent>"},
        {R"({"Annotation":["a/1","na","2","x/y/z","/","a/"]})",
         {"Annotation:1", "Annotation:2", "Annotation:y/z", "Annotation:", "Annotation:"}, "<absent>"},
        {R"({"Annotation":{"b":"2","a":"1"}})", {"Annotation:1", "Annotation:2"}, "<absent>"},
        {R"({"Annotation":["1","1"],"AnnotationRef":[{"ID":"Annotation:9"},{}]})",
         {"Annotation:1", "Annotation:1", "Annotation:9", "<none>"}, "<absent>"},
        {R"({"AnnotationRef":{"ID":"Annotation:5"},"Annotation":null})", {"<none>"}, "<absent>"},
        {R"({"Instrument":"Instrument:3"})", {}, "Instrument:Instrument:3"},
        {R"({"Instrument":"lab/7"})", {}, "Instrument:7"},
        {R"({"Instrument":"x","InstrumentRef":{"ID":"Instrument:5"}})", {}, "Instrument:5"},
        {R"({"Instrument":"x","InstrumentRef":null})", {}, "Instrument:x"},
        {R"({"Instrument":"na"})", {}, "<absent>"},
        {R"({"Instrument":null,"Annotation":null})", {}, "<absent>"},
    };
    // Each case starts from a fresh Holder. The trace labels any failure with its input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Holder h;
        read(h, c.json);
        EXPECT_EQ(ids(h), c.annotations);
        EXPECT_EQ(instrument(h), c.instrument);
    }
}

// Every read empties the list first. The single member keeps its earlier value when the new JSON
// lacks its key or gives "na".
TEST(ShortForm, ListsAreEmptiedAndSinglesKept) {
    Holder h;
    read(h, R"({"Annotation":"1","Instrument":"2"})");
    for (const char* json : {"[]", "null", "\"text\"", "{}", R"({"Instrument":"na"})"}) {
        read(h, json);
        EXPECT_TRUE(h.annotations.empty()) << json;
        EXPECT_EQ(instrument(h), "Instrument:2") << json;
    }
}

// A non-string short form, in a list or alone, throws nlohmann's type error 302 instead of being
// skipped.
TEST(ShortForm, TypeErrorsStopTheReading) {
    Holder h;
    for (const char* json : {R"({"Annotation":[1]})", R"({"Annotation":[null]})", R"({"Annotation":true})",
                             R"({"Instrument":5})", R"({"Instrument":["a"]})"}) {
        try {
            read(h, json);
            ADD_FAILURE() << json;
        } catch (const nlohmann::json::type_error& e) {
            EXPECT_EQ(e.id, 302) << json;
            EXPECT_NE(std::string(e.what()).find("type must be string, but is "), std::string::npos);
        }
    }
    // The failure at 2 comes after "1" was added and before the instrument is read.
    EXPECT_THROW(read(h, R"({"Annotation":["1",2,"3"],"Instrument":"4"})"), nlohmann::json::type_error);
    EXPECT_EQ(ids(h), (std::vector<std::string>{"Annotation:1"}));  // items before the failing one stay
    EXPECT_EQ(instrument(h), "<absent>");                           // later members are not read
}

// No kind-specific pattern applies, so "Annotation:Other:1" passes the generic check.
TEST(ShortForm, IdentifiersAreCheckedAgainstTheGenericPatternWhenValidating) {
    Holder h;
    read(h, R"({"Annotation":["Other:1"],"Instrument":"Lens:1"})", true);  // no kind pattern from JSON
    EXPECT_EQ(ids(h), (std::vector<std::string>{"Annotation:Other:1"}));
    EXPECT_EQ(instrument(h), "Instrument:Lens:1");
    // The text after the added prefix cannot contain spaces, so "Annotation:a b" fails both
    // alternatives of the pattern.
    const std::string generic = R"((urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:\S+:\S+)|(\S+:\S+))";
    EXPECT_EQ(messageOf<MerivantOVKValidationException>([&] { read(h, R"({"Annotation":["ok","a b"]})", true); }),
              "Invalid LSID_Type value Annotation:a b with pattern " + generic);
    EXPECT_EQ(ids(h), (std::vector<std::string>{"Annotation:ok"}));
    // Without validation, the same text is kept as it is.
    read(h, R"({"Annotation":["a b"]})", false);
    EXPECT_EQ(ids(h), (std::vector<std::string>{"Annotation:a b"}));
}
