// Ownership of the objects a reader makes: each is a shared object of its own, whatever memory
// it shares with the objects read from the same element, and lives as long as a holder.
#include "TestSupport.h"

#include <merivant/ovk/NonNegativeInt_Type.h>
#include <merivant/ovk/Pixels.h>
#include <merivant/ovk/Plane.h>
#include <merivant/ovk/PlaneID_Type.h>
#include <merivant/ovk/UnitsLength_Type.h>

#include <thread>
#include <vector>

using namespace Merivant::OVK;

namespace {

std::string pixels(int planes) {
    std::string xml = "<Pixels ID=\"Pixels:1\">";
    for (int i = 0; i < planes; ++i)
        xml += "<Plane ID=\"Plane:" + std::to_string(i) + "\" TheZ=\"" + std::to_string(i) +
               "\" TheT=\"1\" TheC=\"2\" Timestamp=\"0.5\" PositionX=\"1\" PositionXUnit=\"mm\"/>";
    return xml + "</Pixels>";
}

}  // namespace

TEST(Ownership, ObjectsReadOutliveTheirHoldersOneByOne) {
    std::shared_ptr<NonNegativeInt_Type> z;
    std::weak_ptr<UnitsLength_Type> unit;
    std::shared_ptr<Plane> plane;
    {
        Pixels p;
        p.fromXmlString(pixels(3), false);
        plane = p.getPlane_List()[1];
        z = p.getPlane_List()[2]->getTheZ();
        unit = p.getPlane_List()[2]->getPositionXUnit();
        EXPECT_EQ(z.use_count(), 2);       // the plane's and ours, as for any shared object
        EXPECT_EQ(plane.use_count(), 2);
        EXPECT_FALSE(unit.expired());
    }
    // The document and the third plane are gone; what was taken from them stays whole.
    EXPECT_EQ(z.use_count(), 1);
    EXPECT_EQ(z->get(), 2);
    EXPECT_TRUE(unit.expired());
    EXPECT_EQ(plane->getID()->get(), "Plane:1");
    EXPECT_EQ(plane->getPositionXUnit()->get(), "mm");
    auto id = plane->getID();
    plane.reset();
    EXPECT_EQ(id->get(), "Plane:1");
    EXPECT_EQ(id.use_count(), 1);
}

// Objects read together are released together or apart, from any thread.
TEST(Ownership, ObjectsReadTogetherAreReleasedFromAnyThread) {
    for (int round = 0; round < 20; ++round) {
        Pixels p;
        p.fromXmlString(pixels(400), false);
        std::vector<std::shared_ptr<OVKBaseClass>> taken;
        for (const auto& plane : p.getPlane_List()) {
            taken.push_back(plane->getID());
            taken.push_back(plane->getTheC());
            taken.push_back(plane);
        }
        p.clearPlane_List();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&taken, t] {
                for (size_t i = t; i < taken.size(); i += 4) taken[i].reset();
            });
        for (auto& th : threads) th.join();
    }
}
