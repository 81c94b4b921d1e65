// The splash and loading scenes over a real application core and a temporary data folder: the
// splash's step timing in single precision, skipping, what its folder loads and what its script
// builds; the loading scene's window, its script and the one end report.

#include "app/LoadingWidget.h"
#include "app/Middle.h"
#include "app/ResourceFunctions.h"
#include "app/SplashWidget.h"

#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include "tests/support/GameFixture.h"
#include "tests/support/ImageFixtures.h"

#include <string>

namespace {

// Drives the splash and loading widgets step by step and checks what they report through a middle
// whose callbacks just record. A test first writes Lua scripts and images into the data folder and
// then constructs the widget; the splash has already read them when its constructor returns, so
// the files must be in place before. Calls to Tick, OnEvent or Update then move the widget on, and
// the records tell how often it ended and, for the splash, on which step. The texture registry
// outlives a test, so it is emptied before and after each one.
class cStageMiddle : public cMiddle {
public:
    cPlayerBase* CreatePlayer(const cString&) override { return nullptr; }
    void OnEndSplash() override { splashEnds.push_back(step); }
    void OnEndLoading() override { ++loadingEnds; }
    // Set by the loop that drives the splash, so OnEndSplash can note the step it was called on;
    // tests that tick by hand leave it at 0 and count entries instead.
    int step = 0;
    std::vector<int> splashEnds;
    int loadingEnds = 0;
};

class StartupScenesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GetTextureRegistry().clear();
        ASSERT_TRUE(RegisterResourceFunctions());
    }
    void TearDown() override {
        GetTextureRegistry().clear();
        GameFixture::TearDown();
    }
    void Script(const std::string& rel, const std::string& text) {
        // A failed assertion leaves this helper but not the test that called it, which runs on
        // without the script.
        ASSERT_TRUE(WriteUtf16Script(Posix(rel), text));
    }
    void Put(const std::string& rel, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(Posix(rel)).parent_path());
        ASSERT_TRUE(WriteFileBytes(Posix(rel), bytes));
    }
    // Steps the splash until it ends (at most limit steps); the middle's step counts from 1.
    static void Run(cSplashWidget& splash, cStageMiddle& middle, int limit = 400) {
        // The step is counted up after Tick, so the recorded number is that of the tick in which
        // the end came. At the limit splashEnds is still empty and the caller's comparison fails.
        for (middle.step = 1; middle.step <= limit && middle.splashEnds.empty(); ++middle.step)
            splash.Tick();
    }

    // Passed to the widgets by the tests and destroyed with the fixture, so it still exists while
    // GameFixture::TearDown runs.
    cStageMiddle middle;
};

TEST_F(StartupScenesTest, SplashTimingInSinglePrecision) {
    Script("data/conf/splash.lua", "function FillSplash(s) addSplashNode(s, 3) end\n");
    auto* splash = new cSplashWidget(middle); // the application core owns it
    ASSERT_EQ(splash->GetSlideCount(), 1u);
    int fadeOut = 0, left = 0;
    for (middle.step = 1; middle.step <= 100 && middle.splashEnds.empty(); ++middle.step) {
        const bool wasFading = splash->IsFadingOut();
        splash->Tick();
        if (!wasFading && splash->IsFadingOut())
            fadeOut = middle.step;
        if (left == 0 && splash->GetCurrent() == 1)
            left = middle.step;
    }
    // With steps of 1/30 s the fade begins on step 76, just past 2.5 s, which leaves 0.5 s of the
    // 3 s slide. Ninety steps make 3 s on paper but do not complete it in single precision, so the
    // slide is left on step 91. The end is reported one step later, when no slide is left.
    EXPECT_EQ(fadeOut, 76);
    EXPECT_EQ(left, 91);
    EXPECT_EQ(middle.splashEnds, (std::vector<int>{92}));
}

TEST_F(StartupScenesTest, SplashWithoutSlidesOrScriptEndsAtOnce) {
    auto* splash = new cSplashWidget(middle); // no splash.lua at all
    Run(*splash, middle);
    EXPECT_EQ(middle.splashEnds, (std::vector<int>{1}));
}

TEST_F(StartupScenesTest, ShortSlidesFadeAtOnceAndPressesSkip) {
    Script("data/conf/splash.lua", "function FillSplash(s)\n"
                                   "  addSplashNode(s, 0.2); addSplashNode(s, 5); addSplashNode(s, 5)\n"
                                   "end\n");
    auto* splash = new cSplashWidget(middle);
    splash->Tick();
    EXPECT_TRUE(splash->IsFadingOut()); // 0.2 s: fades out on its first step
    for (int i = 0; i < 6; ++i)         // 0.2 s are seven steps of 1/30 in single precision
        splash->Tick();
    ASSERT_EQ(splash->GetCurrent(), 1u);
    for (int i = 0; i < 90; ++i) // 3 s into a 5 s slide
        splash->Tick();
    EXPECT_EQ(splash->OnEvent(oxa::seKeyDown, 32), 0); // never consumed
    // One tick after the key press the slide is left, with no fade-out steps in between, although
    // about 2 s of it remain.
    splash->Tick();
    EXPECT_EQ(splash->GetCurrent(), 2u);
    splash->OnEvent(oxa::seButtonDown, 2); // the right button skips as well
    splash->OnEvent(oxa::seMouseMove, 0);
    splash->Tick();
    // The three slides have the indices 0 to 2, so 3 means past the last one; the end follows on
    // the next tick.
    EXPECT_EQ(splash->GetCurrent(), 3u);
    EXPECT_TRUE(middle.splashEnds.empty());
    splash->Tick();
    EXPECT_EQ(middle.splashEnds.size(), 1u);
}

