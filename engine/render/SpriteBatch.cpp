/*
 * Gathers coloured, textured triangles for 2-D drawing into a batch and hands them to the renderer
 * as triangle lists. The drawing helpers reserve vertices with Allocate, which groups neighbouring
 * draws of one texture into a run, and Flush later draws the runs in order. Flush belongs between
 * Begin2D and End2D, because the renderer takes the vertex stride from the format Begin2D sets.
 * SetDrawColor and SetBlendMode change the renderer's state at once, so they affect whole flushes,
 * not single queued quads.
 */
#include "engine/render/SpriteBatch.h"

#include "engine/render/Render.h"

#include <cmath>
#include <cstring>

namespace {

constexpr VertexFormat kVertex2DFormat{true, false, true, 2};

void Put(Vertex2D& out, float x, float y, uint32_t colour, float u, float v) {
    out = {x, y, 0.0f, colour, u, v};
}

// Colour-code digit: "0"-"9", "A"-"F", "a"-"f"; anything else counts as its code minus 48.
uint32_t HexValue(char16_t unit) {
    if (unit >= u'A' && unit <= u'F')
        return static_cast<uint32_t>(unit - u'A' + 10);
    if (unit >= u'a' && unit <= u'f')
        return static_cast<uint32_t>(unit - u'a' + 10);
    return static_cast<uint32_t>(unit) - 48u;
}

// "^" and eight digits RRGGBBAA at i (the caller checked the length) as an ARGB word.
uint32_t ParseColourCode(const char16_t* text, size_t i) {
    uint32_t bytes[4];
    for (int b = 0; b < 4; ++b) {
        const uint32_t high = HexValue(text[i + 1 + 2 * b]);
        const uint32_t low = HexValue(text[i + 2 + 2 * b]);
        // Digits outside the hex range can exceed a byte, so the sum is masked: "GG" gives 16 x 23
        // + 23 = 391, kept as 0x87.
        bytes[b] = (16u * high + low) & 0xFFu;
    }
    // "^FF800040" gives the bytes FF, 80, 00, 40 and so 0x40FF8000.
    return (bytes[3] << 24) | (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
}

enum class eCode { None, Restore, Colour };

// What DrawColoredText and MeasureColoredText treat as a code at index i.
eCode CodeAt(const cString& text, size_t i) {
    const size_t length = static_cast<size_t>(text.Length());
    if (text[i] != u'^')
        return eCode::None;
    // Tested first, so two carets mean restore whatever follows them.
    if (i + 1 < length && text[i + 1] == u'^')
        return eCode::Restore;
    // Eight more units must follow, but they are not checked for being hex digits. A caret with
    // fewer after it is drawn as a plain character.
    if (i + 8 < length)
        return eCode::Colour;
    return eCode::None;
}

// Vertices that are all zero form triangles without area, so nothing shows. DrawColoredText uses
// this for the vertices reserved for its codes.
void ZeroFill(Vertex2D* v, size_t count) {
    std::memset(static_cast<void*>(v), 0, count * sizeof(Vertex2D));
}

// Two triangles, 0-1-2 and 3-4-5. Both y and v grow upward, so base pairs with g.v; the zero glyph
// has no width and so covers no area.
void GlyphQuad(Vertex2D* v, const GlyphInfo& g, float x0, float base, float top, uint32_t colour) {
    const float x1 = x0 + g.width;
    Put(v[0], x0, base, colour, g.u, g.v);
    Put(v[1], x1, base, colour, g.u + g.du, g.v);
    Put(v[2], x0, top, colour, g.u, g.v + g.dv);
    Put(v[3], x0, top, colour, g.u, g.v + g.dv);
    Put(v[4], x1, base, colour, g.u + g.du, g.v);
    Put(v[5], x1, top, colour, g.u + g.du, g.v + g.dv);
}

} // namespace

cSpriteBatch::cSpriteBatch(int vertexSlots, int runSlots)
    : m_vertices(new Vertex2D[static_cast<size_t>(vertexSlots)]()),
      m_runs(new BatchRun[static_cast<size_t>(runSlots)]()), m_vertexSlots(vertexSlots),
      m_runSlots(runSlots) {}

Vertex2D* cSpriteBatch::Allocate(size_t count, const TextureHandle& texture) {
    BatchRun* last = m_runCount > 0 ? &m_runs[static_cast<size_t>(m_runCount - 1)] : nullptr;
    const size_t start = last ? static_cast<size_t>(last->first) + static_cast<size_t>(last->count) : 0;
    // Refuse before touching the runs, so a dropped draw leaves no empty run behind.
    if (count >= static_cast<size_t>(m_vertexSlots) || start + count >= static_cast<size_t>(m_vertexSlots))
        return nullptr;
    // Handles are compared by the texture they point to. While run slots last, a change of texture
    // starts another run even if that texture was used earlier, which keeps overlapping draws in
    // call order.
    if (!last || last->texture.get() != texture.get()) {
        if (m_runCount < m_runSlots)
            ++m_runCount;
        BatchRun& run = m_runs[static_cast<size_t>(m_runCount - 1)];
        run.texture = texture;
        run.first = static_cast<int>(start);
        run.count = 0;
        last = &run;
    }
    // The vertices are part of the run from here on, so the caller must fill them all; old
    // contents would be drawn otherwise.
    last->count += static_cast<int>(count);
    return &m_vertices[start];
}

void cSpriteBatch::Flush() {
    cRender* render = GetRender();
    if (!render)
        return;
    for (int i = 0; i < m_runCount; ++i) {
        const BatchRun& run = m_runs[static_cast<size_t>(i)];
        if (run.count <= 0)
            continue;
        render->SetTexture(run.texture ? run.texture->GetDeviceTexture() : nullptr);
        // Every helper here reserves whole triangles, so the division is exact. The runs stay in
        // the batch after drawing.
        render->DrawPrimitives(run.count / 3, run.count, &m_vertices[static_cast<size_t>(run.first)],
                               nullptr);
    }
}

bool Begin2D(float width, float height, bool pillarBox) {
    cRender* render = GetRender();
    if (!render)
        return true;
    if (pillarBox) {
        const RenderViewport& full = render->GetFullViewport();
        // Width of a 4:3 area at full height: 1920 x 1080 gives 1440, leaving bars of (1920 -
        // 1440) / 2 = 240. Screens no wider than that keep the full viewport.
        const int k = (4 * full.h) / 3;
        if (k < full.w)
            render->SetViewport((full.w - k) / 2, 0, k, full.h);
    }
    render->SetTransform(0, MakeOrthoMatrix(0.0f, width, 0.0f, height, -128.0f, 128.0f));
    // Direct3D 8 puts pixel centres at whole coordinates, so this half-unit shift, left and up,
    // lines texels up with pixels when one unit is one pixel.
    render->SetTransform(1, MakeTranslationMatrix(-0.5f, 0.5f, 0.0f));
    render->SetTransform(2, IdentityMatrix());
    if (IDirect3DDevice8* device = render->Device()) {
        // Set past the renderer's cache, so End2D has to put both back. Without culling, mirrored
        // quads show too.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    render->SetVertexFormat(kVertex2DFormat);
    return true;
}

void End2D() {
    cRender* render = GetRender();
    if (!render)
        return;
    if (IDirect3DDevice8* device = render->Device()) {
        device->SetRenderState(D3DRS_CULLMODE, render->Holder().flip ? D3DCULL_CCW : D3DCULL_CW);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    }
    // The empty format makes the next Begin2D send its format again, and the zero size below drops
    // a pillar-box viewport if one was set.
    render->SetVertexFormat(VertexFormat{});
    render->SetViewport(0, 0, 0, 0);
}

void DrawQuad(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& d, const QuadRect& t,
              uint32_t colour) {
    Vertex2D* v = batch.Allocate(6, texture);
    if (!v)
        return;
    Put(v[0], d.x, d.y, colour, t.x, t.y);
    Put(v[1], d.x + d.w, d.y, colour, t.x + t.w, t.y);
    Put(v[2], d.x, d.y + d.h, colour, t.x, t.y + t.h);
    Put(v[3], d.x, d.y + d.h, colour, t.x, t.y + t.h);
    Put(v[4], d.x + d.w, d.y, colour, t.x + t.w, t.y);
    Put(v[5], d.x + d.w, d.y + d.h, colour, t.x + t.w, t.y + t.h);
}

void DrawQuadFloored(cSpriteBatch& batch, const QuadRect& d, const TextureHandle& texture, const QuadRect& uv,
                     uint32_t colour) {
    // Size is floored apart from position: x 10.6 and width 5.7 become 10 and 5, a right edge of
    // 15.
    DrawQuad(batch, texture, {std::floor(d.x), std::floor(d.y), std::floor(d.w), std::floor(d.h)}, uv,
             colour);
}

void DrawRotatedQuad(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& d, float angle,
                     const QuadRect& t, uint32_t colour) {
    Vertex2D* v = batch.Allocate(6, texture);
    if (!v)
        return;
    const float cx = d.x + d.w / 2, cy = d.y + d.h / 2;
    const float c = std::cos(angle), s = std::sin(angle);
    auto corner = [&](Vertex2D& out, float dx, float dy, float u, float vv) {
        // Turns the offset counter-clockwise about the centre, angle in radians; a quarter turn
        // takes (hw, 0) to (0, hw).
        Put(out, cx + (dx * c - dy * s), cy + (dx * s + dy * c), colour, u, vv);
    };
    const float hw = d.w / 2, hh = d.h / 2;
    corner(v[0], -hw, -hh, t.x, t.y);
    corner(v[1], hw, -hh, t.x + t.w, t.y);
    corner(v[2], -hw, hh, t.x, t.y + t.h);
    corner(v[3], -hw, hh, t.x, t.y + t.h);
    corner(v[4], hw, -hh, t.x + t.w, t.y);
    corner(v[5], hw, hh, t.x + t.w, t.y + t.h);
}

void DrawFrame(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& d, const QuadRect& t,
               float bx, float by, float bu, float bv, bool drawCentre, uint32_t colour) {
    static constexpr int kTriangles[18][3] = {
        {0, 1, 11},  {11, 1, 12}, {1, 2, 12},   {12, 2, 13},  {2, 3, 13},   {13, 3, 4},
        {13, 4, 14}, {14, 4, 5},  {14, 5, 7},   {7, 5, 6},    {15, 14, 8},  {8, 14, 7},
        {10, 15, 9}, {9, 15, 8},  {11, 12, 10}, {10, 12, 15}, {12, 13, 15}, {15, 13, 14},
    };
    // The last two triangles in the table are the centre, so a lower count is enough to leave it
    // out.
    const int triangles = drawCentre ? 18 : 16;
    Vertex2D* v = batch.Allocate(static_cast<size_t>(triangles) * 3, texture);
    if (!v)
        return;
    // Corners keep their size and the parts between them stretch: x 0, width 100 and border 10
    // give 0, 10, 90, 100.
    const float xs[4] = {d.x, d.x + bx, d.x + d.w - bx, d.x + d.w};
    const float ys[4] = {d.y, d.y + by, d.y + d.h - by, d.y + d.h};
    const float us[4] = {t.x, t.x + bu, t.x + t.w - bu, t.x + t.w};
    const float vs[4] = {t.y, t.y + bv, t.y + t.h - bv, t.y + t.h};
    // Grid points around the border from the bottom-left corner, counter-clockwise, then the
    // inner corners.
    static constexpr int kPoint[16][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3},
                                          {1, 3}, {0, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (int tri = 0; tri < triangles; ++tri) {
        for (int k = 0; k < 3; ++k) {
            const int p = kTriangles[tri][k];
            const int xi = kPoint[p][0], yi = kPoint[p][1];
            Put(v[tri * 3 + k], xs[xi], ys[yi], colour, us[xi], vs[yi]);
        }
    }
}

void DrawSector(cSpriteBatch& batch, const TextureHandle& texture, float cx, float cy, float r, float a0,
                float a1, unsigned segments, const QuadRect& t, uint32_t colour) {
    const unsigned n = segments < 3 ? 3u : segments;
    Vertex2D* v = batch.Allocate(static_cast<size_t>(n) * 3, texture);
    if (!v)
        return;
    // From 0 to pi / 2 with three segments, each step is 30 degrees; an a1 below a0 runs
    // clockwise.
    const float step = (a1 - a0) / static_cast<float>(n);
    const float uc = t.x + t.w / 2, vc = t.y + t.h / 2;
    for (unsigned i = 0; i < n; ++i) {
        const float b0 = a0 + static_cast<float>(i) * step;
        const float b1 = b0 + step;
        Vertex2D* tri = v + static_cast<size_t>(i) * 3;
        Put(tri[0], cx, cy, colour, uc, vc);
        // The texture point moves by the same angle on the ellipse inside t, so the sector cuts a
        // round piece from the picture.
        Put(tri[1], cx + r * std::cos(b0), cy + r * std::sin(b0), colour, uc + (t.w / 2) * std::cos(b0),
            vc + (t.h / 2) * std::sin(b0));
        Put(tri[2], cx + r * std::cos(b1), cy + r * std::sin(b1), colour, uc + (t.w / 2) * std::cos(b1),
            vc + (t.h / 2) * std::sin(b1));
    }
}

void DrawGlyph(cSpriteBatch& batch, const oxa::cFont* font, char16_t unit, float x, float y,
               uint32_t colour) {
    if (!font)
        return;
    const GlyphInfo& g = font->GetGlyph(unit);
    // Placed exactly at x and y: no bearing and no rounding, unlike the text functions.
    DrawQuad(batch, font->GetTexture(), {x, y, g.width, font->GetLineHeight()}, {g.u, g.v, g.du, g.dv},
             colour);
}

void DrawPlainText(cSpriteBatch& batch, const oxa::cFont* font, const cString& text, float x, float y,
                   uint32_t colour) {
    if (!font || text.IsEmpty())
        return;
    const size_t length = static_cast<size_t>(text.Length());
    // One reservation covers the whole text, so a text that does not fit is left out entirely.
    Vertex2D* v = batch.Allocate(length * 6, font->GetTexture());
    if (!v)
        return;
    float pen = std::floor(x);
    const float base = std::floor(y);
    const float top = base + font->GetLineHeight();
    for (size_t i = 0; i < length; ++i) {
        const GlyphInfo& g = font->GetGlyph(text[i]);
        GlyphQuad(v + i * 6, g, pen + g.bearing, base, top, colour);
        pen = pen + g.advance + font->GetSpacing();
    }
}

void DrawColoredText(cSpriteBatch& batch, const oxa::cFont* font, const cString& text, float x, float y,
                     uint32_t* colour) {
    if (!font || text.IsEmpty())
        return;
    const size_t length = static_cast<size_t>(text.Length());
    Vertex2D* v = batch.Allocate(length * 6, font->GetTexture());
    if (!v)
        return;
    // The caller's colour is read here and written back at the end, so a following line can
    // continue in it. It stays unchanged on the early returns above.
    uint32_t current = colour ? *colour : 0xFFFFFFFFu;
    uint32_t saved = current;
    float pen = std::floor(x);
    const float base = std::floor(y);
    const float top = base + font->GetLineHeight();
    size_t i = 0;
    while (i < length) {
        switch (CodeAt(text, i)) {
            case eCode::Restore:
                // The saved colour is not altered, so there is one level of undo: after red and
                // then blue, each further ^^ gives red.
                current = saved;
                ZeroFill(v + i * 6, 12);
                i += 2;
                continue;
            case eCode::Colour:
                saved = current;
                current = ParseColourCode(text.c_str(), i);
                // Six vertices for each of nine units. Slot i x 6 belongs to unit i, so codes
                // leave gaps that must be cleared of earlier contents.
                ZeroFill(v + i * 6, 54);
                i += 9;
                continue;
            case eCode::None:
                break;
        }
        const GlyphInfo& g = font->GetGlyph(text[i]);
        GlyphQuad(v + i * 6, g, pen + g.bearing, base, top, current);
        pen = pen + g.advance + font->GetSpacing();
        ++i;
    }
    if (colour)
        *colour = current;
}

void MeasurePlainText(const cString& text, const oxa::cFont* font, float& width, float& height) {
    width = height = 0;
    if (!font)
        return;
    height = font->GetLineHeight();
    const int length = text.Length();
    for (int i = 0; i < length; ++i) {
        const GlyphInfo& g = font->GetGlyph(text[static_cast<size_t>(i)]);
        // The last character counts with its drawn width, not its advance: three glyphs of advance
        // 10, width 8 and spacing 1 give 11 + 11 + 8 = 30.
        width += (i + 1 < length) ? g.advance + font->GetSpacing() : g.width;
    }
}

void MeasureColoredText(const cString& text, const oxa::cFont* font, float& width, float& height) {
    width = height = 0;
    if (!font)
        return;
    height = font->GetLineHeight();
    const size_t length = static_cast<size_t>(text.Length());
    size_t i = 0;
    while (i < length) {
        const eCode code = CodeAt(text, i);
        if (code != eCode::None) {
            i += code == eCode::Restore ? 2 : 9;
            continue;
        }
        const GlyphInfo& g = font->GetGlyph(text[i]);
        width += (i + 1 < length) ? g.advance + font->GetSpacing() : g.width;
        ++i;
    }
}

void DrawIndexedMesh(int triangles, int vertexCount, const Vertex2D* vertices, const uint16_t* indices,
                     const TextureHandle& texture) {
    cRender* render = GetRender();
    if (!render)
        return;
    // Draws at once, outside any batch, so quads still queued are drawn after it. The vertices
    // need the format Begin2D sets.
    render->SetTexture(texture ? texture->GetDeviceTexture() : nullptr);
    render->DrawPrimitives(triangles, vertexCount, vertices, indices);
}

void SetDrawColor(uint32_t c) {
    cRender* render = GetRender();
    if (!render)
        return;
    if (c == 0xFFFFFFFFu) {
        render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
                                   D3DTA_TEXTURE, D3DTA_CURRENT);
        return;
    }
    auto channel = [c](int shift) { return static_cast<float>((c >> shift) & 0xFFu) / 255.0f; };
    render->SetTextureFactor(channel(16), channel(8), channel(0), channel(24));
    // The factor takes the place of the vertex colour where it is needed: 0xFF00FF00 replaces the
    // colour channels, 0x80FFFFFF the alpha, 0x80FF0000 both.
    const uint32_t alpha = c >> 24;
    if (alpha == 0xFFu) {
        render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE,
                                   D3DTA_TEXTURE, D3DTA_CURRENT);
    } else if ((c & 0x00FFFFFFu) == 0x00FFFFFFu) {
        render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
                                   D3DTA_TEXTURE, D3DTA_TFACTOR);
    } else {
        render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE,
                                   D3DTA_TEXTURE, D3DTA_TFACTOR);
    }
}

void SetBlendMode(int mode, float reference) {
    cRender* render = GetRender();
    if (!render)
        return;
    if (mode == 1)
        render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    else if (mode == 2)
        render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    else
        render->SetBlend(0, 0);
    // Passes pixels whose alpha is above the reference: 0.5 becomes 127, so 128 and up are drawn.
    // Zero turns the test off.
    render->SetAlphaTest(reference == 0.0f ? 0 : static_cast<int>(D3DCMP_GREATER), reference);
}
