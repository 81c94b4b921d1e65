// The skinned controls on a real offscreen device: the GUI's own draw pass, pixels read back.
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"
#include "engine/io/Image.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

#include "tests/support/DeviceFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// A 128 x 96 back buffer: the 1024 x 768 design space at an eighth of its size.
class GuiPixels : public DeviceFixture {
protected:
    static constexpr int kW = 128, kH = 96;

    void SetUp() override {
        GetTextureRegistry().clear();
        OpenDevice(kW, kH);
        gui::SetSpriteBatch(&batch);
        gui.SetScreenSize(kW, kH);
        gui.pointerShown = false;
        window = gui.AddWindow(cString(u"w"));
        window->active = true;
        gui.ShowWindow(cString(u"w"));
    }

    void TearDown() override {
        gui::SetSpriteBatch(nullptr);
        CloseDevice();
    }

    // A texture of rows (top first) or columns of opaque colours, clamped at its edges.
    void MakeTexture(const char16_t* name, const std::vector<Rgb>& colours, bool rows) {
        const int n = static_cast<int>(colours.size());
        cImage image(1, kImageRgba32, rows ? 1 : n, rows ? n : 1);
        auto* px = static_cast<uint8_t*>(image.GetLevel(0));
        for (int i = 0; i < n; ++i) {
            const uint8_t bgra[4] = {static_cast<uint8_t>(colours[static_cast<size_t>(i)][2]),
                                     static_cast<uint8_t>(colours[static_cast<size_t>(i)][1]),
                                     static_cast<uint8_t>(colours[static_cast<size_t>(i)][0]), 255};
            std::memcpy(px + 4 * i, bgra, 4);
        }
        SetTextureClamp(CreateNamedTexture(cString(name), image));
    }

    // One frame of the GUI; the pixel at back-buffer (x, y), y from the bottom.
    void Frame() {
        BeginFrame();
        gui.Draw();
        Present();
    }
    Rgb At(int x, int y) const {
        const Rgba p = DeviceFixture::At(x, y);
        return {p[0], p[1], p[2]};
    }

    cSpriteBatch batch;
    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
};

MATCHER_P(Near, expected, "") {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(arg[i] - expected[i]) > 8) {
            return false;
        }
    }
    return true;
}

TEST_F(GuiPixels, ButtonShowsItsThreeFaces) {
    // Rows from the top: normal red, pressed green, hovered blue.
    MakeTexture(u"button", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, true);
    auto* button = new oxa::cButtonSysCtrl(window, cString(u"b"));
    button->SetTexture(cString(u"button"), 0);
    button->SetFrame(256, 192, 512, 384, 0, 0, 0);
    button->SetUVFrame(0, 2.0f / 3, 1, 1.0f / 3, 0, 0, 0);
    Frame();
    EXPECT_THAT(At(64, 48), Near(Rgb{255, 0, 0}));
    EXPECT_THAT(At(10, 10), Near(Rgb{0, 0, 0})); // outside the face
    gui.OnMouseMove(64, 48);
    Frame();
    EXPECT_THAT(At(64, 48), Near(Rgb{0, 0, 255}));
    gui.OnMouseButton(64, 48, 0, 0);
    Frame();
    EXPECT_THAT(At(64, 48), Near(Rgb{0, 255, 0}));
    // A single face ignores the state.
    button->SetSingleFrame(true);
    Frame();
    EXPECT_THAT(At(64, 48), Near(Rgb{255, 0, 0}));
}

TEST_F(GuiPixels, ProgressBarCutsPictureAndTextureAlike) {
    // Columns: red, red, green, green. Half the bar shows only the red half of the picture.
    MakeTexture(u"bar", {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 255, 0}}, false);
    auto* bar = new oxa::cProgressBarSysCtrl(window, cString(u"p"));
    bar->SetTexture(cString(u"bar"), 0);
    bar->SetRect(0, 0, 1024, 768, 0);
    bar->SetUVRect(0, 0, 1, 1, 0);
    bar->SetProgress(0.5f);
    Frame();
    EXPECT_THAT(At(8, 48), Near(Rgb{255, 0, 0}));
    EXPECT_THAT(At(38, 48), Near(Rgb{255, 0, 0})); // 60 % of the drawn part: still red
    EXPECT_THAT(At(96, 48), Near(Rgb{0, 0, 0}));   // beyond the cut
    bar->SetProgress(0);
    Frame();
    EXPECT_THAT(At(8, 48), Near(Rgb{0, 0, 0}));
}

TEST_F(GuiPixels, PointerHangsBelowRightOfItsHotSpot) {
    MakeTexture(u"cursor", {{255, 255, 255}}, true);
    gui.pointer->texture = FindTexture(cString(u"cursor"));
    gui.pointer->width = 16;
    gui.pointer->height = 16;
    gui.pointerShown = true;
    gui.OnMouseMove(20, 30); // client pixels, y down: 66 from the bottom
    Frame();
    EXPECT_THAT(At(28, 58), Near(Rgb{255, 255, 255}));
    EXPECT_THAT(At(28, 70), Near(Rgb{0, 0, 0})); // above the hot spot
    EXPECT_THAT(At(12, 58), Near(Rgb{0, 0, 0})); // left of it
    gui.pointerShown = false;
    Frame();
    EXPECT_THAT(At(28, 58), Near(Rgb{0, 0, 0}));
}

} // namespace
