#pragma once
// cFlyerList: sprites that fly along a Catmull-Rom path whose parameters are seconds, each with
// an optional row of fading copies behind it (its trail points) and, when the list's trail flag
// is set, a particle trail that follows the sprite. The game object keeps one list for its
// windows, the level scene one of its own; both are stepped by the fixed 1/30 s step and drawn
// above the windows. A flyer ends when its last trail point has passed the path's end: its
// particle trail stops and a burst of particles marks where it stopped.
//
// Particle trails are held by reference (ParticleEmitterRef): a clear of the particle pools
// under a flyer leaves it a reference that resolves to nothing, never a dangling emitter.
// Sprites come from the game host's lookup; a flyer whose sprite is missing still flies (and
// trails) but draws nothing. Main thread only.

#include "world/ParticleSystem.h"
#include "world/curves/CatmullRomSpline.h"

#include "app/TextureInfo.h"
#include "app/Vec2.h"
#include "engine/base/String.h"

#include <memory>
#include <vector>

class cSpriteBatch;

struct Flyer {
    float time = 0.0f;                 // seconds since it was added
    curve_CatmullRomSpline<vec2> path; // the caller's points, parameters in seconds
    std::vector<vec2> trail{vec2{}};   // point 0 is the sprite, the rest its fading copies
    float spacing = 0.0f;              // seconds between two trail points along the path
    SpriteInfo sprite;
    int32_t frame = 0;
    float frameTimer = 0.0f;
    float frameTime = 1.0f / 30.0f; // 1 / the sprite's rate, 1/30 for a rate of 0
    ParticleEmitterRef trailEmitter;
};

class cFlyerList {
public:
    // The burst where a flyer stops.
    static constexpr int kEndBurstCount = 50;
    static constexpr float kEndBurstSize = 15.0f;

    explicit cFlyerList(bool trails = true) : m_trails(trails) {}
    ~cFlyerList();
    cFlyerList(const cFlyerList&) = delete;
    cFlyerList& operator=(const cFlyerList&) = delete;

    // Appends a flyer of the sprite (empty names: no sprite, a particle trail only) and answers
    // it for its path points and further trail points; valid until the flyer ends or a clear.
    Flyer& AddFlyer(const cString& atlas, const cString& area, float spacing);
    void Update(float seconds);
    // Queues each flyer's quads, tail first, fading towards the tail; the caller empties and
    // flushes the batch.
    void Draw(cSpriteBatch& batch) const;
    // Stops every particle trail and removes every flyer.
    void Clear();

    size_t Size() const { return m_flyers.size(); }
    bool IsEmpty() const { return m_flyers.empty(); }
    const Flyer& At(size_t i) const { return *m_flyers[i]; }

private:
    bool m_trails;
    std::vector<std::unique_ptr<Flyer>> m_flyers;
};
