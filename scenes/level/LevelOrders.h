#pragma once
// cLevelOrders: what a click orders. The click scan, the order for each kind of object, the
// choice of workers, the road routes, the recall of trapped units, the availability that the
// highlight shows and the tests of idle workers and a won level. It holds nothing across
// steps; the vehicles' orders are cLevelVehicles', the medics' cLevelMedics'. Owned by the
// level scene, whose named operations forward here and whose virtual operations it calls.

#include "app/Vec2.h"

#include <cstdint>
#include <vector>

class cLevelWidget;
class cObject;
template <typename T> class curve;

class cLevelOrders {
public:
    explicit cLevelOrders(cLevelWidget& level) : m_level(level) {}

    // The first object under the point, layers 9 to 0, each from its last object; null for none.
    cObject* ObjectAt(const vec2& point) const;
    // The order a press on the object gives: the helicopter's, a medic's, the boat's or the
    // crew's, by its class.
    void OrderObject(cObject* object, const vec2& point);
    // The order for a clicked object; always true.
    bool OnObjectClick(cObject* object, const vec2& point);
    // Keeps the units whose route from the base reaches the target (and a free target cell for
    // objects that do not stand on their own cell), nearest first; false when none is left.
    bool OrderWorkersByPath(std::vector<cObject*>& units, cObject* target);
    // A road route between two objects; true when it reaches the target's cell. False without
    // road, either object, or a path.
    bool FindPath(curve<vec2>& route, cObject* from, cObject* to);
    // Trapped workers that a route now joins to the base walk home and count as freed; so do
    // trapped medics joined to the first hospital.
    void RecallIdleUnits();
    // The object's availability (0 it can be ordered now, 1 not), which picks the highlight's
    // frame.
    void OnHoverLong(cObject* object);
    // Every worker of layer 6 is at the base or trapped (true when there is none).
    bool AllWorkersIdle();
    // Every goal done and a road route from the base to the finish.
    bool IsLevelComplete();

private:
    cLevelWidget& m_level;
};
