#pragma once
// The loading queue: load items wait here until the loading scene's step loads them, one item
// per step. Pacing: with a label control an item is taken on one frame and loaded on the sixth
// frame after it (seven frames per item, so the path stays readable); without a label, two
// frames per item. The end is reported on the first frame after the last load, once per run.
// Main thread only.

#include "app/LoadData.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace oxa {
class cCtrl;
class cProgressBarSysCtrl;
} // namespace oxa

// The queue and the loading step, apart from the scene so that the pacing can be run alone.
class cLoadQueue {
public:
    cLoadQueue() = default;
    ~cLoadQueue(); // deletes every queued item and the pending one
    cLoadQueue(const cLoadQueue&) = delete;
    cLoadQueue& operator=(const cLoadQueue&) = delete;

    void Enqueue(std::unique_ptr<cLoadData> item);
    // A new run: the controls to feed (either may be null), taken 0, end pending. The progress
    // bar is set to 0.
    void Restart(oxa::cProgressBarSysCtrl* progress, oxa::cCtrl* label);
    // One frame's step; true on the one frame that reports the end.
    bool Step();

    int32_t GetQueued() const { return m_queued; }
    bool HasPending() const { return m_pending != nullptr; }
    float GetTaken() const { return m_taken; }
    float GetTotal() const { return m_total; }

    // The queue that new load items go to: the loading scene's while it exists, else null.
    static cLoadQueue* GetCurrent();
    static void SetCurrent(cLoadQueue* queue);

private:
    std::deque<std::unique_ptr<cLoadData>> m_queue;
    std::unique_ptr<cLoadData> m_pending;
    int32_t m_queued = 0;
    float m_taken = 0;
    float m_total = 0;
    uint32_t m_frames = 0; // counts only the frames an item waits under the label; never reset
    bool m_endPending = true;
    oxa::cProgressBarSysCtrl* m_progress = nullptr;
    oxa::cCtrl* m_label = nullptr;
};
