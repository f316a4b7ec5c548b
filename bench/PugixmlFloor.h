// The floor the benchmarks measure against: raw pugixml parsing a text, and saving its DOM
// with the library's indentation.
#pragma once

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace ovkbench {

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

inline void rawParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_string(text.c_str()));
    }
}

inline void rawSave(benchmark::State& state, const std::string& text) {
    pugi::xml_document doc;
    doc.load_string(text.c_str());
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "  ");
        benchmark::DoNotOptimize(w.out);
    }
}

}  // namespace ovkbench
