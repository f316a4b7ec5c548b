// What reading and writing give today, held byte for byte. Every read of a corpus is replayed
// on a fresh object of its class with the same flag; its outcome (success, or the exception's
// type and message), then what the object writes with the flag clear and set (or how that
// fails: the state a failed read leaves counts too) make one text, whose digest (the first 8
// bytes of its SHA-256) must equal the recorded one. On a mismatch the read and the whole
// recomputed outcome are printed.
//
// The corpora:
// - data/fixture_reads.corpus: every text the rest of the test suite hands to a reader,
//   captured once by running the suite with each outermost read logging its class, format,
//   flag and text; duplicates, texts over 64 KB and texts nesting deeper than 100 levels are
//   left out. Format: the line "ovk-reads 1", then for each text a line "text <bytes>", the
//   bytes and a line end, then one line "read <class> <xml|json|mma> <0|1>" for each read of
//   that text (mma: the MicroMetaApp import of a file holding the text).
// - the benchmark's document at a small scale, as it is built and written, its XML texts read
//   by OME with both flags, and an image, a ROI, a map annotation and the plate of it as JSON
//   read by their classes.
// The digests are in data/*.digests, one line an entry: "<digest> <class> <format> <flag>".
//
// Record mode: OVK_RECORD_OUTPUTS=1 build/tests/test_recorded_outputs rewrites the digest files
// from what the current code gives. It is for a change of behaviour made on purpose; a change
// meant only to make the library faster must pass with the digests as they are.
#include "DocumentMaker.h"
#include "Harness.h"
#include "TestSupport.h"
#include "sha256.h"

#include <merivant/ovk/Instrument.h>
#include <merivant/ovk/OME.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <sstream>

using namespace Merivant::OVK;

namespace {

const std::string kDataDir = OVK_TEST_DATA_DIR;

bool recording() {
    const char* v = std::getenv("OVK_RECORD_OUTPUTS");
    return v && *v && std::strcmp(v, "0") != 0;
}

struct Read {
    std::string cls;     // the class name without the namespace
    std::string format;  // xml, json or mma
    bool validate;
    const std::string* text;
};

// The texts and their reads, in the order of the file.
struct Corpus {
    std::deque<std::string> texts;
    std::vector<Read> reads;
};

Corpus loadCorpus(const std::string& path) {
    const std::string data = ovktest::readText(path);
    size_t at = 0;
    auto line = [&] {
        const size_t end = data.find('\n', at);
        if (end == std::string::npos) throw std::runtime_error(path + ": a line without its end");
        std::string l = data.substr(at, end - at);
        at = end + 1;
        return l;
    };
    Corpus c;
    if (data.empty() || line() != "ovk-reads 1") throw std::runtime_error(path + ": not a corpus of reads");
    while (at < data.size()) {
        std::istringstream l(line());
        std::string word;
        l >> word;
        if (word == "text") {
            size_t n = 0;
            l >> n;
            if (at + n >= data.size() || data[at + n] != '\n') throw std::runtime_error(path + ": a text cut short");
            c.texts.push_back(data.substr(at, n));
            at += n + 1;
        } else if (word == "read" && !c.texts.empty()) {
            Read r;
            int flag = 0;
            l >> r.cls >> r.format >> flag;
            r.validate = flag != 0;
            r.text = &c.texts.back();
            c.reads.push_back(r);
        } else {
            throw std::runtime_error(path + ": unexpected line " + l.str());
        }
    }
    return c;
}

// What `f` returns, or "raises" and the exception's type and message.
template <class F>
std::string outcomeOf(F&& f) {
    try {
        return f();
    } catch (const std::exception&) {
        return "raises " + ovkfuzz::currentException();
    } catch (...) {
        return "raises something that is not a std::exception";
    }
}

// The operations of a class, by its name without the namespace.
const ovkfuzz::ClassOps* classOps(const std::string& cls) {
    static const std::map<std::string, const ovkfuzz::ClassOps*> byName = [] {
        std::map<std::string, const ovkfuzz::ClassOps*> m;
        const size_t ns = std::strlen("Merivant::OVK::");
        for (size_t i = 0; i < ovkfuzz::classCount(); ++i) m.emplace(ovkfuzz::className(i) + ns, &ovkfuzz::classOps(i));
        return m;
    }();
    auto it = byName.find(cls);
    return it == byName.end() ? nullptr : it->second;
}

// mma: the MicroMetaApp import of a file holding the text, which only an instrument has.
void readInto(const ovkfuzz::ClassOps& ops, OVKBaseClass& o, const Read& r) {
    auto* instrument = dynamic_cast<Instrument*>(&o);
    if (r.format == "xml") {
        ops.fromXml(o, *r.text, r.validate);
    } else if (r.format == "json") {
        ops.fromJson(o, *r.text, r.validate);
    } else if (r.format == "mma" && instrument) {
        ovktest::TempDir dir;
        ovktest::writeText(dir.file("import.json"), *r.text);
        instrument->fromMicroMetaAppJsonFile(dir.file("import.json"), r.validate);
    } else {
        throw std::logic_error("no reader of format " + r.format);
    }
}

// What an object's toXmlString gives with the flag clear, then set.
std::string writtenBy(const std::function<std::string(bool)>& toXml) {
    const std::string clear = outcomeOf([&] { return "gives\n" + toXml(false); });
    const std::string set = outcomeOf([&] { return "gives\n" + toXml(true); });
    return "\nwritten with the flag clear: " + clear + "\nwritten with the flag set: " + set;
}

std::string outcomeOfRead(const Read& r) {
    const ovkfuzz::ClassOps* ops = classOps(r.cls);
    if (!ops) return "no class " + r.cls;
    const std::unique_ptr<OVKBaseClass> o = ops->create();
    const std::string read = outcomeOf([&] {
        readInto(*ops, *o, r);
        return std::string("ok");
    });
    return "read: " + read + writtenBy([&](bool validate) { return ops->toXml(*o, validate); });  // after the read
}

std::string digestOf(const std::string& outcome) {
    const auto d = sha256(outcome);
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

// "<class> <format> <flag>", as the digest file names a read.
std::string nameOf(const Read& r) { return r.cls + " " + r.format + " " + (r.validate ? "1" : "0"); }

// Bytes that are not printable ASCII as \xNN, line ends kept.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch == '\n' || (ch >= 0x20 && ch < 0x7F)) {
            out += static_cast<char>(ch);
        } else {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", ch);
            out += buf;
        }
    }
    return out;
}

