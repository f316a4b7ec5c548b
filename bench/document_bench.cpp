// Reading and writing a whole document (100 images of 800 planes, 100 ROIs, 100 map
// annotations, a plate; about 20 MB of text) against raw pugixml parsing and saving the same
// text, and the memory of the object tree read from the text against that of pugixml's DOM.
// Every time is the smallest of ten repetitions; the ratios are printed at the end.
#include "DocumentMaker.h"
#include "PugixmlFloor.h"

#include <merivant/ovk/OME.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Merivant::OVK;

namespace {

constexpr int kRepetitions = 10;

const std::shared_ptr<OME>& theDocument() {
    static auto document = ovkbench::makeDocument();
    return document;
}

const std::string& theText() {
    static std::string text = theDocument()->toXmlString(true);
    return text;
}

void DocumentRead(benchmark::State& state) {
    const bool validate = state.range(0) != 0;
    for (auto _ : state) {
        OME document;
        document.fromXmlString(theText(), validate);
        benchmark::DoNotOptimize(document);
    }
}

void RawParse(benchmark::State& state) { ovkbench::rawParse(state, theText()); }

void DocumentWrite(benchmark::State& state) {
    const bool validate = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(theDocument()->toXmlString(validate));
}

void RawSave(benchmark::State& state) { ovkbench::rawSave(state, theText()); }

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ComputeStatistics("min", smallest)->DisplayAggregatesOnly(true);
}

BENCHMARK(DocumentRead)->ArgName("validate")->Arg(0)->Arg(1)->Apply(repeated);
BENCHMARK(RawParse)->Apply(repeated);
BENCHMARK(DocumentWrite)->ArgName("validate")->Arg(0)->Arg(1)->Apply(repeated);
BENCHMARK(RawSave)->Apply(repeated);

// Keeps the smallest real time per iteration of each benchmark (by name and argument) for
// the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min" && r.iterations > 0)
                seconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Bytes in use on the heap: glibc's count of allocated chunks in all arenas plus the blocks it
// maps for large requests. Both the library (operator new) and pugixml (malloc) allocate from
// this heap, and nothing else runs between two readings, so the difference around building a
// structure that stays alive is what that structure holds, allocator overhead per chunk
// included (which each structure really costs).
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

template <class Build>
size_t heldBytes(Build build) {
    const size_t before = heapInUse();
    auto held = build();
    const size_t after = heapInUse();
    benchmark::DoNotOptimize(held);
    return after - before;
}

void printRatio(std::map<std::string, double>& s, const char* what, const std::string& key, const std::string& floor,
                const char* floorName, const char* target) {
    if (s.count(key) && s.count(floor))
        std::printf("%s: %.2fx raw pugixml %s (%.1f ms against %.1f ms; target %s)\n", what, s[key] / s[floor],
                    floorName, s[key] * 1e3, s[floor] * 1e3, target);
}

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of all benchmarks run in a random order, so that a spell of load on the
    // machine slows some repetitions of each rather than all of one. A later argument overrides it.
    std::vector<char*> args(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    std::printf("document text: %.1f MB\n", theText().size() / 1e6);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    std::printf("\n");
    printRatio(s, "reading, flag clear", "DocumentRead/validate:0", "RawParse", "parsing", "<= 5x");
    printRatio(s, "reading, flag set  ", "DocumentRead/validate:1", "RawParse", "parsing", "<= 5.75x, 15% above 5x");
    printRatio(s, "writing, flag clear", "DocumentWrite/validate:0", "RawSave", "saving", "<= 3.5x");
    printRatio(s, "writing, flag set  ", "DocumentWrite/validate:1", "RawSave", "saving", "<= 4.03x, 15% above 3.5x");
    const char* const flagPairs[][2] = {{"reading", "DocumentRead"}, {"writing", "DocumentWrite"}};
    for (const auto& [what, name] : flagPairs) {
        const std::string clear = std::string(name) + "/validate:0", set = std::string(name) + "/validate:1";
        if (s.count(clear) && s.count(set))
            std::printf("%s with the flag set: %.2fx the flag clear (target <= 1.15x)\n", what, s[set] / s[clear]);
    }

    // Warm up: the first validating read compiles the patterns, which then stay.
    OME().fromXmlString(theText(), true);
    const size_t tree = heldBytes([] {
        auto document = std::make_unique<OME>();
        document->fromXmlString(theText(), false);
        return document;
    });
    const size_t dom = heldBytes([] {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_string(theText().c_str());
        return doc;
    });
    std::printf("memory: the object tree holds %.1f MB, pugixml's DOM %.1f MB: %.2fx (target <= 2x)\n", tree / 1e6,
                dom / 1e6, double(tree) / double(dom));
    benchmark::Shutdown();
    return 0;
}
