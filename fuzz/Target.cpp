// A libFuzzer entry point; OVK_FUZZ_CASE names the case of Harness.h it runs. A finding is
// printed and aborts, which libFuzzer records as a crash.
#include "Harness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ovkfuzz::Outcome out = ovkfuzz::OVK_FUZZ_CASE(data, size);
    if (!out.finding.empty()) {
        std::fprintf(stderr, "ovk-finding: %s\n", out.finding.c_str());
        std::abort();
    }
    return 0;
}
