// The runtime's number conversions against the standard ones they stand for: the same texts
// written, the same values read and the same exceptions raised, on every kind of text.
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Merivant::OVK::detail;

namespace {

// Converts the float through double, which holds every float exactly, so the only rounding is to
// six significant digits. The general format drops trailing zeros and uses an exponent for large
// or small magnitudes, as a default stream does: 1234567 gives "1.23457e+06" and 0.0000125 gives
// "1.25e-05".
std::string general6(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

// memcpy moves the bits between the two types without the undefined behaviour of a pointer cast;
// toBits below is the inverse.
float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t toBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The floats whose six-digit rounding is hardest: those next to powers of ten and next to
// the halves between six-digit decimals, as well as random bit patterns.
std::vector<float> hardFloats() {
    std::vector<float> out;
    const float special[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::lowest()};
    out.insert(out.end(), std::begin(special), std::end(special));
    // Each power of ten from 1e-45 to 1e38 with the 300 floats on either side: for a positive
    // float, adding d to its bits steps d representable values. 84 powers times 601 floats give
    // 50484 values. Where a centre's bits are below 300, among the smallest powers, the negative
    // steps wrap round to patterns with every exponent bit set, which are NaNs.
    for (int k = -45; k <= 38; ++k) {
        const uint32_t centre = toBits(std::pow(10.0f, static_cast<float>(k)));
        for (int d = -300; d <= 300; ++d) out.push_back(fromBits(centre + d));
    }
    // A fixed seed gives the same values on every run, so a failure printed by its bits can be
    // reproduced.
    std::mt19937 rng(77);
    for (int i = 0; i < 200000; ++i) {
        // d.ddddd5 x 10^k: exactly between two six-digit decimals, and its neighbours
        const double half = (100000 + rng() % 900000 + 0.5) * std::pow(10.0, static_cast<int>(rng() % 76) - 45);
        const uint32_t centre = toBits(static_cast<float>(half));
        for (int d = -2; d <= 2; ++d) out.push_back(fromBits(centre + d));
    }
    for (int i = 0; i < 300000; ++i) out.push_back(fromBits(static_cast<uint32_t>(rng())));
    return out;
}

}  // namespace

TEST(Conversions, FloatsAreWrittenAsTheStreamFormatDoes) {
    size_t compared = 0;
    for (float v : hardFloats()) {
        char buf[32];
        const std::string mine(buf, formatFloat(v, buf));
        ASSERT_EQ(mine, general6(v)) << "bits " << std::hex << toBits(v);
        ASSERT_EQ(formatFloat(v), mine);
        ++compared;
    }
    // 10 special values, 50484 near powers of ten, 1000000 near halves and 300000 random patterns
    // make 1350494 in all.
    EXPECT_GT(compared, 1000000u);
}

namespace {

// What a conversion gives: its value's text (bit exact for floating-point values) or the
// exception's type and message.
template <class F>
std::string outcome(F&& convert) {
    // Turns either a value or an exception into one string, so the runtime and the standard result
    // can be compared by a single equality.
    try {
        const auto v = convert();
        // decltype(v) is const-qualified; is_floating_point_v still holds for const float and
        // const double, so integers alone take the other branch.
        if constexpr (std::is_floating_point_v<decltype(v)>) {
            char buf[64];
            // Without a format, to_chars writes the shortest text that reads back to the same
            // value, so two texts match only when the values do; the suffix also records the sign
            // bit.
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, r.ptr) + (std::signbit(v) ? " (negative)" : "");
        } else {
            return std::to_string(v);
        }
    } catch (const std::invalid_argument& e) {
        // The message belongs to the outcome, so each runtime conversion must raise the same type
        // with the same text as its standard counterpart; any other exception type escapes and
        // fails the test.
        return std::string("invalid_argument ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("out_of_range ") + e.what();
    }
}

// Fragments for random texts: digit runs, stray signs and points, exponents inside and beyond the
// float and double ranges, hexadecimal prefixes, each whitespace kind, infinity and NaN spellings,
// a comma, a two-byte non-ASCII sequence, the largest 32- and 64-bit signed values and one past
// each, and an empty piece.
const char* const kPieces[] = {"0", "1", "7", "9", "00", "123456789", "99999999999", ".", "-", "+", "e", "E", "e-",
                               "e+", "e38", "e39", "e-38", "e-45", "e-46", "e308", "e-400", "x", "X", "0x", "p3", " ",
                               "\t", "\n", "\v", "inf", "INF", "nan", "NAN(1)", "infinity", "mm", ",", "\xC2\xB5",
                               "2147483647", "2147483648", "9223372036854775807", "9223372036854775808", ""};

std::string randomNumberText(std::mt19937& rng) {
    std::string s;
    // One to five pieces drawn with replacement: "-", "e39" and " " give "-e39 ".
    for (int i = 1 + rng() % 5; i > 0; --i) s += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    return s;
}

}  // namespace

TEST(Conversions, TextsAreReadAsTheStandardConversionsRead) {
    std::vector<std::string> texts = {"0", "-0", "0.0", "-0.000", "00012", "1.5", "1.", "-1.5e3", "1e", "1e+", "0.17mm",
                                      "3.4028235e38", "3.4028236e38", "3.40282e+38", "1e39", "1.17549435e-38",
                                      "1.1754942e-38", "1.4013e-45", "1e-46", "0e-999", "0x1p3", "-0x10", "0X",
                                      " 1", "+1", "-", "", "inf", "-nan", "1,5", "2147483647", "2147483648",
                                      "-2147483648", "-2147483649", "9223372036854775807", "9223372036854775808",
                                      "-9223372036854775808", "1e308", "1e309", "2.2250738585072014e-308",
                                      "4.9e-324", "123456789012345678901234567890", "1" + std::string(400, '0'),
                                      "16777216", "16777217", "1677721.7", "0.0000000001", "0.00000000001",
                                      "9007199254740992", "9007199254740993", "0.1234567890123456789", "1.2.3",
                                      "1.5E", "1.5e3", "2.5e", "-.5", "7.0000001", "0.30000001192092896"};
    std::mt19937 rng(99);
    for (int i = 0; i < 100000; ++i) texts.push_back(randomNumberText(rng));
    for (const std::string& t : texts) {
        const char* s = t.c_str();
        // The runtime functions read the C string and the standard ones the std::string of the
        // same text; the first disagreement stops the test and prints the text.
        ASSERT_EQ(outcome([&] { return parseFloat(s); }), outcome([&] { return std::stof(t); })) << t;
        ASSERT_EQ(outcome([&] { return parseDouble(s); }), outcome([&] { return std::stod(t); })) << t;
        ASSERT_EQ(outcome([&] { return parseInt(s); }), outcome([&] { return std::stoi(t); })) << t;
        ASSERT_EQ(outcome([&] { return parseLong(s); }), outcome([&] { return std::stoll(t); })) << t;
    }
}

// The conversions follow the decimal point of the locale in use, as the standard ones do: under
// a German locale "1,5" is one and a half, and "1.5" reads as 1. The locale is made and used in
// a child process: the C library keeps some of a locale loaded from a path of its own for good.
TEST(Conversions, TextsAreReadInTheLocaleInUse) {
    char dir[] = "/tmp/ovk-locale-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // A nonzero status, as when localedef or the locale sources are missing, turns the test into a
    // skip below.
    const std::string command = std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    const bool made = std::system(command.c_str()) == 0;
    int status = 0;
    if (made) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // LOCPATH, set in the child only, makes the locale lookup search the temporary
            // directory.
            setenv("LOCPATH", dir, 1);
            const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
            // Status 77 tells the parent the locale could not be loaded, as opposed to 1 for a
            // mismatch; _exit leaves without the test process's exit handlers.
            if (!german) _exit(77);
            uselocale(german);
            int mismatches = 0;
            for (const std::string t :
                 {"1,5", "1.5", "1000", "-3,25", "0,17mm", "2,5e3", "7", "1e5", "1,", "12,5x", "0,000001"}) {
                const char* s = t.c_str();
                const bool same = outcome([&] { return parseFloat(s); }) == outcome([&] { return std::stof(t); }) &&
                                  outcome([&] { return parseDouble(s); }) == outcome([&] { return std::stod(t); }) &&
                                  outcome([&] { return parseInt(s); }) == outcome([&] { return std::stoi(t); });
                if (!same) std::fprintf(stderr, "read otherwise than the standard conversions: %s\n", s);
                mismatches += !same;
            }
            // Agreement alone would also pass if both ignored the locale; this requires the comma
            // to be read as the decimal point.
            if (parseFloat("1,5") != 1.5f) ++mismatches;
            _exit(mismatches == 0 ? 0 : 1);
        }
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    std::filesystem::remove_all(dir);
    // Skips when no locale was made or the child could not load it; otherwise the child must have
    // exited normally with 0, so a crash fails as well as a mismatch.
    if (!made || (WIFEXITED(status) && WEXITSTATUS(status) == 77))
        GTEST_SKIP() << "no German locale can be made here (localedef and the locale sources)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
