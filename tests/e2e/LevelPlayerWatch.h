#pragma once
// What the scripted player watches while it plays (part of the level driver's one translation
// unit, see LevelPlayer.h): the floating text over the base, the vehicles, the helicopter, the
// bonuses, the lessons, the weather and the disaster, the parade, each shot once as a player
// sees it; the rescues and the crew counted; and the play's report.

#include "tests/e2e/LevelPlayer.h"

#include "world/FinishMan.h"
#include "world/Medic.h"
#include "world/Worker.h"

#include "game/LevelGoals.h"
#include "game/TrainWF.h"

#include "engine/base/Locale.h"

#include "tests/support/LessonKeys.h"

#include <cmath>
#include <sstream>

namespace {

// The first floating text over the base (a cargo booked), shot once it has risen a little.
void cScriptedPlayer::WatchBaseText(cLevelWidget& level) {
    const cObject* base = level.GetBase();
    if (!m_baseText.empty() || base == nullptr)
        return;
    const QuadRect r = base->GetSelectRect();
    for (const cFloatingTexts::Text& t : level.Effects().Texts().Texts()) {
        const bool over = t.position.x > r.x - 100 && t.position.x < r.x + r.w + 100 && t.position.y > r.y &&
                          t.position.y < r.y + r.h + 120;
        if (over && t.life <= cFloatingTexts::kLife - 0.5f) {
            m_baseText = Utf8(t.text);
            Note("floating text over the base: " + m_baseText);
            Shot("level" + std::to_string(m_index) + "_text")();
            return;
        }
    }
}

// A medic a second into its work and the boat a second and a half under way, shot once each.
void cScriptedPlayer::WatchVehicles(cLevelWidget& level) {
    bool healing = false;
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (auto* m = dynamic_cast<cMedic*>(o); m && m->GetJob() == cMedic::Working)
            healing = true;
    }
    if (healing && ++m_medicWork == 30)
        Shot("level" + std::to_string(m_index) + "_medic")();
    const cBoat* boat = Boat(level);
    if (boat != nullptr && boat->GetJob() == cBoat::Sailing && ++m_boatSailing == 45)
        Shot("level" + std::to_string(m_index) + "_boat")();
}

// The helicopter's errands as a player sees them: shot once in flight to a target, once while
// the water falls on a burning tree, once hovering low over a person on a roof.
void cScriptedPlayer::WatchHelicopter(cLevelWidget& level) {
    const cHelicopter* h = FirstHelicopter(level);
    const auto* item = h ? dynamic_cast<const cHelicopterItem*>(h->GetTarget()) : nullptr;
    if (item == nullptr)
        return;
    if (!m_shotFlight && h->GetJob() == cHelicopter::Flying && h->GetHeight() >= 99.0f) {
        m_shotFlight = true;
        Note("helicopter in flight to " + Utf8(item->GetKind()));
        Shot("heli_flight")();
    }
    if (!m_shotWater && h->GetJob() == cHelicopter::AtTarget && !item->IsPerson() &&
        item->GetWorkDone() >= 1.0f) {
        m_shotWater = true;
        Shot("heli_water")();
    }
    if (!m_shotPerson && h->GetJob() == cHelicopter::AtTarget && item->IsPerson() && h->GetHeight() <= 2.0f) {
        m_shotPerson = true;
        Shot("heli_person")();
    }
    if (h->GetJob() == cHelicopter::AtTarget && item->IsPerson() && h->GetHeight() <= 2.0f &&
        item != m_lifted) {
        m_lifted = item;
        Note("the helicopter lifts " + Utf8(item->GetKind()) + " at step " + std::to_string(m_steps));
    }
}

// The first bonus: its flyer shot half a second on its way, its indicator once it landed.
void cScriptedPlayer::WatchBonuses(cLevelWidget& level) {
    const size_t running = level.Bonuses().Timers().size();
    m_bonusesRunning = std::max(m_bonusesRunning, static_cast<int>(running));
    if (running == 0 && m_bonusUpdates == 0)
        return;
    ++m_bonusUpdates;
    if (m_bonusUpdates == 15)
        Shot("level" + std::to_string(m_index) + "_flyer")();
    if (m_bonusUpdates == 90)
        Shot("level" + std::to_string(m_index) + "_bonus")();
}

