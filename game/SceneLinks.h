#pragma once
// The scene operations that the game object and the player profiles call. The scenes live
// above game/ (scenes/ implements these links); game/ reaches them only through here. The
// scenes come into being at the end of loading through the maker that scenes/ installs with
// SetGameSceneMaker; without a maker the game runs with no scenes, and every operation that
// needs one does nothing (the destinations of SwitchScene then find no scene to focus).
// Main thread only.

#include "engine/base/String.h"

#include <cstdint>

class cBitStream;
class cObject;

namespace oxa {
class cWidget;
} // namespace oxa

// The object scene base: layers of world objects with a progress stream.
class cObjectSceneLink {
public:
    virtual ~cObjectSceneLink() = default;
    virtual oxa::cWidget* GetWidget() = 0;
    // Deletes every object (the safe-delete list included).
    virtual void Clear() = 0;
    // Restores the progress records of the stream (map points, garden items).
    virtual bool LoadProgress(cBitStream& stream) = 0;
    // Why the stream is not a progress stream this scene can read (cut, another version, a type
    // no class has), empty when it is one. Asked before LoadProgress, so that a damaged file
    // changes nothing.
    virtual cString CheckProgress(const cBitStream& /*stream*/) { return cString(); }
    // Empties the stream, then writes the progress of the objects whose type matches the mask.
    virtual void SaveProgress(cBitStream& stream, uint32_t typeMask) = 0;
    // A press on an entry of the editor palette: its value, item name and index.
    virtual void EditorCommand(int32_t /*value*/, const cString& /*itemName*/, int32_t /*index*/) {}
    // The editor mode on or off (the developer's editorMode).
    virtual void SetEditorMode(bool /*on*/) {}
};

// The map of levels and the achievements garden: scenes loaded from their own scene file.
class cSceneFileLink : public cObjectSceneLink {
public:
    // Loads the scene file; false when it is missing.
    virtual bool LoadLevel() = 0;
    // An empty scene.
    virtual void NewLevel() = 0;
};

class cMapSceneLink : public cSceneFileLink {
public:
    // The level index chosen on the map.
    virtual int32_t GetSelectedLevel() = 0;
    // Medal states: 0 locked, 1 open, 2 bronze, 3 silver, 4 gold. The finish window raises the
    // won level's medal (never lowered), then opens the levels up to the next and selects it.
    virtual int32_t GetLevelMedal(uint32_t /*level*/) { return 0; }
    virtual void RaiseMedal(uint32_t /*level*/, int32_t /*medal*/) {}
    virtual void UnlockLevels(uint32_t /*next*/) {}
};

class cAchieveSceneLink : public cSceneFileLink {
public:
    // The garden as the main menu's backdrop (true) or as the shop (false).
    virtual void SetMenuMode(bool menu) = 0;
    // The achievement a finished level has earned (0 none), its award, and whether the bank
    // buys any garden item now.
    virtual int32_t CheckAchievements() { return 0; }
    virtual void AwardAchievement(int32_t /*achievement*/) {}
    virtual bool CanBuyItem() { return false; }
    // The share of garden items bought (0..1), for the garden's window.
    virtual float GetGardenProgress() { return 0.0f; }
};

class cLevelSceneLink : public cObjectSceneLink {
public:
    // A new empty level; the level from a buffer; the level into a buffer (emptied first).
    virtual void NewLevel() = 0;
    virtual void LoadLevel(cBitStream& buffer) = 0;
    // The same for a buffer read from the file source, which the log names if it is damaged.
    virtual void LoadLevel(cBitStream& buffer, const cString& /*source*/) { LoadLevel(buffer); }
    virtual void SaveLevel(cBitStream& buffer) = 0;
    // A game event for the next fixed step.
    virtual void QueueEvent(cObject* object, int32_t code, int32_t argument) = 0;
    virtual void RefreshVehicleItems() = 0;
    // Seconds left of the level's time and its limit, for the finish window's medal.
    virtual float GetTimeLeft() const { return 0.0f; }
    virtual float GetTimeLimit() const { return 0.0f; }
};

// One text of a comic's slide, as the script "addSlideText" gives it: two integers the comics
// scene interprets, and the position.
struct SlideText {
    cString text;
    int32_t a = 0, b = 0;
    float x = 0, y = 0;
};

class cComicsSceneLink {
public:
    virtual ~cComicsSceneLink() = default;
    virtual oxa::cWidget* GetWidget() = 0;
    virtual bool LoadComic(const cString& name, const cString& path) = 0;
    // A text for the comic the script names by its handle; false when the handle names no
    // comic of the scene (nothing is added).
    virtual bool AddSlideText(void* comic, const SlideText& text) = 0;
    // The comics window's next page: the last picture, then the way on.
    virtual void Advance() {}
};

// The four game scenes; each registers itself with the application core, which owns it.
struct GameScenes {
    cLevelSceneLink* level = nullptr;
    cMapSceneLink* map = nullptr;
    cAchieveSceneLink* achieve = nullptr;
    cComicsSceneLink* comics = nullptr;
};

// Creates the scenes (level, map, garden, comics, in that order) and fills the links.
using GameSceneMaker = void (*)(GameScenes& scenes);
void SetGameSceneMaker(GameSceneMaker maker);
GameSceneMaker GetGameSceneMaker();
