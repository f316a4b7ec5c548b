// Reading and writing whole files.
#include "core/runtime/Runtime.h"

#include <fstream>

namespace Merivant {
namespace OVK {
namespace detail {

namespace {
[[noreturn]] void raiseOpen(const std::string& path) { throw MerivantOVKException("Failed to open " + path); }
}  // namespace

// The whole content, byte for byte. A path that opens but cannot be read (a directory) fails
// like one that does not open.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) raiseOpen(path);
    std::string text;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (in.eof()) break;
    }
    if (in.bad()) raiseOpen(path);
    return text;
}

// The caller makes the whole text first, so a failure to make it leaves the file untouched.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out) raiseOpen(path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) raiseOpen(path);
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
