/*
 * Turns a kind name or a target's type mask into the fixed values of its barrier, building or
 * work, and composes the hint texts that show price and profit. The lookups are chains of tests in
 * which the first match returns, so their order is part of the result. They keep no state and hand
 * back specs by value, with the defaults standing for an unmatched name. The hint lines take such
 * vectors from the caller and read the stock only when there is a cost to show.
 */
#include "world/UnitKinds.h"

#include "world/GameHost.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"

#include <string_view>

namespace {

// Type masks of the targets a worker tells apart.
constexpr uint32_t kBarrier = 0x4;
constexpr uint32_t kItem = 0x20;
constexpr uint32_t kBarrierDyn = 0x100;
constexpr uint32_t kHeliport = 0x800;
// Contains the heliport's bit 0x800 as well, so a heliport has to be tested for before this mask.
constexpr uint32_t kBuildings = 0x1220808; // cBuild, cSeaport, cTunnelBuild, cHospital (and cHeliport)

BarrierKindSpec Barrier(cString life, cString death, bool extended, ResourceVector cost,
                        ResourceVector reward, float amount, bool tall) {
    BarrierKindSpec s;
    s.known = true;
    s.life = std::move(life);
    s.death = std::move(death);
    s.extended = extended;
    s.cost = cost;
    s.reward = reward;
    s.workAmount = amount;
    s.tallHighlight = tall;
    return s;
}

BuildKindSpec Build(const char16_t* name, bool extended, ResourceVector cost, ResourceVector profit) {
    BuildKindSpec s;
    s.known = true;
    s.life = cString(name);
    // "house00" gives the broken look "house00_br"; both names follow the one passed in.
    s.broken = s.life + u"_br";
    s.extended = extended;
    s.cost = cost;
    s.profit = profit;
    s.workAmount = 4.5f;
    return s;
}

} // namespace

bool StartsWith(const cString& text, const char16_t* prefix) {
    return std::u16string_view(text.Text()).starts_with(prefix);
}

bool EndsWith(const cString& text, const char16_t* suffix) {
    return std::u16string_view(text.Text()).ends_with(suffix);
}

BarrierKindSpec FindBarrierKind(const cString& kind) {
    if (kind == u"tree00")
        return Barrier(kind, {}, false, {0, 10, 0, 0}, {20, 0, 0, 0}, 3.4f, false);
    if (kind == u"stone00")
        return Barrier(kind, {}, false, {0, 50, 50, 0}, {}, 4.0f, false);
    if (kind == u"stone_big00")
        return Barrier(kind, {}, false, {0, 100, 100, 0}, {}, 8.0f, false);
    // Nine characters leave two free between "road" and "_br": "road07_br" matches and gets the
    // look of road00_br, while road01_br keeps its own. Names starting with "new_road" fail the
    // prefix and reach the next test.
    if (kind.Length() == 9 && StartsWith(kind, u"road") && EndsWith(kind, u"_br"))
        return Barrier(kind == u"road01_br" ? kind : cString(u"road00_br"), {}, false, {20, 20, 0, 0}, {},
                       3.6f, false);
    if (kind == u"new_road00_br" || kind == u"new_road01_br")
        return Barrier(kind, {}, true, {20, 20, 0, 0}, {}, 3.6f, kind == u"new_road00_br");
    // The kind names the whole bridge, so the life look adds the suffix: "bridge_wood00" lives as
    // "bridge_wood00_br" and its death animation is "bridge_wood00".
    if (kind == u"bridge_wood00" || kind == u"bridge_wood01")
        return Barrier(kind + u"_br", kind, false, {50, 50, 0, 0}, {}, 4.8f, true);
    if (kind == u"bridge_auto00" || kind == u"bridge_auto01")
        return Barrier(kind + u"_br", kind, false, {100, 100, 0, 0}, {}, 5.6f, true);
    return {};
}

