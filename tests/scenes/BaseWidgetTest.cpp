// The object scene base: the factory, layers, finding, moving, safe delete and clear, the
// progress stream, and the editor's list operations on a window "editor" made by the test.

#include "scenes/BaseWidget.h"

#include "world/Back.h"

#include "app/TextureInfo.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/io/BitStream.h"
#include "engine/io/Image.h"
#include "engine/render/Texture.h"
#include "game/GameControls.h"
#include "game/Garden.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts Progressed destructor runs. Scenes::SetUp zeroes it, so a test reads only the deletions
// it caused itself; those made by Clear in TearDown come after its checks.
int g_deleted = 0;

// A world object with a progress record like a map point's: medal u32 and selected u8.
class Progressed : public cObject {
public:
    // The test picks the id, so it can write stream records that do or do not match this object.
    Progressed(cObjectHost* host, uint32_t mask, uint32_t id) : cObject(host), m_mask(mask) { SetId(id); }
    ~Progressed() override { ++g_deleted; }
    uint32_t GetTypeMask() const override { return m_mask; }
    // Must read in the order SaveProgress writes. A point's body is 5 bytes and that of another
    // mask is 4, so the OBJ_POINT condition has to be the same in both methods or the records
    // after it would shift.
    bool LoadProgress(cBitStream& s, int) override {
        medal = s.ReadInt();
        if (m_mask == OBJ_POINT)
            selected = s.ReadByte();
        return true;
    }
    bool SaveProgress(cBitStream& s) const override {
        s.WriteInt(medal);
        if (m_mask == OBJ_POINT)
            s.WriteByte(selected);
        return true;
    }
    int32_t medal = 0;
    uint8_t selected = 0;

private:
    uint32_t m_mask;
};

class TestScene : public cBaseWidget {
public:
    TestScene() : cBaseWidget(cString(u"objects")) {}
    // As the factory would, for classes the factory does not make yet.
    template <typename T, typename... A> T* Adopt(int layer, A... args) {
        // The object joins the scene's lists first, and only then does SetLayer move it to the
        // wanted one. The id set by the constructor survives adoption, which the progress tests
        // rely on.
        T* o = new T(this, args...);
        AdoptObject(o);
        o->SetLayer(layer);
        return o;
    }
};

// Gives each test a garden and an empty scene. The tests put in the objects they need and compare
// the layer lists, which hold pointers in order.
class Scenes : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = new cGarden;
        scene = new TestScene; // the application core owns and deletes the scene
        g_deleted = 0;
    }
    void TearDown() override {
        // Clear also empties the garden's particle pools, so it has to run while the garden still
        // exists. The scene itself is not deleted here because the core does that.
        scene->Clear();
        delete garden;
        GameFixture::TearDown();
    }
    // Object count per layer, lowest layer first. Comparing it with ten zeros checks both that the
    // scene is empty and that there are ten layers.
    std::vector<size_t> Sizes() const {
        std::vector<size_t> out;
        for (int l = 0; l < kObjectLayers; ++l)
            out.push_back(scene->GetLayer(l).size());
        return out;
    }
    cGarden* garden = nullptr;
    TestScene* scene = nullptr;
};

TEST_F(Scenes, FactoryMakesOnlyTheClassesItHolds) {
    // Two bits at once, no bit, and two single bits past the last class: each must give null and
    // leave the layers untouched.
    for (uint32_t mask : {0x6u, 0u, 0x4000000u, 0x80000000u}) {
        EXPECT_EQ(scene->CreateObject(mask), nullptr) << std::hex << mask;
        EXPECT_EQ(Sizes(), std::vector<size_t>(10, 0)) << std::hex << mask;
    }
    cObject* first = scene->CreateObject(OBJ_DECOR);
    cObject* back = scene->CreateObject(OBJ_BACK);
    ASSERT_NE(dynamic_cast<cBack*>(back), nullptr);
    // New objects go to layer 9, the highest, each behind those made before it.
    EXPECT_EQ(scene->GetLayer(9), (std::vector<cObject*>{first, back}));
    EXPECT_EQ(back->GetLayer(), 9);
    EXPECT_EQ(back->GetHost(), scene);
    for (uint32_t mask : {0x1u, 0x10u, 0x20u, 0x80u, 0x4000u, 0x100000u})
        EXPECT_EQ(scene->CreateObject(mask)->GetTypeMask(), mask);
}

