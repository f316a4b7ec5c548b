// Writes the seeds into <directory>/<target>/<name>.
#include "Seeds.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

// Takes exactly one argument. It exits with 2 on wrong usage and with 1 on any std::exception,
// such as indexOf's invalid_argument or a filesystem error. seeds() runs before any file is
// written, so a bad class name leaves no files.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        for (const ovkfuzz::Seed& s : ovkfuzz::seeds()) {
            const std::filesystem::path dir = std::filesystem::path(argv[1]) / s.target;
            std::filesystem::create_directories(dir);
            // Binary mode keeps the bytes exactly as they are, and an existing file of the same
            // name is replaced.
            std::ofstream(dir / s.name, std::ios::binary) << s.input;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
