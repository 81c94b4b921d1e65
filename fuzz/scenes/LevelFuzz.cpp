// Level file bytes through the level scene's reader (cLevelWidget::LoadLevel), then 300 steps of
// play, each followed by a frame of 1/30 s (the clocks, the earthquake and the meteors): no
// crash, no read past the end, no endless loop; a saved level, once read and saved
// again, writes back to the same bytes. One pass may still change what it saves: a file with two
// backgrounds gives the level's background kind to the later one, and saving puts the objects in
// layer order, so the next read may find the other one later and give it the kind as well.
#include "scenes/LevelWidget.h"

#include "engine/io/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool SameBytes(const cBitStream& a, const cBitStream& b) {
    return a.SizeBytes() == b.SizeBytes() && std::memcmp(a.Data(), b.Data(), a.SizeBytes()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cLevelWidget level; // no application core: the scene stays ours
    cBitStream file;
    file.SetData(data, size);
    level.LoadLevel(file);
    cBitStream saved;
    level.SaveLevel(saved);
    level.LoadLevel(saved);
    cBitStream once;
    level.SaveLevel(once);
    level.LoadLevel(once);
    cBitStream twice;
    level.SaveLevel(twice);
    if (!SameBytes(once, twice))
        __builtin_trap();
    level.SetState(2);
    for (int i = 0; i < 300; ++i) {
        level.TickGame();
        level.Update(1.0f / 30.0f);
    }
    level.Clear();
    return 0;
}
