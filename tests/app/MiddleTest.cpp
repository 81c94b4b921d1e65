// The middle layer's profile list and counter file, with a profile class of the test's own that
// records what the middle layer asks of it, over a real application core and a temporary
// "{AppPath}".

#include "app/Middle.h"

#include "app/MessageBoxLink.h"
#include "app/PlayerBase.h"

#include "engine/base/Format.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"

#include "tests/support/GameFixture.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Drives the middle layer through start-up, switching, deletion, window handling and shutdown,
// checking what it asks of its profiles, what it leaves on disk and which window events result.
// The layer's CreatePlayer is overridden to hand back fake profiles, which append "folder:action"
// to the vector behind g_calls, while a recording window function fills the one behind g_events.
// The fixture points both at its own members in SetUp and nulls them in TearDown, so nothing is
// recorded outside a running test. Call lists are compared whole, so an extra call or a changed
// order fails a test too.
std::vector<std::string>* g_calls = nullptr;

// Reports success for each load, save and delete without touching a file, so the folders a test
// sees on disk come from the test or the middle layer and not from here.
class cFakePlayer : public cPlayerBase {
public:
    cFakePlayer(cString folder, cString name) : m_folder(std::move(folder)), m_name(std::move(name)) {}
    bool LoadProfile() override { return Note("load", true); }
    bool SaveProfile() override { return Note("save", true); }
    bool LoadProgressFiles() override { return Note("loadprogress", true); }
    bool SaveProgressFiles() override { return Note("saveprogress", true); }
    bool DeleteProfileFiles() override { return Note("delete", true); }
    const cString& GetDisplayName() const override { return m_name; }
    cString CopyDisplayName() const override { return m_name; }
    const cString& GetFolderName() const override { return m_folder; }

private:
    // Entries carry the folder name, because display names here can be empty or differ only in
    // case. LoadProfile on plr000 adds "plr000:load".
    bool Note(const char* what, bool answer) {
        if (g_calls)
            g_calls->push_back(Narrow(m_folder) + ":" + what);
        return answer;
    }
    cString m_folder;
    cString m_name;
};

// Profiles get display names from a table by folder; a new profile takes the free name.
class cTestMiddle : public cMiddle {
public:
    // An empty folder asks for a new profile, named by TakeFreeProfileName; any other folder is
    // used as given. The result is a raw owning pointer, which a test either hands to AddPlayer or
    // deletes itself.
    cPlayerBase* CreatePlayer(const cString& folder) override {
        const cString name = folder.IsEmpty() ? TakeFreeProfileName() : folder;
        auto it = names.find(Narrow(name));
        // A folder that is not in the table gets an empty display name, as the very first profile
        // does in the first-start test.
        return new cFakePlayer(name, it != names.end() ? cString(Widen(it->second)) : cString());
    }
    // Folder name to display name. Fill it before OnEndLoading, since the name is copied into the
    // fake when that is created and later changes do not reach it.
    std::map<std::string, std::string> names;
};

// Holds just a tag and a result, which the test sets directly to imitate a box that has been
// answered.
class cFakeMessageBox : public cMessageBoxLink {
public:
    void SetImages(const cString&, const cString&) override {}
    void SetText(const cString&, const cString&) override {}
    void SetButtons(const cString&, const cString&) override {}
    void SetTag(const cString& t) override { tag = t; }
    const cString& GetTag() const override { return tag; }
    int32_t GetResult() const override { return result; }
    cString tag;
    // The delete test gets its event with a result of 0 and none with 1, so the default is the
    // answer that deletes nothing.
    int32_t result = 1;
};

// Records every event a window function is sent.
struct Received {
    std::string window;
    int32_t code, wparam, lparam;
};
// Shared by the recording window functions, so events of different windows end up in one list in
// the order they were sent.
std::vector<Received>* g_events = nullptr;
class cRecordingWF : public oxa::cWindowFunction {
public:
    // Records before passing the event on, so an event that the base class sends while handling
    // this one is listed after it. The base's answer is returned unchanged and the window behaves
    // as usual.
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override {
        if (g_events)
            g_events->push_back({Narrow(window->GetName()), code, wparam, lparam});
        return oxa::cWindowFunction::OnEvent(window, code, wparam, lparam);
    }
};

class MiddleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_calls = &calls;
        g_events = &events;
    }
    // The pointers are nulled before the base tears the application down, so windows closing at
    // that point write nothing into the vectors.
    void TearDown() override {
        g_calls = nullptr;
        g_events = nullptr;
        GameFixture::TearDown();
    }
    // A missing file gives an empty vector just as an empty file does; where the difference
    // matters, existence has to be checked separately.
    std::vector<uint8_t> ReadBytes(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The ASSERT leaves only this helper, so after a failed write the calling test carries on with
    // the failure recorded.
    void WriteCounter(int32_t counter, const char16_t* name) {
        cBitStream s;
        cMiddle::WriteCounter(s, counter, cString(name));
        std::filesystem::create_directories(Posix("app/profile"));
        ASSERT_EQ(cDataManager::WriteBinaryFile(&s, P("app/profile/counter.dat")), 0);
    }
    std::vector<std::string> calls;
    std::vector<Received> events;
};

TEST_F(MiddleTest, FirstStartMakesPlr000AndCounterFileAtShutdown) {
    {
        // The inner block destroys the middle layer before the counter file is read below, so
        // whatever its end writes is already on disk.
        cTestMiddle middle;
        // One is no multiple of 1000, so the check below fails if InitApplication leaves the seed
        // alone.
        middle.randomSeed = 1;
        middle.InitApplication();
        // Milliseconds since local midnight at whole-second resolution.
        EXPECT_EQ(middle.randomSeed % 1000, 0u);
        // 23:59:59 is 86399 seconds, which makes 86399000 the largest time of day in whole
        // seconds.
        EXPECT_LE(middle.randomSeed, 86399000u);
        EXPECT_TRUE(std::filesystem::is_directory(Posix("app/conf")));
        EXPECT_TRUE(std::filesystem::is_directory(Posix("app/profile")));
        middle.OnEndLoading();
        ASSERT_EQ(middle.PlayerCount(), 1u);
        EXPECT_EQ(Narrow(middle.PlayerAt(0)->GetFolderName()), "plr000");
        EXPECT_EQ(middle.GetCurrentPlayerBase(), middle.PlayerAt(0));
        // The new profile took number 0, so the counter stands at the next one, 1.
        EXPECT_EQ(middle.GetCounter(), 1);
        EXPECT_TRUE(Logged("Found 0 Player profiles"));
    }
    // Counter 1, then the current player's (empty) name: six bytes.
    EXPECT_EQ(ReadBytes("app/profile/counter.dat"), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(Posix("app/profile/counter.dat.tmp")));
    // No load entry appears: a profile made fresh is not read from disk. At the end its progress
    // is saved before the profile itself.
    EXPECT_EQ(calls, (std::vector<std::string>{"plr000:saveprogress", "plr000:save"}));
}

TEST_F(MiddleTest, NewProfileNeverTakesAnExistingFolder) {
    // counter.dat lost while plr000 and plr001 exist: the counter says 0.
    std::filesystem::create_directories(Posix("app/profile/plr000"));
    std::filesystem::create_directories(Posix("app/profile/plr001"));
    cTestMiddle middle;
    middle.OnEndLoading();
    ASSERT_EQ(middle.PlayerCount(), 2u);
    // Finding existing folders does not move the counter; it stays at the 0 that a missing file
    // gives.
    EXPECT_EQ(middle.GetCounter(), 0);
    cPlayerBase* fresh = middle.CreatePlayer(cString());
    EXPECT_EQ(Narrow(fresh->GetFolderName()), "plr002");
    middle.AddPlayer(fresh, true);
    // Numbers 0 and 1 were passed over as taken and 2 was used, so the counter ends one past it.
    EXPECT_EQ(middle.GetCounter(), 3);
    // A listed profile whose folder is not on disk yet counts as taken too.
    cPlayerBase* next = middle.CreatePlayer(cString());
    EXPECT_EQ(Narrow(next->GetFolderName()), "plr003");
    // This one was never handed to AddPlayer, so the test still owns it.
    delete next;
}