TEST_F(StartupScenesTest, SplashLoadsOnlyImagesAndItsScriptBuildsSlides) {
    Put("data/texture/splash/logo.png", MakePng(2, 1, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}));
    Put("data/texture/splash/logo.alpha", MakeJpeg(2, 1, 1, {0, 255}));
    Script("data/texture/splash/logo.lua", "logoRuns = (logoRuns or 0) + 1\n");
    Script("data/conf/splash.lua", "function FillSplash(s)\n"
                                   "  setSplashBackColor(s, 0.5, 0.25, 1)\n"
                                   "  first = addSplashNode(s, 2)\n"
                                   "  addSplashNode(s, 2)\n"
                                   "  addSplashNodeImage(first, 'logo', 100, 50, 600, 500)\n"
                                   "  addSplashNodeImage(first, 'nothing', 0, 0, 1, 1)\n"
                                   "  addSplashNodeImage(12, 'logo', 0, 0, 1, 1)\n"
                                   "  error('the rest is dropped')\n"
                                   "  addSplashNode(s, 2)\n"
                                   "end\n");
    auto* splash = new cSplashWidget(middle);
    // The image's script ran once. Had logo.alpha been loaded as an image too, its equal base name
    // would have run logo.lua again.
    EXPECT_EQ(GetGlobalNumber("logoRuns", 0), 1.0f); // the mask is no slide image of its own
    const TextureHandle logo = GetTextureRegistry()[cString(u"logo")];
    ASSERT_TRUE(logo && logo->GetPendingImage());
    EXPECT_EQ(logo->GetPendingImage()->GetLevel(0)[2], 10); // the PNG with the mask's alpha
    // Index 7 is the alpha byte of the second pixel, where the mask holds 255; the mask is a JPEG
    // and lossy, hence the tolerance of 2.
    EXPECT_NEAR(logo->GetPendingImage()->GetLevel(0)[7], 255, 2);

    // The script error ends FillSplash before its third slide, but what was built up to then
    // stays.
    ASSERT_EQ(splash->GetSlideCount(), 2u);
    EXPECT_EQ(middle.backColor[0], 0.5f);
    EXPECT_EQ(middle.backColor[1], 0.25f);
    EXPECT_EQ(middle.backColor[3], 1.0f);
    const cSplashWidget::Slide& first = splash->GetSlide(0);
    ASSERT_EQ(first.images.size(), 2u); // the number is no slide handle
    EXPECT_EQ(first.images[0].texture, logo);
    EXPECT_EQ(first.images[0].w, 600.0f);
    EXPECT_FALSE(first.images[1].texture); // an unknown name draws untextured
    EXPECT_TRUE(splash->GetSlide(1).images.empty());
}

TEST_F(StartupScenesTest, LoadingShowsItsWindowRunsTheScriptAndReportsTheEndOnce) {
    Script("data/gui/game_loading.lua", "function FillWindow(w)\n"
                                        "  createProgressBarSysCtrl(w, 'progress')\n"
                                        "  createLabelCtrl(w, 'label')\n"
                                        "end\n");
    Put("data/texture/a.png", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));
    Put("data/texture/b.png", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));
    // Four backslashes here are two in the Lua source and one in the path it passes on.
    Script("data/conf/loading.lua", "loadTextures('{StaticPath}\\\\texture\\\\')\n");
    auto* loading = new cLoadingWidget(middle);
    ASSERT_TRUE(game->gui->HasWindow(cString(u"loading")));
    game->SetFocus(cString(u"loading"));
    EXPECT_TRUE(game->gui->IsWindowShown(cString(u"loading")));
    EXPECT_EQ(loading->GetQueue().GetQueued(), 2);
    oxa::cWindow* w = game->gui->FindWindow(cString(u"loading"));
    auto* label = dynamic_cast<oxa::cLabelCtrl*>(oxa::CtrlAt(w, 1));
    ASSERT_NE(label, nullptr);
    loading->Update(0);
    EXPECT_NE(Narrow(label->GetText()).find("a.png"), std::string::npos);
    // The two queued files are done well within these 30 updates, so the remaining ones show that
    // an already reported end is not reported again.
    for (int frame = 2; frame <= 30; ++frame)
        loading->Update(0);
    EXPECT_EQ(middle.loadingEnds, 1);
    EXPECT_TRUE(GetTextureRegistry()[cString(u"b")]);
    game->SetFocus(cString()); // unfocus: the window gets its close request
    EXPECT_EQ(middle.loadingEnds, 1);
}

TEST_F(StartupScenesTest, ProgressOfAnotherClassIsLeftAlone) {
    Script("data/gui/game_loading.lua", "function FillWindow(w) createLabelCtrl(w, 'progress') end\n");
    // The empty script queues nothing, so the first update reports the end. It gets there with a
    // label under the name progress, where a progress bar would be expected.
    Script("data/conf/loading.lua", "");
    auto* loading = new cLoadingWidget(middle);
    game->SetFocus(cString(u"loading"));
    loading->Update(0);
    EXPECT_EQ(middle.loadingEnds, 1);
}

} // namespace
