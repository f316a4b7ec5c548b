// The profile-file short form of JSON: a path becomes a whole file annotation.
#include "core/runtime/Runtime.h"

#include <merivant/ovk/AnnotationID_Type.h>
#include <merivant/ovk/BinaryFile.h>
#include <merivant/ovk/BinaryFile_Choice.h>
#include <merivant/ovk/External.h>
#include <merivant/ovk/FileAnnotation_Type.h>
#include <merivant/ovk/Hex40_Type.h>
#include <merivant/ovk/NonNegativeLong_Type.h>

#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>
#include <functional>

namespace Merivant {
namespace OVK {
namespace detail {

namespace {

// A UUID-shaped text (version 4 layout) from two standard string hashes of the path, so
// that the same path always gives the same identifier.
std::string identifierOf(const std::string& path) {
    const uint64_t a = std::hash<std::string>()(path);
    const uint64_t b = std::hash<std::string>()(path + "_mixk");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%08" PRIx64 "%04" PRIx64,
                  a & 0xffffffffu, (a >> 32) & 0xffffu, ((a >> 48) & 0xfffu) + 0x4000u, (b & 0x3fffu) + 0x8000u,
                  (b >> 16) & 0xffffffffu, (b >> 48) & 0xffffu);
    return buf;
}

}  // namespace

void fillProfileFile(FileAnnotation_Type& annotation, const Json& pathValue) {
    const std::string path = pathValue.get<std::string>();
    auto external = std::make_shared<External>();
    external->sethref(path, true);
    auto sha1 = std::make_shared<Hex40_Type>();
    sha1->set(std::string(40, '0'), true);
    external->setSHA1(sha1, true);
    auto choice = std::make_shared<BinaryFile_Choice>();
    choice->setExternal(external, true);
    auto file = std::make_shared<BinaryFile>();
    file->setbinaryfile_choice(choice, true);
    file->setFileName("", true);
    auto size = std::make_shared<NonNegativeLong_Type>();
    size->set(0, true);
    file->setSize(size, true);
    annotation.setBinaryFile(file, true);
    annotation.setNamespace("", true);
    auto id = std::make_shared<AnnotationID_Type>();
    id->set("Annotation:" + identifierOf(path), true);
    annotation.setID(id, true);
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
