/*
 * Draws a scene's background from two textures that all backgrounds share by name. g_loadedKind
 * records whose pictures those names hold, and both SetKind and Draw check it before they decide
 * whether to load. Moves are ignored, so the two pictures always fill the same 1024 by 768 area.
 */
#include "world/Back.h"

#include "world/GameHost.h"

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/render/TextureFile.h"

namespace {

const vec2 kCentre{512.0f, 384.0f};

// The kind whose pictures "back_t" and "back_b" hold now (tried, also when its files are
// missing, so a missing picture is not looked for on every frame).
cString g_loadedKind;

bool IsSafeKind(const cString& kind) {
    // Slashes, dots and colons fail here, so the kind cannot lead out of the folder LoadPictures
    // builds its path from; an empty kind passes.
    for (char16_t c : kind.Text()) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    }
    return true;
}

} // namespace

cBack::cBack(cObjectHost* owner) : cObject(owner) {
    m_pos = kCentre;
}

cBack::~cBack() = default;

void cBack::SetKind(const cString& kind) {
    // m_kind alone is not enough: another background may have loaded its pictures since.
    if (kind == m_kind && kind == g_loadedKind)
        return;
    if (!IsSafeKind(kind)) {
        Log(eLogColor::Warning, u"cBack::SetKind", u"Background kind %s refused: only a-z, 0-9 and _", kind);
        return;
    }
    cObject::SetKind(kind);
    LoadPictures();
}

void cBack::LoadPictures() {
    g_loadedKind = m_kind;
    const cString folder(u"{StaticPath}\\texture\\back\\");
    UpdateTextureFile(cPath(folder + m_kind + u"_t"), cString(u"back_t"));
    UpdateTextureFile(cPath(folder + m_kind + u"_b"), cString(u"back_b"));
    m_top = FindTexture(cString(u"back_t"));
    m_bottom = FindTexture(cString(u"back_b"));
    SetTextureClamp(m_top);
    SetTextureClamp(m_bottom);
}

QuadRect cBack::GetBounds() const {
    return {m_pos.x - 512.0f, m_pos.y - 384.0f, 1024.0f, 768.0f};
}

void cBack::MoveBy(const vec2&) {
    m_pos = kCentre;
}

void cBack::SetPos(const vec2&) {
    m_pos = kCentre;
}

void cBack::Draw() {
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    if (!m_kind.IsEmpty() && m_kind != g_loadedKind)
        LoadPictures(); // another scene's background replaced the shared pictures
    const QuadRect b = GetBounds();
    const QuadRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    // 256 + 512 = 768, so strip and picture meet at y 256 and fill the height.
    DrawQuadFloored(*batch, {b.x, b.y, 1024.0f, 256.0f}, m_bottom, whole, m_colour);
    DrawQuadFloored(*batch, {b.x, b.y + 256.0f, 1024.0f, 512.0f}, m_top, whole, m_colour);
}
