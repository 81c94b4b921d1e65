#pragma once
// cSpriteBatch and the 2-D drawing calls. All two-dimensional drawing goes through one batch
// owned by the application core. A pass is: SetRunCount(0), Begin2D, draws, Flush, End2D; the
// vertex memory is reused by every pass. Consecutive draws with the same texture share one run
// and one draw call, so callers sort by texture (atlases) where they can.
//
// Design space: origin bottom left, y up; texture coordinates also have their origin at the
// bottom left. Rectangles are (x, y, w, h) with (x, y) the bottom-left corner. Colours are ARGB
// words (PackARGB). A full batch drops further draws silently; nothing else fails.
// Main thread only.

#include "engine/base/String.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The vertex of every 2-D draw (24 bytes: position, ARGB colour, one texture coordinate).
struct Vertex2D {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex2D) == 24, "the device reads 24-byte vertices");

struct QuadRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A run of vertices drawn with one texture (an empty handle draws untextured).
struct BatchRun {
    TextureHandle texture;
    int first = 0;
    int count = 0;
};

class cSpriteBatch {
public:
    static constexpr int kDefaultVertices = 65536;
    static constexpr int kDefaultRuns = 500;

    explicit cSpriteBatch(int vertexSlots = kDefaultVertices, int runSlots = kDefaultRuns);
    cSpriteBatch(const cSpriteBatch&) = delete;
    cSpriteBatch& operator=(const cSpriteBatch&) = delete;

    // count vertices to fill with texture, or null when the pass would reach the vertex limit.
    // A texture other than the last run's (pointer comparison) opens a new run; at the run
    // limit the last run is reused, which drops what was queued in it. A refused request
    // changes nothing.
    Vertex2D* Allocate(size_t count, const TextureHandle& texture);
    // Draws every non-empty run in order; does not reset the run count.
    void Flush();

    int GetRunCount() const { return m_runCount; }
    // Callers start a pass with SetRunCount(0).
    void SetRunCount(int count) { m_runCount = count; }
    const BatchRun& GetRun(int i) const { return m_runs[static_cast<size_t>(i)]; }
    const Vertex2D* GetVertices() const { return m_vertices.get(); }
    int GetVertexSlots() const { return m_vertexSlots; }

private:
    std::unique_ptr<Vertex2D[]> m_vertices;
    std::unique_ptr<BatchRun[]> m_runs;
    int m_vertexSlots;
    int m_runSlots;
    int m_runCount = 0;
};

// Opens a design space of width x height. With pillarBox, a back buffer wider than 4:3 draws
// into the centred 4:3 column. Always true.
bool Begin2D(float width, float height, bool pillarBox);
// Culling, lighting and the full viewport back.
void End2D();

void DrawQuad(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& dest, const QuadRect& uv,
              uint32_t colour);
// Each of x, y, w and h rounded down to a whole number, then DrawQuad.
void DrawQuadFloored(cSpriteBatch& batch, const QuadRect& dest, const TextureHandle& texture,
                     const QuadRect& uv, uint32_t colour);
// Positive angles (radians) turn counter-clockwise about the quad's centre.
void DrawRotatedQuad(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& dest, float angle,
                     const QuadRect& uv, uint32_t colour);
// Nine-part frame: borders (bx, by) in design units and (bu, bv) in texture units.
void DrawFrame(cSpriteBatch& batch, const TextureHandle& texture, const QuadRect& dest, const QuadRect& uv,
               float bx, float by, float bu, float bv, bool drawCentre, uint32_t colour);
// A fan of segments (fewer than 3 count as 3) from a0 to a1 radians.
void DrawSector(cSpriteBatch& batch, const TextureHandle& texture, float cx, float cy, float radius, float a0,
                float a1, unsigned segments, const QuadRect& uv, uint32_t colour);
void DrawGlyph(cSpriteBatch& batch, const oxa::cFont* font, char16_t unit, float x, float y, uint32_t colour);
void DrawPlainText(cSpriteBatch& batch, const oxa::cFont* font, const cString& text, float x, float y,
                   uint32_t colour);
// "^RRGGBBAA" switches the colour (saving the current one), "^^" returns to the saved one (one
// level deep). colour starts the text (white when null) and receives the colour at its end.
void DrawColoredText(cSpriteBatch& batch, const oxa::cFont* font, const cString& text, float x, float y,
                     uint32_t* colour);
// Width: every unit's advance plus spacing, but the last unit's glyph width; height: line height.
void MeasurePlainText(const cString& text, const oxa::cFont* font, float& width, float& height);
// As MeasurePlainText, skipping the colour codes DrawColoredText acts on.
void MeasureColoredText(const cString& text, const oxa::cFont* font, float& width, float& height);
// One indexed draw outside the batch (meshes).
void DrawIndexedMesh(int triangles, int vertexCount, const Vertex2D* vertices, const uint16_t* indices,
                     const TextureHandle& texture);
// Global tint of the following draws; 0xFFFFFFFF is the plain state that callers restore.
void SetDrawColor(uint32_t colour);
// mode 1 alpha, 2 additive, other none; reference 0..1, 0 turns the alpha test off.
void SetBlendMode(int mode, float reference);
