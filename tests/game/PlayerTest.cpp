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
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

class PlayerTest : public GameFixture {
protected:
    // A file that can't be opened yields an empty vector rather than an error, so callers check
    // the size before they index or slice the result.
    std::vector<uint8_t> ReadBytes(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The size follows the name: 156 bytes of everything else plus two bytes per character, so "Ann"
// gives 156 + 3 * 2 = 162. A field added to or dropped from the record changes this number.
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
    // Four different bytes, so one lost or swapped between writer and reader changes the value.
    a.lifetimeBankIncome = 0x01020304;
    // Set to nonzero values so that the empty stock after the load proves it was left out of the
    // record.
    a.stock = ResourceVector{{1, 2, 3, 4}};
    ASSERT_TRUE(a.SaveProfile());
    const std::vector<uint8_t> bytes = ReadBytes("app/profile/plr005/player.dat");
    ASSERT_EQ(bytes.size(), 162u);
    // In order: four bytes holding 1, a two-byte name length of 3, the name at two bytes per
    // character, introPending 0 and hints 1. Fixing the bytes catches a layout change that writer
    // and reader share, which a round trip alone would miss.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14),
              (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 'A', 0, 'n', 0, 'n', 0, 0, 1}));
    EXPECT_FALSE(std::filesystem::exists(Posix("app/profile/plr005/player.dat.tmp")));

    // A second object, so the values checked below can only have come from the file.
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
    // The length is 1, then "Z", introPending 1 and hints 0, and the file ends there at 10 bytes.
    // A whole record with a one-letter name has 156 + 2 = 158, the figure the log line gives.
    WriteFileBytes(Posix("app/profile/plr001/player.dat"),
                   std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 'Z', 0, 1, 0});
    cPlayer p(cString(u"plr001"));
    // Values the load has to overwrite: fields past the end of the file become 0 and do not keep
    // what the object held.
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
    // The opposite of the short file: with nothing to read, the object keeps even the fields that
    // a cut record would have zeroed.
    EXPECT_EQ(missing.bank, 5) << "a failed load changes nothing";
    EXPECT_TRUE(missing.hints);
}

