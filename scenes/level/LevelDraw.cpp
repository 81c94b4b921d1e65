// The level scene's picture: the layers with the hover highlight and the particles, the storm's
// flash, the texts over the game and, above the windows, the flyers.

#include "scenes/level/LevelDraw.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "engine/base/Locale.h"
#include "engine/gui/GuiDraw.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"

#include <cmath>

namespace {

constexpr int kWorldTransform = 2; // cRender::SetTransform's world matrix

void SetBlend(int source, int destination) {
    if (cRender* render = GetRender())
        render->SetBlend(source, destination);
}

} // namespace

// Without the garden the highlight stays empty, which DrawGame tests before drawing one.
cLevelDraw::cLevelDraw(cLevelWidget& level) : m_level(level) {
    if (cGarden* garden = cGarden::Get())
        m_highlight = garden->GetSpriteInfo(cString(u"highlight"), cString(u"highlight"));
    ReadTexts();
    m_font = FindFont(cString(u"tmpCalibriBold30"));
}

void cLevelDraw::ReadTexts() {
    m_pressAnyKey = GetLocaleText(cString(u"LevelPressAnyKey"));
}

// Opens and closes its own 2D pass, which DrawGame does not. The flyers are flushed before the
// trails, so the trails are drawn over them.
void cLevelDraw::DrawOverWindows(cGarden& garden, cSpriteBatch& batch) {
    Begin2D(1024.0f, 768.0f, true);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (cRender* render = GetRender())
        render->SetAlphaTest(0, 0);
    batch.SetRunCount(0);
    garden.GetFlyers().Draw(batch);
    m_level.Effects().Flyers().Draw(batch);
    batch.Flush();
    SetBlend(0, 0);
    garden.GetParticleSystem().Draw(eParticlePass::Trails);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    End2D();
}

// DrawGame passes an availability as the frame number; a number without a frame draws nothing.
void cLevelDraw::DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const {
    const FrameRect* f = m_highlight.Frame(frame);
    if (f == nullptr)
        return;
    const QuadRect r = object.GetSelectRect();
    // The rectangle moves by -a while its width grows by 2a, so its centre stays put. A 100 by 100
    // rectangle is 104 by 100 at angle 0, 100 by 104 a quarter turn later and 96 by 100 at half a
    // turn.
    const float a = 2.0f * std::cos(angle);
    const float b = 2.0f * std::sin(angle);
    DrawQuad(batch, m_highlight.texture, {r.x - a, r.y - b, r.w + 2.0f * a, r.h + 2.0f * b},
             {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
}

void cLevelDraw::DrawCentredText(cSpriteBatch& batch, const cString& text, float height,
                                 uint32_t colour) const {
    // A font that was missing earlier is looked up again at each call until it is found, which is
    // why m_font is mutable.
    if (!m_font)
        m_font = FindFont(cString(u"tmpCalibriBold30"));
    if (!m_font || text.IsEmpty())
        return;
    float w = 0.0f, h = 0.0f;
    MeasurePlainText(text, m_font.get(), w, h);
    batch.SetRunCount(0);
    // The height is twice the distance of the text's middle from y = 0: with 60 and a text 20
    // high, y is 20 and the middle lies at 30.
    DrawPlainText(batch, m_font.get(), text, (1024.0f - w) / 2.0f, (height - h) / 2.0f, colour);
    batch.Flush();
}

void cLevelDraw::DrawGame() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    if (batch == nullptr)
        return;
    cRender* render = GetRender();
    const cLevelHazards& hazards = m_level.Hazards();
    const cLevelHover& hover = m_level.Hover();
    const LevelRunState& run = hazards.State();
    // The earthquake shakes the whole picture, texts included.
    if (render && std::fabs(run.shake.x) > level::kZero)
        render->SetTransform(kWorldTransform, MakeTranslationMatrix(run.shake.x, run.shake.y, 0.0f));
    cParticleSystem& particles = garden->GetParticleSystem();
    const bool startClosed = m_level.Run().IsStartWindowClosed();
    const cObject* base = m_level.GetBase();
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    for (int l = 0; l < kObjectLayers; ++l) {
        if (l == level::kAdditiveLayer)
            SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        // Each layer starts with an emptied batch and is flushed before the blend state changes or
        // the particles draw, which keeps the layers in order.
        batch->SetRunCount(0);
        for (cObject* object : m_level.GetLayer(l))
            object->Draw();
        if (l == level::kHighlightLayer && !m_highlight.IsEmpty()) {
            if (cObject* hovered = hover.GetHovered())
                DrawHighlight(*batch, *hovered, hover.GetAngle(), hovered->IsAvailable());
            // While the press-any-key text shows, the base pulses at twice the hover's rate, with
            // the Orderable frame whatever its own availability is.
            if (startClosed && base)
                DrawHighlight(*batch, *base, 2.0f * hover.GetAngle(),
                              static_cast<int>(level::eAvailability::Orderable));
        }
        batch->Flush();
        if (l == level::kAdditiveLayer)
            SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        if (l == level::kFireworksLayer) {
            particles.Draw(eParticlePass::Alpha);
            m_level.Effects().Fireworks().Draw(*batch);
        }
        if (l == level::kTopLayer)
            particles.Draw(eParticlePass::Additive);
    }
    m_level.Hazards().DrawMeteors();
    m_level.Effects().Texts().Draw(*batch);
    SetBlend(0, 0);
    // Added one to one, the grey quad raises each colour channel by 0x40, which is 64: 100 becomes
    // 164, and 200 stops at 255.
    if (hazards.IsFlashing()) {
        SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle{}, {0.0f, 0.0f, 1024.0f, 768.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                 0xFF404040u);
        batch->Flush();
    }
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (startClosed)
        DrawCentredText(*batch, m_pressAnyKey, 60.0f, 0xFFFFFFFFu);
    // The quake's alert wins when both are running, so the two texts never overlap.
    const float t = run.quakeAlert > 0.0f ? run.quakeAlert : run.meteorAlert;
    if (t > 0.0f) {
        const char16_t* key = run.quakeAlert > 0.0f ? u"AlertTremble" : u"AlertMeteors";
        // The fraction of t is the opacity: 0.75 at 2.75, 0.25 at 2.25 and 0 at exactly 2, so the
        // text fades once per whole unit of t.
        DrawCentredText(*batch, GetLocaleText(cString(key)), 260.0f,
                        PackARGB(1.0f, 0.2f, 0.0f, t - std::floor(t)));
    }
    SetBlend(0, 0);
}
