#pragma once
// The scripted player's planner and clicks (part of the level driver's one translation unit, see
// LevelPlayer.h): the level's plan loaded from its source, the next object chosen (under "plan
// auto" the first candidate that can be taken), aimed at and clicked once whoever answers it is
// free and the stock covers its cost, the click checked for someone sent and tried again a
// second later when it sent nobody, and a play that fails told with where it stood.

#include "tests/e2e/LevelPlayer.h"

#include "world/Medic.h"
#include "world/Worker.h"

#include "game/HintWF.h"
#include "game/LevelGoals.h"

#include "tools/databuild/LevelSource.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool cScriptedPlayer::Load(int index, std::string& error) {
    m_index = index;
    const char* root = std::getenv("QM_SOURCE_DIR");
    const char* own = std::getenv("QM_DRIVER_SOURCE"); // a fixture level's own source
    const std::string given = own ? std::string(own) : std::string();
    const std::string file =
        given.empty() ? std::string(root ? root : ".") + "/content/level/" + LevelStem(index) + ".level"
                      : given;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    databuild::LevelSource source;
    if (!databuild::ParseLevelSource(text.str(), file, source, error))
        return false;
    cLevelWidget* level = Level();
    if (level == nullptr) {
        error = "no level scene";
        return false;
    }
    m_name = source.name;
    m_auto = source.planAuto;
    if (Utf8(level->GetLevelName()) != source.name) {
        error = file + ": level " + source.name + " expected, the scene holds " + Utf8(level->GetLevelName());
        return false;
    }
    for (const std::string& label : source.plan) {
        const databuild::LevelObject* wanted = nullptr;
        for (const databuild::LevelObject& o : source.objects) {
            if (o.label == label)
                wanted = &o;
        }
        if (wanted == nullptr) {
            error = file + ": plan label " + label + " names no object";
            return false;
        }
        // The source's y runs down from the top edge; the scene's design units run up.
        const vec2 point{wanted->x, 768.0f - wanted->y};
        cObject* object = FindObject(*level, wanted->kind, point);
        // A meteor waits above the screen until it lands on its point.
        for (const MeteorRecord& m : level->Hazards().GetMeteors()) {
            if (object == nullptr && Utf8(m.barrier->GetKind()) == wanted->kind &&
                std::fabs(m.to.x - point.x) < 0.5f && std::fabs(m.to.y - point.y) < 0.5f)
                object = m.barrier;
        }
        if (object == nullptr) {
            error = file + ":" + std::to_string(wanted->line) + ": no " + wanted->kind + " at (" +
                    Fixed(wanted->x) + ", " + Fixed(wanted->y) + ") in the loaded level";
            return false;
        }
        m_plan.push_back({label, object, point, 0});
        if (object->IsKindOf(OBJ_HELICOPTER_ITEM) && object->GetKind().Left(6) == u"person")
            ++m_persons;
    }
    // A level without a rule row has no time limit: 100 s then.
    m_budget = level->GetTimeLimit() > 0.0f ? static_cast<int>(level->GetTimeLimit() * 30.0f) : 3000;
    Note("level " + m_name + ": " + std::to_string(m_plan.size()) + " planned clicks, budget " +
         std::to_string(m_budget) + " steps");
    return true;
}

