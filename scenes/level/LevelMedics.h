#pragma once
// cLevelMedics: the medics' orders. A click on an injured person sends the first medic at the
// hospital that a road joins to it, the choice of medics by their own routes, the recall of
// trapped medics and whether an injured person can be ordered now. It holds nothing across
// steps. Owned by the level scene, whose named operations forward here.

#include "app/Vec2.h"

#include <vector>

class cLevelWidget;
class cObject;

class cLevelMedics {
public:
    explicit cLevelMedics(cLevelWidget& level) : m_level(level) {}

    // The order for a clicked injured person: the first medic at the hospital that a road joins
    // to it is sent, the price paid; else a hint says why not. Always true.
    bool OnMedicHitTest(cObject* item, const vec2& point);
    // Keeps the units whose route from their own nearest road cell reaches the injured person's
    // cell (trapped medics dropped), nearest first; false when none is left or the target is no
    // injured person.
    bool OrderMedicsByPath(std::vector<cObject*>& units, cObject* target);
    // The second step of the recall: trapped medics to the first hospital.
    void RecallTrappedMedics();
    // A built first hospital and a road from it to the injured person.
    bool CanSendMedic(cObject* item);

private:
    cLevelWidget& m_level;
};
