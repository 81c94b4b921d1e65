// Level file bytes read by the level scene in editor mode, then every object copied and pasted
// through the editor's clipboard (each paste offset, with new ids), the road's cells copied and
// pasted in road mode, the level saved, read and saved again: no crash, no read past the end,
// and from the second save on the saves are the same bytes (the first may still differ, as the
// level target explains: a file's second background takes the level's background kind).
#include "scenes/LevelWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "engine/core/Widget.h"
#include "engine/io/BitStream.h"
#include "fuzz/support/FuzzLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Key(cSceneEditor& editor, int key, bool ctrl) {
    editor.OnInput(oxa::seKeyDown, key, vec2{}, ctrl);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cLevelWidget level; // no application core: the scene stays ours
    level.SetEditorMode(true);
    cSceneEditor& editor = level.Editor();
    cBitStream file;
    file.SetData(data, size);
    level.LoadLevel(file);
    // Every layer open, so that every object but the road is copied.
    for (int l = 0; l < kObjectLayers; ++l)
        level.SetLayerPickLock(l, false);
    Key(editor, 65, true);
    Key(editor, 67, true);
    Key(editor, 86, true);
    Key(editor, 86, true);
    if (level.GetRoad() != nullptr) {
        level.OnEditorCommand(0, cString(u"_road"), 0);
        editor.OnInput(oxa::seButtonDown, 0, vec2{-4096.0f, -4096.0f}, false);
        editor.OnInput(oxa::seMouseMove, 0, vec2{4096.0f, 4096.0f}, false);
        editor.OnInput(oxa::seButtonUp, 0, vec2{4096.0f, 4096.0f}, false);
        Key(editor, 67, true);
        Key(editor, 86, true);
        level.OnEditorCommand(0, cString(u"_road"), 0);
    }
    editor.Tick();
    fuzz::CheckSavesSettle(level);
    level.Clear();
    return 0;
}
