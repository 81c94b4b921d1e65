// The level scene's picture: the layers with the hover highlight and the particles, the storm's
// flash, the texts over the game and, above the windows, the flyers.

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "engine/base/Locale.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"

#include <cmath>

namespace {

void SetBlend(int source, int destination) {
    if (cRender* render = GetRender())
        render->SetBlend(source, destination);
}

} // namespace

void cLevelWidget::Render() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    if (batch) {
        garden->DrawWidescreenBars(*batch);
        Begin2D(1024.0f, 768.0f, true);
        // The editor draws its own picture; nothing in the game turns its mode on.
        IsEditorMode() ? DrawEditor() : DrawGame();
        End2D();
    }
    cBaseWidget::Render(); // the windows
    if (batch == nullptr)
        return;
    // Flyers and their trails above every window.
    Begin2D(1024.0f, 768.0f, true);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (cRender* render = GetRender())
        render->SetAlphaTest(0, 0);
    batch->SetRunCount(0);
    garden->GetFlyers().Draw(*batch);
    m_effects.Flyers().Draw(*batch);
    batch->Flush();
    SetBlend(0, 0);
    garden->GetParticleSystem().Draw(4);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    End2D();
}

void cLevelWidget::DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const {
    const FrameRect* f = m_highlight.Frame(frame);
    if (f == nullptr)
        return;
    const QuadRect r = object.GetSelectRect();
    const float a = 2.0f * std::cos(angle);
    const float b = 2.0f * std::sin(angle);
    DrawQuad(batch, m_highlight.texture, {r.x - a, r.y - b, r.w + 2.0f * a, r.h + 2.0f * b},
             {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
}

void cLevelWidget::DrawCentredText(cSpriteBatch& batch, const cString& text, float height,
                                   uint32_t colour) const {
    if (!m_font)
        m_font = FindFont(cString(u"tmpCalibriBold30"));
    if (!m_font || text.IsEmpty())
        return;
    float w = 0.0f, h = 0.0f;
    MeasurePlainText(text, m_font.get(), w, h);
    batch.SetRunCount(0);
    DrawPlainText(batch, m_font.get(), text, (1024.0f - w) / 2.0f, (height - h) / 2.0f, colour);
    batch.Flush();
}

void cLevelWidget::DrawGame() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    if (batch == nullptr)
        return;
    cRender* render = GetRender();
    const LevelRunState& run = m_hazards.State();
    // The earthquake shakes the whole picture, texts included.
    if (render && std::fabs(run.shake.x) > level::kZero)
        render->SetTransform(2, MakeTranslationMatrix(run.shake.x, run.shake.y, 0.0f));
    cParticleSystem& particles = garden->GetParticleSystem();
    const bool startClosed = m_run.IsStartWindowClosed();
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    for (int l = 0; l < kObjectLayers; ++l) {
        if (l == 1)
            SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        batch->SetRunCount(0);
        for (cObject* object : m_layers[static_cast<size_t>(l)])
            object->Draw();
        if (l == 2 && !m_highlight.IsEmpty()) {
            if (cObject* hovered = m_hover.GetHovered())
                DrawHighlight(*batch, *hovered, m_hover.GetAngle(), hovered->IsAvailable());
            if (startClosed && m_base)
                DrawHighlight(*batch, *m_base, 2.0f * m_hover.GetAngle(), 0);
        }
        batch->Flush();
        if (l == 1)
            SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        if (l == 7) {
            particles.Draw(2);
            m_effects.Fireworks().Draw(*batch);
        }
        if (l == 9)
            particles.Draw(3);
    }
    DrawMeteors();
    m_effects.Texts().Draw(*batch);
    SetBlend(0, 0);
    if (m_hazards.IsFlashing()) {
        SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle{}, {0.0f, 0.0f, 1024.0f, 768.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                 0xFF404040u);
        batch->Flush();
    }
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (startClosed)
        DrawCentredText(*batch, m_pressAnyKey, 60.0f, 0xFFFFFFFFu);
    const float t = run.quakeAlert > 0.0f ? run.quakeAlert : run.meteorAlert;
    if (t > 0.0f) {
        const char16_t* key = run.quakeAlert > 0.0f ? u"AlertTremble" : u"AlertMeteors";
        DrawCentredText(*batch, GetLocaleText(cString(key)), 260.0f,
                        PackARGB(1.0f, 0.2f, 0.0f, t - std::floor(t)));
    }
    SetBlend(0, 0);
}