bool cScriptedPlayer::Play() {
    cLevelWidget* level = Level();
    if (level == nullptr)
        return Fail("the level scene is gone");
    const int state = level->GetState();
    if (++m_updates > m_budget + 2 * kFinishMarginSteps)
        return Fail("the level did not start or end");
    WatchBaseText(*level);
    WatchVehicles(*level);
    WatchHazards(*level);
    WatchHelicopter(*level);
    WatchBonuses(*level);
    WatchLessons(*level);
    WatchRescues(*level);
    if (state == 3) {
        if (m_wonAt < 0) {
            m_wonAt = m_steps;
            m_crewAtWin = Crew(*level);
            m_seconds = Player() ? Player()->levelTime : 0.0f;
            m_timeLeft = level->GetTimeLeft();
            Note("state 3 after " + std::to_string(m_steps) + " steps, " + Fixed(m_seconds) + " s, " +
                 Fixed(m_timeLeft) + " s left");
            Shot("level" + std::to_string(m_index) + "_won")();
        }
        WatchParade(*level);
        if (Finish() && Gui().IsShown(Find(u"finish"))) {
            if (!AreGoalsDone(level->GetGoals()))
                return Fail("the finish window opened with goals open");
            if (const std::string lost = UncountedRescues(*level); !lost.empty())
                return Fail(lost);
            m_won = true;
            return true;
        }
        if (++m_finishWait > kFinishMarginSteps)
            return Fail("state 3, but the finish window did not open");
        return false;
    }
    if (m_steps > m_budget)
        return Fail("not won within the time limit's " + std::to_string(m_budget) + " steps");
    if (m_pending) {
        CheckClick(*level);
        return false;
    }
    if (m_updates % 900 == 0) // every 30 s of play, also for a run that is ended from outside
        Note("update " + std::to_string(m_updates) + ": " + Status());
    if (m_next >= m_plan.size()) {
        // The plan is done: the goals and the road must finish the level. A level still
        // waiting for its start gets the key a player presses.
        if (state == 1 && Settled(u"level") && m_cooldown-- <= 0) {
            Key("Space");
            m_cooldown = kRetryUpdates;
        }
        return false;
    }
    if (m_cooldown > 0) {
        --m_cooldown;
        return false;
    }
    // The level takes no click while the earthquake shakes or the meteors fly: a player waits.
    if (const LevelRunState& run = level->Hazards().State(); run.quakeStep > 0 || run.meteorPhase > 0) {
        ++m_hazardWaits;
        return false;
    }
    if (!Settled(u"level"))
        return false; // the briefing still fades out and would take the press
    if (m_auto && !ChooseNext(*level))
        return false;
    PlanStep& step = m_plan[m_next];
    if (!InPlay(*level, step.object)) {
        Note("step " + std::to_string(m_next) + " " + step.label + ": gone from play, skipped");
        ++m_next;
        return false;
    }
    if (!Takeable(*level, step.object))
        return false;
    // The first time, what the parked helicopter can fetch is shot with its marks, half a
    // second before the click pays for one.
    if (step.object->IsKindOf(OBJ_HELICOPTER_ITEM) && !m_shotReady) {
        if (++m_readySteps < 15)
            return false;
        m_shotReady = true;
        Shot("heli_ready")();
    }
    vec2 aim;
    if (!Aim(*level, step, aim)) {
        m_reason = "nothing under the pointer takes the click";
        Note("step " + std::to_string(m_next) + " " + step.label + ": " + m_reason);
        Retry(step);
        return false;
    }
    m_sentBefore = CountSent(*level, step.object);
    m_pending = true;
    ++m_clicks;
    ClickAt(aim.x, aim.y);
    return false;
}

cObject* cScriptedPlayer::FindObject(cLevelWidget& level, const std::string& kind, const vec2& point) {
    cObject* best = nullptr;
    float bestDistance = 0.5f; // the builder writes the source's point unchanged
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* o : level.GetLayer(l)) {
            if (Utf8(o->GetKind()) != kind)
                continue;
            const vec2 d = o->GetPos() - point;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            if (distance < bestDistance) {
                best = o;
                bestDistance = distance;
            }
        }
    }
    return best;
}

bool cScriptedPlayer::InPlay(cLevelWidget& level, const cObject* object) {
    for (int l = 0; l < kObjectLayers; ++l) {
        for (const cObject* o : level.GetLayer(l)) {
            if (o == object)
                return true;
        }
    }
    return false;
}

bool cScriptedPlayer::WorkerAtBase(cLevelWidget& level) {
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (auto* w = dynamic_cast<cUnit*>(o); w && o->IsKindOf(OBJ_WORKER) && w->IsAtBase())
            return true;
    }
    return false;
}

bool cScriptedPlayer::MedicAtHospital(cLevelWidget& level) {
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (auto* m = dynamic_cast<cMedic*>(o); m && m->IsAtBase())
            return true;
    }
    return false;
}

