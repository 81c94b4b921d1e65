/*
 * Gives world code one global host to call and draws the shared progress bar and shadow. GameHost
 * falls back to a static neutral object, so callers need no null test. The host's draw helpers
 * pass the work to cUnitSprites and need both a batch and sprites; Take has to fill the sprites
 * before anything shows.
 */
#include "world/GameHost.h"

#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace {
cGameHost g_neutral;
cGameHost* g_host = nullptr;
} // namespace

cGameHost& GameHost() {
    return g_host != nullptr ? *g_host : g_neutral;
}

void SetGameHost(cGameHost* host) {
    // The pointer is kept as it is, so a host must be uninstalled before it is destroyed.
    g_host = host;
}

void cGameHost::DrawProgress(const vec2& centre, float fraction) const {
    const cUnitSprites* sprites = GetUnitSprites();
    if (cSpriteBatch* batch = GetSpriteBatch(); batch != nullptr && sprites != nullptr)
        sprites->DrawProgress(*batch, centre, fraction);
}

void cGameHost::DrawShadow(const vec2& centre, uint32_t colour) const {
    const cUnitSprites* sprites = GetUnitSprites();
    if (cSpriteBatch* batch = GetSpriteBatch(); batch != nullptr && sprites != nullptr)
        sprites->DrawShadow(*batch, centre, colour);
}

void cUnitSprites::Take() {
    m_progress = ::GetSpriteInfo(cString(u"icon00"), cString(u"progress"));
    m_shadow = ::GetSpriteInfo(cString(u"build00"), cString(u"shadow"));
}

void cUnitSprites::Clear() {
    m_progress = SpriteInfo{};
    m_shadow = SpriteInfo{};
}

void cUnitSprites::DrawProgress(cSpriteBatch& batch, const vec2& centre, float fraction) const {
    const FrameRect* fill = m_progress.Frame(0);
    if (!m_progress.texture || fill == nullptr)
        return;
    // The empty bar is the second frame; an area cut into one frame has only the filling.
    const FrameRect* bar = m_progress.Frame(1) ? m_progress.Frame(1) : fill;
    // NaN needs its own test, because clamp would hand it back unchanged.
    const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const float w = m_progress.frameWidth;
    const float h = m_progress.frameHeight;
    const QuadRect rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    DrawQuad(batch, m_progress.texture, rect, QuadRect{bar->u, bar->v, bar->w, bar->h}, 0xFFFFFFFFu);
    // Drawn over the bar. Width and texture width shrink by the same fraction, so the filling is
    // cut off, not squeezed: at 0.25 a bar 60 wide shows the left 15 units of its picture.
    DrawQuad(batch, m_progress.texture, QuadRect{rect.x, rect.y, w * f, h},
             QuadRect{fill->u, fill->v, fill->w * f, fill->h}, 0xFFFFFFFFu);
}

void cUnitSprites::DrawShadow(cSpriteBatch& batch, const vec2& centre, uint32_t colour) const {
    const FrameRect* frame = m_shadow.Frame(0);
    if (!m_shadow.texture || frame == nullptr)
        return;
    const float w = m_shadow.frameWidth;
    const float h = m_shadow.frameHeight;
    DrawQuadFloored(batch, QuadRect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h}, m_shadow.texture,
                    QuadRect{frame->u, frame->v, frame->w, frame->h}, colour);
}
