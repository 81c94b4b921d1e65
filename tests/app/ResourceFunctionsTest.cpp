// The resource-script functions through a real Lua state, on files in a temporary folder: what
// they queue, what they answer, and the textures the queued items load.

#include "app/ResourceFunctions.h"
#include "app/LoadQueue.h"
#include "app/TextureInfo.h"

#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include "tests/support/ImageFixtures.h"
#include "tests/support/LoggedFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Calls the resource functions the way a script does and follows each call from its answer through
// the load queue to the texture and atlas registries. Put writes a file, Q turns its path into a
// Lua literal, Eval runs the call and fetches its number, and LoadAll works the queue off. Loading
// has two stages: loadTextures only checks and queues, and images reach the registry when the
// queue is stepped. Registry, script state and current queue are global, so SetUp prepares them
// and TearDown undoes that for each test.
class ResourceFunctionsTest : public LoggedFolderTest {
protected:
    ResourceFunctionsTest() : LoggedFolderTest("qm_resfn") {}
    void SetUp() override {
        LoggedFolderTest::SetUp();
        // A title left by an earlier test would keep a new file of that title from loading, since
        // the first one wins.
        GetTextureRegistry().clear();
        // The functions are registered with the script state, so that has to exist first.
        ASSERT_TRUE(CreateScript());
        ASSERT_TRUE(RegisterResourceFunctions());
        cLoadQueue::SetCurrent(&queue);
    }
    void TearDown() override {
        // The queue is a member of the fixture; the global pointer is dropped so that it does not
        // outlive it.
        cLoadQueue::SetCurrent(nullptr);
        DestroyScript();
        GetTextureRegistry().clear();
        LoggedFolderTest::TearDown();
    }
    void Put(const std::string& rel, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
        ASSERT_TRUE(WriteFileBytes(root + "/" + rel, bytes));
    }
    // Runs a Lua expression and answers its number.
    double Eval(const std::string& expr) {
        const std::string lua = "result = " + expr;
        EXPECT_EQ(RunScriptBuffer(cString::FromUtf8(lua)), 0) << lua;
        // Running a script answers only an error code, so the value travels through a global. The
        // fallback of -99 matches none of the expected answers, so a missing number cannot pass
        // for one.
        return GetGlobalNumber("result", -99.0f);
    }
    // A Lua string literal naming root/rel in the engine's form.
    std::string Q(const std::string& rel) const {
        // A backslash starts an escape in a Lua string, so each one in the path is doubled and Lua
        // reads the pair as one.
        std::string s = WinPath(root + "/" + rel), out = "'";
        for (char c : s)
            out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out + "'";
    }
    void LoadAll() {
        // Step answers true once nothing is left, so the loop needs no body. After a full run
        // GetQueued is back at 0.
        queue.Restart(nullptr, nullptr);
        while (!queue.Step()) {
        }
    }

    cLoadQueue queue;
};

TEST_F(ResourceFunctionsTest, LoadTexturesQueuesImagesOnlyAndLoadsMaskAndScript) {
    Put("tex/a.png", MakePng(2, 1, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}));
    // A one-channel picture of the same size as a.png; its values 0 and 255 become the alpha of
    // the two pixels.
    Put("tex/a.alpha", MakeJpeg(2, 1, 1, {0, 255}));
    ASSERT_TRUE(WriteUtf16Script(root + "/tex/a.lua", "ranScript = 1\n"));
    // None of the next three is queued: b.txt is no image, the check for the extension minds the
    // case of c.PNG, and subfolders are not entered. That leaves a.png as the one item.
    Put("tex/b.txt", {1, 2, 3});
    Put("tex/c.PNG", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));
    Put("tex/sub/d.png", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));

    EXPECT_EQ(Eval("loadTextures(" + Q("tex") + ")"), 0);
    EXPECT_EQ(queue.GetQueued(), 1);
    EXPECT_TRUE(GetTextureRegistry().empty()); // nothing loads before the queue runs
    LoadAll();
    const TextureHandle a = GetTextureRegistry()[cString(u"a")];
    ASSERT_TRUE(a && a->GetPendingImage());
    const uint8_t* px = a->GetPendingImage()->GetLevel(0);
    // A pixel takes four bytes, which puts the alpha values at 3 and 7. JPEG is lossy, hence the
    // tolerance of 2.
    EXPECT_NEAR(px[3], 0, 2); // the mask's alpha
    EXPECT_NEAR(px[7], 255, 2);
    // The script beside the image ran as part of loading it.
    EXPECT_EQ(GetGlobalNumber("ranScript", 0), 1.0f);

    EXPECT_EQ(Eval("loadTextures(" + Q("tex/a.png") + ")"), 1); // a file is no folder
    EXPECT_EQ(Eval("loadTextures(" + Q("missing") + ")"), 1);
    EXPECT_EQ(Eval("loadTextures(42)"), 1);
    EXPECT_EQ(queue.GetQueued(), 0);
}

