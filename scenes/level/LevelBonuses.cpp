// The level's bonuses: their timers, effects, indicators, flyers, the delayed sound and the
// half productions of the building bonuses.

#include "scenes/level/LevelBonuses.h"

#include "scenes/LevelWidget.h"

#include "world/Build.h"

#include "engine/base/Numbers.h"
#include "engine/gui/Ctrl.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/LevelWF.h"

#include <algorithm>
#include <array>

namespace {

// The order is that of eBonus: the index plus 1 is the kind, so "bonus_run" at index 0 is kind 1
// and "bonus_boat" at index 5 is kind 6. Both lookups below rest on it.
constexpr std::array<const char16_t*, 6> kNames = {u"bonus_run",   u"bonus_food",       u"bonus_wood",
                                                   u"bonus_money", u"bonus_helicopter", u"bonus_boat"};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::array<float, 3> kHalfMarks = {2.5f, 5.0f, 7.5f}; // seconds of the production cycle

// The buildings a production bonus boosts, by the start of their kind; null for the others.
const char16_t* BuildingPrefix(eBonus kind) {
    switch (kind) {
        case eBonus::Food:
            return u"burger";
        case eBonus::Wood:
            return u"sawmill";
        case eBonus::Money:
            return u"house";
        default:
            return nullptr;
    }
}

// Compares only the start, so "house00" counts as a "house".
bool BeginsWith(const cString& text, const char16_t* prefix) {
    const cString p(prefix);
    return text.Left(p.Length()) == p;
}

void Burst(int count, const vec2& at) {
    if (cGarden* garden = cGarden::Get())
        garden->GetParticleSystem().EmitBurst(count, 5.0f, kWhite, at);
}

} // namespace

int32_t cLevelBonuses::KindFromName(const cString& name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

cString cLevelBonuses::NameFromKind(int32_t kind) {
    // The range is tested first because kind 0 would index below the array.
    return kind >= 1 && kind <= static_cast<int32_t>(kNames.size())
               ? cString(kNames[static_cast<size_t>(kind) - 1])
               : cString();
}

void cLevelBonuses::StartBonus(eBonus kind, cObject* item) {
    // There is one timer for each kind, so a second collection rewinds the running one instead of
    // adding another.
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [kind](const Timer& t) { return t.kind == kind; });
    if (it == m_timers.end()) {
        m_timers.push_back({kind, {}});
        it = m_timers.end() - 1;
    }
    // A fresh tween drops the time already run: a bonus collected again after 20 s lasts a full 30
    // s from now.
    it->tween = cTween{};
    it->tween.speed = 1.0f;
    it->tween.SetTarget(kSeconds);
    SetBonusEffect(kind, true);
    const vec2 from = item != nullptr ? item->GetPos() : vec2{};
    Burst(20, from);
    const cString name = NameFromKind(static_cast<int32_t>(kind));
    // This also claims and shows the indicator, so it is called once for each start. With no
    // indicator free the flyer heads for (0, 0).
    const vec2 to = GoalIconPos(name, kSeconds);
    Flyer& flyer = m_level.Effects().Flyers().AddFlyer(cString(u"gui_cup"), name, 0.0f);
    flyer.path.AddPoint(from, 0.0f);
    flyer.path.AddPoint(to, kFlight);
    // "good" as the flyer lands.
    m_delayedSound = eGameSound::Good;
    // There is a single slot for the sound: a bonus started within 2 s of another replaces the
    // waiting sound, and only the later one is heard.
    m_delay = cTween{};
    m_delay.speed = 1.0f;
    m_delay.SetTarget(kFlight);
    m_delayed = true;
}

void cLevelBonuses::SetBonusEffect(eBonus kind, bool on) {
    PlaySound(on ? eGameSound::BonusStart : eGameSound::BonusStop);
    // The run and boat bonuses match neither branch; here they get the sound alone.
    if (const char16_t* prefix = BuildingPrefix(kind)) {
        std::vector<cObject*> buildings;
        m_level.FindObjects(buildings, OBJ_BUILD, -1);
        for (cObject* o : buildings) {
            if (auto* build = dynamic_cast<cBuild*>(o); build != nullptr && BeginsWith(o->GetKind(), prefix))
                build->SetBonus(on);
        }
    } else if (kind == eBonus::Helicopter) {
        std::vector<cObject*> helicopters;
        m_level.FindObjects(helicopters, OBJ_HELICOPTER, -1);
        for (const cObject* o : helicopters) {
            if (o->GetState() != cObject::kStateNone)
                Burst(30, o->GetPos());
        }
    }
}

