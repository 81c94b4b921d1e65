// map.lvx and map.dat bytes through the map's real readers (cMapWidget::LoadLevel from the data
// folder, cBaseWidget::CheckProgress and LoadProgress): no crash, no read past the end, no endless
// loop, no save taken for damage; what was read writes back and reads back to the same bytes, and
// the progress stream of the loaded points round-trips when their ids are unique.
#include "scenes/MapWidget.h"

#include "world/Point.h"

#include "engine/base/Path.h"
#include "engine/io/BitStream.h"

#include "fuzz/support/FuzzBytes.h"
#include "fuzz/support/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzz::DataFolder;
using fuzz::ReadAll;
using fuzz::SameBytes;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string level = DataFolder() + "/level/map.lvx";
    fuzz::WriteInput("data/level/map.lvx", data, size);

    cMapWidget map; // no application core: the scene stays ours
    const bool loaded = map.LoadLevel();
    if (loaded != (size > 0))
        __builtin_trap();
    // What was read, written back, reads back to the same bytes.
    map.SaveLevel();
    const std::string once = ReadAll(level);
    map.LoadLevel();
    map.SaveLevel();
    if (loaded && ReadAll(level) != once)
        __builtin_trap();

    // The same bytes as the profile's progress.
    cBitStream progress;
    progress.SetData(data, size);
    map.CheckProgress(progress);
    map.LoadProgress(progress);
    cBitStream saved;
    map.SaveProgress(saved, OBJ_POINT);
    // What a save writes is never taken for damage.
    if (!map.CheckProgress(saved).IsEmpty())
        __builtin_trap();
    map.LoadProgress(saved);
    cBitStream again;
    map.SaveProgress(again, OBJ_POINT);
    // Records find their point by id: with two points of one id the second never gets its own.
    std::set<uint32_t> ids;
    std::vector<cObject*> points;
    map.FindObjects(points, OBJ_POINT, -1);
    for (const cObject* point : points)
        ids.insert(point->GetId());
    if (ids.size() == points.size() && !SameBytes(saved, again))
        __builtin_trap();
    map.UnlockLevels(static_cast<uint32_t>(map.GetSelectedLevel()) + 1);
    map.Clear();
    return 0;
}