cBoat* cScriptedPlayer::Boat(cLevelWidget& level) {
    std::vector<cObject*> boats;
    level.FindObjects(boats, OBJ_BOAT, -1);
    return boats.empty() ? nullptr : static_cast<cBoat*>(boats.front());
}

cHelicopter* cScriptedPlayer::FirstHelicopter(cLevelWidget& level) {
    std::vector<cObject*> found;
    level.FindObjects(found, OBJ_HELICOPTER, -1);
    return found.empty() ? nullptr : dynamic_cast<cHelicopter*>(found.front());
}

// Whoever answers the object's click is free: a medic at the hospital for an injured
// person, the boat parked for a boat item, a worker at the base for the rest.
bool cScriptedPlayer::ReadyFor(cLevelWidget& level, const cObject* object) {
    if (object->IsKindOf(OBJ_MEDIC_ITEM))
        return MedicAtHospital(level);
    if (object->IsKindOf(OBJ_BOAT_ITEM)) {
        const cBoat* boat = Boat(level);
        return boat != nullptr && boat->GetJob() == cBoat::AtSeaport;
    }
    if (object->IsKindOf(OBJ_HELICOPTER_ITEM)) {
        const cHelicopter* helicopter = FirstHelicopter(level);
        return helicopter != nullptr && helicopter->GetJob() == cHelicopter::Parked;
    }
    return WorkerAtBase(level);
}

// Whoever answers is free and the stock covers the price (a job begun is paid already).
bool cScriptedPlayer::Takeable(cLevelWidget& level, const cObject* object) {
    const cGarden* g = cGarden::Get();
    return ReadyFor(level, object) &&
           (object->CountBusyNodes() != 0 || (g != nullptr && g->HasResources(object->GetCost())));
}

// Those the click sent: workers or medics walking to or working at the object, the boat
// bound for it.
int cScriptedPlayer::CountSent(cLevelWidget& level, const cObject* object) {
    if (object->IsKindOf(OBJ_BOAT_ITEM)) {
        const cBoat* boat = Boat(level);
        return boat != nullptr && boat->GetTarget() == object ? 1 : 0;
    }
    if (object->IsKindOf(OBJ_HELICOPTER_ITEM)) {
        const cHelicopter* h = FirstHelicopter(level);
        return h != nullptr && h->GetTarget() == object ? 1 : 0;
    }
    int n = 0;
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (auto* m = dynamic_cast<cMedic*>(o)) {
            n += m->GetTarget() == object &&
                 (m->GetJob() == cMedic::Walking || m->GetJob() == cMedic::Working);
            continue;
        }
        auto* w = dynamic_cast<cUnit*>(o);
        if (w && o->IsKindOf(OBJ_WORKER) && w->GetTarget() == object &&
            (w->GetJob() == cWorker::Walking || w->GetJob() == cWorker::Working))
            ++n;
    }
    return n;
}

