/*
 * Connects the fixture's own event and sound lists to the garden, so whatever game code pushes
 * there can be counted by the tests. The sprite helpers all go through one routine that registers
 * identical frames under a given name, so a test can rely on frame size and offset whatever the
 * animation. Routes are built separately, without the garden.
 */
#include "tests/world/UnitsSupport.h"

#include <array>

void UnitsFixture::SetUp() {
    WorldFixture::SetUp();
    // Must follow the base SetUp, since garden is used here; it points at this fixture's members,
    // hence the reset before the base TearDown.
    garden->events = &level.events;
    garden->sounds = &services.sounds;
}

void UnitsFixture::TearDown() {
    garden->events = nullptr;
    garden->sounds = nullptr;
    WorldFixture::TearDown();
}

void UnitsFixture::WorkerEntry(const char16_t* name, int frames, float fps) {
    std::vector<TextureFrameEx> list;
    // The fractions match 32 x 48 pixels of a 256 x 256 texture: 32 / 256 = 0.125, 48 / 256 =
    // 0.1875.
    for (int i = 0; i < frames; ++i)
        list.push_back(TextureFrameEx{16, 0, 0, 0, 0.125f, 0.1875f, 32, 48});
    AreaEx(name, list, fps);
}

void UnitsFixture::WorkerSprites(int frames, float fps) {
    for (const char16_t* n : {u"worker010_wait270", u"worker010_wait270a", u"worker010_wait270b"})
        WorkerEntry(n, frames, fps);
    const std::array<const char16_t*, 7> bases = {
        u"worker020_run",    u"worker030_bag",     u"worker040_wood",  u"worker050_pick",
        u"worker060_gather", u"worker070_srepair", u"worker080_repair"};
    const std::array<const char16_t*, 8> headings = {u"0",   u"45",  u"90",  u"135",
                                                     u"180", u"225", u"270", u"315"};
    for (const char16_t* b : bases)
        for (const char16_t* h : headings)
            WorkerEntry((cString(b) + h).c_str(), frames, fps);
}

void UnitsFixture::PeopleSprites(int frames, float fps) {
    const std::array<const char16_t*, 8> headings = {u"0",   u"45",  u"90",  u"135",
                                                     u"180", u"225", u"270", u"315"};
    // The name prefix changes with the heading: man014_m starts at 270, man024_w already at 225.
    for (size_t i = 0; i < headings.size(); ++i) {
        WorkerEntry((cString(i < 6 ? u"man013_m" : u"man014_m") + headings[i]).c_str(), frames, fps);
        WorkerEntry((cString(i < 5 ? u"man023_w" : u"man024_w") + headings[i]).c_str(), frames, fps);
    }
    WorkerEntry(u"man011_alert", frames, fps);
    WorkerEntry(u"man021_alert", frames, fps);
}

curve_NURBS<vec2> UnitsFixture::Route(std::initializer_list<vec2> points) {
    curve_NURBS<vec2> route;
    float t = 0.0f;
    for (const vec2& p : points)
        route.AddPoint(p, t++);
    // Replaces the provisional 0, 1, 2... so the last parameter equals the point count: four
    // points get 0, 4/3, 8/3, 4.
    route.SetUniformParameters(static_cast<float>(route.GetPointCount()));
    return route;
}

size_t UnitsFixture::CountEvents(int32_t code, const cObject* object) const {
    size_t n = 0;
    for (const GameEvent& e : level.events)
        n += e.code == code && (object == nullptr || e.object == object) ? 1 : 0;
    return n;
}