// The lessons as a new player meets them: each balloon shot once it has faded in, and one that
// asks for a click answered with a key a second later.
void cScriptedPlayer::WatchLessons(cLevelWidget& level) {
    const cTrain* lesson = level.Lessons().GetLesson();
    if (lesson == nullptr || lesson->GetStage() != cTrain::Shown) {
        m_lessonRead = 0;
        return;
    }
    if (lesson != m_lessonSeen) {
        // Named by its locale key, which the balloon's text came from.
        m_lessonSeen = lesson;
        m_lessonKey = "?";
        for (const char16_t* k : kLessonKeys) {
            if (lesson->GetText() == GetLocaleText(cString(k)))
                m_lessonKey = Utf8(cString(k));
        }
        m_lessons += (m_lessons.empty() ? "" : " ") + m_lessonKey;
        Note("lesson shown: " + m_lessonKey + ": " + Utf8(lesson->GetText()));
    }
    oxa::cWindow* train = Find(u"train");
    auto* balloon = train ? dynamic_cast<cTrainWF*>(train->GetWindowFunction()) : nullptr;
    if (balloon == nullptr || !Gui().IsShown(train) || balloon->GetOpacity() < 1.0f)
        return;
    if (m_lessonRead++ == 0)
        Shot("lesson_" + m_lessonKey)();
    if (lesson->NeedsClick() && m_lessonRead == 30) {
        ++m_lessonKeys;
        Key("A");
    }
}

// The people brought out by a vehicle and home again: a person's walk that ends counts one
// arrival (the level counts the rescue then).
void cScriptedPlayer::WatchRescues(cLevelWidget& level) {
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        auto* person = dynamic_cast<cPerson*>(o);
        if (person == nullptr)
            continue;
        auto [it, added] = m_personJobs.try_emplace(person, person->GetJob());
        if (!added && it->second != person->GetJob())
            Note(std::string("a person ") +
                 (person->GetJob() == cPerson::WalkingHome ? "sets out" : "is home") + " at step " +
                 std::to_string(m_steps));
        if (!added && it->second == cPerson::WalkingHome && person->GetJob() == cPerson::Waiting)
            ++m_arrivals;
        it->second = person->GetJob();
    }
}

// Empty when every person a vehicle fetched has come home, walks there or is still aboard;
// else what went uncounted. A rescue that took a person already on the way home loses one.
std::string cScriptedPlayer::UncountedRescues(cLevelWidget& level) const {
    int fetched = 0;
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* o : level.GetLayer(l)) {
            if (!(o->GetKind().Left(6) == u"person"))
                continue;
            if ((o->IsKindOf(OBJ_HELICOPTER_ITEM) &&
                 o->GetState() == static_cast<int>(eHelicopterItemState::Done)) ||
                (o->IsKindOf(OBJ_BOAT_ITEM) && o->GetState() == static_cast<int>(eBoatItemState::Fetched)))
                ++fetched;
        }
    }
    std::vector<const cObject*> onTheWay;
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (auto* person = dynamic_cast<cPerson*>(o); person && person->GetJob() == cPerson::WalkingHome)
            onTheWay.push_back(o);
    }
    const cBoat* boat = Boat(level);
    const cHelicopter* helicopter = FirstHelicopter(level);
    for (const cObject* aboard :
         {boat ? boat->GetPassenger() : nullptr, helicopter ? helicopter->GetPassenger() : nullptr}) {
        if (aboard != nullptr && aboard->IsKindOf(OBJ_PERSON) &&
            std::find(onTheWay.begin(), onTheWay.end(), aboard) == onTheWay.end())
            onTheWay.push_back(aboard);
    }
    const int counted = m_arrivals + static_cast<int>(onTheWay.size());
    m_rescues = fetched;
    if (counted >= fetched)
        return std::string();
    return "a rescue went uncounted: " + std::to_string(fetched) + " people fetched, " +
           std::to_string(m_arrivals) + " home and " + std::to_string(onTheWay.size()) + " on the way";
}

