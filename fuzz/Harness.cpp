#include "Harness.h"

#include <ovk_class_facts.h>
#include <ovk_classes.h>

#include <merivant/ovk/MerivantOVKException.h>

#include <cxxabi.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace ovkfuzz {

namespace {

using Merivant::OVK::MerivantOVKException;

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? d.get() : name;
}


// Runs a reader. True when it read; false when it failed, with a finding when the failure is
// none of the documented kinds (the JSON library's only from a JSON reader).
template <class F>
bool readDocumented(F&& read, bool json, Outcome& out) {
    try {
        read();
        return true;
    } catch (const MerivantOVKException&) {
        out.refused = currentException();
    } catch (const nlohmann::json::exception&) {
        if (json) out.refused = currentException();
        else out.finding = "reading raised " + currentException();
    } catch (const std::invalid_argument&) {
        out.refused = currentException();
    } catch (const std::out_of_range&) {
        out.refused = currentException();
    } catch (...) {
        out.finding = "reading raised " + currentException();
    }
    return false;
}

// How the second text is compared with the first.
enum class Compare {
    Exact,     // a bare value text
    Document,  // a document: as pugixml leaves the first
    Fragment,  // elements at the top level, or none: the same, parsed as a fragment
    Text,      // character data at the top level: its text as pugixml leaves it
    Lines,     // as Document, but lines in any order (group lists filled in another order)
};

constexpr Compare kCompare_value = Compare::Exact;
constexpr Compare kCompare_value_choice = Compare::Text;
constexpr Compare kCompare_choice = Compare::Fragment;
constexpr Compare kCompare_element = Compare::Document;

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// A document of character data only, as pugixml parses it and a choice reads it (trimmed of
// blanks, tabs and line ends), in the library's layout: the declaration on its line, then the
// text (pugixml's own print starts the text on a line of its own).
std::optional<std::string> reparsedText(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_fragment)) return std::nullopt;
    StringWriter w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration);
    const char* const blanks = " \t\n\r";
    const size_t first = w.text.find_first_not_of(blanks);
    const std::string text = first == std::string::npos ? "" : w.text.substr(first, w.text.find_last_not_of(blanks) - first + 1);
    return "<?xml version=\"1.0\"?>\n" + text;
}

using Merivant::OVK::OVKBaseClass;

// A class's operations and how its texts are compared; the rest of the harness is written
// once for all classes.
struct ClassEntry : ClassOps {
    Compare compare;
};

template <class T>
std::unique_ptr<OVKBaseClass> create() {
    return std::unique_ptr<OVKBaseClass>(new T);
}
template <class T>
void fromXml(OVKBaseClass& o, const std::string& text, bool validate) {
    static_cast<T&>(o).fromXmlString(text, validate);
}
template <class T>
void fromJson(OVKBaseClass& o, const std::string& text, bool validate) {
    static_cast<T&>(o).fromJsonString(text, validate);
}
template <class T>
std::string toXml(const OVKBaseClass& o, bool validate) {
    return static_cast<const T&>(o).toXmlString(validate);
}

#define OVK_ENTRY(C, KIND) {{#C, &create<C>, &fromXml<C>, &fromJson<C>, &toXml<C>}, kCompare_##KIND},
const ClassEntry kClasses[] = {OVK_FOR_EACH_CLASS_KIND(OVK_ENTRY)};
#undef OVK_ENTRY
constexpr size_t kClassCount = sizeof kClasses / sizeof *kClasses;

