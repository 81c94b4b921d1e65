// The game object's whole start-up and shutdown over our data folder, inside a real application
// core: with no splash or loading scene registered the stages pass straight on to the end of
// loading, which sets the locale (and loads its fonts), makes the first profile, builds the
// windows and switches to the menu; shutdown writes settings.lua, counter.dat and player.dat.

#include "game/Garden.h"

#include "game/Player.h"

#include "engine/gui/GUI.h"
#include "engine/render/Font.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundManager.h"

#include "tests/support/GameFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class StartupTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseBuiltData("font/en/a_fontsystem14.lua");
        if (HasFatalFailure())
            return;
    }
    std::string ReadFile(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(StartupTest, FirstStartMakesFirstProfileAndShutdownWritesFiles) {
    {
        cGarden garden;
        EXPECT_EQ(garden.InitApplication(), 0);
        EXPECT_TRUE(FindFont(cString(u"a_fontsystem14"))) << "the console's font comes with the locale";
        // The open console draws in it.
        ASSERT_NE(Console(), nullptr);
        EXPECT_TRUE(Console()->OnChar(cConsole::kToggle));
        EXPECT_TRUE(Console()->Draw(0.5f, game->batch.get()));
        EXPECT_TRUE(Console()->HasFont());
        EXPECT_FALSE(game->consoleSwitch);
        EXPECT_FALSE(game->keepRunning);
        EXPECT_TRUE(game->gui->pointerShown);
        ASSERT_TRUE(game->gui->pointer);
        EXPECT_EQ(game->gui->pointer->width, 32);
        EXPECT_EQ(game->gui->pointer->align, 9u);
        for (const char16_t* w : {u"escape", u"messagebox", u"main", u"profile_new", u"profile_select"})
            EXPECT_TRUE(game->gui->HasWindow(cString(w))) << Narrow(cString(w));
        ASSERT_EQ(garden.PlayerCount(), 1u);
        EXPECT_EQ(Narrow(garden.GetCurrentPlayer()->GetFolderName()), "plr000");
        // Every level file of the data folder is a level.
        size_t levelFiles = 0;
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(std::getenv("QM_BINARY_DIR")) + "/data/level"))
            levelFiles += e.path().extension() == ".lvl";
        ASSERT_GT(levelFiles, 0u);
        EXPECT_EQ(garden.GetLevelCount(), levelFiles);
        EXPECT_EQ(Narrow(game->localeName).size(), 2u);
        EXPECT_FALSE(Logged("Levels not found, add default level"));
        EXPECT_TRUE(Logged("ParseResources: sound not loaded: 35"));
        garden.GetCurrentPlayer()->displayName = cString(u"Ann");
    }
    EXPECT_EQ(ReadFile("app/profile/counter.dat"), std::string("\1\0\0\0\3\0A\0n\0n\0", 12));
    EXPECT_EQ(ReadFile("app/profile/plr000/player.dat").size(), 162u);
    const std::string settings = ReadFile("app/conf/settings.lua");
    EXPECT_EQ(settings.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(settings.find(Utf16Le("soundVolume=0.500000\n", false)), std::string::npos);
    for (const char* tmp :
         {"app/profile/counter.dat.tmp", "app/conf/settings.lua.tmp", "app/profile/plr000/player.dat.tmp"})
        EXPECT_FALSE(std::filesystem::exists(Posix(tmp))) << tmp;

    // The second start finds the profile by the remembered name.
    // The settings script's volumes are taken at start; a global that is no number gives 0.5.
    RunScriptBuffer(cString(u"soundVolume=0.25 musicVolume='loud'"));
    cGarden again;
    again.InitApplication();
    EXPECT_FLOAT_EQ(oxa::GetSoundManager()->GetVolume(oxa::cSoundManager::KIND_EFFECTS), 0.25f);
    EXPECT_FLOAT_EQ(oxa::GetSoundManager()->GetVolume(oxa::cSoundManager::KIND_MUSIC), 0.5f);
    ASSERT_EQ(again.PlayerCount(), 1u);
    EXPECT_EQ(Narrow(again.GetCurrentPlayerName()), "Ann");
    EXPECT_EQ(again.GetProfileCounter(), 1);
}

// A data folder without level files still starts: the game adds one empty level to play.
TEST_F(StartupTest, NoLevelFilesAddsTheDefaultLevel) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(std::getenv("QM_BINARY_DIR")) / "data";
    const fs::path bare = Posix("bare_data");
    fs::create_directories(bare / "level");
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename() != "level")
            fs::create_directory_symlink(e.path(), bare / e.path().filename());
    SetPathMacro(ePathMacro::Static, WinForm(bare.string()));
    cGarden garden;
    EXPECT_EQ(garden.InitApplication(), 0);
    EXPECT_TRUE(Logged("Levels not found, add default level"));
    EXPECT_EQ(garden.GetLevelCount(), 1u);
}

} // namespace
