#pragma once
// cGameHost: what a world object asks of the game above it, beside its scene (cObjectHost): the
// sprite batch and sprite lookups, the progress and shadow sprites, the particle system, the
// current player's stock, game events and game sounds. The game object (cGarden in game/)
// implements it and installs itself while it exists; tests install a fake. Without a host the
// neutral answers below hold: nothing is drawn, emitted, sounded or queued, sprites are empty and
// the stock is empty and covers nothing. Main thread only.
//
// Random numbers come from app/Random.h (the middle layer's seed), not through the host.

#include "world/GameCodes.h"
#include "world/Resources.h"

#include "app/TextureInfo.h"
#include "app/Vec2.h"
#include "engine/base/String.h"

#include <cstdint>

class cObject;
class cParticleSystem;
class cSpriteBatch;

// The progress bar and the shadow that units draw, taken from the atlases when loading ends.
class cUnitSprites {
public:
    // "icon00" area "progress" and "build00" area "shadow" (empty records when missing).
    void Take();
    void Clear();
    // The bar centred on the point, filled from the left by the fraction (clamped to 0..1; NaN
    // is 0); nothing without the sprite. An area with one frame draws it as both the bar and
    // the filling.
    void DrawProgress(cSpriteBatch& batch, const vec2& centre, float fraction) const;
    // The shadow centred on the point, tinted, on whole pixels.
    void DrawShadow(cSpriteBatch& batch, const vec2& centre, uint32_t colour) const;

    const SpriteInfo& GetProgress() const { return m_progress; }
    const SpriteInfo& GetShadow() const { return m_shadow; }

private:
    SpriteInfo m_progress;
    SpriteInfo m_shadow;
};

class cGameHost {
public:
    virtual ~cGameHost() = default;

    virtual cSpriteBatch* GetSpriteBatch() const { return nullptr; }
    // The app/TextureInfo.h lookups.
    virtual SpriteInfo GetSpriteInfo(const cString& /*atlas*/, const cString& /*area*/) const { return {}; }
    virtual SpriteInfo GetSpriteInfoEx(const cString& /*area*/) const { return {}; }
    // Null when there are none.
    virtual const cUnitSprites* GetUnitSprites() const { return nullptr; }
    // Null without a game object (nothing is emitted then).
    virtual cParticleSystem* GetParticles() { return nullptr; }

    // The current player's stock; without a player every read is empty and nothing covers.
    virtual bool HasResources(const ResourceVector& /*v*/) const { return false; }
    // false (nothing spent) when the stock does not cover it.
    virtual bool SpendResources(const ResourceVector& /*v*/) { return false; }
    virtual void AddResources(const ResourceVector& /*v*/) {}
    virtual ResourceVector GetStock() const { return {}; }
    // The current player's bank (0 without one; a damaged profile may hold a negative bank).
    virtual int32_t GetMoney() const { return 0; }
    // Whether the current player has not started a first game yet.
    virtual bool IsIntroPending() const { return false; }

    // Queued by the level for handling after the objects' step.
    virtual void OnGameEvent(cObject* /*object*/, eGameEvent /*code*/, int32_t /*argument*/) {}
    virtual void PlaySound(eGameSound /*id*/) {}

    // The sprite helpers over the host's batch; nothing without one.
    void DrawProgress(const vec2& centre, float fraction) const;
    void DrawShadow(const vec2& centre, uint32_t colour) const;
};

// The installed host, or the neutral one.
cGameHost& GameHost();
// Installs the host (not owned); null goes back to the neutral one.
void SetGameHost(cGameHost* host);
