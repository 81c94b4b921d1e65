// Object records, road records and progress streams from outside bytes through the real
// readers (cObject::Load and the classes' overrides, cRoad::Load, cBaseWidget::LoadProgress):
// no crash, no read outside the arrays, no endless loop; what was read writes back in the
// record's exact size and reads back to the same bytes; a loaded road answers searches.
#include "scenes/BaseWidget.h"
#include "world/Road.h"
#include "world/curves/NURBS.h"

#include "engine/io/BitStream.h"
#include "fuzz/support/FuzzBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using fuzz::SameBytes;

// The classes the factory makes that keep the common record. The seeds pick theirs by index:
// append, never reorder, and give the seeds mode bytes that keep their class (the index is taken
// modulo the count).
const uint32_t kCommon[] = {OBJ_DECOR,     OBJ_ITEM,       OBJ_NODE,       OBJ_BACK,           OBJ_DECOR_EX,
                            OBJ_PERSON,    OBJ_FINISH_MAN, OBJ_MEDIC,      OBJ_MEDIC_ITEM,     OBJ_BOAT,
                            OBJ_BOAT_ITEM, OBJ_BOAT_NODE,  OBJ_HELICOPTER, OBJ_HELICOPTER_ITEM};
constexpr size_t kCommonCount = sizeof kCommon / sizeof kCommon[0];

void CommonRecord(cBaseWidget& scene, uint32_t mask, int version, const uint8_t* data, size_t size) {
    cBitStream in;
    in.SetData(data, size);
    cObject* first = scene.CreateObject(mask);
    first->Load(in, version);
    if (in.ReadPosition() > in.SizeBits())
        __builtin_trap();
    cBitStream once;
    first->Save(once);
    if (once.SizeBytes() != 27u + 2u * static_cast<size_t>(first->GetKind().Length()))
        __builtin_trap();
    cObject* second = scene.CreateObject(mask);
    cBitStream again;
    again.SetData(once.Data(), once.SizeBytes());
    second->Load(again, 2);
    cBitStream twice;
    second->Save(twice);
    if (!SameBytes(once, twice) || second->GetLayer() < 0 || second->GetLayer() > 9)
        __builtin_trap();
}

void RoadRecord(cBaseWidget& scene, const uint8_t* data, size_t size) {
    cBitStream in;
    in.SetData(data, size);
    auto* road = static_cast<cRoad*>(scene.CreateObject(OBJ_ROAD));
    road->Load(in, 2);
    const int cells = road->GetGraph().GetCellCount();
    if (static_cast<size_t>(cells) * 16 + 4 > size + 16 || in.ReadPosition() > in.SizeBits())
        __builtin_trap();
    cBitStream out;
    road->Save(out);
    if (out.SizeBytes() != 8u + 16u * static_cast<size_t>(cells))
        __builtin_trap();
    auto* copy = static_cast<cRoad*>(scene.CreateObject(OBJ_ROAD));
    cBitStream back;
    back.SetData(out.Data(), out.SizeBytes());
    copy->Load(back, 2);
    if (copy->GetGraph().GetCellCount() != cells)
        __builtin_trap();
    for (int i = 0; i < cells; ++i) {
        const RoadCell* a = road->GetGraph().GetCell(i);
        const RoadCell* b = copy->GetGraph().GetCell(i);
        if (a->tile != b->tile || std::memcmp(&a->angle, &b->angle, sizeof a->angle) != 0)
            __builtin_trap();
    }
    if (cells == 0)
        return;
    // Searches between cells the bytes pick, some cells blocked, before and after the graph is
    // built and after a cell is gone.
    cObject* blocker = scene.CreateObject(OBJ_NODE);
    curve_NURBS<vec2> route;
    for (size_t k = 0; k + 2 < size && k < 48; k += 3) {
        const int from = data[k] % (cells + 2) - 1;
        const int to = data[k + 1] % (cells + 2) - 1;
        if (data[k + 2] & 1)
            road->GetGraph().OccupyNearest(road->GetCellCentre(to), 0.0f, blocker);
        if (data[k + 2] & 2)
            road->RemoveCell(data[k + 2] % cells);
        const int n = road->GetGraph().GetCellCount();
        const int answer = road->FindPath(route, from, to);
        if (route.GetPointCount() > n || (route.GetPointCount() > 0 && (answer < 0 || answer >= n)))
            __builtin_trap();
        if (n == 0)
            break;
    }
}

void Progress(cBaseWidget& scene, const uint8_t* data, size_t size) {
    for (uint32_t mask : kCommon)
        scene.CreateObject(mask)->SetId(static_cast<uint32_t>(size % 5));
    cBitStream in;
    in.SetData(data, size);
    scene.LoadProgress(in);
    cBitStream out;
    scene.SaveProgress(out, 0xFFFFFFFF);
    scene.LoadProgress(out);
    cBitStream again;
    scene.SaveProgress(again, 0xFFFFFFFF);
    if (!SameBytes(out, again))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    cBaseWidget scene(cString(u"fuzz"));
    const uint8_t mode = data[0];
    switch (mode % 3) {
        case 0:
            CommonRecord(scene, kCommon[(mode / 3) % kCommonCount], (mode & 0x80) ? 2 : 1, data + 1,
                         size - 1);
            break;
        case 1:
            RoadRecord(scene, data + 1, size - 1);
            break;
        default:
            Progress(scene, data + 1, size - 1);
            break;
    }
    scene.Clear();
    return 0;
}
