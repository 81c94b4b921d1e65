#pragma once
// Shared by the fuzz targets of the level scene: a level saved, read and saved again until its
// save settles.

#include "fuzz/support/FuzzBytes.h"

#include "engine/io/BitStream.h"
#include "scenes/LevelWidget.h"

namespace fuzz {

// Saves the level and reads the save back twice over; from the second save on the saves must be
// the same bytes (the first may still differ: a file's second background takes the level's
// background kind). A difference is a finding.
inline void CheckSavesSettle(cLevelWidget& level) {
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
}

} // namespace fuzz