TEST_F(Scenes, LayersClampAndKeepOrder) {
    cObject* a = scene->CreateObject(OBJ_DECOR);
    cObject* b = scene->CreateObject(OBJ_DECOR);
    cObject* c = scene->CreateObject(OBJ_DECOR);
    // SetLayer returns the layer really used: -3 becomes 0 and 12 becomes 9.
    EXPECT_EQ(a->SetLayer(-3), 0);
    EXPECT_EQ(a->GetLayer(), 0);
    EXPECT_EQ(b->SetLayer(12), 9);
    // The clamped layer is the one b was in already, so its place must not change; taking it out
    // and appending it again would give c, b.
    EXPECT_EQ(scene->GetLayer(9), (std::vector<cObject*>{b, c})); // b stayed where it was
    EXPECT_EQ(scene->SetObjectLayer(c, 9), 9);
    EXPECT_EQ(scene->GetLayer(9), (std::vector<cObject*>{b, c}));
    // A real change of layer appends: c lands behind a, which was there first.
    c->SetLayer(0);
    EXPECT_EQ(scene->GetLayer(0), (std::vector<cObject*>{a, c}));
    // The bottom is the front of the layer's list and the top is its end; the object's layer stays
    // the same.
    scene->MoveToBottom(c);
    EXPECT_EQ(scene->GetLayer(0), (std::vector<cObject*>{c, a}));
    scene->MoveToTop(c);
    EXPECT_EQ(scene->GetLayer(0), (std::vector<cObject*>{a, c}));
}

TEST_F(Scenes, FindObjectsByMaskAndLayer) {
    cObject* item9 = scene->CreateObject(OBJ_ITEM);
    cObject* decor6 = scene->CreateObject(OBJ_DECOR);
    decor6->SetLayer(6);
    cObject* item6 = scene->CreateObject(OBJ_ITEM);
    item6->SetLayer(6);
    cObject* decor0 = scene->CreateObject(OBJ_DECOR);
    decor0->SetLayer(0);
    // Starts with two stale entries to show that FindObjects empties the list before filling it.
    std::vector<cObject*> out{item9, item9};
    EXPECT_EQ(scene->FindObjects(out, OBJ_DECOR | OBJ_ITEM, 6), 2);
    EXPECT_EQ(out, (std::vector<cObject*>{decor6, item6}));
    // A negative layer searches all of them, lowest first, so item9 comes last although it was
    // made first.
    EXPECT_EQ(scene->FindObjects(out, OBJ_DECOR | OBJ_ITEM, -1), 4);
    EXPECT_EQ(out, (std::vector<cObject*>{decor0, decor6, item6, item9}));
    EXPECT_EQ(scene->FindObjects(out, OBJ_ITEM, -5), 2);
    EXPECT_EQ(scene->FindObjects(out, OBJ_ROAD, -1), 0);
    EXPECT_TRUE(out.empty());
    // A layer past the last, 9, is not clamped here as SetLayer would do: it finds nothing.
    EXPECT_EQ(scene->FindObjects(out, OBJ_ITEM, 10), 0);
}

TEST_F(Scenes, SafeDeleteKeepsTheObjectUntilClear) {
    Progressed* p = scene->Adopt<Progressed>(3, static_cast<uint32_t>(OBJ_POINT), 7u);
    p->SetState(2);
    // Set to a value other than 0 so that the check after Clear proves the counter was reset.
    scene->SetNextObjectId(12);
    scene->SafeDelete(p);
    scene->SafeDelete(p); // twice: still deleted once
    // SafeDelete also drops the state from 2 to 0, besides taking the object out of its layer.
    EXPECT_EQ(p->GetState(), 0);
    EXPECT_EQ(Sizes(), std::vector<size_t>(10, 0));
    std::vector<cObject*> out;
    EXPECT_EQ(scene->FindObjects(out, OBJ_POINT, -1), 0);
    EXPECT_EQ(p->GetId(), 7u); // still allocated
    // Moving an object that is out of play does not bring it back.
    p->SetLayer(5);
    scene->MoveToTop(p);
    EXPECT_EQ(Sizes(), std::vector<size_t>(10, 0));
    EXPECT_EQ(scene->GetSafeDeleted(), (std::vector<cObject*>{p}));
    EXPECT_EQ(g_deleted, 0);

    // Two more objects stay in play, in the lowest and the highest layer. Clear must then delete
    // three: these two and p, which was queued twice but counts once.
    scene->Adopt<Progressed>(0, static_cast<uint32_t>(OBJ_POINT), 8u);
    scene->Adopt<Progressed>(9, static_cast<uint32_t>(OBJ_POINT), 9u);
    // The puff puts one emitter in pool 1, so the later count of 0 shows that Clear reaches the
    // particles too.
    garden->GetParticleSystem().AddPuff(10.0f);
    ASSERT_EQ(garden->GetParticleSystem().GetPool(1).GetEmitterCount(), 1);
    scene->Clear();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_EQ(scene->GetNextObjectId(), 0);
    EXPECT_TRUE(scene->GetSafeDeleted().empty());
    EXPECT_EQ(Sizes(), std::vector<size_t>(10, 0));
    EXPECT_EQ(garden->GetParticleSystem().GetPool(1).GetEmitterCount(), 0);
}

