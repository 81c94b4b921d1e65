#include "scenes/level/UnitDepthOrder.h"

#include "world/Object.h"

bool cUnitDepthOrder::Sort(std::vector<cObject*>& units) {
    const size_t n = units.size();
    m_depths.resize(n);
    UnitDepth* const depths = m_depths.data();
    // All the keys first: the reads of one unit's bounds do not wait on the comparisons of the
    // last, so the processor overlaps them (a unit's frame boxes are often out of the caches,
    // the step having had no need of them).
    for (size_t i = 0; i < n; ++i)
        depths[i] = UnitDepth{units[i]->GetBounds().y, units[i]};
    // In most steps no unit passes another: the order stands as it is.
    size_t i = 1;
    while (i < n && !(depths[i - 1].y < depths[i].y))
        ++i;
    if (i >= n)
        return false;
    for (; i < n; ++i) {
        const UnitDepth unit = depths[i];
        size_t j = i;
        for (; j > 0 && depths[j - 1].y < unit.y; --j)
            depths[j] = depths[j - 1];
        depths[j] = unit;
    }
    for (size_t k = 0; k < n; ++k)
        units[k] = depths[k].unit;
    return true;
}