// Reads `text` into a fresh object and writes it. False when that ends the case: a subnormal
// number that std::stof refuses, or the empty text of a choice holding nothing, ends it fine;
// any other failure with a finding. What was read from JSON is read back without the checks:
// the JSON readers check no required attribute and an identifier's generic pattern only, so
// a validating XML read may refuse what they keep.
bool readBack(const ClassEntry& c, const std::string& text, const Flags& f, std::string& written, std::string& finding) {
    const std::unique_ptr<OVKBaseClass> back = c.create();
    try {
        c.fromXml(*back, text, f.readFlag && !f.json);
    } catch (const std::out_of_range&) {
        if (!hasSubnormalFloat(text)) finding = "reading back raised " + currentException();
        return false;
    } catch (const MerivantOVKException&) {
        if (!text.empty()) finding = "reading back raised " + currentException();
        return false;
    } catch (...) {
        finding = "reading back raised " + currentException();
        return false;
    }
    try {
        written = c.toXml(*back, f.writeFlag);
    } catch (...) {
        finding = "writing again raised " + currentException();
        return false;
    }
    return true;
}

std::string excerpt(const std::string& s, size_t at) {
    const size_t from = at < 60 ? 0 : at - 60;
    std::string e = s.substr(from, 160);
    for (char& ch : e)
        if (ch == '\n') ch = '|';
    return "\"" + e + "\"";
}

std::string difference(const std::string& expected, const std::string& got) {
    const size_t at = static_cast<size_t>(
        std::mismatch(expected.begin(), expected.end(), got.begin(), got.end()).first - expected.begin());
    return "at byte " + std::to_string(at) + ": expected " + excerpt(expected, at) + ", written " + excerpt(got, at);
}

std::vector<std::string> sortedLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = s.find('\n', from)) != std::string::npos; from = nl + 1) lines.push_back(s.substr(from, nl - from));
    if (from < s.size()) lines.push_back(s.substr(from));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Writes the object read, reads that back and compares the two texts.
void roundTrip(const ClassEntry& c, const OVKBaseClass& o, const Flags& f, Compare compare, Outcome& out) {
    std::string text1;
    try {
        text1 = c.toXml(o, f.writeFlag);
    } catch (const MerivantOVKException&) {
        return;  // a value the writer refuses (a missing required attribute, say)
    } catch (...) {
        out.finding = "writing raised " + currentException();
        return;
    }
    out.written = true;
    std::string text2;
    if (!readBack(c, text1, f, text2, out.finding)) return;

    // Both texts as pugixml's print-and-parse leaves them: what the losses of line ends and
    // white space change, and an empty element's two forms, are alike then.
    std::string expected = text1, got = text2;
    if (compare != Compare::Exact && !text1.empty()) {
        auto normal = [compare](const std::string& t) {
            return compare == Compare::Text ? reparsedText(t) : reparsed(t, compare == Compare::Fragment);
        };
        std::optional<std::string> r1 = normal(text1), r2 = normal(text2);
        if (!r1 || !r2) {
            out.finding = "the text written does not parse: " + excerpt(r1 ? text2 : text1, 0);
            return;
        }
        expected = std::move(*r1);
        got = std::move(*r2);
    }
    if (compare == Compare::Lines ? sortedLines(got) != sortedLines(expected) : got != expected) {
        out.finding = "the text read back is written differently, " + difference(expected, got);
        return;
    }
    // What was read back once reads back to itself.
    std::string text3;
    if (!readBack(c, text2, f, text3, out.finding)) return;
    if (text3 != text2) out.finding = "the text read back twice is written differently, " + difference(text2, text3);
}

Flags flagsOf(uint8_t b) { return Flags{(b & 1) != 0, (b & 2) != 0, (b & 4) != 0}; }
char flagsByte(const Flags& f) { return static_cast<char>((f.json ? 1 : 0) | (f.readFlag ? 2 : 0) | (f.writeFlag ? 4 : 0)); }

std::string describe(const Flags& f) {
    return std::string(f.json ? "JSON" : "XML") + ", read flag " + (f.readFlag ? "true" : "false") + ", write flag " +
           (f.writeFlag ? "true" : "false");
}

// Names the case in a finding.
Outcome named(Outcome out, const std::string& what, const Flags& f) {
    if (!out.finding.empty()) out.finding = what + " (" + describe(f) + "): " + out.finding;
    return out;
}

std::string rest(const uint8_t* data, size_t size, size_t skip) {
    return size <= skip ? std::string() : std::string(reinterpret_cast<const char*>(data) + skip, size - skip);
}

}  // namespace