// An outcome, of a read or of something else (the document as built), and its name in the
// digest file.
struct Entry {
    std::string name;
    const std::string* text;  // the text read
    std::function<std::string()> outcome;
};

// Compares every entry's digest with its line of `digestFile`, or rewrites the file in record mode.
void holdOutcomes(const std::vector<Entry>& entries, const std::string& digestFile) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const Entry& e : entries) lines.push_back(digestOf(e.outcome()) + " " + e.name);
    const std::string path = kDataDir + "/" + digestFile;
    if (recording()) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        ovktest::writeText(path, text);
        std::printf("recorded %zu digests in %s\n", lines.size(), path.c_str());
        return;
    }
std::vector<std::string> recorded;
    std::istringstream in(ovktest::readText(path));
    for (std::string l; std::getline(in, l);) recorded.push_back(l);
    ASSERT_EQ(recorded.size(), lines.size()) << path << " holds another number of reads than the corpus";
    constexpr int kShown = 10;
    int mismatches = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == recorded[i]) continue;
        if (++mismatches > kShown) continue;
        const Entry& e = entries[i];
        ADD_FAILURE() << "entry " << i << ": " << e.name << "\nrecorded: " << recorded[i] << "\nnow:      " << lines[i]
                      << "\ntext (" << e.text->size() << " bytes): " << printable(e.text->substr(0, 300))
                      << (e.text->size() > 300 ? "..." : "") << "\noutcome now:\n" << printable(e.outcome());
    }
    EXPECT_EQ(mismatches, 0) << "entries whose outcome changed (the first " << kShown << " are shown)";
}

std::vector<Entry> readsOf(const Corpus& c) {
    std::vector<Entry> entries;
    for (const Read& r : c.reads) entries.push_back({nameOf(r), r.text, [r] { return outcomeOfRead(r); }});
    return entries;
}

