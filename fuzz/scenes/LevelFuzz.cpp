// Level file bytes through the level scene's reader (cLevelWidget::LoadLevel), then 600 steps of
// play, each followed by a frame of 1/30 s (the clocks, the earthquake and the meteors), with a
// press every 20th step at a point the input's bytes choose (now an object's place, so that the
// orders to workers, medics and vehicles run, now anywhere): no crash, no read past the end, no
// endless loop, no unbounded route; a saved level, once read and saved
// again, writes back to the same bytes. One pass may still change what it saves: a file with two
// backgrounds gives the level's background kind to the later one, and saving puts the objects in
// layer order, so the next read may find the other one later and give it the kind as well.
#include "scenes/LevelWidget.h"

#include "engine/core/Widget.h"
#include "engine/io/BitStream.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The level with the pointer where the input puts it.
class cClickedLevel : public cLevelWidget {
public:
    vec2 pointer{};

protected:
    vec2 PointerPos() const override { return pointer; }
};

// Round i's press, chosen by a hash of the whole input (level files end in zeros, so no fixed
// place of it would vary): mostly the order for an object of the level at its place, sometimes a
// press anywhere through the scene's own click scan. Without atlases the objects answer no hit
// test, so the orders are given as the scan would hand them over.
void Press(cClickedLevel& level, const uint8_t* data, size_t size, int i) {
    uint32_t h = 2166136261u + static_cast<uint32_t>(i) * 0x9E3779B9u;
    for (size_t k = 0; k < size; ++k)
        h = (h ^ data[k]) * 16777619u;
    h ^= h >> 15;
    const uint32_t a = h & 0xFFFF, b = h >> 16;
    std::vector<cObject*> objects;
    for (int l = 0; l < kObjectLayers; ++l)
        objects.insert(objects.end(), level.GetLayer(l).begin(), level.GetLayer(l).end());
    if (a % 4 != 0 && !objects.empty()) {
        cObject* object = objects[b % objects.size()];
        level.Orders().OrderObject(object, object->GetPos());
        return;
    }
    level.pointer = {static_cast<float>(a % 1024), static_cast<float>(b % 768)};
    level.OnEventGame(oxa::seButtonDown, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cClickedLevel level; // no application core: the scene stays ours
    cBitStream file;
    file.SetData(data, size);
    level.LoadLevel(file);
    fuzz::CheckSavesSettle(level);
    level.SetState(2);
    for (int i = 0; i < 600; ++i) {
        if (i % 20 == 0)
            Press(level, data, size, i / 20);
        level.TickGame();
        level.Update(1.0f / 30.0f);
    }
    level.Clear();
    return 0;
}