// Who is where when the level is won: every figure the vehicle and medic levels are judged by.
std::string cScriptedPlayer::Crew(cLevelWidget& level) {
    int workers = 0, medics = 0, medicsHome = 0, injured = 0, boatWaiting = 0;
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* o : level.GetLayer(l)) {
            if (auto* m = dynamic_cast<cMedic*>(o)) {
                ++medics;
                medicsHome += m->IsAtBase() ? 1 : 0;
            } else if (auto* item = dynamic_cast<cMedicItem*>(o)) {
                injured += item->GetJob() == cMedicItem::Injured ? 1 : 0;
            } else if (o->IsKindOf(OBJ_BOAT_ITEM)) {
                boatWaiting += o->GetState() == static_cast<int>(eBoatItemState::Waiting) ? 1 : 0;
            } else if (auto* worker = dynamic_cast<cWorker*>(o)) {
                workers += worker->GetJob() != cWorker::Hidden ? 1 : 0; // hidden: not yet in the crew
            }
        }
    }
    const cBoat* boat = Boat(level);
    const cGarden* g = cGarden::Get();
    const int wood = g ? g->GetStock()[ResourceVector::Wood] : -1;
    return "workers=" + std::to_string(workers) + "\nmedics=" + std::to_string(medics) +
           "\nmedicshome=" + std::to_string(medicsHome) + "\ninjured=" + std::to_string(injured) +
           "\nboatwaiting=" + std::to_string(boatWaiting) +
           "\nboat=" + std::to_string(boat ? boat->GetJob() : -1) + "\nwood=" + std::to_string(wood) + "\n";
}

// The weather and the disaster as the player sees them: each shot once, when it shows.
void cScriptedPlayer::WatchHazards(cLevelWidget& level) {
    // The frame drawn after the update that saw it shows it: shot in the next update.
    for (const std::string& name : m_deferredShots)
        Shot(name)();
    m_deferredShots.clear();
    const LevelRunState& run = level.Hazards().State();
    const std::string prefix = "fixture" + m_name + "_";
    auto once = [&](bool& done, bool now, const char* what) {
        if (done || !now)
            return;
        done = true;
        Note(std::string(what) + " at step " + std::to_string(m_steps));
        m_deferredShots.push_back(prefix + what);
    };
    const int weather = level.Hazards().GetWeather();
    once(m_swirlShot, weather == 1 && m_steps == 150, "swirl");
    once(m_snowShot, weather == 4 && m_steps == 240, "snow");
    once(m_flashShot, weather == 2 && run.flashTime > 0.06f, "flash");
    once(m_alertShot,
         run.quakeAlert > 0.0f && run.quakeAlert < 1.5f && run.quakeAlert - std::floor(run.quakeAlert) > 0.4f,
         "quakealert");
    once(m_meteorAlertShot,
         run.meteorAlert > 0.0f && run.meteorAlert < 1.5f &&
             run.meteorAlert - std::floor(run.meteorAlert) > 0.4f,
         "meteoralert");
    if (run.quakeStep > 0 && !run.shakeOnly)
        m_quake = true;
    once(m_shakeShot,
         run.quakeStep > 0 && run.quakeStep <= 12 && !run.shakeOnly && std::fabs(run.shake.x) > 3.0f,
         "shake");
    bool inSight = false;
    for (const MeteorRecord& m : level.Hazards().GetMeteors()) {
        if (m.flying && !m.landed && m.current.x < 980.0f && m.current.y < 560.0f &&
            m.current.y > m.to.y + 60.0f)
            inSight = true;
    }
    if (run.meteorPhase == 1)
        m_meteors = true;
    once(m_meteorShot, run.meteorPhase == 1 && inSight, "meteors");
    if (m_meteors && run.meteorPhase == 0 && m_meteorsLanded < 0)
        m_meteorsLanded = m_steps;
}

