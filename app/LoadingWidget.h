#pragma once
// The loading scene "loading": between the splash and the main menu it runs
// "{StaticPath}/conf/loading.lua", which only queues load items, and works the queue off across
// frames, showing the item's path in the label and the share taken in the progress bar of its
// window "loading"; when the queue has run dry it tells the middle layer. Main thread only.

#include "app/LoadQueue.h"

#include "engine/core/Widget.h"

#include <memory>

class cMiddle;

class cLoadingWidget : public oxa::cWidget {
public:
    // Registers the scene "loading", makes its queue the current one, loads the two
    // system textures of the loading screen at once and has the owner build the window
    // "loading" from "{StaticPath}/gui/game_loading.lua".
    explicit cLoadingWidget(cMiddle& owner);
    // Warns when items are still queued; new items are refused from then on.
    ~cLoadingWidget() override;

    void Render() override;
    // The loading step; dt is not used (one item per frame, whatever the frame's length).
    void Update(float dt) override;
    // Finds the window's controls, shows it, runs loading.lua, and starts a new run.
    void OnFocus() override;
    // Sends the window "loading" its close request, when the GUI has such a window.
    void OnUnfocus() override;
    virtual void Enqueue(std::unique_ptr<cLoadData> item) { m_queue.Enqueue(std::move(item)); }

    const cLoadQueue& GetQueue() const { return m_queue; }

private:
    cMiddle& m_owner;
    cLoadQueue m_queue;
};
