// The editor's picture read back from an offscreen frame: black under everything, the selected
// object's overlay with the info display on, and the rubber band.

#include "tests/scenes/LevelSupport.h"

#include "scenes/editor/SceneEditor.h"

#include "engine/core/Widget.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class EditorDraw : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Open(kWidth, kHeight);
        SolidAtlas(u"grey", u"a", 40, 40, 1, {{200, 200, 200, 255}});
        MakeScene();
        level->SetEditorMode(true);
        decor = level->CreateObject(OBJ_DECOR);
        decor->SetKind(cString(u";grey;a"));
        decor->SetPosXY(400.0f, 384.0f);
        decor->SetLayer(5);
    }
    void TearDown() override {
        level->Clear();
        level = nullptr;
        device.Close();
        Level::TearDown();
    }
    void Frame() {
        device.Begin();
        level->Render();
        device.End();
    }
    Rgba At(int x, int y) const { return device.Pixel(x, y); }
    static bool Near(const Rgba& got, int r, int g, int b) {
        return std::abs(got[0] - r) <= 3 && std::abs(got[1] - g) <= 3 && std::abs(got[2] - b) <= 3;
    }

    WorldDevice device;
    cObject* decor = nullptr;
};

TEST_F(EditorDraw, BlackFillTheLayersTheSelectionsOverlayAndTheBand) {
    // The frame is cleared to dark grey; the editor fills black.
    Frame();
    EXPECT_TRUE(Near(At(900, 100), 0, 0, 0));
    EXPECT_TRUE(Near(At(400, 384), 200, 200, 200));
    // Selected without the info display: no overlay.
    level->Editor().Selection() = {decor};
    Frame();
    EXPECT_TRUE(Near(At(381, 384), 200, 200, 200));

    level->OnEditorCommand(0, cString(u"_info"), 0);
    ASSERT_TRUE(level->Editor().IsInfoShown());
    Frame();
    // The frame in 0xFF000080 along the bounds, under the circle's quarter-alpha blue of the same hue.
    bool frame = false;
    for (int x = 376; x <= 384; ++x)
        frame = frame || Near(At(x, 384), 0, 0, 128);
    EXPECT_TRUE(frame);
    // Inside, the grey shows through the circle.
    EXPECT_TRUE(Near(At(400, 384), 150, 150, 182));

    level->Editor().OnInput(oxa::seButtonDown, 0, vec2{700.0f, 334.0f}, false);
    level->Editor().OnInput(oxa::seMouseMove, 0, vec2{800.0f, 434.0f}, false);
    Frame();
    EXPECT_TRUE(Near(At(750, 384), 0, 0, 32)); // 0x40000080 over black
    EXPECT_TRUE(Near(At(850, 384), 0, 0, 0));
    level->Editor().OnInput(oxa::seButtonUp, 0, vec2{800.0f, 434.0f}, false);
    Frame();
    EXPECT_TRUE(Near(At(750, 384), 0, 0, 0));
}

} // namespace