TEST_F(MiddleTest, ACounterAtTheEndOfItsRangeStartsAgainFromZero) {
    std::filesystem::create_directories(Posix("app/profile/plr000"));
    // This is the largest int32_t, and one more would overflow. The counter therefore stays put
    // after plr2147483647 is added, and the next search goes on from 0, passes over the existing
    // plr000 and settles on 1.
    WriteCounter(2147483647, u"");
    cTestMiddle middle;
    middle.OnEndLoading();
    cPlayerBase* last = middle.CreatePlayer(cString());
    EXPECT_EQ(Narrow(last->GetFolderName()), "plr2147483647");
    middle.AddPlayer(last, true);
    EXPECT_EQ(middle.GetCounter(), 2147483647) << "never past the end";
    cPlayerBase* wrapped = middle.CreatePlayer(cString());
    EXPECT_EQ(Narrow(wrapped->GetFolderName()), "plr001") << "plr000 is taken";
    delete wrapped;
}

TEST_F(MiddleTest, CounterFileChoosesCurrentPlayer) {
    std::filesystem::create_directories(Posix("app/profile/plr000"));
    std::filesystem::create_directories(Posix("app/profile/plr001"));
    WriteFileBytes(Posix("app/profile/notes.txt"), std::string("x"));
    const struct {
        bool write;
        const char16_t* remembered;
        const char* current;
    } cases[] = {
        {true, u"BOB", "plr001"},    // case-insensitive
        {true, u"nobody", "plr000"}, // no match: the first
        {false, u"", "plr000"},      // no counter file
    };
    for (const auto& c : cases) {
        // A counter file left by an earlier round would otherwise feed the case that wants none.
        std::filesystem::remove(Posix("app/profile/counter.dat"));
        if (c.write)
            WriteCounter(7, c.remembered);
        cTestMiddle middle;
        middle.names = {{"plr000", "Ann"}, {"plr001", "Bob"}};
        // Drops what the previous round recorded, including anything logged while its middle layer
        // was being destroyed.
        calls.clear();
        middle.OnEndLoading();
        EXPECT_EQ(middle.PlayerCount(), 2u) << "plain files are no profiles";
        EXPECT_EQ(Narrow(middle.GetCurrentPlayerBase()->GetFolderName()), c.current);
        // The counter is taken from the file even when the remembered name matches no profile.
        EXPECT_EQ(middle.GetCounter(), c.write ? 7 : 0);
        // Each profile is loaded, in folder order, but progress files are read only for the one
        // that becomes current.
        EXPECT_EQ(calls, (std::vector<std::string>{"plr000:load", "plr001:load",
                                                   std::string(c.current) + ":loadprogress"}));
    }
}

TEST_F(MiddleTest, ChangeAndDeletePlayer) {
    cTestMiddle middle;
    middle.AddPlayer(new cFakePlayer(cString(u"plr000"), cString(u"Ann")), false);
    middle.AddPlayer(new cFakePlayer(cString(u"plr001"), cString(u"Bob")), false);
    middle.AddPlayer(new cFakePlayer(cString(u"plr002"), cString(u"bob")), false);
    middle.ChangePlayer(cString(u"Ann")); // no current yet: becomes Ann
    ASSERT_EQ(middle.GetCurrentPlayerBase(), middle.PlayerAt(0));
    calls.clear();

    middle.ChangePlayer(cString(u"Ann"));
    EXPECT_TRUE(calls.empty()) << "the current name changes nothing";
    // The check for "already current" minds the case while the lookup does not. "ANN" therefore
    // counts as a change, finds Ann again, and the same profile is saved and then has its progress
    // read back.
    middle.ChangePlayer(cString(u"ANN"));
    EXPECT_EQ(calls, (std::vector<std::string>{"plr000:saveprogress", "plr000:save", "plr000:loadprogress"}))
        << "the old player saves its whole set";
    calls.clear();
    middle.ChangePlayer(cString(u"Zed"));
    EXPECT_TRUE(Logged("Can't find payer 'Zed', leave old player."));
    EXPECT_EQ(middle.GetCurrentPlayerBase(), middle.PlayerAt(0));

    // FindPlayer: first in list order among names equal but for case.
    EXPECT_EQ(middle.FindPlayer(cString(u"BOB")), middle.PlayerAt(1));

    middle.DeletePlayer(cString(u"Ann"));
    // The protection follows the profile found and not the spelling: "aNN" leads to Ann, who is
    // current, and is refused like the exact name.
    middle.DeletePlayer(cString(u"aNN"));
    EXPECT_EQ(middle.PlayerCount(), 3u) << "the current player is never deleted";
    middle.DeletePlayer(cString(u"Nobody"));
    EXPECT_TRUE(Logged("Can't find payer 'Nobody'."));
    // Both Bob and bob match without regard to case; the first in the list goes, and plr002 moves
    // down to index 1.
    middle.DeletePlayer(cString(u"Bob"));
    ASSERT_EQ(middle.PlayerCount(), 2u);
    EXPECT_EQ(Narrow(middle.PlayerAt(1)->GetFolderName()), "plr002");
    EXPECT_EQ(calls.back(), "plr001:delete");
    // An index past the end answers null, so callers can probe without knowing the count.
    EXPECT_EQ(middle.PlayerAt(2), nullptr);
}

