// Bitmap fonts: glyph rectangles normalised from pixels, first definition wins, reset in place.

#include "engine/render/Font.h"

#include <gtest/gtest.h>

namespace {

// Both registries outlive a test and the tests share the name f, so they are emptied before and
// after: no font or texture carries over from one test to the next.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetFontRegistry().clear();
        GetTextureRegistry().clear();
    }
    void TearDown() override {
        GetFontRegistry().clear();
        GetTextureRegistry().clear();
    }
};

TEST_F(FontTest, PixelRectangleFromTheTopLeftIsNormalisedWithItsOriginAtTheBottom) {
    FontHandle font = GetOrCreateFont(u"f");
    font->SetTexture(u"missing", 512, 256); // no such texture: the given size normalises
    font->AddGlyph(u"A", 10, 20, 30, 40, 12.0f, 1.0f, 13.0f);
    const GlyphInfo& g = font->GetGlyph(u'A');
    // With a 512 by 256 texture, u is 10 / 512 and du is 30 / 512. The row is flipped: v is 1 -
    // (20 + 40) / 256 = 0.765625, the rectangle's lower edge measured from the bottom.
    EXPECT_FLOAT_EQ(g.u, 0.01953125f);
    EXPECT_FLOAT_EQ(g.du, 0.05859375f);
    EXPECT_FLOAT_EQ(g.dv, 0.15625f);
    EXPECT_FLOAT_EQ(g.v, 0.765625f);
    EXPECT_FLOAT_EQ(g.width, 12.0f);
    EXPECT_FLOAT_EQ(g.bearing, 1.0f);
    EXPECT_FLOAT_EQ(g.advance, 13.0f);
    EXPECT_FALSE(font->GetTexture()); // the registry's empty entry
    EXPECT_TRUE(GetTextureRegistry().count(u"missing"));
}

TEST_F(FontTest, GlyphBeforeTheTextureKeepsPixelsAndTheFirstDefinitionWins) {
    FontHandle font = GetOrCreateFont(u"f");
    font->AddGlyph(u"B", 10, 20, 30, 40, 5, 0, 6);
    // The first code unit alone names the glyph, so this is a second definition of B and its width
    // of 7 is dropped.
    font->AddGlyph(u"Bx", 1, 2, 3, 4, 7, 0, 8);
    font->AddGlyph(u"", 1, 2, 3, 4, 7, 0, 8); // no character: nothing
    const GlyphInfo& g = font->GetGlyph(u'B');
    EXPECT_EQ(g.u, 10);
    // Without a texture size there is nothing to divide by, and the row is not flipped either.
    EXPECT_EQ(g.v, 20);
    EXPECT_EQ(g.du, 30);
    EXPECT_EQ(g.dv, 40);
    EXPECT_EQ(g.width, 5);
    EXPECT_FALSE(font->HasGlyph(u'x'));
    EXPECT_EQ(font->GetGlyph(u'x').advance, 0); // undefined units share the zero glyph
}

TEST_F(FontTest, CreatingAnExistingNameResetsTheSameFont) {
    FontHandle first = GetOrCreateFont(u"f");
    first->Init(u"a", u"b", 3, 18.0f);
    first->SetTransform(2.0f, 1.5f, 0.5f);
    first->AddGlyph(u"C", 0, 0, 1, 1, 1, 0, 1);
    FontHandle again = GetOrCreateFont(u"f");
    EXPECT_EQ(first.get(), again.get());
    EXPECT_FALSE(again->HasGlyph(u'C'));
    EXPECT_EQ(again->GetLineHeight(), 0);
    EXPECT_EQ(again->GetSpacing(), 0);
    EXPECT_EQ(again->GetScaleX(), 1);
    EXPECT_EQ(again->GetScaleY(), 1);
    EXPECT_TRUE(again->GetText1().IsEmpty());
    EXPECT_EQ(again->GetValue(), 0);
    // The font can be filled again after a reset.
    again->AddGlyph(u"C", 0, 0, 2, 2, 9, 0, 9);
    // Read through the older handle, since both refer to one font. A width of 9 instead of 1 also
    // shows that the reset dropped the first C, which would otherwise have won.
    EXPECT_EQ(first->GetGlyph(u'C').width, 9);
}

} // namespace