// Where to click: the label's point when the level's own scan finds the object there, else
// the middle of its select rectangle, else the first point of a grid over it that does (a
// point on the rectangle's edge may fall outside once turned into whole pixels).
bool cScriptedPlayer::Aim(cLevelWidget& level, const PlanStep& step, vec2& aim) {
    // Only what the screen shows is clicked (a meteor waiting above it is not).
    auto onScreen = [](const vec2& p) { return p.x > 0.0f && p.x < 1024.0f && p.y > 0.0f && p.y < 768.0f; };
    if (level.Orders().ObjectAt(step.point) == step.object) {
        aim = step.point;
        return true;
    }
    const QuadRect r = step.object->GetSelectRect();
    if (const vec2 middle{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
        level.Orders().ObjectAt(middle) == step.object) {
        aim = middle;
        return true;
    }
    for (int j = 1; j < 8; ++j) {
        for (int i = 1; i < 8; ++i) {
            const vec2 p{r.x + r.w * static_cast<float>(i) / 8.0f, r.y + r.h * static_cast<float>(j) / 8.0f};
            if (onScreen(p) && level.Orders().ObjectAt(p) == step.object) {
                aim = p;
                Note(step.label + ": the label's point is not on it (" +
                     Utf8(level.Orders().ObjectAt(step.point) ? level.Orders().ObjectAt(step.point)->GetKind()
                                                              : cString(u"nothing")) +
                     " there); aimed at (" + Fixed(p.x) + ", " + Fixed(768.0f - p.y) + ")");
                return true;
            }
        }
    }
    return false;
}

void cScriptedPlayer::CheckClick(cLevelWidget& level) {
    m_pending = false;
    PlanStep& step = m_plan[m_next];
    if (CountSent(level, step.object) > m_sentBefore) {
        Note("step " + std::to_string(m_next) + " " + step.label + " sent at step " +
             std::to_string(m_steps));
        m_reason.clear();
        ++m_next;
        if (m_next == m_plan.size() / 2)
            Shot("level" + std::to_string(m_index) + "_play")();
        return;
    }
    auto* hint = dynamic_cast<cHintGDWF*>(level.GetHintWindowFunction());
    m_reason = hint && hint->GetObject() == step.object && !hint->GetText().IsEmpty()
                   ? "hint \"" + Utf8(hint->GetText()) + "\""
                   : "no worker set out and no hint";
    Note("step " + std::to_string(m_next) + " " + step.label + " at step " + std::to_string(m_steps) + ": " +
         m_reason);
    Retry(step);
}

// A step whose click sent nobody is tried again a second later: in a written plan the player
// waits for it, under "plan auto" the next candidates get their turn meanwhile.
void cScriptedPlayer::Retry(PlanStep& step) {
    if (m_auto)
        step.retryAt = m_updates + kRetryUpdates;
    else
        m_cooldown = kRetryUpdates;
}

// "plan auto": brings the step to take now to m_next, the first remaining candidate in the
// source's order that is in play, not waiting for a retry, whose worker, medic or vehicle is
// free and whose cost the stock covers; those gone from play are counted off first. False
// when none can be taken now.
bool cScriptedPlayer::ChooseNext(cLevelWidget& level) {
    for (size_t i = m_next; i < m_plan.size(); ++i) {
        if (!InPlay(level, m_plan[i].object)) {
            Note("step " + std::to_string(m_next) + " " + m_plan[i].label + ": gone from play, skipped");
            std::rotate(m_plan.begin() + static_cast<std::ptrdiff_t>(m_next),
                        m_plan.begin() + static_cast<std::ptrdiff_t>(i),
                        m_plan.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            ++m_next;
        }
    }
    for (size_t i = m_next; i < m_plan.size(); ++i) {
        const PlanStep& step = m_plan[i];
        if (step.retryAt > m_updates || !Takeable(level, step.object))
            continue;
        // The rest keep their order behind it.
        std::rotate(m_plan.begin() + static_cast<std::ptrdiff_t>(m_next),
                    m_plan.begin() + static_cast<std::ptrdiff_t>(i),
                    m_plan.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return true;
    }
    return false;
}

// Where the play stands: the open goals, the plan step waited on and why, the state and the
// time left.
std::string cScriptedPlayer::Status() const {
    cLevelWidget* level = Level();
    if (level == nullptr)
        return "no level scene";
    std::string open;
    for (const LevelGoal& goal : level->GetGoals()) {
        if (goal.done != goal.required)
            open += (open.empty() ? "" : ", ") + Utf8(goal.textKey) + " " + std::to_string(goal.done) + "/" +
                    std::to_string(goal.required);
    }
    return "open goals: " + (open.empty() ? std::string("none") : open) + "; plan step " +
           std::to_string(m_next) + "/" + std::to_string(m_plan.size()) +
           (m_next < m_plan.size() ? " (" + m_plan[m_next].label + ")" : "") +
           (m_reason.empty() ? "" : ", last " + m_reason) + "; state " + std::to_string(level->GetState()) +
           ", " + Fixed(level->GetTimeLeft()) + " s left";
}

bool cScriptedPlayer::Fail(const std::string& why) {
    m_failure = "level " + m_name + " seed " + std::to_string(g_seed) + ": " + why + "; " + Status();
    Note("FAILED " + m_failure);
    return true;
}

} // namespace
