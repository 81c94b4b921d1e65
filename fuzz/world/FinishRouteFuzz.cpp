// A parade walker's route from outside bytes: way points and parameters as raw float bits (equal
// points, NaN, infinities, huge values), a kind and a delay, then 100 steps. No crash, bounded
// time, and a worker's run off the screen appends no more points than crossing the box needs.
#include "scenes/BaseWidget.h"
#include "world/FinishMan.h"
#include "world/curves/NURBS.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

float FloatAt(const uint8_t* data) {
    float f = 0.0f;
    std::memcpy(&f, data, sizeof f);
    return f;
}

// The most points a stretch of at least one unit can add inside -150..1174 x -150..918.
constexpr int kMostAppended = 1703;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    cBaseWidget scene(cString(u"fuzz"));
    auto* man = static_cast<cFinishMan*>(scene.CreateObject(OBJ_FINISH_MAN));
    const char16_t* kinds[] = {u"worker", u"man", u"woman", u"other"};
    man->SetKind(cString(kinds[data[0] % 4]));
    const bool uniform = (data[0] & 0x10) != 0;
    const float delay = static_cast<float>(data[1] % 8) * 0.25f;
    // Each way point: x, y and a parameter (12 bytes).
    curve_NURBS<vec2> route;
    size_t at = 2;
    for (int i = 0; at + 12 <= size && i < 64; ++i, at += 12)
        route.AddPoint(vec2{FloatAt(data + at), FloatAt(data + at + 4)},
                       uniform ? static_cast<float>(i) : FloatAt(data + at + 8));
    if (uniform)
        route.SetUniformParameters(static_cast<float>(route.GetPointCount()));
    const int points = route.GetPointCount();
    man->StartRoute(route, delay);
    if (man->GetRoute().GetPointCount() > points + kMostAppended)
        __builtin_trap();
    for (int i = 0; i < 100; ++i)
        man->Update();
    scene.Clear();
    return 0;
}
