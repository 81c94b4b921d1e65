/*
 * Maps UTF-16 units to glyph metrics and texture rectangles, and keeps fonts by name in one
 * registry. Each slot points at a shared default glyph until AddGlyph gives it one that the font
 * owns. SetTexture must come before AddGlyph, because rectangles are converted with the texture
 * size known at that moment.
 */
#include "engine/render/Font.h"

#include <algorithm>

namespace oxa {

cFont::cFont() : m_slots(kGlyphSlots, &m_default) {}

void cFont::Reset() {
    m_texture.reset();
    m_lineHeight = 0;
    m_spacing = 0;
    m_scaleX = m_scaleY = 1;
    // Slots go back to the default before the owned glyphs are freed, so none is left dangling.
    std::fill(m_slots.begin(), m_slots.end(), &m_default);
    m_owned.clear();
    m_text1.Clear();
    m_text2.Clear();
    m_value = 0;
    m_textureName.Clear();
    m_textureWidth = m_textureHeight = 0;
}

void cFont::SetTexture(const cString& textureName, int width, int height) {
    m_textureName = textureName;
    m_texture = FindTexture(textureName);
    // A found texture's real size wins over the arguments, which serve only as a fallback.
    if (m_texture) {
        m_textureWidth = m_texture->GetWidth();
        m_textureHeight = m_texture->GetHeight();
    } else {
        m_textureWidth = width;
        m_textureHeight = height;
    }
}

void cFont::AddGlyph(const cString& text, int32_t u, int32_t v, int32_t cu, int32_t cv, float width,
                     float bearing, float advance) {
    if (text.IsEmpty())
        return;
    const char16_t unit = text[0];
    // The first definition of a unit wins; later ones are ignored until Reset.
    if (m_slots[unit] != &m_default)
        return;
    auto glyph = std::make_unique<GlyphInfo>();
    glyph->width = width;
    glyph->bearing = bearing;
    glyph->advance = advance;
    if (m_textureWidth != 0 && m_textureHeight != 0) {
        const float w = static_cast<float>(m_textureWidth);
        const float h = static_cast<float>(m_textureHeight);
        glyph->du = static_cast<float>(cu) / w;
        glyph->dv = static_cast<float>(cv) / h;
        glyph->u = static_cast<float>(u) / w;
        // Flips v to count from the bottom. With height 256, v 64 and cv 32, dv is 0.125 and the
        // result is 1 - 0.25 - 0.125 = 0.625.
        glyph->v = 1.0f - static_cast<float>(v) / h - glyph->dv;
    } else {
        glyph->u = static_cast<float>(u);
        glyph->v = static_cast<float>(v);
        glyph->du = static_cast<float>(cu);
        glyph->dv = static_cast<float>(cv);
    }
    m_slots[unit] = glyph.get();
    m_owned.push_back(std::move(glyph));
}

void cFont::Init(const cString& text1, const cString& text2, int32_t value, float lineHeight) {
    m_text1 = text1;
    m_text2 = text2;
    m_value = value;
    m_lineHeight = lineHeight;
}

void cFont::SetTransform(float spacing, float scaleX, float scaleY) {
    m_spacing = spacing;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

} // namespace oxa

FontRegistry& GetFontRegistry() {
    static FontRegistry registry;
    return registry;
}

FontHandle FindFont(const cString& name) {
    return GetFontRegistry()[name];
}

FontHandle GetOrCreateFont(const cString& name) {
    FontHandle& entry = GetFontRegistry()[name];
    // Resetting in place keeps the same object, so handles already given out see the refilled
    // font.
    if (entry)
        entry->Reset();
    else
        entry = std::make_shared<oxa::cFont>();
    return entry;
}
