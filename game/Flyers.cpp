// The flyer lists: paths in seconds, trail points behind the sprite, the particle trail and the
// burst at the end.

#include "game/Flyers.h"

#include "world/GameHost.h"

#include "engine/render/SpriteBatch.h"

namespace {

// Looked up afresh at each use and may be null, so callers test it before touching an emitter.
cParticleSystem* Particles() {
    return GameHost().GetParticles();
}

void StopTrail(const Flyer& flyer) {
    if (cParticleSystem* particles = Particles(); particles && flyer.trailEmitter)
        particles->StopEmitter(flyer.trailEmitter);
}

// Where the path puts a trail point at parameter t: its first point before the start, its last
// once finished.
vec2 PathPoint(const curve_CatmullRomSpline<vec2>& path, float t) {
    // The order of tests matters: an empty path has no point to clamp to, and both clamps keep
    // Evaluate within the path. With spacing 0.1 at time 0.05, trail point 1 has t = -0.05 and
    // waits at the first point.
    const int n = path.GetPointCount();
    if (n == 0)
        return vec2{};
    if (t < 0.0f)
        return path.GetPoint(0);
    if (path.IsFinished(t))
        return path.GetPoint(n - 1);
    return path.Evaluate(t);
}

} // namespace

// Goes through Clear so that particle trails stop along with their flyers.
cFlyerList::~cFlyerList() {
    Clear();
}

Flyer& cFlyerList::AddFlyer(const cString& atlas, const cString& area, float spacing) {
    // Each flyer has its own allocation, so the reference handed out stays good while the vector
    // grows or other flyers are erased.
    auto flyer = std::make_unique<Flyer>();
    flyer->spacing = spacing;
    if (!atlas.IsEmpty() || !area.IsEmpty())
        flyer->sprite = GameHost().GetSpriteInfo(atlas, area);
    flyer->frameTime = flyer->sprite.fps > 0.0f ? 1.0f / flyer->sprite.fps : 1.0f / 30.0f;
    if (m_trails) {
        if (cParticleSystem* particles = Particles())
            flyer->trailEmitter = particles->AddTrail();
    }
    m_flyers.push_back(std::move(flyer));
    return *m_flyers.back();
}

void cFlyerList::Update(float seconds) {
    cParticleSystem* particles = Particles();
    // No increment here: an erase moves the next flyer into slot i, which must then be visited.
    for (size_t i = 0; i < m_flyers.size();) {
        Flyer& f = *m_flyers[i];
        f.time += seconds;
        const size_t n = f.trail.size();
        // Tests one spacing behind the last trail point, whose index is n - 1. With three points
        // 0.1 apart on a path ending at 2 s, the flyer goes at about 2.3 s.
        if (f.path.IsFinished(f.time - f.spacing * static_cast<float>(n))) {
            if (particles && f.trailEmitter) {
                particles->StopEmitter(f.trailEmitter);
                particles->EmitBurst(kEndBurstCount, kEndBurstSize, 0xFFFFFFFFu, f.trail.front());
            }
            m_flyers.erase(m_flyers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        for (size_t p = 0; p < n; ++p)
            f.trail[p] = PathPoint(f.path, f.time - f.spacing * static_cast<float>(p));
        if (particles && f.trailEmitter)
            particles->MoveEmitter(f.trailEmitter, f.trail.front());
        f.frameTimer += seconds;
        // Moves on at most one frame per call and keeps the remainder, so a 1/24 s frame stays in
        // rate under 1/30 s steps.
        if (f.frameTimer > f.frameTime) {
            f.frameTimer -= f.frameTime;
            f.frame = f.frame + 1 >= f.sprite.frameCount ? 0 : f.frame + 1;
        }
        ++i;
    }
}

void cFlyerList::Draw(cSpriteBatch& batch) const {
    for (const auto& flyer : m_flyers) {
        const Flyer& f = *flyer;
        const FrameRect* frame = f.sprite.IsEmpty() ? nullptr : f.sprite.Frame(f.frame);
        if (frame == nullptr || f.trail.empty())
            continue;
        const int n = static_cast<int>(f.trail.size());
        // Four points give a step of 63 and alphas 255, 192, 129 and 66 from sprite to tail.
        const uint32_t step = 255u / static_cast<uint32_t>(n);
        const float w = f.sprite.frameWidth;
        const float h = f.sprite.frameHeight;
        for (int i = n - 1; i >= 0; --i) {
            const vec2& p = f.trail[static_cast<size_t>(i)];
            const uint32_t alpha = 255u - step * static_cast<uint32_t>(i);
            DrawQuad(batch, f.sprite.texture, {p.x - w / 2.0f, p.y - h / 2.0f, w, h},
                     {frame->u, frame->v, frame->w, frame->h}, (alpha << 24) | 0x00FFFFFFu);
        }
    }
}

void cFlyerList::Clear() {
    // Stop the emitters while the flyers still hold their references; afterwards nothing here
    // could reach them.
    for (const auto& flyer : m_flyers)
        StopTrail(*flyer);
    m_flyers.clear();
}
