#pragma once
// Load items: one texture, sample or music stream that the loading scene loads on a later frame.
// The resource-script functions create them; each item queues itself in the loading scene as it
// is constructed, and the scene owns it from then on. An item made while no loading scene
// exists is refused: MakeLoadItem deletes it and answers null, so nothing leaks. Main thread only.

#include "engine/base/Path.h"

#include <cstdint>
#include <memory>

class cLoadData {
public:
    explicit cLoadData(const cString& path);
    virtual ~cLoadData() = default;
    cLoadData(const cLoadData&) = delete;
    cLoadData& operator=(const cLoadData&) = delete;

    // Runs inside the frame that loads the item; the base does nothing.
    virtual void Load();

    const cPath& GetPath() const { return m_path; }

protected:
    cPath m_path;
};

// The first texture of a given file title wins: a name already in the registry (also an empty
// entry) is not loaded again.
class cLoadTexture : public cLoadData {
public:
    explicit cLoadTexture(const cString& path) : cLoadData(path) {}
    void Load() override;
    // Stored only; the load ignores it.
    virtual void SetCount(int32_t count) { m_option = count; }

private:
    int32_t m_option = 0;
};

// A sample named by the file title, playable count times at once.
class cLoadSound : public cLoadData {
public:
    explicit cLoadSound(const cString& path) : cLoadData(path) {}
    void Load() override;
    virtual void SetCount(int32_t count) { m_count = count; }
    int32_t GetCount() const { return m_count; }

private:
    int32_t m_count = 1;
};

// A music track named by the file title; the stream buffer is read once and shared by every
// track of that name.
class cLoadStream : public cLoadData {
public:
    explicit cLoadStream(const cString& path) : cLoadData(path) {}
    void Load() override;
};

// Where a sample that the game misses was to come from, in words: "<file> could not be
// loaded" when its load failed, else "not found in <the folders the loading queue searched for
// samples>"; empty when no folder was searched either.
cString MissingSampleSource(const cString& name);
// A folder whose sounds the loading queue was asked to load (loadSounds).
void NoteSampleFolder(const cString& folder);

// Builds the item and hands it to the loading scene. Without a loading scene the item is
// logged ("cLoadingWidget is unavailable. Memory leak!" while the log exists), deleted, and the
// answer is null; otherwise the answer is the queued item, owned by the scene.
template <class T> T* MakeLoadItem(const cString& path) {
    auto item = std::make_unique<T>(path);
    T* raw = item.get();
    return QueueLoadItem(std::move(item)) ? raw : nullptr;
}

// The scene-side half of MakeLoadItem: false (after the warning) when no loading scene exists.
bool QueueLoadItem(std::unique_ptr<cLoadData> item);