std::string currentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return demangled(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

size_t classCount() { return kClassCount; }

const ClassOps& classOps(size_t index) { return kClasses[index]; }

const char* className(size_t index) { return kClasses[index].name; }

size_t classIndex(const std::string& name) {
    const size_t ns = std::strlen("Merivant::OVK::");
    for (size_t i = 0; i < kClassCount; ++i)
        if (name == kClasses[i].name || name == kClasses[i].name + ns) return i;
    return kClassCount;
}

Outcome readClass(size_t index, Flags flags, const std::string& text) {
    const ClassEntry& c = kClasses[index];
    Outcome out;
    const std::unique_ptr<OVKBaseClass> o = c.create();
    out.read = readDocumented([&] { (flags.json ? c.fromJson : c.fromXml)(*o, text, flags.readFlag); }, flags.json, out);
    if (out.read) roundTrip(c, *o, flags, c.compare, out);
    return named(out, c.name, flags);
}

Outcome readDocument(Flags flags, const std::string& text) {
    static const size_t ome = classIndex("OME");
    return readClass(ome, flags, text);
}

void readInto(size_t index, bool json, const std::string& text, bool validate) {
    const ClassEntry& c = kClasses[index];
    (json ? c.fromJson : c.fromXml)(*c.create(), text, validate);
}

Outcome importMicroMetaApp(Flags flags, const std::string& text) {
    Outcome out;
    // The description is handed over as a file that lives in memory only.
    const int fd = memfd_create("micrometaapp", MFD_CLOEXEC);
    if (fd < 0) {
        out.finding = "memfd_create failed";
        return out;
    }
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            out.finding = "writing the memory file failed";
            return out;
        }
        done += static_cast<size_t>(n);
    }
    Merivant::OVK::Instrument in;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    out.read = readDocumented([&] { in.fromMicroMetaAppJsonFile(path, flags.readFlag); }, true, out);
    close(fd);
    static const size_t instrument = classIndex("Instrument");
    flags.json = true;  // the import reads JSON
    if (out.read) roundTrip(kClasses[instrument], in, flags, Compare::Lines, out);
    return named(out, "Instrument::fromMicroMetaAppJsonFile", flags);
}

Outcome classCase(const uint8_t* data, size_t size) {
    if (size < 3) return Outcome{};
    const size_t index = (data[0] | size_t(data[1]) << 8) % kClassCount;
    return readClass(index, flagsOf(data[2]), rest(data, size, 3));
}

Outcome documentCase(const uint8_t* data, size_t size) {
    if (size < 1) return Outcome{};
    return readDocument(flagsOf(data[0]), rest(data, size, 1));
}

Outcome microMetaAppCase(const uint8_t* data, size_t size) {
    if (size < 1) return Outcome{};
    return importMicroMetaApp(flagsOf(data[0]), rest(data, size, 1));
}

std::string classInput(size_t index, Flags flags, const std::string& text) {
    return std::string{static_cast<char>(index & 0xFF), static_cast<char>(index >> 8), flagsByte(flags)} + text;
}

std::string documentInput(Flags flags, const std::string& text) { return flagsByte(flags) + text; }

std::string microMetaAppInput(Flags flags, const std::string& text) { return flagsByte(flags) + text; }

std::optional<std::string> reparsed(const std::string& xml, bool fragment) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str(), pugi::parse_default | (fragment ? pugi::parse_fragment : 0u))) return std::nullopt;
    StringWriter w;
    doc.save(w, "  ");
    return std::move(w.text);
}

bool hasSubnormalFloat(const std::string& text) {
    const char* s = text.c_str();
    for (size_t i = 0; i < text.size(); ++i) {
        const bool starts = (s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9');
        if (!starts || (i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '.'))) continue;
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(s + i, &end);
        if (errno == ERANGE && std::fabs(v) < FLT_MIN) return true;  // underflow, not overflow
        i = static_cast<size_t>(end - s) - 1;
    }
    return false;
}

}  // namespace ovkfuzz
