// Map points: the look per medal state and hover, the badge over the selected point, the hint,
// and the level and progress records.

#include "tests/world/WorldSupport.h"

#include "world/Point.h"

#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Fixture whose eight looks differ in width alone, so a test can read from the bounds which look
// Update chose. Bounds have no width until the first Update, and ResetBatch before Draw makes the
// vertex count cover that draw only.
class Points : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Each look its own width, so the bounds tell which one plays.
        const char16_t* areas[] = {u"map03_start",  u"map03_bronze",  u"map03_silver",  u"map03_gold",
                                   u"map03_starth", u"map03_bronzeh", u"map03_silverh", u"map03_goldh"};
        float w = 10.0f;
        // Widths run from 10 to 17 in array order: entries 0 to 3 are the plain looks and 4 to 7
        // the hovered ones, so hovering adds 4. The origin at w / 2 keeps each look centred on its
        // point.
        for (const char16_t* area : areas) {
            AreaEx(area, {{w / 2, 8, 0, 0, 0.1f, 0.1f, w, 16}}, 0);
            w += 1.0f;
        }
    }
    // Separate from SetUp so that a test can also run without badge art.
    void Badge() {
        AreaEx(u"map04_current",
               {{6, 4, 0.5f, 0.5f, 0.1f, 0.1f, 12, 8}, {6, 4, 0.6f, 0.5f, 0.1f, 0.1f, 12, 8}}, 10.0f);
    }
    // Leaves Update to the caller, because hover and editor mode must be set on the host before
    // the look is chosen.
    cPoint* Point(uint32_t level, int medal) {
        cPoint* p = host.Add<cPoint>();
        p->SetKind(cString(u"point"));
        p->SetPosXY(100.0f, 200.0f);
        p->levelIndex = level;
        p->medal = medal;
        return p;
    }
    // The width of the look that plays (0 for none).
    static float LookWidth(const cPoint& p) { return p.GetBounds().w; }
};

TEST_F(Points, LookFollowsMedalHoverAndEditor) {
    struct Case {
        int medal;
        bool hovered, editor;
        float width;
    };
    // Medal 0 has no look here, medals 1 to 4 pick widths 10 to 13, and hovering adds 4: medal 3
    // gives 12, or 16 when hovered. Editor mode overrides both, so the last two rows give the
    // start look's 10.
    const Case cases[] = {
        {0, false, false, 0},  {0, true, false, 0},  {1, false, false, 10}, {1, true, false, 14},
        {2, false, false, 11}, {2, true, false, 15}, {3, false, false, 12}, {3, true, false, 16},
        {4, false, false, 13}, {4, true, false, 17}, {0, false, true, 10},  {4, true, true, 10},
    };
    for (const Case& c : cases) {
        cPoint* p = Point(0, c.medal);
        EXPECT_EQ(LookWidth(*p), 0.0f) << "nothing before the first update";
        host.hovered = c.hovered ? p : nullptr;
        host.editor = c.editor;
        p->Update();
        EXPECT_EQ(LookWidth(*p), c.width) << c.medal << c.hovered << c.editor;
    }
}

TEST_F(Points, UnknownMedalKeepsTheLookItHad) {
    cPoint* p = Point(0, 3);
    p->Update();
    p->medal = 7;
    p->Update();
    EXPECT_EQ(LookWidth(*p), 12.0f);
}

TEST_F(Points, LockedPointTakesNoClick) {
    cPoint* open = Point(0, 1);
    cPoint* locked = Point(1, 0);
    open->Update();
    locked->Update();
    EXPECT_TRUE(open->HitTest({100.0f, 200.0f}));
    // The look is 10 wide around x = 100, so its right border lies exactly at 105.
    EXPECT_FALSE(open->HitTest({100.0f + 5.0f, 200.0f})) << "borders are outside";
    EXPECT_FALSE(locked->HitTest({100.0f, 200.0f}));
}

TEST_F(Points, BadgeSitsTwentyUnitsAboveTheSelectedPoint) {
    Badge();
    cPoint* p = Point(0, 1);
    p->Update();
    ResetBatch();
    p->Draw();
    EXPECT_EQ(VertexCount(), 6) << "unselected: the look only";

    p->selected = true;
    ResetBatch();
    p->Draw();
    ASSERT_EQ(VertexCount(), 12);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // The look's quad fills vertices 0 to 5, so the badge's corners are in 6 to 11.
    for (int i = 6; i < 12; ++i) {
        minX = std::min(minX, Vertices()[i].x);
        maxX = std::max(maxX, Vertices()[i].x);
        minY = std::min(minY, Vertices()[i].y);
        maxY = std::max(maxY, Vertices()[i].y);
    }
    // Bounds (95, 192, 10, 16): the badge at (100 - 6, 192 + 16 - 4 + 20) = (94, 224), 12 x 8.
    EXPECT_EQ(minX, 94.0f);
    EXPECT_EQ(maxX, 106.0f);
    // The twenty units run from the look's top, 192 + 16 = 208, to the badge's centre at 228; half
    // the badge's height of 8 comes off to give 224.
    EXPECT_EQ(minY, 224.0f);
    EXPECT_EQ(maxY, 232.0f);
    EXPECT_EQ(p->GetBadgeStepper().mode, cFrameStepper::LoopForward);
    EXPECT_EQ(p->GetBadgeStepper().count, 2);
}

