// The game object's sprites and pointer: sprite lookups in the atlases, the GUI pointer, the
// pointer in design units, the direction sectors and the widescreen bars.

#include "game/Garden.h"

#include "game/Garden_local.h"

#include "world/Geometry.h"

#include "engine/platform/Shell.h"
#include "engine/render/SpriteBatch.h"

#include <windows.h>

void cGarden::SetCursor(const cString&) {
    cGUI* gui = Gui();
    if (gui == nullptr) {
        return;
    }
    if (!gui->pointer) {
        gui->pointer = std::make_unique<PointerSprite>();
    }
    gui->pointer->texture = FindTexture(cString(u"cursor_pointer"));
    gui->pointer->width = 32;
    gui->pointer->height = 32;
    gui->pointer->align = 9;
}

cSpriteBatch* cGarden::GetSpriteBatch() const {
    cGame* game = Game();
    return game ? game->batch.get() : nullptr;
}

int32_t cGarden::GetDirectionIndex(const vec2& v, uint32_t n) {
    return DirectionIndex(v, n);
}

SpriteInfo cGarden::GetSpriteInfo(const cString& atlas, const cString& area) const {
    return ::GetSpriteInfo(atlas, area);
}

SpriteInfo cGarden::GetSpriteInfoEx(const cString& area) const {
    return ::GetSpriteInfoEx(area);
}

int32_t cGarden::GetSpriteCount(const cString& atlas) const {
    return ::GetSpriteCount(atlas);
}

cString cGarden::GetSpriteName(const cString& atlas, int32_t index) const {
    return ::GetSpriteName(atlas, index);
}

vec2 cGarden::GetMousePos() const {
    int x = 0;
    int y = 0;
    GetCursorClientPos(x, y);
    if (cGUI* gui = Gui()) {
        gui->ScreenToDesign(x, y);
    }
    return vec2{static_cast<float>(x), static_cast<float>(y)};
}

void cGarden::TakeWidescreenTexture() {
    m_widescreen = FindTexture(cString(u"widescreen"));
}

void cGarden::DrawWidescreenBars(cSpriteBatch& batch) const {
    RECT client{};
    GetClientRect(GetMainWindow(), &client);
    DrawWidescreenBars(batch, static_cast<float>(client.right - client.left),
                       static_cast<float>(client.bottom - client.top));
}

void cGarden::DrawWidescreenBars(cSpriteBatch& batch, float w, float h) const {
    const float w43 = h * 4.0f / 3.0f;
    const float b = (w - w43) * 0.5f;
    // A 4:3 or narrower window has no bars, and a window without height no 2-D pass: drawing
    // would only cost a flush, or set up a projection that divides by zero.
    if (b <= 0.0f || h < 1.0f)
        return;
    Begin2D(w, h, false);
    batch.SetRunCount(0);
    DrawQuad(batch, m_widescreen, QuadRect{0, 0, b, h}, QuadRect{0, 0, 1, 1}, 0xFFFFFFFFu);
    DrawQuad(batch, m_widescreen, QuadRect{b + w43, 0, b, h}, QuadRect{1, 0, -1, 1}, 0xFFFFFFFFu);
    batch.Flush();
    End2D();
}
