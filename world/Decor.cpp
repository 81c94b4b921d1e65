/*
 * Turns a scenery kind into a "life" animation plus one of two motions, a sway or a texture
 * scroll, then advances and draws that motion. SetKind comes first, because it registers the
 * animation and sets the speeds and limits that Update and Draw test. Equal sway limits mean no
 * sway. A still sprite is left to cObject to draw; a moving one gets its texture rectangle here
 * and goes out as a plain quad or through DrawSway. The fish at the end shares none of this and
 * just switches between three animations.
 */
#include "world/Decor.h"

#include "world/GameHost.h"

#include "app/Random.h"
#include "engine/base/String.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

bool Begins(const cString& text, const char16_t* prefix) {
    const cString p(prefix);
    return text.Left(p.Length()) == p;
}

struct Sway {
    float min, max, speed;
};

// The sway of an area name, first matching row; false when it does not sway.
bool SwayOf(const cString& area, Sway& out) {
    // In degrees this is -7.5 to 3.75, so a tree leans further to one side. At 0.3 the phase moves
    // 0.01 a step, about 100 steps from one limit to the other.
    const Sway tree{-kPi / 24.0f, kPi / 48.0f, 0.3f};
    if (Begins(area, u"palm") || Begins(area, u"tree") || Begins(area, u"map_tree")) {
        out = tree;
        return true;
    }
    if (Begins(area, u"ach_tree")) {
        out = {tree.min, tree.max, 0.2f};
        return true;
    }
    if (area == u"new_tree00" || area == u"new_tree02") {
        out = {-kPi / 56.0f, kPi / 56.0f, 0.3f};
        return true;
    }
    if (area == u"new_tree01" || area == u"new_tree03") {
        out = {-kPi / 48.0f, kPi / 48.0f, 0.3f};
        return true;
    }
    if (area == u"snowman") {
        out = {-kPi / 15.0f, kPi / 15.0f, 0.7f};
        return true;
    }
    for (const char16_t* name : {u"new_tree04", u"new_tree05", u"new_tree06", u"new_tree07"}) {
        if (area == name) {
            out = {-kPi / 56.0f, kPi / 56.0f, 0.3f};
            return true;
        }
    }
    // The output is left untouched here, so a caller may read it only after true.
    return false;
}

void Put(Vertex2D& v, float x, float y, uint32_t colour, float u, float t) {
    v = {x, y, 0.0f, colour, u, t};
}

} // namespace

void cDecor::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const cString life(u"life");
    if (Begins(kind, u";")) {
        cString atlas, area;
        // The leading ";" is dropped before the split: ";a;palm1" gives atlas "a" and area
        // "palm1", while ";;palm1" gives an empty atlas and so the extended lookup.
        SplitAtFirst(kind.Right(kind.Length() - 1), cString(u";"), atlas, area);
        if (!area.IsEmpty()) {
            if (!atlas.IsEmpty())
                AddAnimation(life, atlas, area);
            else
                AddAnimationEx(life, area);
        }
        Sway sway;
        if (SwayOf(area, sway)) {
            m_swayMin = sway.min;
            m_swayMax = sway.max;
            m_phaseSpeed = sway.speed;
            m_breathing = area == u"snowman";
            // A random starting phase keeps equal trees from swaying in unison.
            m_phase = RandomFloat(0.0f, 1.0f);
        } else if (area == u"ach_cloud") {
            m_scrollSpeedU = 0.01f;
            m_scrollSpeedV = 0.0f;
        }
    }
    if (kind == u"finish")
        AddAnimation(life, cString(u"icon00"), cString(u"finish"));
    // Played last, once the branches above have registered "life".
    PlayAnimation(life, cFrameStepper::LoopForward, true);
}

