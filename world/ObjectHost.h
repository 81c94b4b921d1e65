#pragma once
// cObjectHost: what a world object asks of the scene that owns it. The object scenes
// (cBaseWidget in scenes/, above this layer) implement it; world/ never sees them. Tests hand
// objects a fake host. What objects ask of the game object (sprites, particles, stock, events,
// sounds) goes through the game host (world/GameHost.h) instead.
//
// The first four are the scene base's own operations. The rest are the level's services to its
// objects; a scene that is not a level keeps the neutral answers (no bonus, no level state, no
// background or base, texts and fireworks dropped, nothing hovered or selected). Main thread only.

#include "world/GameCodes.h"

#include "app/Vec2.h"
#include "engine/base/String.h"

#include <cstdint>
#include <vector>

class cObject;

// What the level editor has selected, for the roads' overlay: in road mode the selected cells,
// otherwise the selected objects.
struct EditorSelection {
    bool roadMode = false;
    std::vector<int> cells;
    std::vector<const cObject*> objects;
};

class cObjectHost {
public:
    virtual ~cObjectHost() = default;

    // Clamps the layer to 0..9 and moves the object to the end of that layer's list (nothing
    // moves when it is already there); answers the clamped layer, which the object stores.
    virtual int SetObjectLayer(cObject* object, int layer) = 0;
    // Empties out, then appends every object of the layer (all layers from 0 to 9 for a negative
    // one) whose type matches the mask; answers the count.
    virtual int FindObjects(std::vector<cObject*>& out, uint32_t typeMask, int layer) = 0;
    virtual bool IsEditorMode() const = 0;
    // Takes the object out of play at once; it stays allocated until the scene's next clear.
    virtual void SafeDelete(cObject* object) = 0;

    // Whether the level runs the bonus now (its 30 s since it was collected).
    virtual bool IsBonusActive(eBonus /*kind*/) const { return false; }
    // None outside a level.
    virtual eLevelState GetLevelState() const { return eLevelState::None; }
    // The level's background object, null when it has none.
    virtual const cObject* GetBackground() const { return nullptr; }
    // The level's base (where the crew lives and evacuees go), null when it has none.
    virtual const cObject* GetBase() const { return nullptr; }
    // A floating text centred on the point (design units).
    virtual void AddFloatingText(const cString& /*text*/, const vec2& /*point*/) {}
    // A firework emitter: count bursts within spread of the point, interval seconds apart; a
    // burst sounds when its bursts-left count is a multiple of soundEvery + 1.
    virtual void AddFireworkEmitter(const vec2& /*point*/, float /*spread*/, int /*count*/,
                                    float /*interval*/, int /*soundEvery*/) {}
    // The object under the pointer (map points and garden items light up), null when none.
    virtual const cObject* GetHoveredObject() const { return nullptr; }
    // The editor's selection (empty outside the editor).
    virtual void GetEditorSelection(EditorSelection& /*out*/) const {}
    // The level marks which vehicle targets can be paid for now (a vehicle left its place).
    virtual void RefreshVehicleTargets() {}
};