// The parade's walkers: counted when they appear, shot once the first are out.
void cScriptedPlayer::WatchParade(cLevelWidget& level) {
    int walkers = 0, workers = 0, out = 0;
    for (cObject* o : level.GetLayer(kUnitLayer)) {
        if (const auto* man = dynamic_cast<const cFinishMan*>(o)) {
            ++walkers;
            workers += man->IsWorker() ? 1 : 0;
            out += man->IsWorker() && man->GetDelay() <= 0.0f ? 1 : 0;
        }
    }
    if (walkers == 0)
        return;
    if (m_paradeSeen < 0) {
        m_paradeSeen = m_updates;
        m_walkers = walkers;
        m_paradeWorkers = workers;
        Note("parade: " + std::to_string(walkers) + " walkers, " + std::to_string(workers) + " workers");
    }
    if (m_paradeSeen + kParadeShotUpdates == m_updates) {
        m_walkersOut = out;
        Shot("level" + std::to_string(m_index) + "_parade")();
    }
}

std::string cScriptedPlayer::Report() const {
    cLevelWidget* level = Level();
    std::ostringstream out;
    out << "level=" << m_index << "\n";
    out << "name=" << m_name << "\n";
    out << "won=" << (m_won ? 1 : 0) << "\n";
    out << "steps=" << (m_wonAt >= 0 ? m_wonAt : m_steps) << "\n";
    out << "seconds=" << Fixed(m_wonAt >= 0 ? m_seconds : (Player() ? Player()->levelTime : 0.0f)) << "\n";
    out << "timeleft=" << Fixed(m_wonAt >= 0 ? m_timeLeft : (level ? level->GetTimeLeft() : 0.0f), 3) << "\n";
    out << "limit=" << Fixed(level ? level->GetTimeLimit() : 0.0f, 3) << "\n";
    out << "clicks=" << m_clicks << "\n";
    out << "plan=" << m_next << "/" << m_plan.size() << "\n";
    out << "walkers=" << m_walkers << "\n";
    out << "paradeworkers=" << m_paradeWorkers << "\n";
    out << "walkersout=" << m_walkersOut << "\n";
    out << "basetext=" << m_baseText << "\n";
    out << "lessons=" << m_lessons << "\n";
    out << "lessonkeys=" << m_lessonKeys << "\n";
    out << m_crewAtWin;
    if (const cPlayer* p = Player()) {
        out << "fires=" << p->levelCounters[cPlayer::LevelFires] << "\n";
        out << "saved=" << p->levelCounters[cPlayer::LevelPeople] << "\n";
    }
    out << "persons=" << m_persons << "\n";
    out << "rescues=" << m_rescues << "\n";
    out << "arrivals=" << m_arrivals << "\n";
    out << "hazardwaits=" << m_hazardWaits << "\n";
    out << "bonuses=" << m_bonusesRunning << "\n";
    out << "weather=" << (level ? level->Hazards().GetWeather() : -1) << "\n";
    out << "quake=" << (m_quake ? 1 : 0) << "\n";
    out << "meteors=" << (m_meteors ? 1 : 0) << "\n";
    out << "meteorslanded=" << m_meteorsLanded << "\n";
    out << "shots=" << (m_swirlShot ? "swirl " : "") << (m_snowShot ? "snow " : "")
        << (m_flashShot ? "flash " : "") << (m_shakeShot ? "shake " : "") << (m_meteorShot ? "meteors " : "")
        << "\n";
    if (level) {
        const LevelGoalList& goals = level->GetGoals();
        for (size_t i = 0; i < goals.size(); ++i)
            out << "goal" << i << "=" << Utf8(goals[i].textKey) << " " << goals[i].done << "/"
                << goals[i].required << "\n";
    }
    if (!m_failure.empty())
        out << "failure=" << m_failure << "\n";
    return out.str();
}

} // namespace
