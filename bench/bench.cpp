// Writing and reading a map of 100,000 entries against raw pugixml saving and parsing the same
// text, and validating 100,000 identifiers. Prints the ratios at the end.
#include "PugixmlFloor.h"

#include <merivant/ovk/InstrumentID_Type.h>
#include <merivant/ovk/Map_Type.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Merivant::OVK;

namespace {

// Sets both the map size and the number of identifiers, and converts the identifier benchmark's
// time per iteration into an average per identifier.
constexpr int kEntries = 100000;

std::shared_ptr<Map_Type> makeMap() {
    auto map = std::make_shared<Map_Type>();
    for (int i = 0; i < kEntries; ++i) {
        auto m = std::make_shared<Map_Type::InlineM>();
        // The map is built with the check flag clear; only the writes and reads below are timed
        // with it set.
        m->setK("key" + std::to_string(i), false);
        m->set("Value " + std::to_string(i), false);
        map->addToM_List(m, false);
    }
    return map;
}

// Function-local statics are built on the first call and then shared, so building the map and its
// text stays outside the timed loops. The library and pugixml also work on the same input.
const std::shared_ptr<Map_Type>& theMap() {
    static auto map = makeMap();
    return map;
}

const std::string& theText() {
    static std::string text = theMap()->toXmlString(true);
    return text;
}

void MapWrite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(theMap()->toXmlString(true));
}

void RawSave(benchmark::State& state) { ovkbench::rawSave(state, theText()); }

void MapRead(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh map each iteration, so every read starts from an empty object.
        Map_Type map;
        map.fromXmlString(theText(), true);
        benchmark::DoNotOptimize(map);
    }
}

void RawParse(benchmark::State& state) { ovkbench::rawParse(state, theText()); }

void ValidateIdentifiers(benchmark::State& state) {
    std::vector<std::string> ids;
    for (int i = 0; i < kEntries; ++i) ids.push_back("Instrument:" + std::to_string(i));
    InstrumentID_Type id;  // its own pattern, then the generic one
    for (auto _ : state)
        for (const std::string& s : ids) id.set(s, true);
    // Lets the output show a rate in identifiers per second.
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(MapWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MapRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ValidateIdentifiers)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of each benchmark for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    // A ratio is printed only when both benchmarks ran; a --benchmark_filter argument can leave
    // one out.
    if (s.count("MapWrite") && s.count("RawSave"))
        std::printf("\nwriting: %.2fx raw pugixml saving (target <= 3x)\n", s["MapWrite"] / s["RawSave"]);
    if (s.count("MapRead") && s.count("RawParse"))
        std::printf("reading: %.2fx raw pugixml parsing (target <= 3x)\n", s["MapRead"] / s["RawParse"]);
    // Seconds per iteration divided by 100,000 identifiers, in nanoseconds: 50 ms per iteration
    // gives 500 ns.
    if (s.count("ValidateIdentifiers"))
        std::printf("validating an identifier: %.0f ns on average (target <= 1000 ns)\n",
                    s["ValidateIdentifiers"] / kEntries * 1e9);
    benchmark::Shutdown();
    return 0;
}