TEST_F(ResourceFunctionsTest, FirstTextureOfATitleWinsAcrossFolders) {
    // Two by two pixels of three bytes are 12 bytes, four by four are 48. The differing widths
    // tell later which file was loaded.
    Put("one/t.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    Put("two/t.png", MakePng(4, 4, PNG_COLOR_TYPE_RGB, Bytes(48, 9)));
    Eval("loadTextures(" + Q("one") + ") + loadTextures(" + Q("two") + ")");
    // Both files are queued, because the clash over the title is settled only when the items load.
    EXPECT_EQ(queue.GetQueued(), 2);
    LoadAll();
    EXPECT_EQ(GetTextureRegistry()[cString(u"t")]->GetWidth(), 2);
}

TEST_F(ResourceFunctionsTest, UpdateTexturesSwapsTheImageOfHeldHandles) {
    Put("t.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    Put("new/t.png", MakePng(4, 4, PNG_COLOR_TYPE_RGB, Bytes(48, 9)));
    // Names the root folder itself. As subfolders are not entered, new/t.png stays out and the 2
    // by 2 image is loaded.
    Eval("loadTextures(" + Q("") + ")");
    LoadAll();
    const TextureHandle held = GetTextureRegistry()[cString(u"t")];
    ASSERT_TRUE(held);
    // Takes effect at once, without the queue. The held handle stays the same object and shows the
    // new size, so its holders need not look the name up again.
    EXPECT_EQ(Eval("updateTextures(" + Q("new") + ")"), 0);
    EXPECT_EQ(held->GetWidth(), 4);
    EXPECT_EQ(GetTextureRegistry()[cString(u"t")], held);
    EXPECT_EQ(Eval("updateTextures(" + Q("new/t.png") + ")"), 1);
}

TEST_F(ResourceFunctionsTest, SoundFunctionsCheckFoldersAndExtensions) {
    Put("snd/a.ogg", {1});
    Put("snd/b.OGG", {1});
    Put("snd/c.wav", {1});
    Put("snd/sub/d.ogg", {1});
    // An answer of 1 means refused, but loadStream answers 0 even for a file it skips, so only the
    // queue count tells. In the first row a.ogg alone is queued: b.OGG fails on case, c.wav on its
    // extension, and sub is not entered.
    struct Case {
        std::string call;
        double answer;
        int queued; // items added
    } cases[] = {
        {"loadSounds(" + Q("snd") + ")", 0, 1},
        {"loadSounds(" + Q("snd/a.ogg") + ")", 1, 0},
        {"loadSound(" + Q("snd/a.ogg") + ", 3)", 0, 1},
        {"loadSound(" + Q("snd/missing.ogg") + ", 3)", 0, 1}, // existence is checked on load
        {"loadSound(" + Q("snd/b.OGG") + ", 3)", 1, 0},
        {"loadSound(" + Q("snd/sub") + ", 3)", 1, 0},
        {"loadStream(" + Q("snd/a.ogg") + ")", 0, 1},
        {"loadStream(" + Q("snd/missing.ogg") + ")", 0, 0},
        {"loadStream(" + Q("snd/c.wav") + ")", 0, 0},
        {"excludeFromCompression('a')", 0, 0},
    };
    for (const Case& c : cases) {
        // The queue is not run between the cases and keeps growing, so each is judged by the
        // difference.
        const int before = queue.GetQueued();
        EXPECT_EQ(Eval(c.call), c.answer) << c.call;
        EXPECT_EQ(queue.GetQueued() - before, c.queued) << c.call;
    }
}

// Nothing is skipped without a word: a stream that is not there or not ogg, and a texture item
// whose name is taken (by an earlier file of the title, or by a lookup before it loaded), each
// say so once with the file's path.
TEST_F(ResourceFunctionsTest, SkippedFilesWarnWithTheirPath) {
    Put("snd/c.wav", {1});
    Put("one/t.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    Put("two/t.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    Put("three/early.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    // Drops earlier lines, so that the count below covers just the skipped files.
    lines.clear();
    EXPECT_EQ(Eval("loadStream(" + Q("snd/music0.ogg") + ")"), 0);
    EXPECT_EQ(Eval("loadStream(" + Q("snd/c.wav") + ")"), 0);
    // The failed lookup takes the name "early", and the file queued under it later is skipped for
    // that reason.
    EXPECT_FALSE(FindTexture(u"early")); // asked for before the queue reaches its file
    Eval("loadTextures(" + Q("one") + ") + loadTextures(" + Q("two") + ") + loadTextures(" + Q("three") +
         ")");
    LoadAll();
    EXPECT_FALSE(GetTextureRegistry()[cString(u"early")]);

    const auto path = [&](const std::string& rel) { return WinPath(root + "/" + rel); };
    // In order of time: the stream calls and the lookup speak at once, the two texture items only
    // while LoadAll runs them.
    const std::vector<std::string> expected = {
        "loadStream^6: ^5File " + path("snd/music0.ogg") + " not found",
        "loadStream^6: ^5" + path("snd/c.wav") + " is not an ogg file",
        "cTexture^6: ^5FindTexture 'early'. Texture not loaded.",
        "cLoadTexture^6: ^5Load: " + path("two/t.png") + " skipped: a texture named 't' is already loaded",
        "cLoadTexture^6: ^5Load: " + path("three/early.png") +
            " skipped: the name 'early' was looked up before it was loaded",
    };
    // Equal sizes show that nothing was said twice, and they keep the loop below within both
    // lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i] << "\nwanted: " << expected[i];
}

TEST_F(ResourceFunctionsTest, WithoutLoadingSceneTheScriptSeesTheFailure) {
    Put("tex/a.png", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));
    Put("snd/a.ogg", {1});
    // Removes the queue that SetUp installed. The object still exists, so its count can show at
    // the end that nothing was added.
    cLoadQueue::SetCurrent(nullptr);
    EXPECT_EQ(Eval("loadTextures(" + Q("tex") + ")"), 1);
    EXPECT_EQ(Eval("loadSound(" + Q("snd/a.ogg") + ", 1)"), 1);
    // Here even loadStream answers 1, though it gives 0 for a file it skips.
    EXPECT_EQ(Eval("loadStream(" + Q("snd/a.ogg") + ")"), 1);
    EXPECT_EQ(queue.GetQueued(), 0);
}

TEST_F(ResourceFunctionsTest, AtlasFunctionsFillTheRegistriesAndCheckTheirHandles) {
    CreateNamedTexture(cString(u"sheet"), cImage(1, 7, 256, 128));
    ASSERT_EQ(RunScriptBuffer(cString(
                  u"a = createTextureInfo('sheet')\n"
                  "i0 = addTextureInfoNode5i(a, 'px', {x = 64, y = 0, w = 64.9, h = 32}, 1, 1, 12)\n"
                  "i1 = addTextureInfoNode4f(a, 'grid', {x = 0, y = 0, w = 1, h = 0.5}, 4, 2)\n"
                  "i2 = addTextureInfoNode3(a, 'whole', 0, -3)\n"
                  "setTextureNodeCount(a, 'grid', -5)\n"
                  "setTextureNodeCount(a, 'whole', 3)\n"
                  "e = createTextureInfoEx('walk')\n"
                  "r0 = addTextureInfoExNodes(e, 'sheet', {{dx = 1, u = 0.5, w = 8}, 7, {h = 2}}, 10)\n"
                  "r1 = addTextureInfoExNodes(5, 'sheet', {}, 10)\n"
                  "r2 = addTextureInfoExNodes(a, 'sheet', {{dx = 2}}, 10)\n"
                  "i4 = addTextureInfoNode2f(e, 'ex', {})\n"
                  "stale = a; a = createTextureInfo('sheet')\n"
                  "i3 = addTextureInfoNode2f(stale, 'gone', {})\n")),
              0);
    // Adding a node answers its index in the atlas, counted from 0, or -1 on failure;
    // addTextureInfoExNodes answers 0 or 1 instead.
    EXPECT_EQ(GetGlobalNumber("i0", -9), 0.0f);
    EXPECT_EQ(GetGlobalNumber("i1", -9), 1.0f);
    EXPECT_EQ(GetGlobalNumber("i2", -9), 2.0f);
    EXPECT_EQ(GetGlobalNumber("i3", -9), -1.0f); // a released atlas is no handle
    EXPECT_EQ(GetGlobalNumber("r0", -9), 0.0f);
    EXPECT_EQ(GetGlobalNumber("r1", -9), 1.0f);
    // A handle of the other kind is no handle either: each kind is looked up in its own set.
    EXPECT_EQ(GetGlobalNumber("r2", -9), 1.0f);
    EXPECT_EQ(GetGlobalNumber("i4", -9), -1.0f);

    // The replaced atlas is empty; the lookups still see the old frames through held records.
    EXPECT_EQ(GetSpriteCount(cString(u"sheet")), 0);
    const SpriteInfo walk = GetSpriteInfoEx(cString(u"walk"));
    // The list holds a table, the number 7 and another table, and the number still takes up a
    // frame. Fields not given read as 0: the first entry sets only dx, u and w, the last only h,
    // so its size is {0, 2}.
    ASSERT_EQ(walk.frameCount, 3);
    EXPECT_EQ(*walk.Frame(0), (FrameRect{0.5f, 0, 0, 0}));
    EXPECT_EQ(*walk.Offset(0), (FrameOffset{1, 0}));
    EXPECT_EQ(*walk.Size(2), (FrameSize{0, 2}));
    EXPECT_EQ(walk.fps, 10.0f);
}

TEST_F(ResourceFunctionsTest, AtlasAreasAsTheScriptGaveThem) {
    CreateNamedTexture(cString(u"sheet"), cImage(1, 7, 256, 128));
    ASSERT_EQ(
        RunScriptBuffer(cString(u"a = createTextureInfo('sheet')\n"
                                "addTextureInfoNode5i(a, 'px', {x = 64, y = 0, w = 64.9, h = 32}, 1, 1, 12)\n"
                                "addTextureInfoNode4f(a, 'grid', {x = 0, y = 0, w = 1, h = 0.5}, 4, 2)\n"
                                "addTextureInfoNode3(a, 'whole', 0, -3)\n"
                                "setTextureNodeCount(a, 'grid', -5)\n"
                                "setTextureNodeCount(a, 'whole', 3)\n")),
        0);
    const SpriteInfo px = GetSpriteInfo(cString(u"sheet"), cString(u"px"));
    ASSERT_EQ(px.frameCount, 1);
    // Areas given in texels are divided by the sheet's 256 by 128: 64 / 256 and 32 / 128 are both
    // 0.25. Without truncation the width would be 64.9 / 256, about 0.2535, and the comparison
    // would fail.
    EXPECT_EQ(*px.Frame(0), (FrameRect{0.25f, 0, 0.25f, 0.25f})); // 64.9 texels truncated to 64
    EXPECT_EQ(px.fps, 12.0f);
    EXPECT_EQ(GetSpriteInfo(cString(u"sheet"), cString(u"grid")).frameCount, 0); // negative: none
    const SpriteInfo whole = GetSpriteInfo(cString(u"sheet"), cString(u"whole"));
    // Raising the count to 3 does not repeat the area: frame 0 covers the whole texture, while
    // frame 2 is all zeros.
    ASSERT_EQ(whole.frameCount, 3);
    EXPECT_EQ(*whole.Frame(0), (FrameRect{0, 0, 1, 1}));
    EXPECT_EQ(*whole.Frame(2), (FrameRect{0, 0, 0, 0}));
}

} // namespace
