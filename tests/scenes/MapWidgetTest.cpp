// The map of levels: the scene file read and written byte-exact, the first level opened, medals
// raised and levels opened as a won level does, the selection by click through the layers, the
// hover with its hint and sound, and the medals kept in a profile's "map.dat".

#include "scenes/MapWidget.h"

#include "world/Point.h"

#include "app/Middle.h"
#include "app/TextureInfo.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/gui/GuiDraw.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "engine/render/Texture.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "game/Player.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Filled by the playSample hook that SetUp installs. It is a global because that hook captures
// nothing, and SetUp empties it so that one test's sounds do not reach the next.
std::vector<std::string> g_samples;

// Logs the hint calls as text in the order they come, so a test can check both how many there were
// and that a hide precedes the next show.
class RecordingHint : public cHintGDWF {
public:
    void Show(const cString& text, cObject* object, bool isLong) override {
        calls.push_back("show " + Narrow(text.Text()) + (isLong ? " long" : ""));
        shown = object;
    }
    void Hide() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
    cObject* shown = nullptr;
};

// Takes the pointer anywhere the whole design space, over every point.
class Cover : public cObject {
public:
    explicit Cover(cObjectHost* host) : cObject(host) {}
    bool HitTest(const vec2&) const override { return true; }
};

// Replaces the real pointer with a settable position. It starts at (-100, -100), off every point
// the tests place, so nothing is hovered until a test moves it.
class TestMap : public cMapWidget {
public:
    vec2 pointer{-100.0f, -100.0f};
    // Builds the object with this scene as its host and hands it over through AdoptObject before
    // giving it a layer; the caller must not delete it.
    template <typename T> T* Adopt(int layer) {
        T* o = new T(this);
        AdoptObject(o);
        o->SetLayer(layer);
        return o;
    }

    void OnEditorCommand(int command, const cString& name, int index) override {
        commands.push_back(std::to_string(command) + " " + Narrow(name.Text()) + " " + std::to_string(index));
    }
    std::vector<std::string> commands;

protected:
    vec2 PointerPos() const override { return pointer; }
};

class Map : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = new cGarden;
        map = new TestMap; // the application core owns the scene
        map->SetHintWindowFunction(&hint);
        CreateNamedTexture(cString(u"maptex"), cImage(1, kImageRgba32, 64, 64));
        // Four looks for the medal values 1 to 4, then the same four with an "h" for the hovered
        // point. There is none for medal 0, which is why a locked point cannot be hit.
        for (const char16_t* area : {u"map03_start", u"map03_bronze", u"map03_silver", u"map03_gold",
                                     u"map03_starth", u"map03_bronzeh", u"map03_silverh", u"map03_goldh"})
            CreateTextureInfoEx(cString(area))
                ->SetFrames(cString(u"maptex"), {{10, 10, 0, 0, 0.3f, 0.3f, 20, 20}}, 0);
        g_samples.clear();
        gui::Host().playSample = [](const cString& name) { g_samples.push_back(Narrow(name.Text())); };
    }
    void TearDown() override {
        // The hook is global and would outlive the fixture, so it goes first. The scene is emptied
        // while the garden and the hint still exist, because Clear may call Hide on the hint.
        gui::Host().playSample = nullptr;
        map->Clear();
        delete garden;
        GameFixture::TearDown();
    }
    // Points of the levels, 40 units apart on layer 5, in the order given.
    std::vector<cPoint*> AddPoints(const std::vector<uint32_t>& levels, int layer = 5) {
        // The x position comes from the number of points made in this call: 50, 90, 130 and so on.
        // A second call starts at 50 again, so its points lie on top of the first call's.
        std::vector<cPoint*> out;
        for (uint32_t level : levels) {
            auto* p = static_cast<cPoint*>(map->CreateObject(OBJ_POINT));
            // CreateObject is not relied on for an id: the point takes the map's next one and the
            // counter is moved on by hand, which keeps ids unique across calls.
            p->SetId(static_cast<uint32_t>(map->GetNextObjectId()));
            map->SetNextObjectId(map->GetNextObjectId() + 1);
            p->SetPosXY(50.0f + 40.0f * static_cast<float>(out.size()), 300.0f);
            p->SetLayer(layer);
            p->SetKind(cString(u"point"));
            p->levelIndex = level;
            out.push_back(p);
        }
        return out;
    }
    std::vector<cPoint*> Fifty() {
        std::vector<uint32_t> levels;
        for (uint32_t i = 0; i < 50; ++i)
            levels.push_back(i);
        return AddPoints(levels);
    }
    std::string MapFile() const { return Posix("data/level/map.lvx"); }
    std::string FileBytes(const std::string& path) const {
        // A file that is missing or cannot be opened gives an empty string, not an error, so the
        // callers check the size or the content.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteMapFile(const cBitStream& s) {
        // An ofstream does not create folders, so without this the write would fail silently.
        std::filesystem::create_directories(Posix("data/level"));
        std::ofstream(MapFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(s.Data()), static_cast<std::streamsize>(s.SizeBytes()));
    }
    // Lists the medals in layer order. The cast is unchecked, so layer 5 may hold nothing but
    // points when this or Selected is called.
    std::vector<int> Medals() const {
        std::vector<int> out;
        for (const cObject* o : map->GetLayer(5))
            out.push_back(static_cast<const cPoint*>(o)->medal);
        return out;
    }
    std::vector<bool> Selected() const {
        std::vector<bool> out;
        for (const cObject* o : map->GetLayer(5))
            out.push_back(static_cast<const cPoint*>(o)->selected);
        return out;
    }
    // Neither the index nor the type is checked; assert the layer's size first.
    cPoint* PointAt(int layer, size_t i) const { return static_cast<cPoint*>(map->GetLayer(layer)[i]); }

    cGarden* garden = nullptr;
    TestMap* map = nullptr;
    RecordingHint hint;
};

