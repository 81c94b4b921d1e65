// The 2-D batch and its drawing calls: run and vertex limits, the text colour codes, measuring,
// and real pixels through Begin2D / Flush on an offscreen device.

#include "engine/render/SpriteBatch.h"

#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TextureHandle Tex(const char16_t* name) {
    cImage image(1, kImageRgba32, 1, 1);
    std::memset(image.GetLevel(0), 255, image.GetLevelSize(0));
    return CreateNamedTexture(name, image);
}

FontHandle TestFont() {
    FontHandle font = GetOrCreateFont(u"test");
    font->Init(u"", u"", 0, 10.0f);
    font->SetTransform(1.0f, 1, 1);
    for (char16_t c = u' '; c < 0x7f; ++c) {
        const char16_t text[2] = {c, 0};
        font->AddGlyph(text, 0, 0, 1, 1, 4.0f, 0.5f, 5.0f);
    }
    return font;
}

class BatchTest : public ::testing::Test {
protected:
    void TearDown() override {
        GetFontRegistry().clear();
        GetTextureRegistry().clear();
    }
    cSpriteBatch batch;
};

TEST_F(BatchTest, QuadsFillAPassUpToTheVertexLimit) {
    const QuadRect r{0, 0, 1, 1}, uv{0, 0, 1, 1};
    for (int i = 0; i < 10922; ++i)
        DrawQuad(batch, nullptr, r, uv, 0xFFFFFFFF);
    ASSERT_EQ(batch.GetRunCount(), 1);
    EXPECT_EQ(batch.GetRun(0).count, 65532);
    DrawQuad(batch, nullptr, r, uv, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRun(0).count, 65532);
    // A refused draw with another texture leaves no empty run behind.
    DrawQuad(batch, Tex(u"b"), r, uv, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRunCount(), 1);
    // Counts that would wrap 32 bits are refused, not wrapped.
    EXPECT_EQ(batch.Allocate(static_cast<size_t>(1) << 32, nullptr), nullptr);
    DrawSector(batch, nullptr, 0, 0, 1, 0, 1, 0xFFFFFFFFu, uv, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRun(0).count, 65532);
}

TEST_F(BatchTest, RunsFollowTextureChangesAndTheLastSlotIsReused) {
    TextureHandle a = Tex(u"a"), b = Tex(u"b");
    const QuadRect r{0, 0, 1, 1}, uv{0, 0, 1, 1};
    for (const auto& t : {a, a, a, b, a})
        DrawQuad(batch, t, r, uv, 0xFFFFFFFF);
    ASSERT_EQ(batch.GetRunCount(), 3);
    EXPECT_EQ(batch.GetRun(0).count, 18);
    EXPECT_EQ(batch.GetRun(1).first, 18);
    EXPECT_EQ(batch.GetRun(2).first, 24);

    cSpriteBatch small(65536, 3);
    TextureHandle c = Tex(u"c");
    for (const auto& t : {a, b, c})
        DrawQuad(small, t, r, uv, 0xFFFFFFFF);
    DrawQuad(small, a, r, uv, 0xFFFFFFFF); // a fourth texture reuses the third slot
    ASSERT_EQ(small.GetRunCount(), 3);
    EXPECT_EQ(small.GetRun(2).texture.get(), a.get());
    EXPECT_EQ(small.GetRun(2).first, 18); // what c had queued is dropped
    EXPECT_EQ(small.GetRun(2).count, 6);
}