TEST_F(Scenes, ProgressStreamRoundTrip) {
    // Made before the lower point, so the order in the stream can come only from the layers, not
    // from creation.
    Progressed* high = scene->Adopt<Progressed>(8, static_cast<uint32_t>(OBJ_POINT), 2u);
    Progressed* low = scene->Adopt<Progressed>(1, static_cast<uint32_t>(OBJ_POINT), 1u);
    // Shares id 1 with the low point but has another mask. Saving with OBJ_POINT must leave it
    // out; its record would add 8 + 4 bytes.
    Progressed* garden1 = scene->Adopt<Progressed>(1, static_cast<uint32_t>(OBJ_ACHIEVE), 1u);
    high->medal = 4;
    high->selected = 1;
    low->medal = 2;
    garden1->medal = 2;
    cBitStream s;
    // Were these 4 bytes kept, the size below would be 34 and not 30.
    s.WriteInt(77); // emptied first
    scene->SaveProgress(s, OBJ_POINT);
    // Version, then the points lowest layer first: 4 + 2 x (8 + 5) bytes.
    ASSERT_EQ(s.SizeBytes(), 30u);
    // Offsets: version at 0, then the first record with mask at 4, id at 8, medal at 12 and
    // selected at 16. The second record starts at 17, so its id is at 21.
    const uint8_t* d = s.Data();
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[4], 0);
    EXPECT_EQ(d[5], 2); // mask 0x200, little-endian
    EXPECT_EQ(d[8], 1); // id of the layer-1 point
    EXPECT_EQ(d[12], 2);
    EXPECT_EQ(d[21], 2); // then the layer-8 point

    // Zeroed so that the values checked below can only have come from the stream.
    high->medal = low->medal = 0;
    high->selected = 0;
    s.ReadInt(); // whatever was read before, loading starts at the beginning
    EXPECT_TRUE(scene->LoadProgress(s));
    EXPECT_EQ(high->medal, 4);
    EXPECT_EQ(high->selected, 1);
    EXPECT_EQ(low->medal, 2);
    EXPECT_EQ(garden1->medal, 2); // not in this stream

    // A stream with no records is valid and leaves the objects as they were.
    cBitStream versionOnly;
    versionOnly.WriteInt(1);
    EXPECT_TRUE(scene->LoadProgress(versionOnly));
    EXPECT_EQ(high->medal, 4);
}

TEST_F(Scenes, UnmatchedRecordIsSkippedByItsClassSize) {
    Progressed* point = scene->Adopt<Progressed>(2, static_cast<uint32_t>(OBJ_POINT), 1u);
    Progressed* item = scene->Adopt<Progressed>(2, static_cast<uint32_t>(OBJ_ACHIEVE), 5u);
    cBitStream s;
    s.WriteInt(1);
    // Records carry no length, so withByte must be true for points and false for others, matching
    // what Progressed reads.
    auto record = [&s](uint32_t mask, uint32_t id, int32_t medal, bool withByte) {
        s.WriteInt(static_cast<int32_t>(mask));
        s.WriteInt(static_cast<int32_t>(id));
        s.WriteInt(medal);
        if (withByte)
            s.WriteByte(1);
    };
    // The skips must be 5, 4 and 0 bytes after each mask and id. One wrong size would misalign the
    // two matching records at the end, and their values would not arrive.
    record(OBJ_POINT, 99, 3, true);    // no point 99
    record(OBJ_ACHIEVE, 42, 1, false); // no garden item 42
    s.WriteInt(OBJ_DECOR);             // no decor 6; a decor stores nothing
    s.WriteInt(6);
    record(OBJ_POINT, 1, 4, true);
    record(OBJ_ACHIEVE, 5, 2, false);
    EXPECT_TRUE(scene->LoadProgress(s));
    EXPECT_EQ(point->medal, 4);
    EXPECT_EQ(point->selected, 1);
    EXPECT_EQ(item->medal, 2);

    // A cut stream reads zeros and ends.
    cBitStream cut;
    // Version, mask and id of the first record, then only half of its 4-byte medal.
    cut.SetData(s.Data(), 4 + 8 + 2);
    EXPECT_TRUE(scene->LoadProgress(cut));
}