BuildKindSpec FindBuildKind(const cString& kind) {
    if (kind == u"house00")
        return Build(u"house00", false, {60, 0, 0, 0}, {0, 0, 10, 0});
    if (kind == u"burger00")
        return Build(u"burger00", false, {40, 0, 0, 0}, {0, 10, 0, 0});
    if (kind == u"sawmill00")
        return Build(u"sawmill00", false, {20, 0, 0, 0}, {10, 0, 0, 0});
    if (kind == u"tower00")
        return Build(u"tower00", true, {70, 0, 0, 0}, {0, 0, 0, 10});
    return {};
}

namespace {
// The setup stores sounds as plain integers so that kNoWorkSound, -1, fits beside the enum values.
constexpr int32_t Sound(eGameSound id) {
    return static_cast<int32_t>(id);
}
} // namespace

// A mask with several of these bits takes the first row that matches, so an item bit wins over a
// barrier bit.
WorkSetup FindWorkSetup(uint32_t mask, const cString& kind) {
    // The null animation leaves the worker's current one running, and no work loop is asked for.
    if (mask & kItem)
        return {nullptr, false, 0, 0, 0, Sound(eGameSound::Take), 0.0f};
    if (mask & kBarrier) {
        // The prefix covers both stone00 and stone_big00; they differ in work amount, not in how
        // they are worked on.
        if (StartsWith(kind, u"stone"))
            return {u"pick", true, 2, 12, 3, Sound(eGameSound::BarStone), 0.526f};
        if (StartsWith(kind, u"tree"))
            return {u"wood", true, 5, 12, 4, Sound(eGameSound::BarTree), 0.526f};
        // Both prefixes are needed, since the match is anchored at the start and "new_road00_br"
        // does not begin with "road".
        if (StartsWith(kind, u"road") || StartsWith(kind, u"new_road"))
            return {u"srepair", true, 5, 12, 4, Sound(eGameSound::BarRoad), 0.517f};
        if (StartsWith(kind, u"bridge"))
            return {u"srepair", true, 5, 12, 4, Sound(eGameSound::Build), 0.517f};
        // A barrier of another name gets the default setup: current animation kept, no loop, no
        // sound. It does not fall through to the rows below.
        return {};
    }
    if (mask & kBarrierDyn)
        return {u"gather", false, 0, 0, 0, Sound(eGameSound::Take), 0.5f};
    // Must stay ahead of the buildings row, which would also match and give "repair" with the loop
    // 2, 12, 3.
    if (mask & kHeliport)
        return {u"srepair", true, 5, 12, 4, Sound(eGameSound::Build), 0.517f};
    if (mask & kBuildings)
        return {u"repair", true, 2, 12, 3, Sound(eGameSound::Build), 0.5f};
    // No known target, including a mask of 0, leaves the worker running silently.
    return {u"run", false, 0, 0, 0, kNoWorkSound, 0.0f};
}

bool IsZero(const ResourceVector& v) {
    return v == ResourceVector{};
}

ResourceVector PlayerStock() {
    return GameHost().GetStock();
}

cString TaskRemainHint(int32_t freePlaces) {
    return FormatString(u"%s (%s %i)", GetLocaleText(cString(u"TaskRemain")),
                        GetLocaleText(cString(u"AddWorker")), freePlaces);
}

cString PriceAndProfitLines(const cString& titleKey, const ResourceVector& cost,
                            const ResourceVector& profit) {
    cString text;
    const cString& title = GetLocaleText(titleKey);
    if (!title.IsEmpty())
        text += title + u"\n";
    cString amounts;
    // A zero vector drops its whole line, so with no title text, cost or profit the result is
    // empty.
    if (!IsZero(cost)) {
        FormatCost(amounts, cost, PlayerStock());
        text += GetLocaleText(cString(u"Price")) + amounts + u"\n";
    }
    if (!IsZero(profit)) {
        FormatResources(amounts, profit, true);
        text += GetLocaleText(cString(u"Profit")) + amounts + u"\n";
    }
    return text;
}
