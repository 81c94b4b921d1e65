#pragma once
// cWorkOrder: what an object that workers work on carries: its price, what it brings, the
// seconds of work it needs and the work done so far, with the progress it shows. Barriers and
// buildings hold one.

#include "world/GameHost.h"
#include "world/Object.h"
#include "world/Resources.h"
#include "world/UnitKinds.h"

#include "app/Vec2.h"
#include "engine/base/String.h"

#include <cstdint>

class cWorkOrder {
public:
    // 0 or less gives 1.0. Clears the work done.
    void SetAmount(float seconds) {
        m_amount = seconds > 0.0f ? seconds : 1.0f;
        m_done = 0.0f;
    }
    // Both as they are (the tunnel counts its payments as work).
    void SetProgress(float amount, float done) {
        m_amount = amount;
        m_done = done;
    }
    // Adds the seconds, never past the amount; true when the amount is reached.
    bool Add(float seconds) {
        m_done += seconds;
        if (m_done < m_amount)
            return false;
        m_done = m_amount;
        return true;
    }
    void Complete() { m_done = m_amount; }
    bool IsComplete() const { return m_done >= m_amount; }

    // The frame of a look of that many frames that shows the progress.
    int ProgressFrame(int frameCount) const {
        return static_cast<int>(static_cast<float>(frameCount) * m_done / m_amount);
    }
    // The game's progress bar centred on the point, once work has begun.
    void DrawProgress(const vec2& centre) const {
        if (m_done > 0.0f)
            GameHost().DrawProgress(centre, m_done / m_amount);
    }
    // The object's hint: while some of its places are taken and some free, how many more
    // workers it takes; otherwise the title with the price and what the object brings.
    cString Hint(const cObject& object, const cString& title) const {
        const int32_t freePlaces = object.CountFreeNodes();
        if (freePlaces > 0 && object.CountBusyNodes() > 0)
            return TaskRemainHint(freePlaces);
        return PriceAndProfitLines(title, cost, reward);
    }

    float GetAmount() const { return m_amount; }
    float GetDone() const { return m_done; }

    ResourceVector cost;
    ResourceVector reward; // a building's profit
private:
    float m_amount = 1.0f;
    float m_done = 0.0f;
};
