// The walking units' depth order: the highest bounds first, equal depths in the order they had,
// and the units written back only when one has passed another.

#include "scenes/level/UnitDepthOrder.h"

#include "world/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A unit whose bounds' top edge is its depth.
class cStandingUnit : public cObject {
public:
    cStandingUnit(float top, int name) : cObject(nullptr), top(top), name(name) {}
    QuadRect GetBounds() const override { return QuadRect{0.0f, top, 10.0f, 20.0f}; }
    float top;
    int name;
};

std::vector<int> Names(const std::vector<cObject*>& units) {
    std::vector<int> names;
    for (const cObject* u : units)
        names.push_back(static_cast<const cStandingUnit*>(u)->name);
    return names;
}

TEST(UnitDepthOrder, HighestFirstStableForEqualDepthsAndUntouchedWhenInOrder) {
    const struct {
        std::vector<float> tops; // of units 0, 1, 2, ... in the layer's order
        std::vector<int> order;  // the names after the sort
        bool moved;
    } cases[] = {
        {{}, {}, false},
        {{5}, {0}, false},
        {{30, 20, 10}, {0, 1, 2}, false},
        {{10, 20, 30}, {2, 1, 0}, true},
        {{20, 20, 20}, {0, 1, 2}, false},       // equal depths keep their order
        {{10, 30, 10, 30}, {1, 3, 0, 2}, true}, // and do so while others pass them
        {{30, 20, 25, 5, 40}, {4, 0, 2, 1, 3}, true},
        {{-5, -5.5f, 0}, {2, 0, 1}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<cStandingUnit>> owned;
        std::vector<cObject*> units;
        for (size_t i = 0; i < c.tops.size(); ++i) {
            owned.push_back(std::make_unique<cStandingUnit>(c.tops[i], static_cast<int>(i)));
            units.push_back(owned.back().get());
        }
        cUnitDepthOrder order;
        EXPECT_EQ(order.Sort(units), c.moved) << ::testing::PrintToString(c.tops);
        EXPECT_EQ(Names(units), c.order) << ::testing::PrintToString(c.tops);
        // Sorted, it stays: a second step finds nothing to do.
        EXPECT_FALSE(order.Sort(units));
        EXPECT_EQ(Names(units), c.order);
    }
}

TEST(UnitDepthOrder, FollowsUnitsThatMoveBetweenSteps) {
    std::vector<std::unique_ptr<cStandingUnit>> owned;
    std::vector<cObject*> units;
    for (int i = 0; i < 4; ++i) {
        owned.push_back(std::make_unique<cStandingUnit>(100.0f - 10.0f * static_cast<float>(i), i));
        units.push_back(owned.back().get());
    }
    cUnitDepthOrder order;
    EXPECT_FALSE(order.Sort(units));
    owned[3]->top = 95.0f; // the last walks up past two others
    EXPECT_TRUE(order.Sort(units));
    EXPECT_EQ(Names(units), (std::vector<int>{0, 3, 1, 2}));
    owned[0]->top = 0.0f; // and the first down to the front
    EXPECT_TRUE(order.Sort(units));
    EXPECT_EQ(Names(units), (std::vector<int>{3, 1, 2, 0}));
}

} // namespace
