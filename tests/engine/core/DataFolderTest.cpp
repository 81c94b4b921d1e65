// Our data folder through the engine: the control showcase window built by its script with the
// real skin and fonts and drawn by the application core, the console in the system font, and
// every file read back. The frames go to "showcase.png" and "console.png" in the test folder.

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/LogSystem.h"
#include "engine/gui/GUI.h"
#include "engine/gui/LuaGui.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "engine/render/Font.h"
#include "engine/render/TextureFile.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundLoader.h"

#include "tests/support/DeviceFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class DataFolderTest : public DeviceFixture {
protected:
    void SetUp() override {
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        m_data = std::string(binary) + "/data";
        ASSERT_TRUE(std::filesystem::exists(m_data + "/test/gui_showcase.lua")) << "data folder not built";
        m_app = MakeTempFolder("qm_showcase");
        ASSERT_FALSE(m_app.empty());
        SetPathMacro(ePathMacro::App, WinForm(m_app));
        SetPathMacro(ePathMacro::Static, WinForm(m_data));
        cConsole::Register(); // as the shell does: the log system makes the console
        m_game = new cGame();
        ASSERT_TRUE(RegisterGuiBindings());
        OpenDevice(1024, 768);
        m_game->OnResize(1024, 768);
        m_game->gui->pointerShown = false;
    }

    void TearDown() override {
        delete m_game;
        CloseDevice();
        RemoveTempFolder(m_app);
    }

    std::string m_data, m_app;
    cGame* m_game = nullptr;
};

void WritePng(const std::string& path, const std::vector<unsigned char>& bgra, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 0, nullptr);
}

TEST_F(DataFolderTest, EveryControlClassBuildsAndDraws) {
    EXPECT_EQ(UpdateTextureFolder(cPath(u"{StaticPath}/font/en")), 0);
    EXPECT_EQ(UpdateTextureFolder(cPath(u"{StaticPath}/texture/gui")), 0);
    for (const char16_t* font : {u"a_fontsystem14", u"tmpCalibriRegular18", u"tmpCalibriBold20",
                                 u"tmpCalibriBold25", u"tmpCalibriBold30"}) {
        FontHandle f = FindFont(font);
        ASSERT_TRUE(f) << cString(font).ToUtf8();
        EXPECT_TRUE(f->GetTexture()) << cString(font).ToUtf8();
        EXPECT_TRUE(f->HasGlyph(u'A'));
        EXPECT_TRUE(f->HasGlyph(u'\u00BD')); // the wood icon
    }

    oxa::cWindow* window = m_game->gui->AddWindow(cString(u"showcase"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(luafile(cPath(u"{StaticPath}/test/gui_showcase.lua")), 0);
    ASSERT_TRUE(CallScriptFunction("FillWindow", window));
    m_game->gui->SendEvent(window, 20, 0, 0);
    m_game->gui->SendEvent(window, 12, 0, 0);
    EXPECT_GT(window->GetControls().size(), 15u);
    // What a window function would fill in at run time.
    auto ctrl = [window](const char16_t* name) {
        const int32_t i = IndexOfCtrl(window, cString(name));
        return i < 0 ? nullptr : window->GetControls()[static_cast<size_t>(i)].get();
    };
    auto* list = dynamic_cast<oxa::cListSysCtrl*>(ctrl(u"lstProfiles"));
    ASSERT_NE(list, nullptr);
    const char16_t* names[] = {u"Ada", u"Borislav", u"Chidi", u"Dagny"};
    for (uint32_t i = 0; i < 4; ++i)
        list->AddItem(i, cString(names[i]), i);
    list->SelectItem(1, true, false);
    auto* tools = dynamic_cast<oxa::cToolbarSysCtrl*>(ctrl(u"tbTools"));
    ASSERT_NE(tools, nullptr);
    uint32_t slot = 0;
    for (const char16_t* icon :
         {u"icon_info", u"icon_question", u"icon_warning", u"icon_error", u"icon_head"})
        tools->AddItem(slot, cString(icon), {0, 0, 1, 1}, slot), ++slot;
    auto* progress = dynamic_cast<oxa::cProgressBarSysCtrl*>(ctrl(u"progress"));
    ASSERT_NE(progress, nullptr);
    progress->SetProgress(0.6f);
    m_game->gui->ShowWindow(cString(u"showcase"));

    new oxa::cWidget(cString(u"scene"));
    m_game->SetFocus(cString(u"scene"));
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame(0xFF203040);
        m_game->Render();
        Present();
        m_game->Update(1.0f / 30.0f);
    }
    WritePng("showcase.png", m_frame, m_width, m_height);

    // Background colour outside the panel, skin and text inside it.
    EXPECT_EQ(At(20, 20), (Rgba{0x20, 0x30, 0x40, 255}));
    int changed = 0, distinct = 0;
    Rgba last{};
    for (int y = 100; y < 680; y += 7)
        for (int x = 120; x < 900; x += 7) {
            const Rgba p = At(x, y);
            changed += p != Rgba{0x20, 0x30, 0x40, 255};
            distinct += p != last;
            last = p;
        }
    EXPECT_GT(changed, 8000);
    EXPECT_GT(distinct, 1000);
}

// The developer console in the system font from our data folder: open it, run a command, and
// its lines appear over the upper half of the screen.
TEST_F(DataFolderTest, ConsoleShowsItsTextInTheSystemFont) {
    EXPECT_EQ(UpdateTextureFolder(cPath(u"{StaticPath}/font/en")), 0);
    cConsole* console = cLog::Get()->GetConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(m_game->OnChar(u'`'), 1);
    auto frames = [this](int n) {
        for (int frame = 0; frame < n; ++frame) {
            BeginFrame(0xFF000000);
            m_game->Render();
            Present();
            m_game->Update(1.0f / 30.0f);
        }
    };
    frames(40); // long enough to slide fully open
    for (char16_t c : std::u16string(u"print(1+1)"))
        m_game->OnChar(c);
    m_game->OnKeyDown(13);
    const auto& lines = console->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), cString(u"2")), lines.end());
    frames(1);
    WritePng("console.png", m_frame, m_width, m_height);
    EXPECT_TRUE(console->HasFont());
    EXPECT_NEAR(console->Height(), console->MaxHeight(), 1.0f);
    // Bright glyph pixels in the console's half, none below it.
    auto bright = [this](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < m_width; ++x) {
                const Rgba p = At(x, y);
                n += p[0] + p[1] + p[2] > 450;
            }
        return n;
    };
    EXPECT_GT(bright(384, 768), 100);
    EXPECT_EQ(bright(0, 380), 0);
}