// ---- The document at a small scale

ovkbench::DocumentScale smallScale() {
    ovkbench::DocumentScale s;
    s.images = 3;
    s.channels = 4;
    s.focalPlanes = 5;
    s.timePoints = 1;
    s.rois = 3;
    s.mapAnnotations = 3;
    return s;
}

// Attribute texts as JSON values: booleans, integers and other numbers as such, the rest as texts.
nlohmann::json jsonValueOf(const char* text) {
    if (std::strcmp(text, "true") == 0) return true;
    if (std::strcmp(text, "false") == 0) return false;
    char* end = nullptr;
    const long long i = std::strtoll(text, &end, 10);
    if (*text && !*end) return i;
    const double d = std::strtod(text, &end);
    if (*text && !std::isalpha(static_cast<unsigned char>(*text)) && !*end) return d;
    return text;
}

// The JSON form of an element of the document: its attributes, its text under "#text" and its
// child elements under their names, those of a list as arrays.
nlohmann::json jsonOf(pugi::xml_node e) {
    static const std::set<std::string> lists = {"Plane", "Channel", "AnnotationRef", "ROIRef",
                                                "Well",  "WellSample", "M"};
    nlohmann::json j = nlohmann::json::object();
    for (pugi::xml_attribute a : e.attributes()) j[a.name()] = jsonValueOf(a.value());
    if (*e.text().get()) j["#text"] = e.text().get();
    for (pugi::xml_node ch : e.children()) {
        if (ch.type() != pugi::node_element) continue;
        if (lists.count(ch.name())) j[ch.name()].push_back(jsonOf(ch));
        else j[ch.name()] = jsonOf(ch);
    }
    return j;
}

}  // namespace

TEST(RecordedOutputs, FixturesOfTheTestSuite) {
    const Corpus corpus = loadCorpus(kDataDir + "/fixture_reads.corpus");
    ASSERT_FALSE(corpus.reads.empty());
    std::string unknown;
    for (const Read& r : corpus.reads)
        if (!classOps(r.cls)) unknown += " " + r.cls;
    EXPECT_EQ(unknown, "") << "classes of the corpus that are not in the library";
    holdOutcomes(readsOf(corpus), "fixture_reads.digests");
}

TEST(RecordedOutputs, TheDocumentAtASmallScale) {
    const std::shared_ptr<OME> document = ovkbench::makeDocument(smallScale());
    // as built: what it writes is held too, and each written text is read with both flags
    const std::string none;
    std::vector<Entry> entries = {{"OME as-built", &none, [&] {
                                       return "built" + writtenBy([&](bool v) { return document->toXmlString(v); });
                                   }}};
    Corpus c;
    const std::string clear = document->toXmlString(false), set = document->toXmlString(true);
    for (const std::string& text : {clear, set}) {
        c.texts.push_back(text);
        for (bool validate : {false, true}) c.reads.push_back(Read{"OME", "xml", validate, &c.texts.back()});
    }
    // elements of it as JSON
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(set.c_str()));
    const pugi::xml_node root = doc.child("OME");
    const std::pair<const char*, pugi::xml_node> elements[] = {
        {"Image", root.child("Image")},
        {"ROI", root.child("ROI")},
        {"MapAnnotation", root.child("StructuredAnnotations").child("MapAnnotation")},
        {"Plate", root.child("Plate")},
    };
    for (const auto& [cls, node] : elements) {
        ASSERT_TRUE(node) << cls;
        c.texts.push_back(jsonOf(node).dump());
        for (bool validate : {false, true}) c.reads.push_back(Read{cls, "json", validate, &c.texts.back()});
    }
    for (const Entry& e : readsOf(c)) entries.push_back(e);
    holdOutcomes(entries, "document_reads.digests");

    // The document is valid: it is written and read back with the flag set, unchanged.
    const std::string outcome = outcomeOfRead(Read{"OME", "xml", true, &set});
    EXPECT_EQ(outcome.substr(0, outcome.find('\n')), "read: ok");
    EXPECT_NE(outcome.find("written with the flag set: gives\n" + set), std::string::npos);
}
