// The floating texts, the fireworks and the clear of the level's effect lists.

#include "scenes/level/LevelEffects.h"

#include "world/GameCodes.h"
#include "world/GameHost.h"

#include "app/Random.h"
#include "engine/base/Animation.h"
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>

const oxa::cFont* cFloatingTexts::Font() const {
    if (!m_font)
        m_font = FindFont(cString(u"tmpCalibriBold20"));
    return m_font.get();
}

void cFloatingTexts::Add(const cString& text, const vec2& point) {
    float w = 0.0f, h = 0.0f;
    if (const oxa::cFont* font = Font())
        MeasurePlainText(text, font, w, h);
    m_texts.push_back({kLife, text, {point.x - w / 2.0f, point.y - h / 2.0f}, 0xFFFFFFFFu});
}

void cFloatingTexts::Update(float seconds) {
    for (Text& t : m_texts) {
        t.life -= seconds;
        if (t.life <= 0.0f)
            continue;
        t.position.y += kRise * seconds;
        if (t.life < 1.0f)
            t.colour = PackARGB(1.0f, 1.0f, 1.0f, t.life);
    }
    std::erase_if(m_texts, [](const Text& t) { return t.life <= 0.0f; });
}

void cFloatingTexts::Draw(cSpriteBatch& batch) const {
    const oxa::cFont* font = Font();
    batch.SetRunCount(0);
    if (font) {
        for (const Text& t : m_texts)
            DrawPlainText(batch, font, t.text, t.position.x, t.position.y, t.colour);
    }
    batch.Flush();
}

void cFireworks::AddEmitter(const vec2& point, float spread, int32_t count, float interval,
                            int32_t soundEvery) {
    m_emitters.push_back({point, spread, count, interval, 0.0f, soundEvery});
}

void cFireworks::AddBurst(const cString& atlas, const cString& area, const vec2& point) {
    SpriteInfo sprite = GameHost().GetSpriteInfo(atlas, area);
    // A sprite without frames has nothing to play: no burst rather than one that never draws.
    if (sprite.IsEmpty() || sprite.frameCount <= 0)
        return;
    Burst b;
    b.w = sprite.frameWidth;
    b.h = sprite.frameHeight;
    b.x = point.x - b.w / 2.0f;
    b.y = point.y - b.h / 2.0f;
    b.frameTime = sprite.fps > 0.0f ? 1.0f / sprite.fps : 0.0f;
    b.sprite = std::move(sprite);
    m_bursts.push_back(std::move(b));
}

void cFireworks::Update(float seconds) {
    for (Burst& b : m_bursts)
        b.time += seconds;
    // Without a rate the animation has no length: time / 0 is infinite (or NaN at time 0, which
    // the comparison keeps), so such a burst goes in its first update.
    std::erase_if(m_bursts, [](const Burst& b) {
        return b.frameTime <= 0.0f || b.time / b.frameTime >= static_cast<float>(b.sprite.frameCount);
    });
    for (size_t i = 0; i < m_emitters.size();) {
        Emitter& e = m_emitters[i];
        e.timer -= seconds;
        if (e.timer > 0.0f) {
            ++i;
            continue;
        }
        const float s1 = e.spread * (2.0f * RandomFloat(0.0f, 1.0f) - 1.0f);
        const float s2 = e.spread * (2.0f * RandomFloat(0.0f, 1.0f) - 1.0f);
        AddBurst(cString(u"firework"), cString(u"base"), {e.point.x + s1, e.point.y + s2});
        if (e.soundEvery == 0 || e.left % (e.soundEvery + 1) == 0) {
            const int32_t pick = RandomInt(0, 32767) % 3;
            GameHost().PlaySound(static_cast<eGameSound>(static_cast<int32_t>(eGameSound::Salute00) + pick));
        }
        // A count made at or below 1 ends here too, never counting down past it.
        if (e.left <= 1) {
            m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        --e.left;
        e.timer = e.interval;
        ++i;
    }
}

void cFireworks::Draw(cSpriteBatch& batch) const {
    batch.SetRunCount(0);
    for (const Burst& b : m_bursts) {
        // Before its first update a burst without a rate is at frame 0, not at 0 / 0.
        int32_t frame = 0;
        if (b.frameTime > 0.0f)
            frame = static_cast<int32_t>(
                std::clamp(b.time / b.frameTime, 0.0f, static_cast<float>(b.sprite.frameCount - 1)));
        if (const FrameRect* f = b.sprite.Frame(frame))
            DrawQuad(batch, b.sprite.texture, {b.x, b.y, b.w, b.h}, {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
    }
    batch.Flush();
}

void cFireworks::Clear() {
    m_bursts.clear();
    m_emitters.clear();
}

void cLevelEffects::Clear() {
    m_texts.Clear();
    m_fireworks.Clear();
    m_flyers.Clear();
}