TEST_F(BatchTest, FrameSectorAndQuadGeometry) {
    DrawFrame(batch, nullptr, {0, 0, 10, 10}, {0, 0, 1, 1}, 2, 2, 0.25f, 0.25f, false, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRun(0).count, 48);
    DrawFrame(batch, nullptr, {0, 0, 10, 10}, {0, 0, 1, 1}, 2, 2, 0.25f, 0.25f, true, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRun(0).count, 48 + 54);
    const Vertex2D* centre = batch.GetVertices() + 48 + 48; // (12, 13, 15) of the second frame
    EXPECT_EQ(centre[0].x, 2);
    EXPECT_EQ(centre[0].y, 2);
    EXPECT_EQ(centre[1].x, 8);
    EXPECT_EQ(centre[0].u, 0.25f);

    batch.SetRunCount(0);
    DrawSector(batch, nullptr, 5, 5, 2, 0, 1, 2, {0, 0, 1, 1}, 0xFFFFFFFF);
    EXPECT_EQ(batch.GetRun(0).count, 9); // two segments draw three

    batch.SetRunCount(0);
    DrawRotatedQuad(batch, nullptr, {0, 0, 2, 2}, 3.14159265f / 2, {0, 0, 1, 1}, 0xFFFFFFFF);
    const Vertex2D* v = batch.GetVertices();
    EXPECT_NEAR(v[0].x, 2, 1e-5); // bottom-left corner turned a quarter counter-clockwise
    EXPECT_NEAR(v[0].y, 0, 1e-5);
}

struct ColourCase {
    const char16_t* text;
    uint32_t start;
    std::vector<uint32_t> glyphColours; // one per drawn glyph
    uint32_t end;
};

TEST_F(BatchTest, ColouredTextCodes) {
    const ColourCase cases[] = {
        {u"^FF0000FFab", 0xFFFFFFFF, {0xFFFF0000, 0xFFFF0000}, 0xFFFF0000},
        {u"^ff0000ffab", 0xFFFFFFFF, {0xFFFF0000, 0xFFFF0000}, 0xFFFF0000},
        {u"^00FF00FFa^^b", 0xFF123456, {0xFF00FF00, 0xFF123456}, 0xFF123456},
        {u"^FF0000FFa^0000FFFFb^^c^^d",
         0xFFFFFFFF,
         {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000},
         0xFFFF0000},
        {u"x^ab", 0xFFFFFFFF, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFFFFFF},
        {u"a^", 0xFF00FF00, {0xFF00FF00, 0xFF00FF00}, 0xFF00FF00},
    };
    FontHandle font = TestFont();
    for (const ColourCase& c : cases) {
        cSpriteBatch b;
        uint32_t colour = c.start;
        DrawColoredText(b, font.get(), c.text, 0, 0, &colour);
        EXPECT_EQ(colour, c.end) << cString(c.text).ToUtf8();
        std::vector<uint32_t> drawn;
        const int n = b.GetRun(0).count;
        for (int i = 0; i < n; i += 6) {
            const Vertex2D& v = b.GetVertices()[i];
            if (v.colour != 0 || v.x != 0 || v.y != 0 || v.u != 0)
                drawn.push_back(v.colour);
        }
        EXPECT_EQ(drawn, c.glyphColours) << cString(c.text).ToUtf8();
    }
}