void cDecor::Update() {
    if (IsState(eDecorState::New)) {
        SetState(eDecorState::Playing);
    } else if (IsState(eDecorState::Playing)) {
        if (m_scrollSpeedU != 0.0f || m_scrollSpeedV != 0.0f) {
            m_scrollU += m_scrollSpeedU / 30.0f;
            // The offset goes back to zero from a whole number of texture widths, so a repeating
            // texture shows no jump. At 0.01 that takes about 30000 steps.
            if (m_scrollU >= 10.0f)
                m_scrollU = 0.0f;
            m_scrollV += m_scrollSpeedV / 30.0f;
            if (m_scrollV >= 10.0f)
                m_scrollV = 0.0f;
        } else if (m_swayMin != m_swayMax) {
            m_phase += m_phaseSpeed / 30.0f;
            // The phase bounces between 0 and 1. An overshoot such as 1.004 is set to 1 and the
            // speed changes sign, so the next step gives 0.99 and the angle never passes its
            // limits.
            if (m_phase > 1.0f) {
                m_phase = 1.0f;
                m_phaseSpeed = -m_phaseSpeed;
            } else if (m_phase < 0.0f) {
                m_phase = 0.0f;
                m_phaseSpeed = -m_phaseSpeed;
            }
        }
    }
    cObject::Update();
}

void cDecor::Draw() {
    if (m_swayMin == m_swayMax && m_scrollU == 0.0f && m_scrollV == 0.0f) {
        cObject::Draw();
        return;
    }
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    const FrameRect* frame = m_current.texture ? m_current.Frame(m_stepper.frame) : nullptr;
    if (batch == nullptr || frame == nullptr)
        return;
    QuadRect uv{frame->u, frame->v, frame->w, frame->h};
    if (m_swayMin == m_swayMax) {
        uv.x += m_scrollU;
        uv.y += m_scrollV;
    }
    // Mirroring starts at the right edge and runs backwards: x 0.25 with width 0.5 becomes x 0.75
    // with width -0.5. Both ways of drawing below take the negative width.
    if (m_mirror) {
        uv.x += uv.w;
        uv.w = -uv.w;
    }
    if (m_swayMin == m_swayMax)
        DrawQuadFloored(*batch, GetBounds(), m_current.texture, uv, m_colour);
    else
        DrawSway(*batch, uv);
}

void cDecor::DrawSway(cSpriteBatch& batch, const QuadRect& uv) const {
    const float a = m_swayMin + (m_swayMax - m_swayMin) * m_phase;
    // The height factor is 29/30 at either end of the phase and 31/30 in the middle, so the
    // snowman is tallest when upright.
    const float s = m_breathing ? 1.0f + std::cos(2.0f * kPi * m_phase - kPi) / 30.0f : 1.0f;
    const QuadRect b = GetBounds();
    const float hw = b.w / 2.0f;
    const float hh = b.h / 2.0f * s;
    // The centre is built from the scaled half height, so the bottom edge stays at b.y while the
    // top rises and sinks.
    const float cx = b.x + hw;
    const float cy = b.y + hh;
    const float c = std::cos(a);
    const float sn = std::sin(a);
    Vertex2D* v = batch.Allocate(6, m_current.texture);
    if (v == nullptr)
        return;
    const float bottomY = cy - hh;
    // The top corners are turned about the rectangle's centre, while the bottom corners keep their
    // places. A negative angle moves the top to the right.
    const float tlx = cx - hw * c - hh * sn, tly = cy - hw * sn + hh * c;
    const float trx = cx + hw * c - hh * sn, try_ = cy + hw * sn + hh * c;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    Put(v[0], cx - hw, bottomY, m_colour, u0, v0);
    Put(v[1], cx + hw, bottomY, m_colour, u1, v0);
    Put(v[2], tlx, tly, m_colour, u0, v1);
    Put(v[3], tlx, tly, m_colour, u0, v1);
    Put(v[4], cx + hw, bottomY, m_colour, u1, v0);
    Put(v[5], trx, try_, m_colour, u1, v1);
}

void cDecorEx::SetKind(const cString&) {
    const cString atlas(u"fish00");
    for (const char16_t* name : {u"idle", u"action0", u"action1"})
        AddAnimation(cString(name), atlas, cString(name));
    // Played once rather than looped, because the next action is picked when the running one ends.
    PlayAnimation(cString(u"idle"), cFrameStepper::OnceForward, true);
}

void cDecorEx::Update() {
    cObject::Update();
    PlayRandomVariant(u"idle", u"action0", u"action1", 90);
}
