/*
 * Passes load items from script functions to the loading scene through one current queue. Enqueue
 * stores them, and Step alternates between taking the front item as pending and loading it, so its
 * path can be shown before the load blocks the frame.
 */
#include "app/LoadQueue.h"

#include "engine/base/Log.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/SysCtrls.h"

namespace {
cLoadQueue* g_current = nullptr;
} // namespace

cLoadQueue* cLoadQueue::GetCurrent() {
    return g_current;
}

void cLoadQueue::SetCurrent(cLoadQueue* queue) {
    g_current = queue;
}

bool QueueLoadItem(std::unique_ptr<cLoadData> item) {
    if (!g_current) {
        Log(eLogColor::Warning, u"cLoadData", u"cLoadingWidget is unavailable. Memory leak!");
        return false; // the item dies here instead of leaking
    }
    g_current->Enqueue(std::move(item));
    return true;
}

// Unregisters only itself; a queue made current later stays in place.
cLoadQueue::~cLoadQueue() {
    if (g_current == this)
        g_current = nullptr;
}

void cLoadQueue::Enqueue(std::unique_ptr<cLoadData> item) {
    m_queue.push_back(std::move(item));
    ++m_queued;
    m_total = static_cast<float>(m_queued);
}

void cLoadQueue::Restart(oxa::cProgressBarSysCtrl* progress, oxa::cCtrl* label) {
    m_progress = progress;
    m_label = label;
    if (m_progress)
        m_progress->SetProgress(0.0f);
    m_taken = 0;
    m_endPending = true;
}

bool cLoadQueue::Step() {
    if (m_queue.empty() && !m_pending) {
        const bool report = m_endPending;
        m_endPending = false;
        return report;
    }
    if (m_label && m_pending) {
        ++m_frames;
        if (m_frames % 6 != 0)
            return false;
    }
    if (m_pending) {
        // Moved out first: a load may queue further items (a texture's script).
        std::unique_ptr<cLoadData> item = std::move(m_pending);
        item->Load();
        return false;
    }
    m_pending = std::move(m_queue.front());
    m_queue.pop_front();
    --m_queued;
    if (m_label)
        m_label->SetText(m_pending->GetPath().GetFull(), 0);
    // Set before the count goes up: four items queued beforehand show 0, 0.25, 0.5 and 0.75. The
    // total is at least 1 here, because Enqueue counted the item.
    if (m_progress)
        m_progress->SetProgress(m_taken / m_total);
    m_taken += 1.0f;
    return false;
}