TEST_F(BatchTest, TextIsSnappedAndMeasured) {
    FontHandle font = TestFont();
    DrawPlainText(batch, font.get(), u"ab", 10.7f, 20.9f, 0xFFFFFFFF);
    const Vertex2D* v = batch.GetVertices();
    EXPECT_EQ(v[0].x, 10.5f); // floor(10.7) + bearing
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[5].y, 30.0f); // line height
    EXPECT_EQ(v[6].x, 16.5f); // + advance 5 + spacing 1

    struct MeasureCase {
        const char16_t* text;
        bool coloured;
        float width;
    } cases[] = {
        {u"a", false, 4},                                      // one glyph: its width, not its advance
        {u"ab", false, 6 + 4},                                 // advance + spacing, then the last width
        {u"", false, 0},           {u"^FF0000FFab", true, 10}, // the code is skipped
        {u"ab^^", true, 12},       // the last unit belongs to a code: no last width
        {u"^ab", true, 6 + 6 + 4}, // too short for a code: three glyphs
    };
    for (const MeasureCase& c : cases) {
        float w = -1, h = -1;
        if (c.coloured)
            MeasureColoredText(c.text, font.get(), w, h);
        else
            MeasurePlainText(c.text, font.get(), w, h);
        EXPECT_EQ(w, c.width) << cString(c.text).ToUtf8();
        EXPECT_EQ(h, 10);
    }
    float w = -1, h = -1;
    MeasurePlainText(u"ab", nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

class BatchPixelTest : public DeviceFixture {};

TEST_F(BatchPixelTest, PillarBoxColumnOnAWideBackBuffer) {
    OpenDevice(1920, 1080);
    Begin2D(1024, 768, true);
    const RenderViewport& v = GetRender()->GetCustomViewport();
    EXPECT_EQ(v, (RenderViewport{240, 0, 1440, 1080}));
    End2D();
    EXPECT_EQ(GetRender()->GetCustomViewport().w, 0);
}

TEST_F(BatchPixelTest, QuadsTintsAndBlendingReachThePixels) {
    OpenDevice(64, 48);
    cImage image(1, kImageRgba32, 1, 2); // B, G, R, A: top row red, bottom row white
    const uint8_t px[8] = {0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(image.GetLevel(0), px, 8);
    TextureHandle t = CreateNamedTexture(u"rows", image);
    SetTextureClamp(t); // no wrap-around blending at the quad's edges
    cSpriteBatch batch;
    BeginFrame();
    batch.SetRunCount(0);
    Begin2D(64, 48, false);
    SetBlendMode(1, 0);
    DrawQuad(batch, t, {0, 0, 16, 16}, {0, 0, 1, 1}, 0xFFFFFFFF);        // plain
    DrawQuad(batch, nullptr, {16, 0, 16, 16}, {0, 0, 1, 1}, 0xFF00FF00); // untextured: vertex colour
    DrawQuad(batch, nullptr, {32, 0, 16, 16}, {0, 0, 1, 1}, 0x800000FF); // half-transparent blue
    batch.Flush();
    batch.SetRunCount(0);
    SetDrawColor(0xFF0000FF); // opaque tint: colour from the factor
    DrawQuad(batch, t, {48, 0, 16, 16}, {0, 0, 1, 1}, 0xFFFFFFFF);
    batch.Flush();
    SetDrawColor(0xFFFFFFFF);
    End2D();
    Present();
    EXPECT_EQ(At(4, 12), (Rgba{255, 0, 0, 255})); // top of the texture at the top
    EXPECT_EQ(At(4, 3), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(20, 8), (Rgba{0, 255, 0, 255}));
    const Rgba blended = At(36, 8);
    EXPECT_NEAR(blended[2], 128, 2);
    EXPECT_EQ(blended[0], 0);
    EXPECT_EQ(At(52, 3), (Rgba{0, 0, 255, 255})); // white texel x blue factor
    EXPECT_EQ(At(52, 12), (Rgba{0, 0, 0, 255}));  // red texel x blue factor
}

} // namespace

namespace {

TEST_F(BatchPixelTest, DrawColourPicksTheStageOperations) {
    OpenDevice(8, 8);
    struct Case {
        uint32_t colour;
        DWORD colourArg2, alphaArg2;
    } cases[] = {
        {0xFF102030, D3DTA_TFACTOR, D3DTA_CURRENT}, // opaque tint: colour from the factor
        {0x80FFFFFF, D3DTA_CURRENT, D3DTA_TFACTOR}, // white with alpha: fade only
        {0x80102030, D3DTA_TFACTOR, D3DTA_TFACTOR}, // both
        {0xFFFFFFFF, D3DTA_CURRENT, D3DTA_CURRENT}, // the plain state
    };
    for (const Case& c : cases) {
        SetDrawColor(c.colour);
        const cRender::StageRecord& s = GetRender()->GetStage(0);
        EXPECT_EQ(s.colourArg1, static_cast<DWORD>(D3DTA_TEXTURE));
        EXPECT_EQ(s.colourArg2, c.colourArg2) << std::hex << c.colour;
        EXPECT_EQ(s.alphaArg2, c.alphaArg2) << std::hex << c.colour;
    }
}

} // namespace
