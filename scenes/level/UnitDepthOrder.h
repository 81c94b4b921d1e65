#pragma once
// cUnitDepthOrder: the walking units' draw order, by depth. The layer's units are kept in the
// order of their bounds' top edge, the highest first (farther up the screen is farther away),
// with units of equal depth in the order they had: a stable sort, every step.

#include <vector>

class cObject;

class cUnitDepthOrder {
public:
    // Puts units in depth order; answers whether any unit moved. Each unit's bounds are read
    // once (they are not cheap to ask for), and since units barely move in a step the order of
    // the last step is nearly right: an insertion sort from the first unit out of order does it
    // in about one pass, and the units are written back only when the order changed.
    bool Sort(std::vector<cObject*>& units);

private:
    struct UnitDepth {
        float y;
        cObject* unit;
    };
    std::vector<UnitDepth> m_depths; // this step's sort keys, kept to spare the allocation
};
