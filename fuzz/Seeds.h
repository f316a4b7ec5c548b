// The fuzz targets' seed inputs: documents the library writes (read from compact texts and
// written again through the library), the JSON forms it reads and MicroMetaApp descriptions.
// Made the same on every run.
#pragma once

#include <string>
#include <vector>

namespace ovkfuzz {

struct Seed {
    std::string target;  // "fuzz_class", "fuzz_document" or "fuzz_micrometaapp"
    std::string name;    // a file name
    std::string input;   // the input as the target takes it, flags included
    bool validated;      // read and written with the validate flags, which may refuse it
};

std::vector<Seed> seeds();

}  // namespace ovkfuzz
