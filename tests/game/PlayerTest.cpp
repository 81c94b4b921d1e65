// Player profiles on disk: the player.dat record, short files, the folder name of a new
// profile, and which files a save writes.

#include "game/Player.h"

#include "game/Garden.h"

#include "engine/io/BitStream.h"
#include "engine/io/FileReplace.h"

#include "tests/support/GameFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PlayerTest : public GameFixture {
protected:
    std::vector<uint8_t> ReadBytes(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(PlayerTest, ProfileRoundTripAndSize) {
    cPlayer a(cString(u"plr005"));
    a.displayName = cString(u"Ann");
    a.introPending = false;
    a.hints = true;
    a.bank = -7;
    a.lifetimeLevelMoney = 123456;
    a.lifetimeCounters[3] = 9;
    a.achievements[0] = 1;
    a.achievements[29] = 1;
    a.lifetimeBankIncome = 0x01020304;
    a.stock = ResourceVector{{1, 2, 3, 4}};
    ASSERT_TRUE(a.SaveProfile());
    const std::vector<uint8_t> bytes = ReadBytes("app/profile/plr005/player.dat");
    ASSERT_EQ(bytes.size(), 162u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14),
              (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 'A', 0, 'n', 0, 'n', 0, 0, 1}));
    EXPECT_FALSE(std::filesystem::exists(Posix("app/profile/plr005/player.dat.tmp")));

    cPlayer b(cString(u"plr005"));
    ASSERT_TRUE(b.LoadProfile());
    EXPECT_EQ(Narrow(b.displayName), "Ann");
    EXPECT_FALSE(b.introPending);
    EXPECT_EQ(b.bank, -7);
    EXPECT_EQ(b.lifetimeLevelMoney, 123456);
    EXPECT_EQ(b.lifetimeCounters[3], 9);
    EXPECT_EQ(b.achievements[29], 1);
    EXPECT_EQ(b.lifetimeBankIncome, 0x01020304);
    EXPECT_EQ(b.stock, ResourceVector{}) << "the stock is not stored";
}

TEST_F(PlayerTest, ShortOrMissingFiles) {
    // Cut after the hints byte: everything after reads 0, and the load still succeeds.
    std::filesystem::create_directories(Posix("app/profile/plr001"));
    WriteFileBytes(Posix("app/profile/plr001/player.dat"),
                   std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 'Z', 0, 1, 0});
    cPlayer p(cString(u"plr001"));
    p.bank = 5;
    p.achievements[3] = 1;
    ASSERT_TRUE(p.LoadProfile());
    EXPECT_EQ(Narrow(p.displayName), "Z");
    EXPECT_TRUE(p.introPending);
    EXPECT_FALSE(p.hints);
    EXPECT_EQ(p.bank, 0);
    EXPECT_EQ(p.achievements[3], 0);
    EXPECT_EQ(p.lifetimeBankIncome, 0);
    EXPECT_TRUE(Logged("player.dat is damaged (10 bytes, where a record with that name has 158)"));

    cPlayer missing(cString(u"plr002"));
    missing.bank = 5;
    EXPECT_FALSE(missing.LoadProfile());
    EXPECT_EQ(missing.bank, 5) << "a failed load changes nothing";
    EXPECT_TRUE(missing.hints);
}

TEST_F(PlayerTest, NewProfileTakesCounterName) {
    cGarden garden;
    // The counter stands at 7: the new profile is plr007 and the counter then rises to 8.
    for (int i = 0; i < 7; ++i)
        garden.AddPlayer(new cPlayer(cString(Widen("x" + std::to_string(i)))), true);
    auto* fresh = static_cast<cPlayer*>(garden.CreatePlayer(cString()));
    EXPECT_EQ(Narrow(fresh->GetFolderName()), "plr007");
    garden.AddPlayer(fresh, true);
    EXPECT_EQ(garden.GetProfileCounter(), 8);
}

TEST_F(PlayerTest, ResetLevelStats) {
    cPlayer p(cString(u"plr000"));
    p.levelTime = 3;
    p.levelGathered = ResourceVector{{1, 1, 1, 1}};
    p.levelCounters[2] = 4;
    p.bank = 9;
    EXPECT_EQ(p.ResetLevelStats(), 0);
    EXPECT_EQ(p.levelTime, 0);
    EXPECT_EQ(p.levelGathered, ResourceVector{});
    EXPECT_EQ(p.levelCounters[2], 0);
    EXPECT_EQ(p.bank, 9);
}

TEST_F(PlayerTest, DeleteRemovesTheFolder) {
    cPlayer p(cString(u"plr003"));
    ASSERT_TRUE(p.SaveProfile());
    ASSERT_TRUE(std::filesystem::exists(Posix("app/profile/plr003/player.dat")));
    EXPECT_TRUE(p.DeleteProfileFiles());
    EXPECT_FALSE(std::filesystem::exists(Posix("app/profile/plr003")));
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile")));
}

// No application core here, so the death test's child is a plain fork of one thread.
class PlayerCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempFolder("qm_profile_crash");
        ASSERT_FALSE(root.empty());
        saved = GetPathMacro(ePathMacro::App);
        SetPathMacro(ePathMacro::App, WinForm(root));
    }
    void TearDown() override {
        cFileReplacement::SetBeforeRenameHook(nullptr);
        SetPathMacro(ePathMacro::App, saved);
        RemoveTempFolder(root);
    }
    std::string root;
    cString saved;
};

TEST_F(PlayerCrashTest, KillDuringSaveKeepsTheOldProfile) {
    cPlayer before(cString(u"plr000"));
    before.displayName = cString(u"Ann");
    before.bank = 100;
    ASSERT_TRUE(before.SaveProfile());
    EXPECT_EXIT(
        {
            cFileReplacement::SetBeforeRenameHook([](const cPath&) { std::_Exit(7); });
            cPlayer p(cString(u"plr000"));
            p.displayName = cString(u"Annabel");
            p.bank = 999;
            p.SaveProfile();
        },
        ::testing::ExitedWithCode(7), "");
    cPlayer after(cString(u"plr000"));
    ASSERT_TRUE(after.LoadProfile());
    EXPECT_EQ(Narrow(after.displayName), "Ann");
    EXPECT_EQ(after.bank, 100);
    // The next good save replaces it and leaves no temporary.
    after.bank = 5;
    ASSERT_TRUE(after.SaveProfile());
    EXPECT_FALSE(std::filesystem::exists(root + "/profile/plr000/player.dat.tmp"));
    cPlayer last(cString(u"plr000"));
    ASSERT_TRUE(last.LoadProfile());
    EXPECT_EQ(last.bank, 5);
}

} // namespace
