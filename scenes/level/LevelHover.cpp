/*
 * Tracks which object the pointer rests on and for how long. The objects' pass clears the
 * candidate and then offers objects; Step, which must follow it, compares the candidate with the
 * hovered object, queues the hover events and runs the timer. The time advances by kFixedStep, so
 * Step expects one call per fixed step.
 */
#include "scenes/level/LevelHover.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "engine/base/Numbers.h"

cLevelHover::cLevelHover(cLevelWidget& level)
    : cRemovalWatcher(level), m_level(level), m_hovered(level), m_candidate(level) {}

void cLevelHover::OnObjectsFreed() {
    if (cHintGDWF* hint = level::Hint(m_level))
        hint->Hide();
}

void cLevelHover::Step(bool mayChange) {
    m_angle += 0.1f;
    if (m_angle >= kTwoPi)
        m_angle = 0.0f;
    cObject* candidate = m_candidate.Get();
    if (candidate != m_hovered.Get()) {
        // While mayChange is false the two objects keep differing, so the time restarts on each
        // step until the change is let through.
        m_time = 0.0f;
        if (mayChange) {
            if (cObject* left = m_hovered.Get())
                m_level.Events().Queue(left, eGameEvent::HoverOut, 0);
            m_hovered.Set(candidate);
            if (candidate)
                m_level.Events().Queue(candidate, eGameEvent::HoverIn, 0);
        }
    }
    if (candidate == nullptr)
        return;
    m_time += kFixedStep;
    if (m_time > 0.3f) {
        m_level.OnHoverLong(candidate);
        if (cHintGDWF* hint = level::Hint(m_level))
            hint->Refresh();
        m_time = 0.0f;
    }
}

void cLevelHover::Reset() {
    m_hovered.Set(nullptr);
    m_candidate.Set(nullptr);
    m_time = 0.0f;
    m_angle = 0.0f;
}