TEST_F(Map, SceneFileRoundTripOpensOnlyTheFirstLevel) {
    Fifty();
    // This becomes the second number of the file's header, the byte 0x33 below, and must come back
    // from the load.
    map->SetNextObjectId(51);
    std::filesystem::create_directories(Posix("data/level"));
    map->SaveLevel();
    const std::string first = FileBytes(MapFile());
    // A header of two 4-byte numbers, then 45 bytes a point: 4 for the type, 27 of common fields,
    // 10 for the five two-byte letters of "point" and 4 for the level index. In all 8 + 50 x 45 =
    // 2258.
    ASSERT_EQ(first.size(), 8u + 50u * (4u + 27u + 10u + 4u));
    // The length is given because the text holds zero bytes and would otherwise end after the
    // first character.
    EXPECT_EQ(first.substr(0, 8), std::string("\x02\0\0\0\x33\0\0\0", 8));

    ASSERT_TRUE(map->LoadLevel());
    // Still 50 and not 100: the load replaces the points already in the scene.
    ASSERT_EQ(map->GetLayer(5).size(), 50u);
    EXPECT_EQ(map->GetNextObjectId(), 51);
    std::vector<int> medals(50, 0);
    medals[0] = 1;
    EXPECT_EQ(Medals(), medals);
    EXPECT_EQ(map->GetSelectedLevel(), 0);
    EXPECT_TRUE(PointAt(5, 0)->selected);
    EXPECT_EQ(PointAt(5, 49)->levelIndex, 49u);
    map->SaveLevel();
    EXPECT_EQ(FileBytes(MapFile()), first) << "the file carries no medals";
}

TEST_F(Map, VersionIsPassedOnAndBadRecordsStopTheRead) {
    // Version 1 records have no editor flags: the points read right only if the version reaches them.
    cBitStream s;
    s.WriteInt(1);
    s.WriteInt(9);
    for (uint32_t level : {0u, 7u}) {
        s.WriteInt(OBJ_POINT);
        s.WriteInt(static_cast<int32_t>(level + 1)); // id
        // Integer zeros serve for the three floats, as 0.0f has the same four bytes.
        for (int i = 0; i < 3; ++i)
            s.WriteInt(0); // x, y, angle
        s.WriteByte(0);
        s.WriteInt(5);
        s.WriteString(cString(u"p"));
        s.WriteInt(static_cast<int32_t>(level));
    }
    // The read must end here. The point type after it has no body, so going on would show up as a
    // third point or as a different fault.
    s.WriteInt(0x6); // no class
    s.WriteInt(OBJ_POINT);
    WriteMapFile(s);
    ASSERT_TRUE(map->LoadLevel());
    ASSERT_EQ(map->GetLayer(5).size(), 2u);
    EXPECT_EQ(PointAt(5, 1)->levelIndex, 7u);
    EXPECT_EQ(PointAt(5, 0)->medal, 1);
    EXPECT_TRUE(Logged("Invalid object type: 6")) << ::testing::PrintToString(NewLines());
}