TEST_F(Points, MissingBadgeDrawsOnlyTheLook) {
    cPoint* p = Point(0, 2);
    p->selected = true;
    p->Update();
    ResetBatch();
    p->Draw();
    EXPECT_EQ(VertexCount(), 6);
    EXPECT_TRUE(p->GetBadge().IsEmpty());
}

TEST_F(Points, HintCountsFromOne) {
    SetLocaleText(cString(u"LevelNumber"), cString(u"Level"));
    EXPECT_EQ(Point(0, 1)->GetHint(), cString(u"Level 1"));
    EXPECT_EQ(Point(49, 0)->GetHint(), cString(u"Level 50"));
}

TEST_F(Points, LevelRecordAppendsTheIndex) {
    cPoint* p = Point(37, 2);
    cBitStream out;
    p->Save(out);
    // 2 * 5 is the kind "point" at two bytes a character, and the last 4 bytes are the level
    // index.
    ASSERT_EQ(out.SizeBytes(), 27u + 2 * 5 + 4);
    cBitStream in;
    in.SetData(out.Data(), out.SizeBytes());
    cPoint* q = host.Add<cPoint>();
    ASSERT_TRUE(q->Load(in, 2));
    EXPECT_EQ(q->levelIndex, 37u);
    EXPECT_EQ(q->medal, 0) << "the scene file carries no medal";
    EXPECT_EQ(q->GetPos().x, 100.0f);

    // Cut inside the index: the index stays and the read fails.
    cBitStream cut;
    cut.SetData(out.Data(), out.SizeBytes() - 1);
    cPoint* r = host.Add<cPoint>();
    // 5 differs from the saved 37, so a partial or early write to the field would show.
    r->levelIndex = 5;
    EXPECT_FALSE(r->Load(cut, 2));
    EXPECT_EQ(r->levelIndex, 5u);
}

TEST_F(Points, ProgressRecordIsMedalAndSelection) {
    cPoint* p = Point(3, 4);
    p->selected = true;
    cBitStream out;
    p->SaveProgress(out);
    ASSERT_EQ(out.SizeBytes(), 5u);
    const uint8_t* bytes = out.Data();
    // The explicit length is needed because the text holds zero bytes; without it the string would
    // end after the first byte. The medal takes four bytes, lowest first, and the selection one.
    EXPECT_EQ(std::string(bytes, bytes + 5), std::string("\x04\x00\x00\x00\x01", 5));

    // 0x80 has its lowest bit clear, so a load that tested only that bit, or compared with 1,
    // would miss the selection.
    const uint8_t other[] = {3, 0, 0, 0, 0x80};
    cBitStream in;
    in.SetData(other, sizeof other);
    cPoint* q = Point(3, 0);
    q->LoadProgress(in, 2);
    EXPECT_EQ(q->medal, 3);
    EXPECT_TRUE(q->selected) << "any non-zero byte selects";
}

} // namespace

TEST_F(Points, LockedPointShowsTheLockedPictureButTakesNoPointer) {
    AreaEx(u"map03_locked", {{12, 12, 0.7f, 0.6f, 0.1f, 0.1f, 24, 24}}, 0);
    struct Case {
        int medal;
        bool editor;
        int vertices;
        bool lockedPicture;
    };
    // Each case draws one quad, so the vertex count cannot tell the pictures apart; the extent
    // measured below does that.
    const Case cases[] = {
        {0, false, 6, true},  // the locked picture alone
        {1, false, 6, false}, // the open look alone
        {0, true, 6, false},  // the editor shows the open look instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "medal " << c.medal << " editor " << c.editor);
        cPoint* p = Point(3, c.medal);
        host.editor = c.editor;
        p->Update();
        ResetBatch();
        p->Draw();
        ASSERT_EQ(VertexCount(), c.vertices);
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int i = 0; i < 6; ++i) {
            minX = std::min(minX, Vertices()[i].x);
            maxX = std::max(maxX, Vertices()[i].x);
            minY = std::min(minY, Vertices()[i].y);
            maxY = std::max(maxY, Vertices()[i].y);
        }
        // The locked picture (24 x 24) centred on (100, 200); the open look is 10 x 16.
        EXPECT_EQ(maxX - minX == 24.0f && minX == 88.0f && minY == 188.0f && maxY == 212.0f, c.lockedPicture);
    }
    // The last case left editor mode on, which would give this locked point the open look and a
    // width of 10.
    host.editor = false;
    cPoint* locked = Point(4, 0);
    locked->Update();
    EXPECT_FALSE(locked->HitTest({100.0f, 200.0f}));
    // The locked picture is drawn without entering the bounds, so their width stays zero.
    EXPECT_EQ(locked->GetBounds().w, 0.0f);
}

TEST_F(Points, LockedPointWithoutItsPictureDrawsNothing) {
    // The fixture registers no map03_locked area, so the locked look stays empty and Draw adds no
    // quad.
    cPoint* p = Point(3, 0);
    p->Update();
    ResetBatch();
    p->Draw();
    EXPECT_EQ(VertexCount(), 0);
    EXPECT_TRUE(p->GetLockedLook().IsEmpty());
}