bool cLevelBonuses::IsActive(eBonus kind) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [kind](const Timer& t) { return t.kind == kind; });
}

void cLevelBonuses::StepPlaying(float before, float after) {
    for (size_t i = 0; i < m_timers.size();) {
        if (m_timers[i].tween.Step(kFixedStep) == cTween::Reached) {
            // The kind is copied before the erase destroys its timer. The index stays put, since
            // the next timer slides into this place.
            const eBonus kind = m_timers[i].kind;
            m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(i));
            // Called after the erase, so IsActive already answers false for this kind.
            SetBonusEffect(kind, false);
        } else {
            ++i;
        }
    }
    // A mark counts when the step ends on it or beyond it, but not when it starts on it: 2.48 to
    // 2.51 passes 2.5, and a step from exactly 2.5 does not pass it again. A timer set back from a
    // high value to near 0 passes none.
    const bool passed = std::any_of(kHalfMarks.begin(), kHalfMarks.end(),
                                    [before, after](float mark) { return before < mark && after >= mark; });
    if (!passed)
        return;
    bool paid = false;
    // Timers that ended in the loop above are gone by now and pay nothing in this step.
    for (const eBonus kind : {eBonus::Food, eBonus::Wood, eBonus::Money}) {
        if (!IsActive(kind))
            continue;
        const char16_t* prefix = BuildingPrefix(kind);
        for (int l = 0; l < kObjectLayers; ++l) {
            for (cObject* o : m_level.GetLayer(l)) {
                auto* build = dynamic_cast<cBuild*>(o);
                if (build == nullptr || !BeginsWith(o->GetKind(), prefix))
                    continue;
                // The full profit is kept aside, since the building's own is replaced for one tick
                // and must be put back for its regular production.
                const ResourceVector profit = build->GetProfit();
                ResourceVector half = profit;
                // Integer halves: a profit of 5 pays 2 extra.
                for (const int r : {ResourceVector::Wood, ResourceVector::Food, ResourceVector::Money})
                    half[r] = profit[r] / 2; // toward zero; gas stays whole
                build->SetProfit(half);
                build->ProductionTick();
                build->SetProfit(profit);
                // One building in the Built state is enough for the income sound, which plays once
                // however many pay.
                paid = paid || build->IsState(eBuildState::Built);
            }
        }
    }
    if (paid)
        PlaySound(eGameSound::ResIncome);
}

void cLevelBonuses::StepDelayedSound() {
    if (m_delayed && m_delay.Step(kFixedStep) == cTween::Reached) {
        m_delayed = false;
        PlaySound(m_delayedSound);
    }
}

vec2 cLevelBonuses::GoalIconPos(const cString& name, float seconds) {
    const cLevelWF* panel = m_level.GetLevelWindowFunction();
    if (panel == nullptr)
        return {};
    cBonusCtrl* taken = nullptr;
    // The indicator already showing this name is looked for first, so a restarted bonus does not
    // take up a second one.
    for (int i = 0; i < kIndicators && taken == nullptr; ++i) {
        cBonusCtrl* c = panel->GetBonusPopup(i);
        if (c != nullptr && c->GetIconName() == name)
            taken = c;
    }
    for (int i = 0; i < kIndicators && taken == nullptr; ++i) {
        cBonusCtrl* c = panel->GetBonusPopup(i);
        if (c != nullptr && c->IsIdle())
            taken = c;
    }
    if (taken == nullptr)
        return {};
    taken->Show(name, seconds);
    const oxa::Rect r = taken->GetRect();
    // The centre of the indicator: x 100 with width 40 gives 120.
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
}

// The timers are dropped without SetBonusEffect, so no stop sounds play.
void cLevelBonuses::Clear() {
    m_timers.clear();
    m_delayed = false;
    m_delay = cTween{};
    if (const cLevelWF* panel = m_level.GetLevelWindowFunction()) {
        for (int i = 0; i < kIndicators; ++i) {
            if (cBonusCtrl* c = panel->GetBonusPopup(i))
                c->Hide();
        }
    }
}
