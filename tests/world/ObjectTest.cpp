// The world object base: state hook, availability, frames and animations, idle replays, work
// places, approach points, the level record byte for byte, bounds and drawing into the batch,
// and the work place cNode.

#include "tests/world/WorldSupport.h"

#include "world/Geometry.h"

#include "engine/io/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the base object and its work places directly, with small subclasses standing in where a
// test needs a hook, a type mask or a layer change. The fixture's host creates the objects, and
// the fixture registers two areas of one sheet that tests bind to animation names before playing
// them. Tests then step the objects by Update, 1/30 s a call, and read the result from getters,
// from the host's layers or from the vertices that Draw left in the batch. The batch accumulates,
// so a test resets it before a draw whose vertices it counts from zero.
class HookedObject : public cObject {
public:
    using cObject::cObject;
    // Records the request before answering, so a refused change shows up in calls just like an
    // accepted one.
    bool OnStateChange(int oldState, int newState) override {
        calls.push_back({oldState, newState});
        return allow;
    }
    std::vector<std::pair<int, int>> calls;
    // Set to false to make the hook refuse; the object must then keep its old state.
    bool allow = true;
};

// Stands in for the units of later classes: a type mask and, for a worker, its target.
class FakeUnit : public cObject, public cTargetHolder {
public:
    // Work places tell workers from other units by this mask, so the same class can play a worker
    // or a medic.
    FakeUnit(cObjectHost* host, uint32_t mask) : cObject(host), m_mask(mask) {}
    uint32_t GetTypeMask() const override { return m_mask; }
    const cObject* GetTarget() const override { return target; }
    // Null until a test sets it; a node compares it with its owner to decide whether a worker
    // still belongs there.
    const cObject* target = nullptr;

private:
    uint32_t m_mask;
};

class WorkerOf : public FakeUnit {
public:
    explicit WorkerOf(cObjectHost* host) : FakeUnit(host, OBJ_WORKER) {}
};

// A class whose kind moves it to layer 6, as workers and medics do.
class LayerSixKind : public cObject {
public:
    using cObject::cObject;
    // The base call comes first so that the kind is stored; the layer is then set whatever the
    // kind's text is.
    void SetKind(const cString& kind) override {
        cObject::SetKind(kind);
        SetLayer(6);
    }
};

// Two upper-case digits a byte, high half first, in buffer order. Multi-byte values therefore read
// low byte first: the id 3 gives 03000000.
std::string Hex(const cBitStream& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.SizeBytes(); ++i) {
        out += digits[s.Data()[i] >> 4];
        out += digits[s.Data()[i] & 15];
    }
    return out;
}

class Objects : public WorldFixture {
protected:
    // The base set-up has to run before the sheet is registered. On the 256-pixel-wide sheet the
    // 64-pixel "still" frame spans u from 0 to 0.25, which the drawing test relies on.
    void SetUp() override {
        WorldFixture::SetUp();
        Atlas(u"obj", 256, 128);
        Area(u"walk", 0, 0, 256, 32, 8, 1, 10.0f); // 8 frames of 32 x 32
        Area(u"still", 0, 64, 64, 64, 1, 1, 0.0f);
    }
};