// Everything the data builder wrote, read back through the engine's own readers.
TEST_F(DataFolderTest, DataFolderReadsBackThroughTheEngine) {
    namespace fs = std::filesystem;
    int scripts = 0, images = 0, sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_data)) {
        if (!entry.is_regular_file())
            continue;
        const std::string posix = entry.path().string();
        const cPath path(WinForm(posix));
        const std::string ext = entry.path().extension().string();
        if (ext == ".lua") {
            std::ifstream in(posix, std::ios::binary);
            EXPECT_EQ(in.get(), 0xFF) << posix;
            EXPECT_EQ(in.get(), 0xFE) << posix;
            // The loading list calls the resource-script functions, which live above the engine.
            if (entry.path().filename() != "loading.lua") {
                EXPECT_EQ(luafile(path), 0) << posix;
            }
            ++scripts;
        } else if (ext == ".png") {
            std::ifstream in(posix, std::ios::binary);
            unsigned char header[24] = {};
            in.read(reinterpret_cast<char*>(header), sizeof header);
            const int width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
            const int height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
            cImage image;
            EXPECT_EQ(cDataManager::LoadImage(&image, path), 0) << posix;
            EXPECT_EQ(image.GetFormatId(), kImageRgba32) << posix;
            EXPECT_EQ(image.GetWidth(), width) << posix;
            EXPECT_EQ(image.GetHeight(), height) << posix;
            ++images;
        } else if (ext == ".ogg") {
            oxa::cSoundLoader::SampleRecord sample;
            sample.maxPlaybacks = 1;
            EXPECT_EQ(oxa::cSoundLoader::ReadSoundBuffer(&sample, path), 0) << posix;
            EXPECT_NE(sample.handle, 0u) << posix;
            ++sounds;
        }
    }
    EXPECT_GE(scripts, 6);
    EXPECT_GE(images, 20);
    EXPECT_GE(sounds, 3);

    // Font scripts beside their atlases: rectangles inside the atlas for letters and the four
    // resource icons.
    EXPECT_EQ(UpdateTextureFolder(cPath(u"{StaticPath}/font/en")), 0);
    // every font of the data folder is there, so the loop below cannot pass on an empty registry
    for (const char16_t* name : {u"a_fontsystem14", u"tmpCalibriBold20", u"tmpCalibriBold25",
                                 u"tmpCalibriBold30", u"tmpCalibriRegular18"}) {
        EXPECT_EQ(GetFontRegistry().count(cString(name)), 1u) << cString(name).ToUtf8();
    }
    for (const auto& [name, font] : GetFontRegistry()) {
        ASSERT_TRUE(font) << name.ToUtf8();
        EXPECT_GT(font->GetLineHeight(), 0) << name.ToUtf8();
        for (char16_t c : {u'A', u'g', u'\u0416', u'\u00BD', u'\u00BC', u'\u00BE', u'\u2030'}) {
            const GlyphInfo& g = font->GetGlyph(c);
            EXPECT_TRUE(font->HasGlyph(c)) << name.ToUtf8() << " " << int(c);
            EXPECT_GT(g.width, 0);
            EXPECT_GT(g.du, 0);
            EXPECT_GT(g.dv, 0);
            EXPECT_GE(g.u, 0);
            EXPECT_GE(g.v, 0);
            EXPECT_LE(g.u + g.du, 1.0f + 1e-6f);
            EXPECT_LE(g.v + g.dv, 1.0f + 1e-6f);
        }
    }
}

} // namespace