TEST_F(MiddleTest, IterationWalksTheListOnce) {
    cTestMiddle middle;
    EXPECT_EQ(middle.NextPlayer(), nullptr) << "at the end before any FirstPlayer";
    EXPECT_EQ(middle.FirstPlayer(), nullptr);
    middle.AddPlayer(new cFakePlayer(cString(u"a"), cString(u"A")), false);
    middle.AddPlayer(new cFakePlayer(cString(u"b"), cString(u"B")), false);
    // Adding players does not start a walk; the position stays at the end until FirstPlayer is
    // called.
    EXPECT_EQ(middle.NextPlayer(), nullptr);
    std::vector<std::string> seen;
    for (cPlayerBase* p = middle.FirstPlayer(); p != nullptr; p = middle.NextPlayer())
        seen.push_back(Narrow(p->GetFolderName()));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(middle.NextPlayer(), nullptr);
}

TEST_F(MiddleTest, CounterFileReadsShortAndLongStreams) {
    // The layout is little-endian: four bytes of counter, two bytes of character count, then two
    // bytes per character. In the third row 3, 0, 0, 0 is 3 and 2, 0 announces two characters,
    // "Ab"; the trailing 9, 9 are ignored. In the second row only two counter bytes exist, and the
    // missing ones count as zero, giving 5.
    const struct {
        std::vector<uint8_t> bytes;
        int32_t counter;
        const char* name;
    } cases[] = {
        {{}, 0, ""},
        {{5, 0}, 5, ""},
        {{3, 0, 0, 0, 2, 0, 'A', 0, 'b', 0, 9, 9}, 3, "Ab"},
        {{3, 0, 0, 0, 0x00, 0x80, 'A', 0}, 3, ""}, // a count of 0x8000 reads as empty
    };
    for (const auto& c : cases) {
        cBitStream s;
        s.SetData(c.bytes.data(), c.bytes.size());
        // The odd starting values show that both outputs are written even when the stream is
        // empty.
        int32_t counter = -1;
        cString name(u"x");
        cMiddle::ReadCounter(s, counter, name);
        EXPECT_EQ(counter, c.counter);
        EXPECT_EQ(Narrow(name), c.name);
    }
}

TEST_F(MiddleTest, CounterFileFaultsAreNamedAndMended) {
    // A faulty file still yields usable values. Three bytes 2, 0, 0 give 2, though an empty name
    // needs 4 + 2 = 6 bytes. 0xFB, 0xFF, 0xFF, 0xFF is -5 in two's complement and is mended to 0.
    // The name of 21 letters loses its last one, "u", to fit the limit of 20.
    const struct {
        std::vector<uint8_t> bytes;
        int32_t counter;
        const char* name;
        const char* fault; // empty: a sound counter file
    } cases[] = {
        {{2, 0, 0, 0, 1, 0, 'A', 0}, 2, "A", ""},
        {{2, 0, 0}, 2, "", "3 bytes, where a counter with that name has 6"},
        {{0xFB, 0xFF, 0xFF, 0xFF, 0, 0}, 0, "", "a profile counter of -5"},
        {{4,   0, 0,   0, 21,  0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 'f', 0, 'g', 0, 'h', 0, 'i', 0,
          'j', 0, 'k', 0, 'l', 0, 'm', 0, 'n', 0, 'o', 0, 'p', 0, 'q', 0, 'r', 0, 's', 0, 't', 0, 'u', 0},
         4,
         "abcdefghijklmnopqrst",
         "a name of 21 characters, more than 20"},
    };
    for (const auto& c : cases) {
        cBitStream s;
        s.SetData(c.bytes.data(), c.bytes.size());
        int32_t counter = -1;
        cString name;
        // Starts non-empty so that a sound read has to clear it; an untouched "x" would fail the
        // comparison.
        cString fault(u"x");
        EXPECT_EQ(cMiddle::ReadCounter(s, counter, name, &fault), c.fault[0] == '\0');
        EXPECT_EQ(counter, c.counter);
        EXPECT_EQ(Narrow(name), c.name);
        EXPECT_EQ(Narrow(fault), c.fault);
    }
}

