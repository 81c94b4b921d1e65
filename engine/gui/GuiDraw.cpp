// The seam's bodies: each forwards to the folder that owns the call.
#include "engine/gui/GuiDraw.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

#include <utility>

namespace gui {
namespace {

// A local static is built on first use, so the hook can be set during static initialisation.
// Returning a reference lets the setter and PlaySample share one object.
std::function<void(const cString&)>& SoundHook() {
    static std::function<void(const cString&)> hook;
    return hook;
}
std::function<void(int32_t&, int32_t&)>& CursorHook() {
    static std::function<void(int32_t&, int32_t&)> hook;
    return hook;
}
// A reference to the pointer itself, so that SetFallbackGui can assign through it.
cGUI*& FallbackGui() {
    static cGUI* gui = nullptr;
    return gui;
}
cSpriteBatch*& CoreBatch() {
    static cSpriteBatch* batch = nullptr;
    return batch;
}

// The batch given by SetSpriteBatch, else the host's, else one of our own (a program part
// without an application core: tools, tests).
cSpriteBatch& Batch() {
    // Chosen anew on every call, so a change applies from the next draw. Do not switch batches
    // between BatchReset and BatchFlush, or the pass is split across two.
    if (CoreBatch()) {
        return *CoreBatch();
    }
    if (Host().batch) {
        return *Host().batch;
    }
    // Constructed only the first time neither source is set, then kept until the program ends.
    static cSpriteBatch own;
    return own;
}

QuadRect Q(const GuiRect& r) {
    return QuadRect{r.x, r.y, r.w, r.h};
}

} // namespace

GuiHost& Host() {
    static GuiHost host;
    return host;
}

TextureRef FindTexture(const cString& name) {
    // The leading :: selects the engine's global function; without it this function would call
    // itself without end. The same holds for the other forwarders that share a name with their
    // target.
    return ::FindTexture(name);
}
FontRef FindFont(const cString& name) {
    return ::FindFont(name);
}

// A null font measures 0, so layout code can ask before a font is loaded.
float FontLineHeight(const FontRef& font) {
    return font ? font->GetLineHeight() : 0.0f;
}
float FontSpacing(const FontRef& font) {
    return font ? font->GetSpacing() : 0.0f;
}

// A null font yields zero metrics with isDefault set.
GlyphMetrics FontGlyph(const FontRef& font, char16_t unit) {
    GlyphMetrics m;
    if (!font) {
        return m;
    }
    const GlyphInfo& g = font->GetGlyph(unit);
    m.width = g.width;
    m.advance = g.advance;
    m.bearing = g.bearing;
    // GetGlyph returns a reference for any unit, so whether the glyph is the font's own has to be
    // asked separately.
    m.isDefault = !font->HasGlyph(unit);
    return m;
}

FontRef CreateFont(const cString& name) {
    return GetOrCreateFont(name);
}

void FontInit(oxa::cFont& font, const cString& text1, const cString& text2, int32_t value, float lineHeight) {
    font.Init(text1, text2, value, lineHeight);
}

void FontSetTexture(oxa::cFont& font, const cString& textureName, int32_t width, int32_t height) {
    font.SetTexture(textureName, width, height);
}

void FontSetTransform(oxa::cFont& font, float spacing, float scaleX, float scaleY) {
    font.SetTransform(spacing, scaleX, scaleY);
}

void FontAddGlyph(oxa::cFont& font, const cString& ch, int32_t u, int32_t v, int32_t cu, int32_t cv,
                  float width, float bearing, float advance) {
    font.AddGlyph(ch, u, v, cu, cv, width, bearing, advance);
}

void BatchReset() {
    Batch().SetRunCount(0);
}
void BatchFlush() {
    Batch().Flush();
}
void Begin2D(float width, float height, bool pillarBox) {
    ::Begin2D(width, height, pillarBox);
}
void End2D() {
    ::End2D();
}
void SetBlend(int mode, float alphaReference) {
    SetBlendMode(mode, alphaReference);
}

void DrawQuad(const TextureRef& texture, const GuiRect& rect, const GuiRect& uv, uint32_t argb) {
    ::DrawQuad(Batch(), texture, Q(rect), Q(uv), argb);
}

void DrawSector(const TextureRef& texture, float cx, float cy, float radius, float a0, float a1,
                unsigned segments, const GuiRect& uv, uint32_t argb) {
    ::DrawSector(Batch(), texture, cx, cy, radius, a0, a1, segments, Q(uv), argb);
}

void DrawQuadFloored(const GuiRect& rect, const TextureRef& texture, const GuiRect& uv, uint32_t argb) {
    ::DrawQuadFloored(Batch(), Q(rect), texture, Q(uv), argb);
}

void DrawFrame(const TextureRef& texture, const GuiRect& rect, const GuiRect& uv, float bx, float by,
               float bu, float bv, bool drawCentre, uint32_t argb) {
    ::DrawFrame(Batch(), texture, Q(rect), Q(uv), bx, by, bu, bv, drawCentre, argb);
}

// The font is lent as a raw pointer for the call only; the caller's handle keeps it alive.
void DrawGlyph(const FontRef& font, char16_t unit, float x, float y, uint32_t argb) {
    ::DrawGlyph(Batch(), font.get(), unit, x, y, argb);
}

void DrawColoredText(const FontRef& font, const cString& text, float x, float y, uint32_t* argb) {
    ::DrawColoredText(Batch(), font.get(), text, x, y, argb);
}

void MeasureColoredText(const cString& text, const FontRef& font, float& w, float& h) {
    ::MeasureColoredText(text, font.get(), w, h);
}

void PlaySample(const char16_t* name) {
    const cString sample(name);
    // This hook only listens: the host still plays the sample afterwards, unlike the cursor hook,
    // which takes the host's place.
    if (SoundHook()) {
        SoundHook()(sample);
    }
    if (Host().playSample) {
        Host().playSample(sample);
    }
}

const cString& LocaleText(const cString& key) {
    return GetLocaleText(key);
}
void SetLocaleText(const cString& key, const cString& text) {
    ::SetLocaleText(key, text);
}

void CursorClientPos(int32_t& x, int32_t& y) {
    if (CursorHook()) {
        // Zeroed first, so a hook that writes nothing reports (0, 0) and not the caller's old
        // values.
        x = 0;
        y = 0;
        CursorHook()(x, y);
        return;
    }
    x = 0;
    y = 0;
    if (Host().cursorPos) {
        Host().cursorPos(x, y);
    }
}

// Read from the host each time, so the answer changes as soon as the core fills or clears its
// entry; do not cache it across that.
cGUI* AppGui() {
    return Host().gui ? Host().gui : FallbackGui();
}

// Judged by setLocale alone; a host with only a batch or a gui does not count.
bool AppExists() {
    return Host().setLocale != nullptr;
}

void AppSetLocale(const cString& name) {
    if (Host().setLocale) {
        Host().setLocale(name);
    }
}

void SetMainTitle(const cString& text) {
    if (Host().setTitle) {
        Host().setTitle(text);
    }
}

// Only the pointer is stored. The caller keeps ownership and must pass null before destroying the
// batch, since every later draw would still use it.
void SetSpriteBatch(cSpriteBatch* batch) {
    CoreBatch() = batch;
}
// Replaces the previous hook; an empty function tests false in PlaySample and so switches it off.
void SetSoundHook(std::function<void(const cString&)> hook) {
    SoundHook() = std::move(hook);
}
void SetCursorHook(std::function<void(int32_t&, int32_t&)> hook) {
    CursorHook() = std::move(hook);
}
// Not owned, so it must be reset to null before that GUI goes. The host's GUI takes precedence
// even while this one is set.
void SetFallbackGui(cGUI* gui) {
    FallbackGui() = gui;
}

} // namespace gui
