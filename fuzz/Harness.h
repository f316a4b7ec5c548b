// The fuzz targets' cases, shared by the libFuzzer entry points and the regression test.
//
// A case reads its input into a fresh object, writes it, reads that text back into another
// fresh object and writes it again. Readers may refuse input only with the documented kinds
// of failure; the second text must equal the first but for the documented losses of the
// round trip. Anything else is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Merivant {
namespace OVK {
class OVKBaseClass;
}  // namespace OVK
}  // namespace Merivant

namespace ovkfuzz {

// What a case came to: whether the input was read and written back, the documented failure
// that refused it, and what went wrong (empty when nothing did).
struct Outcome {
    bool read = false;
    bool written = false;
    std::string refused;
    std::string finding;
};

// The flags of a case: the reader (XML or JSON) and the validate flags of reading and writing.
struct Flags {
    bool json = false;
    bool readFlag = false;
    bool writeFlag = false;
};

// ---- The cases as the fuzz targets take their input
// fuzz_class: two bytes pick the class (little endian, modulo the number of classes), one
// byte the flags (bit 0 JSON, bit 1 the read flag, bit 2 the write flag); the rest is the text.
Outcome classCase(const uint8_t* data, size_t size);
// fuzz_document: one byte of flags, then the text of an OME document.
Outcome documentCase(const uint8_t* data, size_t size);
// fuzz_micrometaapp: one byte of flags (bit 1 the import's validate flag, bit 2 the write
// flag), then the text of a MicroMetaApp hardware description.
Outcome microMetaAppCase(const uint8_t* data, size_t size);

// The inputs of those cases, for the seeds.
std::string classInput(size_t index, Flags flags, const std::string& text);
std::string documentInput(Flags flags, const std::string& text);
std::string microMetaAppInput(Flags flags, const std::string& text);

// ---- The same cases, given the class and the flags apart from the text
// The classes in the order of OVK_FOR_EACH_CLASS, by qualified name ("Merivant::OVK::Arc").
size_t classCount();
const char* className(size_t index);
// The index of a class by its name, qualified or not ("Map_Type::InlineM"); classCount() when unknown.
size_t classIndex(const std::string& name);

// A class's operations, on objects held as their common base: one table for every class.
struct ClassOps {
    const char* name;
    std::unique_ptr<Merivant::OVK::OVKBaseClass> (*create)();
    void (*fromXml)(Merivant::OVK::OVKBaseClass&, const std::string&, bool);
    void (*fromJson)(Merivant::OVK::OVKBaseClass&, const std::string&, bool);
    std::string (*toXml)(const Merivant::OVK::OVKBaseClass&, bool);
};
const ClassOps& classOps(size_t index);
// The exception being handled, as "type: message" with the type's name demangled.
std::string currentException();

Outcome readClass(size_t index, Flags flags, const std::string& text);
// Only the first read, into a fresh object: what the reader raises passes on.
void readInto(size_t index, bool json, const std::string& text, bool validate);
Outcome readDocument(Flags flags, const std::string& text);
Outcome importMicroMetaApp(Flags flags, const std::string& text);

// ---- The documented losses
// The text as pugixml parses it with its default options (and as a fragment when asked) and
// saves it with two blanks of indentation and the default format flags: line ends
// normalised, text of white space only dropped. Nothing when it does not parse.
std::optional<std::string> reparsed(const std::string& xml, bool fragment);
// Whether the text holds a number that is a subnormal float, which std::stof refuses.
bool hasSubnormalFloat(const std::string& text);

}  // namespace ovkfuzz