// player.dat as the disk may hold it: damaged files are used for what they hold and moved aside,
// files that are not files are not read at all, a file open to others is read with a warning.
TEST_F(PlayerTest, DamagedHostileAndMisplacedProfileFiles) {
    namespace fs = std::filesystem;
    // Gives the bytes as a string, so file contents compare directly with the strings the cases
    // write.
    auto text = [this](const std::string& rel) {
        const std::vector<uint8_t> bytes = ReadBytes(rel);
        return std::string(bytes.begin(), bytes.end());
    };
    cPlayer named(cString(u"x"));
    named.displayName = cString(u"Ann");
    named.bank = 77;
    cBitStream record;
    named.WriteRecord(record);
    // Copied out at once, because the same stream takes the longer record next. The second write
    // has to replace the first, or the long-name case would still begin with "Ann".
    const std::string sound(reinterpret_cast<const char*>(record.Data()), record.SizeBytes());
    cPlayer longer(cString(u"x"));
    longer.displayName = cString(u"Abcdefghijklmnopqrstuvwxy"); // 25
    longer.bank = 77;
    longer.WriteRecord(record);
    const std::string longName(reinterpret_cast<const char*>(record.Data()), record.SizeBytes());

    const std::string secret(28530, 'S');
    WriteFileBytes(Posix("secret.txt"), secret);
    // One state of player.dat: make puts it on disk, and the rest is what a load into an object
    // with bank 5 must leave behind.
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        // The result of LoadProfile. It is true for damaged files too, as long as they hold
        // something to read.
        bool loads;
        const char* displayName; // after the load
        // 77 is the stored value, 0 means the record ended before the bank, and 5 means the load
        // left the object alone. The cut case keeps 12 bytes, 4 + 2 + 3 * 2, so it ends right
        // after the name.
        int32_t bank;
        const char* logged; // empty: nothing about the file
        // Whether player.dat has become player.dat.damaged. Links, folders and pipes stay where
        // they are.
        bool movedAside;
    } cases[] = {
        {"sound", [&](const fs::path& f) { WriteFileBytes(f, sound); }, true, "Ann", 77, "", false},
        {"cut", [&](const fs::path& f) { WriteFileBytes(f, sound.substr(0, 12)); }, true, "Ann", 0,
         "player.dat is damaged (12 bytes, where a record with that name has 162); moved aside to ", true},
        {"grown", [&](const fs::path& f) { WriteFileBytes(f, sound + "xx"); }, true, "Ann", 77,
         "player.dat is damaged (164 bytes, where a record with that name has 162)", true},
        {"empty", [&](const fs::path& f) { WriteFileBytes(f, std::string()); }, false, "", 5,
         "player.dat is damaged (it is empty)", true},
        {"name too long", [&](const fs::path& f) { WriteFileBytes(f, longName); }, true,
         "Abcdefghijklmnopqrst", 77, "player.dat is damaged (a name of 25 characters, more than 20)", true},
        {"link", [&](const fs::path& f) { fs::create_symlink(Posix("secret.txt"), f); }, false, "", 5,
         "player.dat not read: it is a symbolic link, which is not followed", false},
        {"folder", [&](const fs::path& f) { fs::create_directory(f); }, false, "", 5,
         "player.dat not read: it is a folder", false},
        {"pipe", [&](const fs::path& f) { mkfifo(f.c_str(), 0600); }, false, "", 5,
         "player.dat not read: it is a named pipe, not a file", false},
        {"open to others",
         [&](const fs::path& f) {
             WriteFileBytes(f, sound);
             // Done after the write because the umask can strip bits when a file is created, while
             // setting permissions afterwards ignores it.
             fs::permissions(f, fs::perms::all, fs::perm_options::replace);
         },
         true, "Ann", 77, "player.dat may be written by group or others; read all the same", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Posix("app/profile/plr010");
        fs::remove_all(folder);
        fs::create_directories(folder);
        // An earlier damaged file is already there, so a move aside has to replace it and the
        // other cases have to leave it as it was.
        WriteFileBytes(folder / "player.dat.damaged", std::string("older"));
        c.make(folder / "player.dat");
        std::string before;
        // symlink_status looks at the entry itself, so a link does not count as its target. The
        // check also keeps the pipe from being opened, which would block with no writer at the
        // other end.
        if (fs::is_regular_file(fs::symlink_status(folder / "player.dat")))
            before = text("app/profile/plr010/player.dat");
        // The log check below must see this case's lines only; an earlier case's message would
        // satisfy it or break it.
        ForgetLines();
        cPlayer p(cString(u"plr010"));
        p.bank = 5;
        EXPECT_EQ(p.LoadProfile(), c.loads);
        EXPECT_EQ(Narrow(p.displayName), c.displayName);
        EXPECT_EQ(p.bank, c.bank);
        if (c.logged[0] != '\0') {
            EXPECT_TRUE(Logged(c.logged));
        } else {
            // A sound file must load without a word about it in the log.
            EXPECT_FALSE(Logged("player.dat"));
        }
        // The moved file keeps the damaged bytes exactly, so nothing in it is lost when the next
        // save writes a new player.dat.
        EXPECT_EQ(text("app/profile/plr010/player.dat.damaged"), c.movedAside ? before : "older");
        // Checks the entry and not what it points to, so the unread link counts as still present.
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / "player.dat")), !c.movedAside);
        // The next save puts a sound file of the program's own in its place (not into a folder).
        const bool saved = p.SaveProfile();
        // A folder in the way makes the save fail. A link or a pipe is replaced by a regular file.
        EXPECT_EQ(saved, std::string(c.name) != "folder");
        if (saved) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "player.dat")));
            // The new file is for its owner only, even where the one it replaces was open to
            // everybody.
            EXPECT_EQ((fs::status(folder / "player.dat").permissions() & fs::perms::all),
                      fs::perms::owner_read | fs::perms::owner_write);
            cPlayer again(cString(u"plr010"));
            EXPECT_TRUE(again.LoadProfile());
            EXPECT_EQ(again.displayName, p.displayName);
        }
    }
    EXPECT_EQ(text("secret.txt"), secret) << "a link's target is never touched";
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

// Only the level's own figures go back to zero; the bank belongs to the profile and stays at 9.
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
    // Only the player's own folder goes; the parent that holds the other profiles must remain.
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile")));
}

// No application core here, so the death test's child is a plain fork of one thread.
class PlayerCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempFolder("qm_profile_crash");
        ASSERT_FALSE(root.empty());
        // The macro is shared by the whole process, so TearDown puts the old value back before the
        // folder it points to is removed.
        saved = GetPathMacro(ePathMacro::App);
        SetPathMacro(ePathMacro::App, WinForm(root));
    }
    void TearDown() override {
        // The hook is static too; one left set would run in the saves of later tests.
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
    // The block runs in a child process, which the hook ends just before the new file is renamed
    // over the old one. _Exit skips destructors and exit handlers, much as a kill would. Exit code
    // 7 also proves that the save got as far as the rename, since a save that returned would fail
    // the test.
    EXPECT_EXIT(
        {
            cFileReplacement::SetBeforeRenameHook([](const cPath&) { std::_Exit(7); });
            cPlayer p(cString(u"plr000"));
            p.displayName = cString(u"Annabel");
            p.bank = 999;
            p.SaveProfile();
        },
        ::testing::ExitedWithCode(7), "");
    // Read afresh from disk, since the child's changes never reach this process's memory and the
    // object above would show the old values anyway.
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