// What the profile reader asks before it lets a progress file change the scene.
TEST_F(Scenes, ProgressFaultNamesWhatIsWrongWithAStream) {
    // Builds a stream from whole integers and copies at most cutTo bytes of it; the default,
    // SIZE_MAX, keeps everything.
    auto stream = [](std::initializer_list<uint32_t> ints, size_t cutTo = SIZE_MAX) {
        cBitStream s;
        for (uint32_t v : ints)
            s.WriteInt(static_cast<int32_t>(v));
        cBitStream out;
        out.SetData(s.Data(), std::min(cutTo, s.SizeBytes()));
        return out;
    };
    // Built by hand because the point's record ends in a single byte, which the integer-only
    // helper cannot write.
    cBitStream twoRecords;
    for (uint32_t v : {1u, static_cast<uint32_t>(OBJ_POINT), 3u, 4u})
        twoRecords.WriteInt(static_cast<int32_t>(v));
    twoRecords.WriteByte(1);
    for (uint32_t v : {static_cast<uint32_t>(OBJ_ACHIEVE), 5u, 2u})
        twoRecords.WriteInt(static_cast<int32_t>(v));
    // Faults give the byte where the bad record starts, and 4 is the first one, right after the
    // version. Types are printed in decimal: 33280 is 0x8200, two class bits together. The cut
    // point record has 16 bytes, so its medal is there but its selected byte is not.
    const struct {
        const char* name;
        cBitStream bytes;
        const char* fault;
    } cases[] = {
        {"version only", stream({1}), ""},
        {"a point and an item", twoRecords, ""},
        {"a decor, which stores nothing", stream({1, OBJ_DECOR, 6}), ""},
        {"empty", stream({}), "0 bytes, fewer than its version"},
        {"cut version", stream({1}, 3), "3 bytes, fewer than its version"},
        {"another version", stream({2}), "version 2, not 1"},
        {"cut record head", stream({1, OBJ_POINT}, 10), "cut short in the record at byte 4"},
        {"cut point record", stream({1, OBJ_POINT, 3, 4}, 4 + 12), "cut short in the record at byte 4"},
        {"two classes in one mask", stream({1, OBJ_POINT | OBJ_ACHIEVE, 3}),
         "the type 33280 of no object at byte 4"},
        {"no class at all", stream({1, 0, 3}), "the type 0 of no object at byte 4"},
        {"past the last class", stream({1, 0x4000000, 3}), "the type 67108864 of no object at byte 4"},
    };
    for (const auto& c : cases) {
        // A static call that needs no scene: a record for an object that does not exist, such as
        // point 3, is still sound. An empty answer means no fault.
        EXPECT_EQ(Narrow(cBaseWidget::ProgressFault(c.bytes)), c.fault) << c.name;
    }
    // What a save writes is always sound.
    scene->Adopt<Progressed>(1, static_cast<uint32_t>(OBJ_POINT), 1u);
    cBitStream saved;
    scene->SaveProgress(saved, OBJ_POINT);
    EXPECT_TRUE(cBaseWidget::ProgressFault(saved).IsEmpty());
}

// Adds a window named "editor" with two lists of four rows, "first" and "second", which the
// scene's list operations look up by name.
class EditorLists : public Scenes {
protected:
    void SetUp() override {
        Scenes::SetUp();
        oxa::cWindow* window = game->gui->AddWindow(cString(u"editor"));
        // Loops over the addresses of the two members, so one body creates and fills both;
        // comparing the address picks the name. Multiselect lets a test hold rows 1 and 2 selected
        // together.
        for (auto* list : {&first, &second}) {
            *list = new oxa::cListSysCtrl(window, list == &first ? cString(u"first") : cString(u"second"));
            (*list)->SetRect(0, 0, 100, 100, 0);
            (*list)->SetFrame(0, 0, 100, 16, 2, 2, 0);
            (*list)->SetMultiselect(true);
            for (uint32_t i = 0; i < 4; ++i)
                (*list)->AddItem(1000, cString(u"row"), i);
        }
    }
    oxa::cListSysCtrl* first = nullptr;
    oxa::cListSysCtrl* second = nullptr;
};

