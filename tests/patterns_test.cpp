// Value patterns: the library's linear-time matching gives the answers of std::regex's
// ECMAScript engine, and hostile texts are answered at once.
#include "TestSupport.h"

#include <merivant/ovk/LSID_Type.h>
#include <merivant/ovk/UniversallyUniqueIdentifier_Type.h>

#include <atomic>
#include <chrono>
#include <random>
#include <regex>
#include <thread>

using namespace Merivant::OVK;

namespace {

// Stores the text through T's checking setter and reports whether it was kept: true when set
// returns, false when it throws the library's validation exception. Any other exception is not
// caught and fails the calling test.
template <class T>
bool accepts(const std::string& text) {
    try {
        T t;
        t.set(text, true);
        return true;
    } catch (const MerivantOVKValidationException&) {
        return false;
    }
}

// Each round joins zero to eight randomly chosen pieces into a text and asserts that the library
// check and a full std::regex_match agree on it. The fixed seed makes a failing text repeat on
// every run, and ASSERT stops at the first disagreement and prints that text in brackets.
template <class T>
void compareWithStdRegex(const std::vector<std::string>& pieces, unsigned seed, int rounds) {
    const std::regex re(T::getPattern(), std::regex::ECMAScript);
    std::mt19937 rng(seed);
    // The piece index runs from 0 to size minus 1, so the piece list must not be empty.
    std::uniform_int_distribution<int> len(0, 8), pick(0, static_cast<int>(pieces.size()) - 1);
    for (int i = 0; i < rounds; ++i) {
        std::string text;
        for (int n = len(rng); n > 0; --n) text += pieces[pick(rng)];
        ASSERT_EQ(accepts<T>(text), std::regex_match(text, re)) << "text: [" << text << "]";
    }
}

// Elapsed wall time of one call to f in milliseconds, measured with steady_clock so clock
// adjustments do not affect it.
template <class F>
double millis(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Patterns, IdentifierAnswersAsStdRegex) {
    const std::vector<std::string> pieces = {
        "urn:lsid:", "urn:", "lsid", ":", ".", "-", "_", "a", "Z", "9", "Instrument", " ", "\t", "\v", "\f", "\n",
        "\r", "\xC3\xA4", "\x85", "\xA0", std::string(1, '\0'), "\\", "*", "(", "[", "$", "^"};
    // Seed 1 and 20000 random texts. The pieces mix the identifier's separators with blanks,
    // control bytes, a NUL and regex metacharacters, so both matchers meet them in every position.
    compareWithStdRegex<LSID_Type>(pieces, 1, 20000);
    for (const char* t : {"urn:lsid:a.b:c:d", "urn:lsid:a.b.c-d_e:x:y", "urn:lsid:ab:c:d", "x:y", "a b:c", "a:b\v"})
        EXPECT_EQ(accepts<LSID_Type>(t), std::regex_match(t, std::regex(LSID_Type::getPattern()))) << t;
}

TEST(Patterns, UuidAnswersAsStdRegex) {
    const std::vector<std::string> pieces = {"urn:uuid:", "0123abcd", "ABCDEF", "-", "0", "f", "g", "1234", "12",
                                             " ", "\n", "URN:UUID:", "0123456789ab"};
    compareWithStdRegex<UniversallyUniqueIdentifier_Type>(pieces, 2, 20000);
    EXPECT_TRUE(accepts<UniversallyUniqueIdentifier_Type>("urn:uuid:0123abcd-0123-4567-89ab-0123456789AB"));
}

// A backtracking engine takes seconds on the first text and overflows its stack on the others.
TEST(Patterns, HostileTextsInLinearTime) {
    // Twenty-two repeated "a." segments, then a tail that makes the whole text fail only at its
    // end.
    std::string dots = "urn:lsid:";
    for (int i = 0; i < 22; ++i) dots += "a.";
    const std::string hostile = dots + "a:b c";
    std::string longDots = "urn:lsid:";
    for (int i = 0; i < 50000; ++i) longDots += "a.";
    const std::string longValid = "a:" + std::string(100000, 'b');
    // All five checks, including texts of about 100000 characters, share one timing, and together
    // they must finish within 500 ms.
    double ms = millis([&] {
        EXPECT_FALSE(accepts<LSID_Type>(hostile));
        EXPECT_TRUE(accepts<LSID_Type>(longValid));
        EXPECT_FALSE(accepts<LSID_Type>(longDots + " :b"));
        EXPECT_TRUE(accepts<LSID_Type>(longDots + "a:b:c"));
        EXPECT_FALSE(accepts<UniversallyUniqueIdentifier_Type>("urn:uuid:" + std::string(100000, 'a')));
    });
    EXPECT_LT(ms, 500.0);
}

// Eight threads each make their first use of the identifier check at the same moment.
TEST(Patterns, ConcurrentFirstUse) {
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // A thread counts only when the valid text is accepted and the short one is refused,
            // so the final count is eight only if every thread got both answers right.
            if (accepts<UniversallyUniqueIdentifier_Type>("urn:uuid:0123abcd-0123-4567-89ab-0123456789ab") &&
                !accepts<UniversallyUniqueIdentifier_Type>("urn:uuid:x"))
                ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 8);
}