TEST_F(Map, MissingFileLeavesTheSceneEmpty) {
    AddPoints({0, 1});
    // No map file was written, so the load fails, but the two points are gone all the same.
    EXPECT_FALSE(map->LoadLevel());
    for (int layer = 0; layer < kObjectLayers; ++layer)
        EXPECT_TRUE(map->GetLayer(layer).empty());
    map->NewLevel();
    EXPECT_EQ(map->GetNextObjectId(), 1);
    // With no point selected the answer is 0, the same as when level 0 is selected.
    EXPECT_EQ(map->GetSelectedLevel(), 0);
}

TEST_F(Map, WinningLevelFiveWithSilver) {
    std::vector<cPoint*> p = Fifty();
    // Medals run 0 locked, 1 open, 2 bronze, 3 silver, 4 gold. Level 5 is open and about to be
    // won, and everything after it is locked.
    const int before[] = {4, 2, 3, 4, 1, 1};
    for (int i = 0; i < 6; ++i)
        p[i]->medal = before[i];
    p[5]->selected = true;
    map->RaiseMedal(5, 3);
    map->UnlockLevels(6);
    std::vector<int> medals(50, 0);
    // Level 5 goes from 1 to 3 and level 6 from 0 to 1. Opening levels up to 6 leaves the medals
    // already there alone, and level 7 onwards stays locked.
    const int after[] = {4, 2, 3, 4, 1, 3, 1};
    for (int i = 0; i < 7; ++i)
        medals[i] = after[i];
    EXPECT_EQ(Medals(), medals);
    std::vector<bool> selected(50, false);
    selected[6] = true;
    EXPECT_EQ(Selected(), selected);
    EXPECT_EQ(map->GetSelectedLevel(), 6);

    // Gold is kept; a locked point takes the medal at once.
    map->RaiseMedal(3, 2);
    EXPECT_EQ(p[3]->medal, 4);
    map->RaiseMedal(20, 2);
    EXPECT_EQ(p[20]->medal, 2);
    // Levels 0 and 3 hold gold, so a demand for two is just met and one for three is not.
    EXPECT_TRUE(map->HasGoldMedals(2));
    EXPECT_FALSE(map->HasGoldMedals(3));
}

TEST_F(Map, WinningTheLastLevelOpensAllAndSelectsNone) {
    std::vector<cPoint*> p = Fifty();
    p[49]->selected = true;
    p[49]->medal = 1;
    // 50 is one past the last index: every locked point opens, but no point matches the number, so
    // the old selection is cleared and none replaces it.
    map->UnlockLevels(50);
    EXPECT_EQ(Medals(), std::vector<int>(50, 1));
    EXPECT_EQ(Selected(), std::vector<bool>(50, false));
    EXPECT_EQ(map->GetSelectedLevel(), 0);
}

TEST_F(Map, DuplicateLevelIndexesChangeBothAndAnswerFromTheFirst) {
    // The point on layer 7 is made before the one on layer 2, so an answer from layer 2 shows that
    // layer order decides, not the order of creation.
    cPoint* high = AddPoints({3}, 7)[0];
    cPoint* low = AddPoints({3}, 2)[0];
    high->medal = 2;
    map->RaiseMedal(3, 3);
    EXPECT_EQ(high->medal, 3);
    EXPECT_EQ(low->medal, 3);
    // Makes the two disagree, 4 against 3; while they were equal the answer could not tell which
    // was asked.
    low->medal = 4;
    EXPECT_EQ(map->GetLevelMedal(3), 4) << "layer 2 comes first";
    map->UnlockLevels(3);
    EXPECT_TRUE(low->selected && high->selected);
    // An index that no point has gives 0, the same as a locked level.
    EXPECT_EQ(map->GetLevelMedal(9), 0);
}

TEST_F(Map, ClickSelectsThePointUnlessSomethingLiesAbove) {
    std::vector<cPoint*> p = AddPoints({0, 1, 2});
    p[0]->medal = 1;
    p[0]->selected = true;
    map->Tick(); // the looks
    // A locked point has no look and takes no click; an open one does.
    map->pointer = p[1]->GetPos();
    map->OnEvent(oxa::seButtonDown, 0);
    EXPECT_TRUE(p[0]->selected);
    p[1]->medal = 1;
    // The look follows the medal only at a step, so without this one the newly opened point would
    // still take no click.
    map->Tick();
    map->OnEvent(oxa::seButtonDown, 2);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g_samples.back(), "click");

    g_samples.clear();
    // Layer 6 lies above the points' layer 5 and the cover is hit everywhere, so the click on the
    // open first point must neither select it nor sound.
    map->Adopt<Cover>(6);
    map->pointer = p[0]->GetPos();
    map->OnEvent(oxa::seButtonDown, 0);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(g_samples.empty());
}

