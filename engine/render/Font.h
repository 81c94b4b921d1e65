#pragma once
// oxa::cFont: a bitmap font. A texture holding the glyph images and a table that gives, for
// every UTF-16 unit, the glyph's texture rectangle and metrics. Fonts are defined by Lua font
// scripts (createFont, initFont, setFontTexture, setFontTransform, fillFont) and kept as shared
// handles in one process-wide registry by name; the drawing calls (SpriteBatch.h) read them.
// Nothing here fails: a unit without a glyph draws as the zero glyph. One thread only.

#include "engine/base/String.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <vector>

// One glyph, all in design units except the texture rectangle (normalised, origin bottom left).
struct GlyphInfo {
    float width = 0; // of the drawn quad
    float u = 0, v = 0, du = 0, dv = 0;
    float bearing = 0; // offset of the quad from the pen
    float advance = 0; // pen movement
};

namespace oxa {

class cFont {
public:
    static constexpr int kGlyphSlots = 65536;

    cFont();
    ~cFont() = default;
    cFont(const cFont&) = delete;
    cFont& operator=(const cFont&) = delete;

    // Back to empty: no texture, line height and spacing 0, scales 1, every slot the zero glyph.
    void Reset();
    // Takes the registry's texture of that name; its size normalises glyph rectangles, or the
    // given size when no such texture exists. Must come before AddGlyph for normalising.
    void SetTexture(const cString& textureName, int width, int height);
    // The first unit of text is the character; the rectangle is in pixels from the texture's top
    // left. The first definition of a character wins until Reset.
    void AddGlyph(const cString& text, int32_t u, int32_t v, int32_t cu, int32_t cv, float width,
                  float bearing, float advance);
    // initFont's values: two texts and an integer nobody draws with, and the line height.
    void Init(const cString& text1, const cString& text2, int32_t value, float lineHeight);
    void SetTransform(float spacing, float scaleX, float scaleY);

    const GlyphInfo& GetGlyph(char16_t unit) const { return *m_slots[unit]; }
    bool HasGlyph(char16_t unit) const { return m_slots[unit] != &m_default; }
    const TextureHandle& GetTexture() const { return m_texture; }
    const cString& GetTextureName() const { return m_textureName; }
    float GetLineHeight() const { return m_lineHeight; }
    void SetLineHeight(float height) { m_lineHeight = height; }
    float GetSpacing() const { return m_spacing; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }
    const cString& GetText1() const { return m_text1; }
    const cString& GetText2() const { return m_text2; }
    int32_t GetValue() const { return m_value; }

private:
    TextureHandle m_texture;
    float m_lineHeight = 0;
    float m_spacing = 0;
    float m_scaleX = 1, m_scaleY = 1;
    GlyphInfo m_default;
    std::vector<const GlyphInfo*> m_slots;
    std::vector<std::unique_ptr<GlyphInfo>> m_owned;
    cString m_text1, m_text2;
    int32_t m_value = 0;
    cString m_textureName;
    int m_textureWidth = 0, m_textureHeight = 0;
};

} // namespace oxa

using FontHandle = std::shared_ptr<oxa::cFont>;
using FontRegistry = std::map<cString, FontHandle>;

FontRegistry& GetFontRegistry();
// registry[name]: an unknown name adds an empty handle.
FontHandle FindFont(const cString& name);
// An existing font is reset and returned (every holder sees the new definition); otherwise a
// new font is registered under the name.
FontHandle GetOrCreateFont(const cString& name);