// Setting the state the object already has never reaches the hook. A real change asks first and is
// stored only on true, so the refused step to 3 is logged as {2, 3} while the state stays 2.
TEST_F(Objects, StateChangesOnlyThroughTheHook) {
    HookedObject* o = host.Add<HookedObject>();
    o->SetState(0);
    EXPECT_TRUE(o->calls.empty());
    o->SetState(2);
    EXPECT_EQ(o->GetState(), 2);
    o->allow = false;
    o->SetState(3);
    EXPECT_EQ(o->GetState(), 2);
    EXPECT_EQ(o->calls, (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
}

// Anything above zero becomes 1 and the rest, negatives included, becomes 0; the setter returns
// the stored value, not the argument.
TEST_F(Objects, AvailabilityIsZeroOrOne) {
    cObject* o = host.Add<cObject>();
    const int values[][2] = {{5, 1}, {-3, 0}, {0, 0}, {1, 1}};
    for (const auto& v : values) {
        EXPECT_EQ(o->SetAvailable(v[0]), v[1]) << v[0];
        EXPECT_EQ(o->IsAvailable(), v[1]) << v[0];
    }
}

// A frame number is clamped to the range from 0 to the last frame, so with 8 frames 100 gives 7
// and -5 gives 0. Setting a frame also stops the animation.
TEST_F(Objects, SetFrameStopsWithinTheFrames) {
    cObject* o = host.Add<cObject>();
    ASSERT_TRUE(o->AddAnimation(u"walk", u"obj", u"walk"));
    o->PlayAnimation(u"walk", cFrameStepper::LoopForward, true);
    const int cases[][2] = {{100, 7}, {3, 3}, {0, 0}, {-5, 0}, {7, 7}};
    for (const auto& c : cases) {
        o->SetFrame(c[0]);
        EXPECT_EQ(o->GetFrame(), c[1]) << c[0];
        EXPECT_TRUE(o->IsAnimationStopped());
    }
    // The last case left frame 7 with the animation stopped, so an update must not move it on or
    // wrap it to 0.
    o->Update();
    EXPECT_EQ(o->GetFrame(), 7);

    // No frames at all: frame 0 and nothing drawn.
    cObject* bare = host.Add<cObject>();
    bare->SetFrame(4);
    EXPECT_EQ(bare->GetFrame(), 0);
    ResetBatch();
    bare->Draw();
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(Objects, PlayingTheRunningAnimationAgain) {
    cObject* o = host.Add<cObject>();
    ASSERT_TRUE(o->AddAnimation(u"walk", u"obj", u"walk"));
    EXPECT_FALSE(o->AddAnimation(u"nope", u"obj", u"missing"));
    o->PlayAnimation(u"walk", cFrameStepper::LoopForward, true);
    for (int i = 0; i < 10; ++i) // 1/3 s at 10 fps
        o->Update();
    EXPECT_EQ(o->GetFrame(), 3);
    // Without the restart flag, asking for the animation that is already running is a no-op, so
    // callers may repeat the request every step. With the flag it starts over at frame 0.
    o->PlayAnimation(u"walk", cFrameStepper::LoopForward, false);
    EXPECT_EQ(o->GetFrame(), 3);
    o->PlayAnimation(u"walk", cFrameStepper::LoopForward, true);
    EXPECT_EQ(o->GetFrame(), 0);
    // A name that was never registered does not leave the old picture up: the texture is dropped,
    // the bounds have no width and nothing is drawn.
    o->PlayAnimation(u"nope", cFrameStepper::LoopForward, false);
    EXPECT_FALSE(o->GetAnimationInfo().texture);
    EXPECT_EQ(o->GetBounds().w, 0.0f);
    ResetBatch();
    o->Draw();
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(Objects, IdleReplaysUntilAnAnimationIsPlayed) {
    cObject* o = host.Add<cObject>();
    ASSERT_TRUE(o->AddAnimation(u"walk", u"obj", u"walk"));
    o->PlayAnimation(u"walk", cFrameStepper::OnceForward, true);
    o->SetIdleDelay(1.0f, 1.5f);
    bool replayed = false;
    for (int step = 0; step < 120 && !replayed; ++step) {
        o->Update();
        // The first play lasts under a second, so an animation running after step 30 can only be a
        // replay. Without that limit the first play itself would satisfy the test.
        replayed = step > 30 && !o->IsAnimationStopped();
    }
    EXPECT_TRUE(replayed); // 0.7 s to play, then at most 1.5 s of waiting

    // Either call, a new play or a change of mode, must cancel the idle delay set just before it.
    // The order matters: a delay set after the call would still be in force.
    for (auto end : {0, 1}) {
        o->SetIdleDelay(1.0f, 1.5f);
        if (end == 0)
            o->PlayAnimation(u"walk", cFrameStepper::OnceForward, true);
        else
            o->SetAnimationMode(cFrameStepper::OnceForward, true);
        // One second is enough for the single play to finish. The 200 steps that follow last over
        // 6 s, far beyond the longest wait of 1.5 s, so a surviving idle delay would show.
        for (int step = 0; step < 30; ++step)
            o->Update();
        ASSERT_TRUE(o->IsAnimationStopped());
        for (int step = 0; step < 200; ++step) {
            o->Update();
            ASSERT_TRUE(o->IsAnimationStopped()) << end << " step " << step;
        }
    }
}

TEST_F(Objects, WorkPlaces) {
    cObject* target = host.Add<cObject>();
    WorkerOf* w1 = host.Add<WorkerOf>();
    WorkerOf* w2 = host.Add<WorkerOf>();
    FakeUnit* medic = host.Add<FakeUnit>(static_cast<uint32_t>(OBJ_MEDIC));

    // Without work places: the object itself, and the busy flag counts one place.
    EXPECT_EQ(target->OccupyNode(medic), target);
    EXPECT_EQ(target->CountFreeNodes(), 1);
    EXPECT_EQ(target->OccupyNode(w1), target);
    EXPECT_EQ(target->CountFreeNodes(), 0);
    EXPECT_EQ(target->CountBusyNodes(), 1);
    // A second worker gets the same answer as the first although the only place is taken, so the
    // return value does not tell whether a place was won; the counts do.
    EXPECT_EQ(target->OccupyNode(w2), target);
    // Only a worker's release counts: the medic's leaves the place busy, and the next one by w1
    // frees it.
    EXPECT_EQ(target->ReleaseNode(medic), target);
    EXPECT_EQ(target->CountBusyNodes(), 1);
    EXPECT_EQ(target->ReleaseNode(w1), target);
    EXPECT_EQ(target->CountFreeNodes(), 1);

    // With two nodes: first free node in attach order, then the object itself when full.
    cObject* house = host.Add<cObject>();
    cNode* a = host.Add<cNode>();
    cNode* b = host.Add<cNode>();
    house->AttachNode(a);
    house->AttachNode(target); // not a node: ignored
    house->AttachNode(b);
    ASSERT_EQ(house->GetNodes().size(), 2u);
    EXPECT_EQ(a->GetNodeOwner(), house);
    // A unit that is not a worker is sent to the house itself and uses up no node, so both stay
    // free.
    EXPECT_EQ(house->OccupyNode(medic), house);
    EXPECT_EQ(house->CountFreeNodes(), 2);
    EXPECT_EQ(house->OccupyNode(w1), a);
    EXPECT_EQ(house->OccupyNode(w2), b);
    EXPECT_EQ(house->OccupyNode(w1), house);
    EXPECT_EQ(house->CountBusyNodes(), 2);
    EXPECT_EQ(house->ReleaseNode(w2), b);
    // The first release emptied w2's node, so this one finds no node holding w2 and falls back to
    // the house without changing the counts.
    EXPECT_EQ(house->ReleaseNode(w2), house);
    EXPECT_EQ(house->CountFreeNodes(), 1);
    // With nodes attached, occupancy lives in the nodes; even the request made while both were
    // full did not set the house's own flag.
    EXPECT_FALSE(house->IsBusy());
}

TEST_F(Objects, NodeFreesItselfWhenItsWorkerWentElsewhere) {
    cObject* house = host.Add<cObject>();
    cObject* other = host.Add<cObject>();
    cNode* node = host.Add<cNode>();
    WorkerOf* worker = host.Add<WorkerOf>();
    FakeUnit* medic = host.Add<FakeUnit>(static_cast<uint32_t>(OBJ_MEDIC));
    house->AttachNode(node);
    ASSERT_EQ(house->OccupyNode(worker), node);
    // The node keeps its occupant only while the worker's target is the node's owner, so the
    // target has to be set before the first update.
    worker->target = house;
    node->Update();
    EXPECT_EQ(node->GetOccupant(), worker);
    worker->target = other;
    node->Update();
    EXPECT_EQ(node->GetOccupant(), nullptr);
    // The medic's target is null and so differs from the owner, yet it stays, because the check
    // skips occupants without the worker bit.
    node->SetOccupant(medic); // only workers are checked
    node->Update();
    EXPECT_EQ(node->GetOccupant(), medic);

    node->SetPos({100, 50});
    // A node has no sprite; its bounds are a 14-pixel square centred on the position, so 100 - 7 =
    // 93 and 50 - 7 = 43.
    const QuadRect b = node->GetBounds();
    EXPECT_EQ(b.x, 93.0f);
    EXPECT_EQ(b.y, 43.0f);
    EXPECT_EQ(b.w, 14.0f);
    EXPECT_EQ(node->GetTypeMask(), 0x80u);
    ResetBatch();
    node->Draw();
    EXPECT_EQ(VertexCount(), 0);
    // Nodes are drawn in the editor only. The earlier draw added nothing, so the six vertices, one
    // quad, all come from the next one.
    host.editor = true;
    node->Draw();
    EXPECT_EQ(VertexCount(), 6);
    EXPECT_EQ(Vertices()[0].colour, 0xFF800080u);
}

// The result is the point on the circle of the approach radius that faces the asker: from (0, 0)
// to an object at (100, 0) with radius 20 it is (80, 0). With radius 0 that is the object's own
// position. An asker inside the circle stays where it is, which also covers the centre, where
// there is no direction to take.
TEST_F(Objects, ApproachPoint) {
    cObject* o = host.Add<cObject>();
    o->SetPos({100, 0});
    EXPECT_EQ(o->GetApproachPoint({0, 0}), vec2(100, 0));
    o->SetApproachRadius(20.0f);
    EXPECT_EQ(o->GetApproachPoint({0, 0}), vec2(80, 0));
    EXPECT_EQ(o->GetApproachPoint({90, 5}), vec2(90, 5)); // already inside
    EXPECT_EQ(o->GetApproachPoint({100, 0}), vec2(100, 0));
}

TEST_F(Objects, LevelRecordBytes) {
    cObject* o = host.Add<cObject>();
    o->SetId(3);
    o->SetPos({532, 404});
    o->SetKind(u"finish");
    cBitStream s;
    ASSERT_TRUE(o->Save(s));
    // In order: id, x, y and angle at four bytes each, one mirror byte, the layer, a two-byte
    // character count, the kind in two-byte characters, and the editor flags. That makes 16 + 1 +
    // 4 + 2 + 12 + 4 = 39 bytes. Existing levels depend on this layout, so a change here needs a
    // new record version.
    EXPECT_EQ(Hex(s), "03000000"
                      "00000544"
                      "0000CA43"
                      "00000000"
                      "00"
                      "09000000"
                      "0600"
                      "660069006E006900730068"
                      "00"
                      "00000000");
    EXPECT_EQ(s.SizeBytes(), 39u);

    // Read back into an object of a class whose kind moves it to layer 6: the kind wins.
    o->SetEditorFlags(EDITOR_METEOR | EDITOR_TARGET);
    o->SetAngle(0.5f);
    o->Mirror() = true;
    o->SetLayer(2);
    // The stream still holds the first record; without clearing it the load would not start at the
    // changed one.
    s.Clear();
    o->Save(s);
    LayerSixKind* copy = host.Add<LayerSixKind>();
    s.SetData(s.Data(), s.SizeBytes());
    // The record carries layer 2, but applying the kind moves the object to 6. The host's layer
    // list is checked as well as the getter, since the two must agree.
    ASSERT_TRUE(copy->Load(s, 2));
    EXPECT_EQ(copy->GetId(), 3u);
    EXPECT_EQ(copy->GetPos(), vec2(532, 404));
    EXPECT_EQ(copy->GetAngle(), 0.5f);
    EXPECT_TRUE(copy->IsMirrored());
    EXPECT_EQ(copy->GetKind(), u"finish");
    EXPECT_EQ(copy->GetLayer(), 6);
    EXPECT_EQ(copy->GetEditorFlags(), 0xAu);
    EXPECT_EQ(host.layers[6].back(), copy);
}

TEST_F(Objects, RecordVersionsLayersAndShortStreams) {
    cObject* o = host.Add<cObject>();
    o->SetKind(u"k");
    o->SetEditorFlags(EDITOR_READY);
    cBitStream s;
    o->Save(s);
    cObject* v1 = host.Add<cObject>();
    s.SetData(s.Data(), s.SizeBytes());
    // Version 1 records end before the editor flags. The position is in bits: 16 bytes of id and
    // floats, 1 for the mirror, 4 for the layer and 4 for the one-character kind make 25 of the 29
    // bytes written.
    v1->Load(s, 1);
    EXPECT_EQ(v1->GetEditorFlags(), 0u);
    EXPECT_EQ(s.ReadPosition(), 8 * 25); // the flags are left unread

    // A stored layer goes through the scene, which clamps it.
    for (auto [stored, layer] : {std::pair{12, 9}, std::pair{-3, 0}, std::pair{4, 4}}) {
        cBitStream r;
        r.WriteInt(1);
        for (int i = 0; i < 3; ++i)
            WriteFloat(r, 0.0f);
        r.WriteByte(7); // any non-zero byte is a mirrored object
        r.WriteInt(stored);
        r.WriteString(u"");
        cObject* x = host.Add<cObject>();
        r.SetData(r.Data(), r.SizeBytes());
        x->Load(r, 2);
        EXPECT_EQ(x->GetLayer(), layer) << stored;
        EXPECT_TRUE(x->IsMirrored());
        EXPECT_EQ(x->GetEditorFlags(), 0u); // past the end: zeros
    }

    cBitStream empty;
    cObject* z = host.Add<cObject>();
    // Load reports success even with nothing to read, and each field reads as zero. The layer
    // therefore becomes 0, not the 9 that a new object saves.
    EXPECT_TRUE(z->Load(empty, 2));
    EXPECT_EQ(z->GetLayer(), 0);
    EXPECT_TRUE(z->GetKind().IsEmpty());
}

TEST_F(Objects, BoundsAndSelectRect) {
    AreaEx(u"ex", {{5, 6, 0, 0, 0, 0, 0.1f, 0.1f}, {1, 2, 0, 0, 0, 0, 0.2f, 0.1f}}, 2.0f);
    cObject* o = host.Add<cObject>();
    o->SetPos({100, 100});
    ASSERT_TRUE(o->AddAnimation(u"still", u"obj", u"still"));
    ASSERT_TRUE(o->AddAnimationEx(u"ex", u"ex"));
    o->PlayAnimation(u"still", 0, true);
    QuadRect b = o->GetBounds();
    EXPECT_EQ(b.x, 68.0f);
    EXPECT_EQ(b.w, 64.0f);
    // The select rectangle is 10 wider than the bounds on either side: 68 - 10 = 58 and 64 + 20 =
    // 84. Its y starts 5 before the bounds, and its height is 0.7 of theirs plus 10, here 54.8.
    const QuadRect sel = o->GetSelectRect();
    EXPECT_EQ(sel.x, 58.0f);
    EXPECT_EQ(sel.y, 63.0f);
    EXPECT_EQ(sel.w, 84.0f);
    EXPECT_FLOAT_EQ(sel.h, 0.7f * 64.0f + 10.0f);

    // An extended entry places each frame by its own offset and size.
    o->PlayAnimation(u"ex", 0, true);
    // Frame 1 differs from frame 0 in both offset and size, so bounds taken from the wrong frame
    // would fail the checks.
    o->SetFrame(1);
    b = o->GetBounds();
    const SpriteInfo info = o->GetAnimationInfo();
    ASSERT_NE(info.Size(1), nullptr);
    EXPECT_EQ(b.x, 100.0f - info.Offset(1)->dx);
    EXPECT_EQ(b.y, 100.0f - info.Offset(1)->dy);
    EXPECT_EQ(b.w, info.Size(1)->w);
    EXPECT_EQ(b.h, info.Size(1)->h);
}

TEST_F(Objects, DrawFlooredOrRotatedAndMirrored) {
    cObject* o = host.Add<cObject>();
    ASSERT_TRUE(o->AddAnimation(u"still", u"obj", u"still"));
    o->PlayAnimation(u"still", 0, true);
    // Fractions chosen to show the rounding: without an angle the top-left corner is floored,
    // 100.7 - 32 = 68.7 to 68 and 18.2 to 18, and the full 64 pixels are added to that, giving 132
    // on the right.
    o->SetPos({100.7f, 50.2f});
    o->SetColour(0x80FFFFFF);
    ResetBatch();
    o->Draw();
    ASSERT_EQ(VertexCount(), 6);
    const Vertex2D* v = Vertices();
    EXPECT_EQ(v[0].x, 68.0f); // 68.7 floored
    EXPECT_EQ(v[0].y, 18.0f);
    EXPECT_EQ(v[5].x, 132.0f);
    EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 0.25f);

    o->Mirror() = true;
    // A rotated object is not floored. The corner at (-32, -32) from the centre turns to (32,
    // -32), which gives 132.7 and 18.2 with the fractions kept.
    o->SetAngle(1.5707964f);
    ResetBatch();
    o->Draw();
    ASSERT_EQ(VertexCount(), 6);
    // Flipped: the left corner takes the right edge of the frame; turned a quarter about the
    // centre (100.7, 50.2), so the bottom-left corner lands at the bottom right.
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[1].u, 0.0f);
    EXPECT_NEAR(v[0].x, 100.7f + 32.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 50.2f - 32.0f, 1e-3f);
}

TEST_F(Objects, EditorOverlayFramesAndCirclesTheBounds) {
    cObject* o = host.Add<cObject>();
    ASSERT_TRUE(o->AddAnimation(u"still", u"obj", u"still"));
    o->PlayAnimation(u"still", 0, true);
    o->SetPos({200, 100});
    ResetBatch();
    o->DrawEditorOverlay();
    // A frame of 16 triangles, then a circle of 16 segments.
    ASSERT_EQ(VertexCount(), 16 * 3 + 16 * 3);
    const Vertex2D* v = Vertices();
    EXPECT_EQ(v[0].colour, 0xFF000080u);
    EXPECT_EQ(v[48].colour, 0x40000080u);
    EXPECT_EQ(v[48].x, 200.0f); // the circle's centre is the position
    // The circle passes through the corners of the 64 x 64 bounds: its radius is half the
    // diagonal, about 45.25.
    EXPECT_NEAR(std::hypot(v[49].x - 200.0f, v[49].y - 100.0f), std::sqrt(2.0f) * 32.0f, 1e-3f);
    // Finds the leftmost of the frame's 48 vertices. It equals the bounds' edge, 200 - 32 = 168,
    // so the line's thickness does not reach outside.
    float left = 1e9f;
    for (int i = 0; i < 48; ++i)
        left = std::min(left, v[i].x);
    EXPECT_EQ(left, 168.0f); // the frame lies on the bounds
}

TEST_F(Objects, HintIsTheKindsLocaleText) {
    cObject* o = host.Add<cObject>();
    o->SetKind(u"tree00");
    EXPECT_TRUE(o->GetHint().IsEmpty()); // a missing key reads empty
    EXPECT_EQ(o->GetTypeMask(), 0u);
    // The base class has no type bits, so even a mask with all bits set does not match it. It also
    // has no work to do, so Work reports done at once, and it costs nothing.
    EXPECT_FALSE(o->IsKindOf(0xFFFFFFFF));
    EXPECT_TRUE(o->Work(1.0f));
    EXPECT_EQ(o->GetCost(), ResourceVector{});
}

// Borders do not count as inside, for points and for rectangles: r spans 10 to 40 and 20 to 60, so
// a point at x = 10 misses and one at 10.001 hits.
TEST(Rects, StrictTests) {
    const QuadRect r{10, 20, 30, 40};
    struct Case {
        vec2 p;
        bool in;
    };
    for (const Case& c : {Case{{25, 40}, true}, Case{{10, 40}, false}, Case{{40, 40}, false},
                          Case{{25, 20}, false}, Case{{25, 60}, false}, Case{{10.001f, 59.99f}, true}})
        EXPECT_EQ(PointInRect(c.p, r), c.in) << c.p.x << ", " << c.p.y;
    // The two share a single pixel square, from (39, 59) to (40, 60), which is enough to overlap.
    EXPECT_TRUE(RectsOverlap(r, {39, 59, 5, 5}));
    EXPECT_FALSE(RectsOverlap(r, {40, 20, 5, 5}));  // edge to edge
    EXPECT_FALSE(RectsOverlap(r, {10, 60, 30, 5})); // on the top edge
    // No corner of the large rectangle lies inside r, so a test of its corners alone would miss
    // this case.
    EXPECT_TRUE(RectsOverlap({0, 0, 100, 100}, r)); // containing
}

} // namespace
