// Attribute lookups of the readers: whatever the order, repetition or number of the
// attributes of an element, each lookup gives what pugixml's own lookup gives.
#include "core/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Merivant::OVK::detail;

namespace {

const char* const kNames[] = {"ID",   "TheZ", "TheT",  "TheC",   "Timestamp", "TimestampUnit", "PositionX",
                              "PositionXUnit", "PositionY", "Name", "N",   "Na",    "a",      "b",
                              "c",    "d",    "e",     "f",      "g",         "h",             "i",
                              "j",    "k",    "l",     "m",      "n",         "o",             "p",
                              "q",    "r",    "s",     "t",      "u",         "v",             "w",
                              "x",    "y",    "z",     "ApertureNr.", "Z-Dimension"};
constexpr size_t kCount = sizeof kNames / sizeof *kNames;

}  // namespace

TEST(AttributeLookup, AnswersAsPugixmlWhateverTheOrder) {
    std::mt19937 rng(31);
    for (int round = 0; round < 20000; ++round) {
        // An element: attributes in an order close to the lookups' order, shuffled in part,
        // some names repeated, some left out, up to more than the index holds.
        std::vector<size_t> order(kCount);
        for (size_t i = 0; i < kCount; ++i) order[i] = i;
        const size_t shown = rng() % (kCount + 1);
        std::vector<size_t> attrs(order.begin(), order.begin() + shown);
        for (int swaps = rng() % 4; swaps > 0 && shown > 1; --swaps) std::swap(attrs[rng() % shown], attrs[rng() % shown]);
        for (int dups = rng() % 3; dups > 0 && shown > 0; --dups) attrs.insert(attrs.begin() + rng() % (attrs.size() + 1), attrs[rng() % shown]);
        if (rng() % 4 == 0) attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [&](size_t) { return rng() % 3 == 0; }), attrs.end());
        pugi::xml_document doc;
        pugi::xml_node e = doc.append_child("E");
        for (size_t k = 0; k < attrs.size(); ++k)
            e.append_attribute(kNames[attrs[k]]).set_value(std::to_string(k).c_str());

        // The lookups: each name once, mostly in order, some skipped.
        std::vector<size_t> lookups;
        for (size_t i = 0; i < kCount; ++i)
            if (rng() % 5 != 0) lookups.push_back(i);
        if (rng() % 3 == 0) std::shuffle(lookups.begin(), lookups.end(), rng);
        AttrLookup lookup;
        for (size_t i : lookups) {
            const AttrKey key{kNames[i], attrHash(kNames[i]), static_cast<uint32_t>(std::strlen(kNames[i]))};
            pugi::xml_attribute expected = e.attribute(kNames[i]);
            const char* found = lookup.find(e, key);
            ASSERT_EQ(found != nullptr, static_cast<bool>(expected)) << "round " << round << " " << kNames[i];
            if (found) ASSERT_STREQ(found, expected.value()) << "round " << round << " " << kNames[i];
        }
    }
}

// A lookup made for another element starts over on that element.
TEST(AttributeLookup, FollowsTheElementItIsGiven) {
    pugi::xml_document doc;
    pugi::xml_node a = doc.append_child("A"), b = doc.append_child("B");
    a.append_attribute("x").set_value("1");
    b.append_attribute("x").set_value("2");
    b.append_attribute("y").set_value("3");
    AttrLookup lookup;
    const AttrKey x{"x", attrHash("x"), 1}, y{"y", attrHash("y"), 1};
    EXPECT_STREQ(lookup.find(a, x), "1");
    EXPECT_EQ(lookup.find(a, y), nullptr);
    EXPECT_STREQ(lookup.find(b, x), "2");
    EXPECT_STREQ(lookup.find(b, y), "3");
    EXPECT_STREQ(lookup.find(a, x), "1");
}
