// achieve.lvx and achieve.dat bytes through the garden's real readers (cAchieveWidget::LoadLevel
// from the data folder, cBaseWidget::CheckProgress and LoadProgress): no crash, no read past the
// end, no endless loop, no save taken for damage; what was read writes back and reads back to
// the same bytes, every item starts unbought, and the progress stream of the loaded items
// round-trips when their ids are unique.
#include "scenes/AchieveWidget.h"

#include "world/Achieve.h"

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
    const std::string scene = DataFolder() + "/level/achieve.lvx";
    fuzz::WriteInput("data/level/achieve.lvx", data, size);

    cAchieveWidget garden; // no application core: the scene stays ours
    const bool loaded = garden.LoadLevel();
    if (loaded != (size > 0))
        __builtin_trap();
    // Every item starts unbought, whatever the file holds.
    if (garden.GetGardenProgress() != 0.0f)
        __builtin_trap();
    garden.SaveLevel();
    const std::string once = ReadAll(scene);
    garden.LoadLevel();
    garden.SaveLevel();
    if (loaded && ReadAll(scene) != once)
        __builtin_trap();

    // The same bytes as the profile's progress.
    cBitStream progress;
    progress.SetData(data, size);
    garden.CheckProgress(progress);
    garden.LoadProgress(progress);
    cBitStream saved;
    garden.SaveProgress(saved, OBJ_ACHIEVE);
    if (!garden.CheckProgress(saved).IsEmpty())
        __builtin_trap();
    const float share = garden.GetGardenProgress();
    if (!(share >= 0.0f && share <= 1.0f))
        __builtin_trap();
    garden.LoadProgress(saved);
    cBitStream again;
    garden.SaveProgress(again, OBJ_ACHIEVE);
    std::set<uint32_t> ids;
    std::vector<cObject*> items;
    garden.FindObjects(items, OBJ_ACHIEVE, -1);
    for (const cObject* item : items)
        ids.insert(item->GetId());
    if (ids.size() == items.size() && !SameBytes(saved, again))
        __builtin_trap();
    // The scene's own questions stay answerable over whatever was read.
    garden.CanBuyItem();
    garden.CheckAchievements();
    garden.SetMenuMode(false);
    garden.TickGame();
    garden.OnEventGame(4, 0);
    garden.Clear();
    return 0;
}
