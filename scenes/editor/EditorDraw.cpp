// The editor's picture of a scene: black, the layers with the scene's blending, the selection's
// overlays and the info line, the rubber band.

#include "scenes/BaseWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "world/Road.h"

#include "engine/base/Format.h"
#include "engine/core/Game.h"
#include "engine/render/Font.h"
#include "engine/render/Render.h"
#include "game/Garden.h"

// Quads are collected in the batch and flushed group by group. Each flush has to come before the
// next SetBlend, or the group would be drawn with the blending meant for the one after it.
void cSceneEditor::Draw() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    cRender* render = GetRender();
    if (batch == nullptr || render == nullptr)
        return;
    batch->SetRunCount(0);
    // An opaque untextured quad over the whole 1024 by 768 area, so nothing of the previous
    // picture shows where the scene has no objects.
    DrawQuad(*batch, TextureHandle{}, {0.0f, 0.0f, 1024.0f, 768.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF000000u);
    batch->Flush();
    const bool garden9 = m_kind == eEditorScene::Garden;
    // The garden's picture starts at layer 1; its layer 0 is not drawn.
    for (int l = garden9 ? 1 : 0; l < kObjectLayers; ++l) {
        // Outside the garden, layer 1 is added to what lies below it, so it can only brighten.
        // Layer 0 sets no blending and is drawn with the state found on entry.
        if (l == 1 && !garden9)
            render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        else if (l >= 1)
            render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        batch->SetRunCount(0);
        for (cObject* o : m_scene.GetLayer(l))
            o->Draw();
        batch->Flush();
    }
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (m_info) {
        batch->SetRunCount(0);
        for (cObject* o : m_selection)
            o->DrawEditorOverlay();
        // The road is no part of m_selection, so its overlay is asked for separately, and only in
        // road mode.
        if (cRoad* road = Road(); road != nullptr && m_roadMode)
            road->DrawEditorOverlay();
        batch->Flush();
        if (FontHandle font = FindFont(cString(u"a_fontsystem14"))) {
            const cRender::FrameStats& stats = render->GetLastFrameStats();
            const cGame* game = cGame::Get();
            batch->SetRunCount(0);
            DrawPlainText(*batch, font.get(),
                          FormatString(u"fps: %i, dips: %i, poly: %i", game ? game->fps : 0, stats.drawCalls,
                                       stats.triangles),
                          10.0f, 745.0f, 0xFFFFFFFFu);
            batch->Flush();
        }
    }
    if (m_band) {
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle{}, m_bandRect, {0.0f, 0.0f, 1.0f, 1.0f}, kBandColour);
        batch->Flush();
    }
    // Done last, so that the blend factors used above do not carry over to what is drawn after the
    // editor.
    render->SetBlend(0, 0);
    render->SetAlphaTest(0, 0);
}
