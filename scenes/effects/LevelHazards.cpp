/*
 * Keeps the held barrier lists in step with play: one removed barrier is erased from both lists, a
 * freed scene empties both, and Reset also returns weather, trigger and run state to their
 * starting values.
 */
#include "scenes/effects/LevelHazards.h"

#include <algorithm>

void cLevelHazards::Reset() {
    m_weather = 0;
    m_disasterTrigger = -1;
    m_tremble.clear();
    m_meteors.clear();
    m_state = LevelRunState{};
}

// The pointer is good only until m_meteors next changes.
const MeteorRecord* cLevelHazards::FindMeteor(const cObject* barrier) const {
    for (const MeteorRecord& m : m_meteors) {
        if (m.barrier == barrier)
            return &m;
    }
    return nullptr;
}

void cLevelHazards::OnObjectRemoved(cObject* object) {
    m_tremble.erase(std::remove(m_tremble.begin(), m_tremble.end(), object), m_tremble.end());
    std::erase_if(m_meteors, [object](const MeteorRecord& m) { return m.barrier == object; });
}

void cLevelHazards::OnObjectsFreed() {
    m_tremble.clear();
    m_meteors.clear();
}