TEST_F(Map, HoverMovesWithOneHideAndOneShow) {
    SetLocaleText(cString(u"LevelNumber"), cString(u"Level"));
    std::vector<cPoint*> p = AddPoints({0, 1});
    p[0]->medal = 1;
    p[1]->medal = 3;
    // This step only gives the points their looks, with the pointer still outside; the hover can
    // be found from the next one on.
    map->Tick();
    map->pointer = p[0]->GetPos();
    map->Tick();
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"show Level 1"}));
    EXPECT_EQ(map->GetHoveredObject(), p[0]);
    map->Tick();
    EXPECT_EQ(hint.calls.size(), 1u) << "the same object again: nothing";

    hint.calls.clear();
    g_samples.clear();
    map->pointer = p[1]->GetPos();
    map->Tick();
    // The order matters: the old hint is hidden before the new one is shown. The text carries the
    // index plus one, so index 1 reads "Level 2".
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"hide", "show Level 2"}));
    EXPECT_EQ(g_samples, (std::vector<std::string>{"mouse_in"}));
    // The width of the 20 x 20 frame from SetUp, so the hovered point has a look with a real
    // frame.
    EXPECT_EQ(p[1]->GetBounds().w, 20.0f);

    hint.calls.clear();
    map->pointer = {-50.0f, -50.0f};
    map->Tick();
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(map->GetHoveredObject(), nullptr);
}

TEST_F(Map, ClearForgetsTheHoveredPointAndHidesItsHint) {
    std::vector<cPoint*> p = AddPoints({0});
    p[0]->medal = 1;
    map->Tick();
    map->pointer = p[0]->GetPos();
    map->Tick();
    ASSERT_EQ(map->GetHoveredObject(), p[0]);
    hint.calls.clear();
    map->Clear();
    EXPECT_EQ(map->GetHoveredObject(), nullptr);
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"hide"}));
    // The next step finds nothing and must not touch the deleted point.
    map->Tick();
    // The count stays at the one hide made by Clear; a second would mean the scene still
    // remembered the point.
    EXPECT_EQ(hint.calls.size(), 1u);
}

TEST_F(Map, MedalsKeptInTheProfileFolder) {
    GameScenes scenes;
    scenes.map = map;
    // The player's progress files are written from and read into the map the garden knows, so the
    // scene has to be set before saving.
    garden->SetScenes(scenes);
    std::vector<cPoint*> p = AddPoints({0, 1, 2});
    p[0]->medal = 4;
    p[1]->medal = 1;
    p[1]->selected = true;
    // The profile folder in the engine's form ("Z:\\..."), back to POSIX for the checks.
    std::string folder = Narrow(cMiddle::ProfileFolder().Text()) + "p1";
    // Drops the two characters of the drive, "Z:", leaving a path that starts at the root once the
    // slashes are turned.
    folder = folder.substr(2);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::filesystem::create_directories(folder);
    auto* player = dynamic_cast<cPlayer*>(garden->CreatePlayer(cString(u"p1")));
    ASSERT_NE(player, nullptr);
    player->SaveProgressFiles();
    const std::string dat = FileBytes(folder + "/map.dat");
    // Four bytes, then 13 for each of the three points, the locked one included: 43 in all.
    ASSERT_EQ(dat.size(), 4u + 3u * 13u);

    // Wiped so that the values checked after the load can only have come from the file.
    for (cPoint* point : p) {
        point->medal = 0;
        point->selected = false;
    }
    player->LoadProgressFiles();
    EXPECT_EQ(Medals(), (std::vector<int>{4, 1, 0}));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
    // The garden lets go of the map, and the test deletes the player it created, before TearDown
    // deletes the garden.
    garden->SetScenes(GameScenes{});
    delete player;
}

TEST_F(Map, EditorCommandsThroughTheLinkReachTheScene) {
    // Called through the base interface, as an editor would hold it; the negative command, the
    // name and the index must arrive unchanged in OnEditorCommand.
    cObjectSceneLink& link = *map;
    link.EditorCommand(-4, cString(u"tree"), 2);
    EXPECT_EQ(map->commands, (std::vector<std::string>{"-4 tree 2"}));
}

} // namespace