TEST_F(MiddleTest, ProfileFolderNamesAreThoseOfTheCounter) {
    // Numbers are padded to three digits and larger ones carry no leading zero, so each number has
    // exactly one folder name. The last entry is the largest int32_t, the top of the counter's
    // range.
    for (const char* name : {"plr000", "plr007", "plr999", "plr1000", "plr2147483647"})
        EXPECT_TRUE(cMiddle::IsProfileFolderName(cString(Widen(name)))) << name;
    // Refused are too few digits, surplus padding such as plr0100, a sign, another case, anything
    // before or after the name, and 2147483648, which is one above the counter's range.
    for (const char* name : {"", "plr", "plr00", "plr0000", "plr0100", "plr-01", "plr00a", "PLR000",
                             "plr000 ", "counter.dat", "plr2147483648", "xplr000"})
        EXPECT_FALSE(cMiddle::IsProfileFolderName(cString(Widen(name)))) << name;
}

// What "{AppPath}/profile/" may hold besides profiles: only plr%03i folders become profiles
// (each closed to others), a link is not followed, and a counter file that is not a file or is
// damaged is said and taken as missing or mended, the damaged one kept aside.
TEST_F(MiddleTest, OnlyProfileFoldersCountAndBadCounterFilesAreSetAside) {
    namespace fs = std::filesystem;
    // Each make function puts something in the place of counter.dat. An empty logged text means
    // that the file must not be mentioned at all.
    const struct {
        const char* name;
        std::function<void(const fs::path& counter)> make;
        int32_t counter;
        const char* logged;
        bool movedAside;
    } cases[] = {
        {"sound",
         [](const fs::path& f) {
             WriteFileBytes(f, std::vector<uint8_t>{3, 0, 0, 0, 0, 0});
         },
         3, "", false},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inner"); }, 0,
         "counter.dat not read: it is a folder", false},
        {"empty", [](const fs::path& f) { WriteFileBytes(f, std::string()); }, 0,
         "counter.dat is damaged (it is empty); moved aside to ", true},
        {"negative",
         [](const fs::path& f) {
             WriteFileBytes(f, std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
         },
         0, "counter.dat is damaged (a profile counter of -1); moved aside to ", true},
        {"cut",
         [](const fs::path& f) {
             // The length says 4 characters but one is there: 4 + 2 + 4 * 2 = 14 bytes wanted, 8
             // present. The counter itself is whole, so 9 is kept although the file is moved
             // aside.
             WriteFileBytes(f, std::vector<uint8_t>{9, 0, 0, 0, 4, 0, 'A', 0});
         },
         9, "counter.dat is damaged (8 bytes, where a counter with that name has 14)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is rebuilt for each case, because a folder in the counter file's place or a
        // copy already set aside would carry over.
        fs::remove_all(Posix("app/profile"));
        fs::remove_all(Posix("outside"));
        // Only plr000 has a valid form: plr01 has too few digits and plr0001 a zero too many.
        for (const char* folder : {"plr000", "plr01", "notes", "plr0001"})
            fs::create_directories(Posix("app/profile/") + folder);
        fs::create_directories(Posix("outside"));
        // The name plr001 is valid and the target is a real folder, so being a link is the only
        // reason left for passing it over.
        fs::create_directory_symlink(Posix("outside"), Posix("app/profile/plr001"));
        // Opened to everyone first, so that the 0700 found later must come from OnEndLoading.
        chmod(Posix("app/profile/plr000").c_str(), 0777);
        c.make(Posix("app/profile/counter.dat"));
        // Taken before loading, since a damaged file is moved; afterwards the copy set aside must
        // match it byte for byte.
        std::vector<uint8_t> before;
        if (fs::is_regular_file(Posix("app/profile/counter.dat")))
            before = ReadBytes("app/profile/counter.dat");
        // Lines logged by the previous case could otherwise satisfy this one's checks.
        ForgetLines();
        calls.clear();
        cTestMiddle middle;
        middle.OnEndLoading();
        EXPECT_TRUE(Logged("Found 1 Player profiles"));
        EXPECT_EQ(calls, (std::vector<std::string>{"plr000:load", "plr000:loadprogress"}));
        EXPECT_TRUE(Logged("plr001 not read: it is a symbolic link, which is not followed"));
        struct stat st {};
        ASSERT_EQ(stat(Posix("app/profile/plr000").c_str(), &st), 0);
        // st_mode also holds the file type, so the mask keeps just the permission bits.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(middle.GetCounter(), c.counter);
        if (c.logged[0] != '\0') {
            EXPECT_TRUE(Logged(c.logged));
        } else {
            EXPECT_FALSE(Logged("counter.dat"));
        }
        EXPECT_EQ(fs::exists(Posix("app/profile/counter.dat.damaged")), c.movedAside);
        if (c.movedAside) {
            EXPECT_EQ(ReadBytes("app/profile/counter.dat.damaged"), before);
        }
    }
}

TEST_F(MiddleTest, ShowWindowClosingRules) {
    cTestMiddle middle;
    cGUI& gui = *game->gui;
    // dump is opened in each round but is never among the closed windows, while dumpster is, so
    // the exception goes by the whole name and not by its beginning.
    for (const char16_t* name :
         {u"main", u"options", u"level", u"dump", u"dumpster", u"profile_add", u"profile_select"})
        gui.AddWindow(cString(name), std::make_unique<cRecordingWF>());
    // Showing main or escape closes main as well as the others, profile_select closes only
    // profile_add, and level closes nothing. The closed windows are expected in order of name, not
    // in the order they were added.
    const struct {
        const char16_t* show;
        std::vector<std::string> closed;
    } cases[] = {
        {u"main", {"dumpster", "level", "main", "options", "profile_add"}},
        {u"escape", {"dumpster", "level", "main", "options", "profile_add"}},
        {u"profile_select", {"profile_add"}},
        {u"level", {}},
    };
    for (const auto& c : cases) {
        // The previous round closed some of these, so they are opened again; the events this
        // causes are cleared before the call under test.
        for (const char16_t* name : {u"main", u"options", u"level", u"dump", u"dumpster", u"profile_add"})
            gui.ShowWindow(cString(name));
        events.clear();
        EXPECT_EQ(middle.ShowWindow(cString(c.show), 7), 1);
        std::vector<std::string> closed;
        for (const Received& e : events)
            if (e.code == evClose)
                closed.push_back(e.window);
        // profile_add is closed through the GUI's close request, the others directly.
        EXPECT_EQ(closed, c.closed) << Narrow(cString(c.show));
        EXPECT_EQ(middle.GetWindowMode(), 7);
    }
}

TEST_F(MiddleTest, ClosedMessageBoxWithDeleteTag) {
    cTestMiddle middle;
    cFakeMessageBox box;
    middle.messageBox = &box;
    // The only window here with a recording function, so whatever is in the event list was sent to
    // it.
    game->gui->AddWindow(cString(u"profile_select"), std::make_unique<cRecordingWF>());
    // An event goes out only for result 0 with a tag whose key is exactly "delete"; "deleted" does
    // not count. The index is the number after the equals sign: "  -2x" gives -2, as leading
    // blanks are skipped and reading stops at the x, and a tag without a number gives 0.
    const struct {
        const char16_t* tag;
        int32_t result;
        bool sent;
        int32_t index;
    } cases[] = {
        {u"delete=3", 0, true, 3},   {u"delete=  -2x", 0, true, -2}, {u"delete=3", 1, false, 0},
        {u"exit_game", 0, false, 0}, {u"delete", 0, true, 0},        {u"deleted=1", 0, false, 0},
    };
    for (const auto& c : cases) {
        box.tag = cString(c.tag);
        box.result = c.result;
        events.clear();
        middle.OnWindowClosed(cString(u"messagebox"));
        // The tag and result are still set at this point, so a second event here would show that
        // the closing of another window is mistaken for the box's.
        middle.OnWindowClosed(cString(u"profile_select"));
        if (c.sent) {
            ASSERT_EQ(events.size(), 1u) << Narrow(box.tag);
            EXPECT_EQ(events[0].code, 0x9001);
            EXPECT_EQ(events[0].wparam, c.index);
        } else {
            EXPECT_TRUE(events.empty()) << Narrow(box.tag);
        }
    }
}

} // namespace
