#pragma once
// The level's feedback effects: the floating texts (amounts rising from where they were earned),
// the fireworks (timed bursts of the "firework" animation about a point) and the scene's own
// flyers. cLevelEffects holds the three lists of the level scene; the scene steps the texts and
// flyers before the objects and the fireworks after them, and empties all three when it loses
// focus or is cleared. Everything draws into the game object's sprite batch. Fireworks draw from
// the game's random numbers (app/Random.h) for where a burst lands and which salute sounds.
// Main thread only.

#include "game/Flyers.h"

#include "app/TextureInfo.h"
#include "app/Vec2.h"
#include "engine/base/String.h"
#include "engine/render/Font.h"

#include <cstdint>
#include <vector>

class cSpriteBatch;

class cFloatingTexts {
public:
    static constexpr float kLife = 2.0f;  // seconds
    static constexpr float kRise = 12.0f; // units a second

    struct Text {
        float life = kLife;
        cString text;
        vec2 position; // bottom-left corner
        uint32_t colour = 0xFFFFFFFFu;
    };

    // Centred on the point by its measured size in "tmpCalibriBold20".
    void Add(const cString& text, const vec2& point);
    void Update(float seconds);
    // Empties the batch, draws every text, flushes.
    void Draw(cSpriteBatch& batch) const;
    void Clear() { m_texts.clear(); }
    const std::vector<Text>& Texts() const { return m_texts; }

private:
    const oxa::cFont* Font() const;

    std::vector<Text> m_texts;
    mutable FontHandle m_font;
};

class cFireworks {
public:
    struct Burst {
        float time = 0.0f;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        SpriteInfo sprite;
        float frameTime = 0.0f; // 1 / the sprite's rate, 0 for a rate of 0
    };
    struct Emitter {
        vec2 point;
        float spread = 0.0f;
        int32_t left = 0;
        float interval = 0.0f;
        float timer = 0.0f;
        int32_t soundEvery = 0;
    };

    // count bursts within spread of the point, interval seconds apart, the first in the next
    // update; a burst sounds when soundEvery is 0 or its bursts-left count is a multiple of
    // soundEvery + 1. A count of 1 or less makes one burst.
    void AddEmitter(const vec2& point, float spread, int32_t count, float interval, int32_t soundEvery);
    // A burst of the sprite centred on the point; none when the sprite is missing or has no
    // frames.
    void AddBurst(const cString& atlas, const cString& area, const vec2& point);
    void Update(float seconds);
    // Empties the batch, draws every burst's frame in white, flushes.
    void Draw(cSpriteBatch& batch) const;
    void Clear();

    const std::vector<Burst>& Bursts() const { return m_bursts; }
    const std::vector<Emitter>& Emitters() const { return m_emitters; }

private:
    std::vector<Burst> m_bursts;
    std::vector<Emitter> m_emitters;
};

class cLevelEffects {
public:
    cFloatingTexts& Texts() { return m_texts; }
    cFireworks& Fireworks() { return m_fireworks; }
    cFlyerList& Flyers() { return m_flyers; }
    const cFloatingTexts& Texts() const { return m_texts; }
    const cFireworks& Fireworks() const { return m_fireworks; }
    const cFlyerList& Flyers() const { return m_flyers; }

    // The three lists emptied; the flyers stop their trails.
    void Clear();

private:
    cFloatingTexts m_texts;
    cFireworks m_fireworks;
    cFlyerList m_flyers{true};
};