TEST_F(EditorLists, ListOperationsActOnTheEditorWindow) {
    scene->SetListItemState(u"first", 1, true);
    scene->SetListItemState(u"first", 2, true);
    EXPECT_TRUE(first->IsItemSelected(1));
    // A check of 1 shows up as a disabled row, and 0 enables it again.
    scene->SetListItemCheck(u"first", 3, 1);
    EXPECT_TRUE(first->IsItemDisabled(3));
    scene->SetListItemCheck(u"first", 3, 0);
    EXPECT_FALSE(first->IsItemDisabled(3));
    // Row 0 is disabled and row 2 still selected when row 1 is reset, which shows that
    // ResetListItem touches only its own row.
    scene->SetListItemCheck(u"first", 0, 1);
    scene->ResetListItem(u"first", 1);
    EXPECT_FALSE(first->IsItemSelected(1));
    EXPECT_TRUE(first->IsItemSelected(2));
    EXPECT_TRUE(first->IsItemDisabled(0));
    scene->ResetAllListItems(u"first");
    EXPECT_FALSE(first->IsItemSelected(2));
    EXPECT_FALSE(first->IsItemDisabled(0));
    EXPECT_EQ(second->GetCount(), 4u);
    // The palette is the list named "second"; "first" keeps its four rows.
    scene->ClearPalette();
    EXPECT_EQ(second->GetCount(), 0u);
    EXPECT_EQ(first->GetCount(), 4u);
    scene->SetListItemState(u"missing", 0, true); // no such control: nothing
}

TEST_F(Scenes, PaletteFillsFromAnAtlasThroughTheEditorToolbar) {
    oxa::cWindow* window = game->gui->AddWindow(cString(u"editor"));
    // Takes the name "second", under which the scene finds its palette, but as a toolbar whose
    // entries carry a value and a name.
    auto* palette = new cEditorToolbarCtrl(window, cString(u"second"));
    palette->SetRect(0, 0, 400, 20, 0);
    CreateNamedTexture(cString(u"editor"), cImage(1, 7, 64, 64));
    CreateTextureInfo(cString(u"editor"))->AddGridNode(cString(u"back"), FrameRect{0, 0, 1, 1}, 1, 1, 30);
    CreateNamedTexture(cString(u"decor00"), cImage(1, 7, 64, 64));
    TextureInfoHandle decor = CreateTextureInfo(cString(u"decor00"));
    // The two areas split the texture into a left and a right half. The palette is expected to
    // list them in the order they are added here.
    decor->AddGridNode(cString(u"palm00"), FrameRect{0, 0, 0.5f, 1}, 1, 1, 30);
    decor->AddGridNode(cString(u"rock00"), FrameRect{0.5f, 0, 0.5f, 1}, 1, 1, 30);

    // An entry with a value and a name that the filling never produces, so it would be noticed if
    // it were left over.
    scene->AddPaletteItem(cString(u"decor00"), cString(u"rock00"), 0x20, cString(u"old"));
    scene->FillPaletteFromAtlas(cString(u"decor00")); // clears what was there first
    // The leading entry has value 0 and the name "second"; then comes one entry per area, named
    // ";atlas;area".
    struct Expect {
        int32_t value;
        const char16_t* name;
    } expects[] = {{0, u"second"}, {0x10, u";decor00;palm00"}, {0x10, u";decor00;rock00"}};
    ASSERT_EQ(palette->GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        auto* entry = dynamic_cast<cEditorToolbarItemCtrl*>(palette->GetItem(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value, expects[i].value) << i;
        EXPECT_EQ(entry->itemName, cString(expects[i].name)) << i;
    }
    // A sprite that does not exist adds nothing; neither does an atlas without areas.
    scene->AddPaletteItem(cString(u"decor00"), cString(u"none"), 0x10, cString(u"x"));
    EXPECT_EQ(palette->GetCount(), 3u);
    // The old entries are cleared even for an unknown atlas, so the count drops from 3 to the
    // leading entry alone.
    scene->FillPaletteFromAtlas(cString(u"nothing"));
    EXPECT_EQ(palette->GetCount(), 1u);
}

// No window is made here, so each call must return quietly; getting to the end without a crash is
// most of the check.
TEST_F(Scenes, ListOperationsWithoutTheEditorWindowDoNothing) {
    scene->ClearPalette();
    scene->AddPaletteItem(cString(u"editor"), cString(u"back"), 0, cString(u"second"));
    scene->FillPaletteFromAtlas(cString(u"decor00"));
    scene->ResetAllListItems(u"first");
    scene->SetListItemCheck(u"second", 0, 1);
    EXPECT_FALSE(scene->IsEditorMode());
}

} // namespace
