// The program with a scripted player of our levels: the game as the real program builds it
// (scenes included), on the window stand-in's fake clock (one fixed step per frame), with the
// game's random seed fixed, plus the invisible window "dump" whose function plays through
// injected input and saves screenshots.
//
// The player reads the level's source (content/level/levelNNN.level under QM_SOURCE_DIR, or the
// file QM_DRIVER_SOURCE names for a fixture level): its labels and its plan. Whenever whoever
// answers the next planned object is free (a worker at the base; a medic at the hospital for an
// injured person; the boat parked for a boat item) and the stock covers its cost, it clicks that
// object where a player would (the label's point, turned into window pixels as the GUI maps
// them) and checks that someone set out for it; a click that sends nobody is noted with the hint
// it showed and tried again a second later. The level is won when it reaches state 3 with every
// goal done and the window "finish" opens, within the time limit's steps.
//
// QM_DRIVER_PHASE 1: name the profile, main menu -> map -> "play" -> the start window -> the
// first level played to a win -> the finish window counted up and booked -> the garden (the
// bank covers "019"): the lesson's balloon, "019" bought with a click, "back" -> the map; report
// the play, the garden and the map. 2: restart: the main menu over the garden, report the
// garden; -> map, report the map, quit. 10 + n: name the profile, then enter level n as the
// map does (cGarden::SelectLevel with the game's random seed fixed, focus "level", the start
// window "start"), play it to a win and report what the weather, the disaster, the vehicles and
// the medics did; with QM_DRIVER_LOOK set, only look at it for that many updates, with
// QM_DRIVER_LOCALE in that language (as the locale window sets it). QM_DRIVER_SEEDS ("1,2,3")
// plays the level once per seed in turn: each play but the last is booked through the finish
// window (and the garden's "back") and the level entered again from the map; the first play
// writes into QM_DRIVER_OUT, each later one into its sub-folder seed<n>/. While the
// earthquake shakes or meteors fly the player waits, as the level takes no click then; the
// finish fails a play in which a person a vehicle fetched was not brought home and counted.
// Frames are drawn one in QM_DRIVER_DRAW; unless given, none but the screenshots' in a level's
// plays (every update still runs: what the player meets does not depend on drawing) and one in
// 30 in the soak (a frame a second of play), which so draws every level; every frame in the
// other phases. A fixture level
// (tests/e2e/fixtures/level/, laid over the data folder by the test) is entered the same way,
// its source named by QM_DRIVER_SOURCE. QM_DRIVER_OUT: the folder for the screenshots,
// driver.log and report.txt. 3: a long session: name the profile, then win levels 0 and 1 in
// turn (QM_DRIVER_ROUNDS wins, 100 by default), each entered as the map does and booked
// through the finish window back to the map, where the resident memory and the live heap are
// noted after every win; the report gives them after win 10 (half-way in a session of fewer
// than 20) and after the last; a garden the finish leads to is left at once by "back". 4: the
// soak: name a new profile, "Play", the intro skipped, then every level of the data folder
// (QM_SOAK_LEVELS caps them) in map order by the map's "play", each finish booked and its way
// on taken (the garden's cheapest affordable item bought, then "back"; the finale comic
// skipped); on the map after each level the resident memory, the map's and garden's objects
// and the particle emitters are noted; the first level draws every frame, the second none but
// the screenshots', the rest one in QM_DRIVER_DRAW, each play's fixed steps per second noted;
// the report, then quit. 5: the soak's restart: the garden's purchases, the achievements and
// the map's medals reported. A level
// not won ends the program at once with exit code 4 and a report that names the open goals, the
// plan step waited on and the time left.

#include "scenes/AchieveWidget.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelWidget.h"

#include "world/Achieve.h"
#include "world/Boat.h"
#include "world/FinishMan.h"
#include "world/Helicopter.h"
#include "world/Medic.h"
#include "world/Object.h"
#include "world/ParticleSystem.h"
#include "world/Person.h"
#include "world/Point.h"
#include "world/Worker.h"

#include "app/Random.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "game/LevelGoals.h"
#include "game/MapWF.h"
#include "game/Player.h"
#include "game/SceneLinks.h"
#include "game/TrainWF.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/gui/SysCtrls.h"

#include "tools/databuild/LevelSource.h"

#include "tests/e2e/DriverSupport.h"
#include "tests/support/LessonKeys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUnitLayer = 6;
constexpr int kRetryUpdates = 30; // a click that sent nobody is tried again a second later
// Pixels of the map's picture (its mountains), away from the points, the path, the window and
// where the pointer rests.
const std::vector<std::pair<int, int>> kMapPicture = {{860, 80}, {720, 60}, {950, 110}};
constexpr int kFinishMarginSteps = 900; // state 3 to the finish window: workers home, then 3 s
// The parade is shot this long after its walkers appear: the first workers are out on the road,
// the men and women at their spots, before the window opens at 3 s.
constexpr int kParadeShotUpdates = 45;

cLevelWidget* Level() {
    cGarden* g = cGarden::Get();
    return g ? dynamic_cast<cLevelWidget*>(g->GetScenes().level) : nullptr;
}

cPlayer* Player() {
    cGarden* g = cGarden::Get();
    return g ? g->GetCurrentPlayer() : nullptr;
}

std::string Fixed(double value, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ButtonText(const char16_t* window, const char16_t* name) {
    auto* button = dynamic_cast<oxa::cButtonSysCtrl*>(Ctrl(window, name));
    return button ? Utf8(button->GetCaption().GetText()) : std::string();
}

cFinishWF* Finish() {
    oxa::cWindow* w = Find(u"finish");
    return w ? dynamic_cast<cFinishWF*>(w->GetWindowFunction()) : nullptr;
}

// The stem of the level file the map lists at index n: the n-th of the data folder's level files
// in the game's order, so a level's source is found while the folder still has gaps.
std::string LevelStem(int index) {
    std::vector<std::string> stems;
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("data/level", ec))
        if (e.path().extension() == ".lvl")
            stems.push_back(e.path().stem().string());
    std::sort(stems.begin(), stems.end());
    if (index >= 0 && static_cast<size_t>(index) < stems.size())
        return stems[static_cast<size_t>(index)];
    char name[32];
    std::snprintf(name, sizeof name, "level%03d", index);
    return name;
}

// The seed of the game's numbers in the play under way.
uint32_t g_seed = 1;

// Plays one level from its source's plan; Play is called on every update.
class cScriptedPlayer {
public:
    // Reads the source of level index n and finds every planned label among the level's objects.
    bool Load(int index, std::string& error) {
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
            error =
                file + ": level " + source.name + " expected, the scene holds " + Utf8(level->GetLevelName());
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
            for (const MeteorRecord& m : level->GetMeteors()) {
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

    // One update of the player; true once the level is over, won or not (Won tells).
    bool Play() {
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
        if (const LevelRunState& run = level->GetRunState(); run.quakeStep > 0 || run.meteorPhase > 0) {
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

    // The first floating text over the base (a cargo booked), shot once it has risen a little.
    void WatchBaseText(cLevelWidget& level) {
        const cObject* base = level.GetBase();
        if (!m_baseText.empty() || base == nullptr)
            return;
        const QuadRect r = base->GetSelectRect();
        for (const cFloatingTexts::Text& t : level.Effects().Texts().Texts()) {
            const bool over = t.position.x > r.x - 100 && t.position.x < r.x + r.w + 100 &&
                              t.position.y > r.y && t.position.y < r.y + r.h + 120;
            if (over && t.life <= cFloatingTexts::kLife - 0.5f) {
                m_baseText = Utf8(t.text);
                Note("floating text over the base: " + m_baseText);
                Shot("level" + std::to_string(m_index) + "_text")();
                return;
            }
        }
    }

    // A medic a second into its work and the boat a second and a half under way, shot once each.
    void WatchVehicles(cLevelWidget& level) {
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
    void WatchHelicopter(cLevelWidget& level) {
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
        if (!m_shotPerson && h->GetJob() == cHelicopter::AtTarget && item->IsPerson() &&
            h->GetHeight() <= 2.0f) {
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
    void WatchBonuses(cLevelWidget& level) {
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
    void WatchLessons(cLevelWidget& level) {
        const cTrain* lesson = level.GetLesson();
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
    void WatchRescues(cLevelWidget& level) {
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
    std::string UncountedRescues(cLevelWidget& level) const {
        int fetched = 0;
        for (int l = 0; l < kObjectLayers; ++l) {
            for (cObject* o : level.GetLayer(l)) {
                if (!(o->GetKind().Left(6) == u"person"))
                    continue;
                if ((o->IsKindOf(OBJ_HELICOPTER_ITEM) &&
                     o->GetState() == static_cast<int>(eHelicopterItemState::Done)) ||
                    (o->IsKindOf(OBJ_BOAT_ITEM) &&
                     o->GetState() == static_cast<int>(eBoatItemState::Fetched)))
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
    static std::string Crew(cLevelWidget& level) {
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
               "\nboat=" + std::to_string(boat ? boat->GetJob() : -1) + "\nwood=" + std::to_string(wood) +
               "\n";
    }

    // The weather and the disaster as the player sees them: each shot once, when it shows.
    void WatchHazards(cLevelWidget& level) {
        // The frame drawn after the update that saw it shows it: shot in the next update.
        for (const std::string& name : m_deferredShots)
            Shot(name)();
        m_deferredShots.clear();
        const LevelRunState& run = level.GetRunState();
        const std::string prefix = "fixture" + m_name + "_";
        auto once = [&](bool& done, bool now, const char* what) {
            if (done || !now)
                return;
            done = true;
            Note(std::string(what) + " at step " + std::to_string(m_steps));
            m_deferredShots.push_back(prefix + what);
        };
        const int weather = level.GetWeather();
        once(m_swirlShot, weather == 1 && m_steps == 150, "swirl");
        once(m_snowShot, weather == 4 && m_steps == 240, "snow");
        once(m_flashShot, weather == 2 && run.flashTime > 0.06f, "flash");
        once(m_alertShot,
             run.quakeAlert > 0.0f && run.quakeAlert < 1.5f &&
                 run.quakeAlert - std::floor(run.quakeAlert) > 0.4f,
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
        for (const MeteorRecord& m : level.GetMeteors()) {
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
    void WatchParade(cLevelWidget& level) {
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

    // Counts the fixed steps of play, also those in which input waits its turn and Play is not
    // called; once for every update.
    void CountStep() {
        if (cLevelWidget* level = Level(); level && level->GetState() == 2)
            ++m_steps;
    }

    bool Won() const { return m_won; }
    int Index() const { return m_index; }

    // What happened, as key=value lines.
    std::string Report() const {
        cLevelWidget* level = Level();
        std::ostringstream out;
        out << "level=" << m_index << "\n";
        out << "name=" << m_name << "\n";
        out << "won=" << (m_won ? 1 : 0) << "\n";
        out << "steps=" << (m_wonAt >= 0 ? m_wonAt : m_steps) << "\n";
        out << "seconds=" << Fixed(m_wonAt >= 0 ? m_seconds : (Player() ? Player()->levelTime : 0.0f))
            << "\n";
        out << "timeleft=" << Fixed(m_wonAt >= 0 ? m_timeLeft : (level ? level->GetTimeLeft() : 0.0f), 3)
            << "\n";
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
        out << "weather=" << (level ? level->GetWeather() : -1) << "\n";
        out << "quake=" << (m_quake ? 1 : 0) << "\n";
        out << "meteors=" << (m_meteors ? 1 : 0) << "\n";
        out << "meteorslanded=" << m_meteorsLanded << "\n";
        out << "shots=" << (m_swirlShot ? "swirl " : "") << (m_snowShot ? "snow " : "")
            << (m_flashShot ? "flash " : "") << (m_shakeShot ? "shake " : "")
            << (m_meteorShot ? "meteors " : "") << "\n";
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

private:
    struct PlanStep {
        std::string label;
        cObject* object;
        vec2 point;      // the label's point in design units
        int retryAt = 0; // "plan auto": the update from which a click that sent nobody is tried again
    };

    static cObject* FindObject(cLevelWidget& level, const std::string& kind, const vec2& point) {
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

    static bool InPlay(cLevelWidget& level, const cObject* object) {
        for (int l = 0; l < kObjectLayers; ++l) {
            for (const cObject* o : level.GetLayer(l)) {
                if (o == object)
                    return true;
            }
        }
        return false;
    }

    static bool WorkerAtBase(cLevelWidget& level) {
        for (cObject* o : level.GetLayer(kUnitLayer)) {
            if (auto* w = dynamic_cast<cUnit*>(o); w && o->IsKindOf(OBJ_WORKER) && w->IsAtBase())
                return true;
        }
        return false;
    }

    static bool MedicAtHospital(cLevelWidget& level) {
        for (cObject* o : level.GetLayer(kUnitLayer)) {
            if (auto* m = dynamic_cast<cMedic*>(o); m && m->IsAtBase())
                return true;
        }
        return false;
    }

    static cBoat* Boat(cLevelWidget& level) {
        std::vector<cObject*> boats;
        level.FindObjects(boats, OBJ_BOAT, -1);
        return boats.empty() ? nullptr : static_cast<cBoat*>(boats.front());
    }

    static cHelicopter* FirstHelicopter(cLevelWidget& level) {
        std::vector<cObject*> found;
        level.FindObjects(found, OBJ_HELICOPTER, -1);
        return found.empty() ? nullptr : dynamic_cast<cHelicopter*>(found.front());
    }

    // Whoever answers the object's click is free: a medic at the hospital for an injured
    // person, the boat parked for a boat item, a worker at the base for the rest.
    static bool ReadyFor(cLevelWidget& level, const cObject* object) {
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
    static bool Takeable(cLevelWidget& level, const cObject* object) {
        const cGarden* g = cGarden::Get();
        return ReadyFor(level, object) &&
               (object->CountBusyNodes() != 0 || (g != nullptr && g->HasResources(object->GetCost())));
    }

    // Those the click sent: workers or medics walking to or working at the object, the boat
    // bound for it.
    static int CountSent(cLevelWidget& level, const cObject* object) {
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
    static bool Aim(cLevelWidget& level, const PlanStep& step, vec2& aim) {
        // Only what the screen shows is clicked (a meteor waiting above it is not).
        auto onScreen = [](const vec2& p) {
            return p.x > 0.0f && p.x < 1024.0f && p.y > 0.0f && p.y < 768.0f;
        };
        if (level.ObjectAt(step.point) == step.object) {
            aim = step.point;
            return true;
        }
        const QuadRect r = step.object->GetSelectRect();
        if (const vec2 middle{r.x + r.w / 2.0f, r.y + r.h / 2.0f}; level.ObjectAt(middle) == step.object) {
            aim = middle;
            return true;
        }
        for (int j = 1; j < 8; ++j) {
            for (int i = 1; i < 8; ++i) {
                const vec2 p{r.x + r.w * static_cast<float>(i) / 8.0f,
                             r.y + r.h * static_cast<float>(j) / 8.0f};
                if (onScreen(p) && level.ObjectAt(p) == step.object) {
                    aim = p;
                    Note(step.label + ": the label's point is not on it (" +
                         Utf8(level.ObjectAt(step.point) ? level.ObjectAt(step.point)->GetKind()
                                                         : cString(u"nothing")) +
                         " there); aimed at (" + Fixed(p.x) + ", " + Fixed(768.0f - p.y) + ")");
                    return true;
                }
            }
        }
        return false;
    }

    void CheckClick(cLevelWidget& level) {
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
        Note("step " + std::to_string(m_next) + " " + step.label + " at step " + std::to_string(m_steps) +
             ": " + m_reason);
        Retry(step);
    }

    // A step whose click sent nobody is tried again a second later: in a written plan the player
    // waits for it, under "plan auto" the next candidates get their turn meanwhile.
    void Retry(PlanStep& step) {
        if (m_auto)
            step.retryAt = m_updates + kRetryUpdates;
        else
            m_cooldown = kRetryUpdates;
    }

    // "plan auto": brings the step to take now to m_next, the first remaining candidate in the
    // source's order that is in play, not waiting for a retry, whose worker, medic or vehicle is
    // free and whose cost the stock covers; those gone from play are counted off first. False
    // when none can be taken now.
    bool ChooseNext(cLevelWidget& level) {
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
    std::string Status() const {
        cLevelWidget* level = Level();
        if (level == nullptr)
            return "no level scene";
        std::string open;
        for (const LevelGoal& goal : level->GetGoals()) {
            if (goal.done != goal.required)
                open += (open.empty() ? "" : ", ") + Utf8(goal.textKey) + " " + std::to_string(goal.done) +
                        "/" + std::to_string(goal.required);
        }
        return "open goals: " + (open.empty() ? std::string("none") : open) + "; plan step " +
               std::to_string(m_next) + "/" + std::to_string(m_plan.size()) +
               (m_next < m_plan.size() ? " (" + m_plan[m_next].label + ")" : "") +
               (m_reason.empty() ? "" : ", last " + m_reason) + "; state " +
               std::to_string(level->GetState()) + ", " + Fixed(level->GetTimeLeft()) + " s left";
    }

    bool Fail(const std::string& why) {
        m_failure = "level " + m_name + " seed " + std::to_string(g_seed) + ": " + why + "; " + Status();
        Note("FAILED " + m_failure);
        return true;
    }

    int m_index = 0;
    std::string m_name;
    std::vector<PlanStep> m_plan;
    bool m_auto = false; // "plan auto": m_plan's steps from m_next on are candidates, taken by ChooseNext
    size_t m_next = 0;
    int m_budget = 0;
    int m_steps = 0; // fixed steps in state 2
    int m_updates = 0;
    int m_cooldown = 0;
    bool m_pending = false;
    int m_sentBefore = 0;
    int m_clicks = 0;
    int m_finishWait = 0;
    int m_wonAt = -1;
    int m_paradeSeen = -1; // the update in which the parade's walkers appeared
    int m_walkers = 0;
    int m_paradeWorkers = 0;
    int m_walkersOut = 0;                       // workers on their way when the parade was shot
    int m_medicWork = 0;                        // updates in which a medic was at work
    int m_boatSailing = 0;                      // updates in which the boat was under way
    std::string m_crewAtWin;                    // Crew() when state 3 came
    int m_persons = 0;                          // planned helicopter items that are people
    std::map<const cPerson*, int> m_personJobs; // each person's job at the last look
    int m_arrivals = 0;                         // walks home that ended
    mutable int m_rescues = 0;                  // people fetched, as last counted
    int m_hazardWaits = 0;                      // updates the player waited out a shake or meteors
    int m_bonusesRunning = 0;                   // the most bonuses that ran at once
    int m_bonusUpdates = 0;                     // updates since the first bonus started
    bool m_shotReady = false;
    int m_readySteps = 0; // updates the first helicopter click waited for its shot
    bool m_shotFlight = false, m_shotWater = false, m_shotPerson = false;
    const cObject* m_lifted = nullptr;    // the last person the helicopter was seen lifting, only compared
    std::string m_baseText;               // the first floating text seen over the base
    std::string m_lessons;                // the keys of the balloons shown, in turn
    int m_lessonKeys = 0;                 // keys pressed to answer a balloon
    int m_lessonRead = 0;                 // updates the current balloon has been in full view
    const cTrain* m_lessonSeen = nullptr; // the last lesson seen shown, only compared
    std::string m_lessonKey;
    bool m_swirlShot = false, m_snowShot = false, m_flashShot = false, m_alertShot = false;
    bool m_meteorAlertShot = false, m_shakeShot = false, m_meteorShot = false;
    std::vector<std::string> m_deferredShots;
    bool m_quake = false;     // the earthquake struck
    bool m_meteors = false;   // the meteors flew
    int m_meteorsLanded = -1; // the step in which the last one landed
    float m_seconds = 0.0f;
    float m_timeLeft = 0.0f;
    bool m_won = false;
    std::string m_reason;
    std::string m_failure;
};

cScriptedPlayer g_player;
bool g_failed = false; // the program then ends with exit code 4

void WriteReport(const std::string& extra = std::string()) {
    std::ofstream(g_out + "/report.txt") << g_player.Report() << extra;
}

std::string MapReport() {
    cGarden* g = cGarden::Get();
    cMapSceneLink* map = g ? g->GetScenes().map : nullptr;
    std::ostringstream out;
    if (map) {
        out << "selected=" << map->GetSelectedLevel() << "\n";
        out << "medal0=" << map->GetLevelMedal(0) << "\n";
        out << "medal1=" << map->GetLevelMedal(1) << "\n";
    }
    out << "bank=" << (g ? g->GetMoney() : -1) << "\n";
    return out.str();
}

// The resident set of this process in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The bytes the allocator has handed out and not taken back.
long LiveHeapKiB() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// The garden's item of that kind, null when there is none.
cAchieve* GardenItem(const char16_t* kind) {
    cGarden* g = cGarden::Get();
    auto* garden = g ? dynamic_cast<cAchieveWidget*>(g->GetScenes().achieve) : nullptr;
    if (garden == nullptr)
        return nullptr;
    for (int layer = 0; layer < kObjectLayers; ++layer) {
        for (cObject* o : garden->GetLayer(layer)) {
            if (auto* item = dynamic_cast<cAchieve*>(o); item && item->GetKind() == kind)
                return item;
        }
    }
    return nullptr;
}

std::string GardenReport(const std::string& prefix) {
    cGarden* g = cGarden::Get();
    const cAchieve* item = GardenItem(u"019");
    std::ostringstream out;
    out << prefix << "focus=" << (cGame::Get() ? Utf8(cGame::Get()->GetFocusName()) : "") << "\n";
    out << prefix << "bank=" << (g ? g->GetMoney() : -1) << "\n";
    out << prefix << "item019=" << (item ? item->GetJob() : -1) << "\n";
    if (g && g->GetScenes().achieve)
        out << prefix << "progress=" << g->GetScenes().achieve->GetGardenProgress() << "\n";
    return out.str();
}

// The seeds of the game's numbers for a level's plays, one play each in turn: QM_DRIVER_SEEDS
// ("1,2,3"), else QM_DRIVER_SEED, else 1.
std::vector<uint32_t> LevelSeeds() {
    const char* list = std::getenv("QM_DRIVER_SEEDS");
    if (list == nullptr)
        list = std::getenv("QM_DRIVER_SEED");
    std::vector<uint32_t> seeds;
    std::istringstream in(list ? list : "1");
    for (std::string seed; std::getline(in, seed, ',');) {
        if (!seed.empty())
            seeds.push_back(static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10)));
    }
    if (seeds.empty())
        seeds.push_back(1u);
    return seeds;
}

std::string g_firstOut; // QM_DRIVER_OUT: the first seed's folder; each later seed's is seed<n>/ in it
std::chrono::steady_clock::time_point g_playStarted = std::chrono::steady_clock::now();

// The next play takes this seed and its own folder.
void UseSeed(uint32_t seed, bool first) {
    if (g_firstOut.empty())
        g_firstOut = g_out;
    g_seed = seed;
    g_out = first ? g_firstOut : g_firstOut + "/seed" + std::to_string(seed);
    std::filesystem::create_directories(g_out);
    g_playStarted = std::chrono::steady_clock::now();
}

double PlaySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_playStarted).count();
}

// As the map's "play" does, with the level chosen here.
void EnterLevel(int index) {
    cGarden* g = cGarden::Get();
    cGame* game = cGame::Get();
    // A player comes to a level from the map. The scene left before it gets its word in first:
    // the garden's clears the particles, which would take the weather the level loads with.
    if (game->GetFocusName() != u"map")
        game->SetFocus(cString(u"map"));
    // The level draws from the game's numbers as it loads and starts (a person's look, the
    // storm's first strike): the same every run.
    RandomTestFixSeed(g_seed);
    g->SelectLevel(index);
    game->SetFocus(cString(u"level"));
    g->ShowWindow(cString(u"start"), 1);
}

// The levels the map lists: the level folder's files, counted.
int LevelCount() {
    int n = 0;
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("data/level", ec))
        n += e.path().extension() == ".lvl" ? 1 : 0;
    return n;
}

// The peak resident set of this process in KiB (VmHWM), 0 when it cannot be read.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The world objects a scene holds, -1 without it.
int SceneObjects(cObjectSceneLink* link) {
    auto* scene = dynamic_cast<cBaseWidget*>(link ? link->GetWidget() : nullptr);
    if (scene == nullptr)
        return -1;
    int n = 0;
    for (int l = 0; l < kObjectLayers; ++l)
        n += static_cast<int>(scene->GetLayer(l).size());
    return n;
}

// The particle emitters alive in every pool.
int LiveEmitters() {
    cGarden* g = cGarden::Get();
    cParticleSystem* particles = g ? g->GetParticles() : nullptr;
    if (particles == nullptr)
        return -1;
    int n = 0;
    for (int pool = 1; pool <= cParticleSystem::kPools; ++pool)
        n += particles->GetPool(pool).GetEmitterCount();
    return n;
}

// The garden's items bought (or fading in) and the cheapest one the bank covers, null if none.
int BoughtItems() {
    cGarden* g = cGarden::Get();
    auto* garden = g ? dynamic_cast<cAchieveWidget*>(g->GetScenes().achieve) : nullptr;
    int n = 0;
    for (int layer = 0; garden && layer < kObjectLayers; ++layer) {
        for (cObject* o : garden->GetLayer(layer)) {
            if (auto* item = dynamic_cast<cAchieve*>(o); item && item->GetJob() != cAchieve::NotBought)
                ++n;
        }
    }
    return n;
}

// A point of the item where a click goes to it, nearest its middle: the garden gives a click to
// the last item in layer order under the pointer, and items overlap. The middle when none is.
vec2 ClickPoint(cAchieve* item) {
    cGarden* g = cGarden::Get();
    auto* garden = g ? dynamic_cast<cAchieveWidget*>(g->GetScenes().achieve) : nullptr;
    std::vector<cAchieve*> items;
    for (int layer = 0; garden && layer < kObjectLayers; ++layer) {
        for (cObject* o : garden->GetLayer(layer)) {
            if (auto* a = dynamic_cast<cAchieve*>(o))
                items.push_back(a);
        }
    }
    const QuadRect b = item->GetBounds();
    const vec2 middle{b.x + b.w / 2, b.y + b.h / 2};
    vec2 best = middle;
    float bestDistance = -1.0f;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const vec2 p{b.x + b.w * i / 10.0f, b.y + b.h * j / 10.0f};
            const auto last =
                std::find_if(items.rbegin(), items.rend(), [&](cAchieve* a) { return a->HitTest(p); });
            const float d = (p.x - middle.x) * (p.x - middle.x) + (p.y - middle.y) * (p.y - middle.y);
            if (last != items.rend() && *last == item && (bestDistance < 0 || d < bestDistance)) {
                best = p;
                bestDistance = d;
            }
        }
    }
    return best;
}

cAchieve* CheapestAffordable() {
    cGarden* g = cGarden::Get();
    auto* garden = g ? dynamic_cast<cAchieveWidget*>(g->GetScenes().achieve) : nullptr;
    cAchieve* best = nullptr;
    for (int layer = 0; garden && layer < kObjectLayers; ++layer) {
        for (cObject* o : garden->GetLayer(layer)) {
            auto* item = dynamic_cast<cAchieve*>(o);
            if (item && item->GetJob() == cAchieve::NotBought &&
                static_cast<int64_t>(item->GetPrice()) <= static_cast<int64_t>(g->GetMoney()) &&
                (best == nullptr || item->GetPrice() < best->GetPrice()))
                best = item;
        }
    }
    return best;
}

// The achievement flags set in the current profile, as their numbers.
std::string Achievements() {
    std::string out;
    if (const cPlayer* p = Player()) {
        for (int n = 0; n < cPlayer::kAchievements; ++n) {
            if (p->achievements[n] != 0)
                out += (out.empty() ? "" : " ") + std::to_string(n + 1);
        }
    }
    return out;
}

class LevelDriverWF : public StepDriverWF {
public:
    LevelDriverWF() {
        m_fakeClock = true;
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new", [] { TypeProfileName("Ann"); }},
                {u"main", [] { Click(u"main", u"btStart"); }},
                {u"comics", [] { Click(u"comics", u"skip"); }}, // a new profile's intro
                {u"map",
                 [this] {
                     Shot("map")();
                     PresentedPixels(kMapPicture, m_mapPicture);
                     Click(u"map", u"play");
                 }},
                {u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }},
                {u"finish", [this] { m_finishShown = 0; }, [this] { return CountedUp("finish"); }},
                {u"achieve", [this] { m_gardenWait = 0; }, [this] { return InGarden(); }},
                {u"map",
                 [this] {
                     Shot("map_won")();
                     // Back from the level, the map shows its own picture, not the level's.
                     std::vector<uint32_t> again;
                     const bool same =
                         PresentedPixels(kMapPicture, again) && !again.empty() && again == m_mapPicture;
                     WriteReport(FinishReport() + m_garden + MapReport() +
                                 "mappicture=" + (same ? "1" : "0") + "\n");
                     ShowEscape();
                 }},
                {u"escape", [] { Click(u"escape", u"btExit"); }},
            };
        } else if (g_phase == 2) {
            m_steps = {
                {u"main",
                 [this] {
                     Shot("menu_garden")();
                     m_garden = GardenReport("menu_");
                     Click(u"main", u"btStart");
                 }},
                {u"map",
                 [this] {
                     Shot("map_restart")();
                     std::ofstream(g_out + "/report.txt") << m_garden << MapReport();
                     ShowEscape();
                 }},
                {u"escape", [] { Click(u"escape", u"btExit"); }},
            };
        } else if (g_phase == 3) {
            const char* rounds = std::getenv("QM_DRIVER_ROUNDS");
            m_rounds = rounds ? std::max(1, std::atoi(rounds)) : 100;
            m_steps = {
                {u"profile_new", [] { TypeProfileName("Ann"); }},
                {u"main", [] { EnterLevel(0); }},
            };
            for (int round = 1; round <= m_rounds; ++round) {
                m_steps.push_back({u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }});
                m_steps.push_back(
                    {u"finish", [this] { m_finishShown = 0; }, [this] { return CountedUp("finish"); }});
                m_steps.push_back({u"achieve", [] { Click(u"achieve", u"back"); }});
                m_steps.push_back({u"map", [this, round] { AfterWin(round); }});
            }
            m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
        } else if (g_phase == 4) {
            // The whole game from a new profile: the menu's "Play", the intro skipped, every
            // level in map order by the map's "play", the way on after each finish (the garden's
            // cheapest affordable item bought, the finale skipped), then quit.
            const char* cap = std::getenv("QM_SOAK_LEVELS");
            m_rounds = LevelCount();
            if (cap != nullptr)
                m_rounds = std::min(m_rounds, std::max(1, std::atoi(cap)));
            m_steps = {
                {u"profile_new", [] { TypeProfileName("Ann"); }},
                {u"main", [] { Click(u"main", u"btStart"); }},
                {u"comics", [] { Click(u"comics", u"skip"); }},
            };
            for (int level = 0; level < m_rounds; ++level) {
                m_steps.push_back({u"map", [this, level] {
                                       SoakOnMap(level);
                                       Click(u"map", u"play");
                                   }});
                m_steps.push_back({u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }});
                m_steps.push_back({u"finish",
                                   [this] {
                                       m_finishShown = 0;
                                       m_booked = false;
                                   },
                                   [this, level] {
                                       if (!m_booked) {
                                           if (!CountedUp("finish" + std::to_string(level)))
                                               return false;
                                           m_soak << "medal" << level << "=" << m_medal << "\n";
                                           m_booked = true;
                                           m_gardenStage = 0;
                                       }
                                       return SoakWayOn(level);
                                   }});
            }
            m_steps.push_back({u"map", [this] {
                                   SoakOnMap(m_rounds);
                                   Shot("map_end")();
                                   ShowEscape();
                               }});
            m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
        } else if (g_phase == 5) {
            // The soak's restart: the garden's purchases and the achievements read back, then
            // the map's medals.
            m_steps = {
                {u"main",
                 [this] {
                     Shot("menu_soak")();
                     m_garden = "bought=" + std::to_string(BoughtItems()) +
                                "\nachievements=" + Achievements() + "\n";
                     Click(u"main", u"btStart");
                 }},
                {u"map",
                 [this] {
                     Shot("map_soak")();
                     m_hoverAt = 0;
                 },
                 [this] {
                     // Each point of a level played is hovered in turn, its hint read; then the
                     // report.
                     if (!HoverPoints())
                         return false;
                     cGarden* g = cGarden::Get();
                     cMapSceneLink* map = g ? g->GetScenes().map : nullptr;
                     std::ofstream out(g_out + "/report.txt");
                     out << m_garden << m_hovers << "levels=" << LevelCount() << "\n";
                     for (int level = 0; map && level < LevelCount(); ++level)
                         out << "medal" << level << "=" << map->GetLevelMedal(static_cast<uint32_t>(level))
                             << "\n";
                     ShowEscape();
                     return true;
                 }},
                {u"escape", [] { Click(u"escape", u"btExit"); }},
            };
        } else {
            const int index = g_phase - 10;
            // QM_DRIVER_LOOK: the level is only looked at for that many updates of play.
            const char* look = std::getenv("QM_DRIVER_LOOK");
            const int lookUpdates = look ? std::atoi(look) : 0;
            const std::vector<uint32_t> seeds = LevelSeeds();
            m_steps = {
                {u"profile_new", [] { TypeProfileName("Ann"); }},
                {u"main",
                 [index, first = seeds.front()] {
                     // QM_DRIVER_LOCALE: the language the level is played in, as the locale
                     // window would set it.
                     if (const char* locale = std::getenv("QM_DRIVER_LOCALE"))
                         cGame::Get()->SetLocale(cString::FromUtf8(locale));
                     UseSeed(first, true);
                     EnterLevel(index);
                 }},
            };
            if (lookUpdates > 0) {
                m_steps.push_back({u"start", [this] { StartPlaying(); },
                                   [this, lookUpdates] {
                                       if (!m_playing)
                                           return true;
                                       g_player.Play();
                                       if (++m_lookedAt < lookUpdates)
                                           return false;
                                       m_playing = false;
                                       WriteReport();
                                       ShowEscape();
                                       return true;
                                   }});
            } else {
                // Each seed's play in turn; every one but the last is booked through the finish
                // window and the level entered again from the map.
                for (size_t k = 0; k < seeds.size(); ++k) {
                    const bool last = k + 1 == seeds.size();
                    m_steps.push_back({u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }});
                    m_steps.push_back(
                        {u"finish",
                         [this] {
                             m_finishShown = 0;
                             m_booked = false;
                         },
                         [this, index, last, next = last ? 0u : seeds[k + 1]] {
                             if (!m_booked) {
                                 const bool counted = CountedUp("finish" + std::to_string(index), !last);
                                 if (m_medal >= 0 && !m_reported) {
                                     m_reported = true;
                                     WriteReport(FinishReport() + "seed=" + std::to_string(g_seed) +
                                                 "\nwall=" + Fixed(PlaySeconds()) + "\n");
                                 }
                                 if (!counted)
                                     return false;
                                 if (last) {
                                     ShowEscape();
                                     return true;
                                 }
                                 m_booked = true;
                                 return false;
                             }
                             return WayOn([index, next] {
                                 UseSeed(next, false);
                                 EnterLevel(index);
                             });
                         }});
                }
            }
            m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
        }
    }

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override {
        if (code == evUpdate && m_playing) {
            g_player.CountStep();
            ++m_playUpdates;
        }
        return StepDriverWF::OnEvent(window, code, wparam, lparam);
    }

private:
    // Back on the map after a win of the long session: the memory figures, then the next level
    // or, after the last win, the report and the pause window.
    void AfterWin(int round) {
        const long rss = ResidentKiB(), heap = LiveHeapKiB();
        Note("win " + std::to_string(round) + ": resident " + std::to_string(rss) + " KiB, live heap " +
             std::to_string(heap) + " KiB");
        // The figures to compare the last with: after win 10, or half-way through a short session.
        const int reference = m_rounds >= 20 ? 10 : std::max(1, m_rounds / 2);
        if (round == reference)
            m_memory = "reference=" + std::to_string(reference) + "\nrss10=" + std::to_string(rss) +
                       "\nheap10=" + std::to_string(heap) + "\n";
        if (round < m_rounds) {
            EnterLevel(round % 2);
            return;
        }
        std::ofstream(g_out + "/report.txt")
            << "wins=" << m_rounds << "\n"
            << m_memory << "rsslast=" << rss << "\nheaplast=" << heap << "\n";
        ShowEscape();
    }

    // On the start window: fix the seed, learn the plan, close the briefing.
    void StartPlaying() {
        g_player = cScriptedPlayer();
        m_reported = false;
        m_medal = -1;
        m_cup = -1;
        RandomTestFixSeed(g_seed);
        if (g_phase == 4)
            g_playStarted = std::chrono::steady_clock::now();
        m_playUpdates = 0;
        cGarden* g = cGarden::Get();
        const int index = g ? g->GetLevelIndex() : -1;
        Shot("start" + std::to_string(index))();
        std::string error;
        if (!g_player.Load(index, error)) {
            Note("FAILED " + error);
            std::ofstream(g_out + "/report.txt") << "failure=" << error << "\n";
            g_failed = true;
            PostQuitMessage(0);
            return;
        }
        m_playing = true;
        m_texts = "startbutton=" + ButtonText(u"start", u"close") + "\n" +
                  "menubutton=" + ButtonText(u"level", u"menu") + "\n";
        Click(u"start", u"close");
    }

    // While the level is played: the player's update; false once it is over (a level not won
    // ends the program).
    bool Playing() {
        if (!m_playing)
            return false;
        if (!g_player.Play())
            return true;
        m_playing = false;
        WriteReport();
        const double wall = PlaySeconds();
        if (g_phase == 4 && wall > 0.0)
            m_soak << "rate" << g_player.Index() << "=" << Fixed(m_playUpdates / wall) << "\n";
        if (!g_player.Won()) {
            g_failed = true;
            PostQuitMessage(0);
        }
        return false;
    }

    // The finish window once its count-up has run (about six seconds): its picture, then, when
    // booking, the click on "close" (a second one when the first only ended the counting).
    bool CountedUp(const std::string& shot, bool book = true) {
        cFinishWF* f = Finish();
        if (f == nullptr)
            return false;
        if (m_medal >= 0 && !Gui().IsShown(Find(u"finish")))
            return true; // booked: the window has gone
        if (++m_finishShown < 9 * 30)
            return false;
        if (m_medal < 0) {
            m_medal = f->GetMedal();
            Note("finish: medal " + std::to_string(m_medal) + ", score " + std::to_string(f->GetScoreNow()) +
                 " of " + std::to_string(f->GetScoreTarget()));
            Shot(shot)();
            // The medal as the player sees it: the cup shown and grown into place.
            auto* cup = dynamic_cast<cCupCtrl*>(Ctrl(u"finish", u"cup"));
            m_cup = cup && cup->TestFlags(oxa::CtrlVisible) && cup->GetTime() == 0.0f ? cup->GetMedal() : -1;
        }
        if (!book)
            return true;
        if ((m_finishShown - 9 * 30) % 30 == 0)
            Click(u"finish", u"close"); // again a second later while the window stays
        return false;
    }

    // In the garden after the first win: once the lesson's balloon shows, its arrow and the
    // garden before the purchase; a click on "019"; once it has faded in, the garden after it
    // and "back". True once "back" has been clicked.
    bool InGarden() {
        ++m_gardenWait;
        cAchieve* item = GardenItem(u"019");
        if (item == nullptr) {
            m_garden = "garden=none\n";
            Click(u"achieve", u"back");
            return true;
        }
        if (m_gardenStage == 0) {
            // The balloon has faded in whole.
            oxa::cWindow* train = Find(u"train");
            auto* lesson = train ? dynamic_cast<cTrainWF*>(train->GetWindowFunction()) : nullptr;
            const bool shown = lesson && Gui().IsShown(train) && lesson->GetOpacity() >= 1.0f;
            if (!shown && m_gardenWait < 5 * 30)
                return false;
            Shot("garden_before")();
            const QuadRect b = item->GetBounds();
            std::ostringstream out;
            out << GardenReport("before_") << "trainshown=" << (shown ? 1 : 0) << "\n";
            if (oxa::cCtrl* arrow = Ctrl(u"train", u"arrow")) {
                const oxa::Rect r = arrow->GetRect();
                out << "arrowx=" << r.x << "\narrowy=" << r.y << "\n";
            }
            out << "itemx=" << b.x << "\nitemy=" << b.y << "\nitemw=" << b.w << "\nitemh=" << b.h << "\n";
            m_garden = out.str();
            ClickAt(b.x + b.w / 2, b.y + b.h / 2);
            m_gardenStage = 1;
            m_gardenWait = 0;
            return false;
        }
        if (m_gardenStage == 1) {
            // Bought, faded in (at most 51 steps) and the burst settled.
            if (item->GetJob() != cAchieve::Bought && m_gardenWait < 5 * 30)
                return false;
            if (m_gardenWait < 75)
                return false;
            Shot("garden_after")();
            m_garden +=
                GardenReport("after_") + "trainafter=" + (Gui().IsShown(Find(u"train")) ? "1" : "0") + "\n";
            Click(u"achieve", u"back");
            m_gardenStage = 2;
            return true;
        }
        return true;
    }

    // The soak back on the map before level n (after level n - 1): the memory and the live
    // objects then; after the last, the report. The first level draws every frame, the second
    // none but those shot, the rest one in QM_DRIVER_DRAW: the steps per second of each way.
    void SoakOnMap(int level) {
        if (level > 0) {
            const long rss = ResidentKiB();
            // The map's and the garden's objects stay; the level scene keeps the last level's
            // until the next is loaded.
            const cGarden* g = cGarden::Get();
            const int objects = SceneObjects(g->GetScenes().map) + SceneObjects(g->GetScenes().achieve);
            const int emitters = LiveEmitters();
            Note("after level " + std::to_string(level) + ": resident " + std::to_string(rss) + " KiB, " +
                 std::to_string(objects) + " objects of the map and garden, " +
                 std::to_string(SceneObjects(g->GetScenes().level)) + " of the level, " +
                 std::to_string(emitters) + " emitters");
            m_soak << "rss" << level << "=" << rss << "\nheap" << level << "=" << LiveHeapKiB() << "\nobjects"
                   << level << "=" << objects << "\nlevelobjects" << level << "="
                   << SceneObjects(g->GetScenes().level) << "\nemitters" << level << "=" << emitters << "\n";
        }
        if (level < m_rounds) {
            DrawOneFrameIn(level == 0 ? 1u : level == 1 ? kDrawShotsOnly : g_drawOneIn);
            return;
        }
        std::ofstream(g_out + "/report.txt")
            << "levels=" << m_rounds << "\n"
            << m_soak.str() << "bought=" << BoughtItems() << "\npurchases=" << m_purchases
            << "\nachievements=" << Achievements() << "\nfinale=" << (m_finale ? 1 : 0)
            << "\nwayon=" << m_wayOn << "\npeakrss=" << PeakResidentKiB() << "\n";
    }

    // The pointer over the map's points of won levels, one every 10 updates: the hint each shows
    // as hover<level index>=text. True once all are done.
    bool HoverPoints() {
        cGarden* g = cGarden::Get();
        auto* map =
            dynamic_cast<cBaseWidget*>(g && g->GetScenes().map ? g->GetScenes().map->GetWidget() : nullptr);
        if (map == nullptr)
            return true;
        std::vector<cPoint*> points;
        for (int l = 0; l < kObjectLayers; ++l) {
            for (cObject* o : map->GetLayer(l)) {
                if (auto* p = dynamic_cast<cPoint*>(o); p && p->medal >= cPoint::kBronze)
                    points.push_back(p);
            }
        }
        std::sort(points.begin(), points.end(),
                  [](const cPoint* a, const cPoint* b) { return a->levelIndex < b->levelIndex; });
        const size_t at = static_cast<size_t>(m_hoverAt / 10);
        if (m_hoverAt % 10 == 9 && at < points.size()) {
            const cHintGDWF* hint = map->HintWindow();
            const bool over = hint && hint->GetObject() == points[at];
            m_hovers += "hover" + std::to_string(points[at]->levelIndex) + "=" +
                        (over ? Utf8(hint->GetText()) : "") + "\n";
        }
        if (m_hoverAt % 10 == 0 && at < points.size()) {
            const QuadRect b = points[at]->GetBounds();
            int x = 0, y = 0;
            ToScreen(b.x + b.w / 2, b.y + b.h / 2, x, y);
            Win32TestPushMotion(x, y);
        }
        ++m_hoverAt;
        return at >= points.size();
    }

    // After a booked finish of the soak: the finale comic is skipped, in the garden the cheapest
    // affordable item is bought (a click on it; once bought, "back"); true on the map.
    bool SoakWayOn(int level) {
        if (Settled(u"comics")) {
            if (!m_finale && ++m_wayCalm >= 4) {
                m_finale = true;
                m_wayOn += "comics ";
                Shot("finale")();
                m_wayCalm = 0;
                g_later.emplace_back(3, [] { Click(u"comics", u"skip"); });
            }
            return false;
        }
        if (Settled(u"achieve")) {
            if (++m_wayCalm < 4 || m_gardenStage == 2)
                return false;
            if (m_gardenStage == 0) {
                m_wayOn += "garden ";
                cAchieve* item = CheapestAffordable();
                if (item == nullptr) {
                    Note("level " + std::to_string(level) + ": the garden with nothing affordable");
                    m_wayOn += "unaffordable ";
                    Click(u"achieve", u"back");
                    m_gardenStage = 2;
                    return false;
                }
                Note("level " + std::to_string(level) + ": buying " + Utf8(item->GetKind()) + " for " +
                     std::to_string(item->GetPrice()));
                m_buying = item;
                m_gardenWait = 0;
                const vec2 at = ClickPoint(item);
                ClickAt(at.x, at.y);
                m_gardenStage = 1;
                return false;
            }
            if (m_buying->GetJob() == cAchieve::NotBought && ++m_gardenWait < 3 * 30)
                return false;
            if (m_buying->GetJob() != cAchieve::NotBought) {
                ++m_purchases;
                if (m_purchases == 1)
                    Shot("garden_soak")();
            } else {
                Note("level " + std::to_string(level) + ": the click bought nothing");
            }
            g_later.emplace_back(3, [] { Click(u"achieve", u"back"); });
            m_gardenStage = 2;
            return false;
        }
        if (!Settled(u"map")) {
            m_wayCalm = 0;
            return false;
        }
        // The finish leads to the garden whenever the bank buys something there.
        if (m_gardenStage == 0 && CheapestAffordable() != nullptr)
            m_wayOn += "affordable ";
        m_wayOn += "map,";
        m_wayCalm = 0;
        return true;
    }

    // After a booked finish, on the way on: the garden left by "back"; on the map, onMap acts and
    // the answer is true.
    bool WayOn(const std::function<void()>& onMap) {
        if (Settled(u"achieve")) {
            if (!m_backClicked && ++m_wayCalm >= 4) {
                Click(u"achieve", u"back");
                m_backClicked = true;
                m_wayCalm = 0;
            }
            return false;
        }
        if (!Settled(u"map")) {
            m_wayCalm = 0;
            return false;
        }
        if (++m_wayCalm < 4)
            return false;
        m_wayCalm = 0;
        m_backClicked = false;
        onMap();
        return true;
    }

    std::string FinishReport() const {
        return "medal=" + std::to_string(m_medal) + "\ncup=" + std::to_string(m_cup) + "\n" + m_texts;
    }

    std::ostringstream m_soak;    // the soak's figures level by level
    int m_hoverAt = 0;            // updates of the hover pass over the map's points
    std::string m_hovers;         // the hints they showed
    int m_playUpdates = 0;        // updates (fixed steps) of the play under way
    int m_purchases = 0;          // garden items the soak bought
    bool m_finale = false;        // the finale comic was shown
    std::string m_wayOn;          // the soak's way on after each finish
    cAchieve* m_buying = nullptr; // the item the soak's click buys
    bool m_playing = false;
    bool m_booked = false;   // the finish of the play booked: on the way on
    bool m_reported = false; // the play's report written
    int m_wayCalm = 0;       // updates the way on's window has stood still
    bool m_backClicked = false;
    int m_lookedAt = 0;   // updates of a fixture that is only looked at
    int m_rounds = 0;     // wins of the long session
    std::string m_memory; // its figures after win 10
    std::string m_texts;  // what the briefing's and the panel's buttons read
    int m_finishShown = 0;
    int m_medal = -1;
    int m_cup = -1;
    std::vector<uint32_t> m_mapPicture; // the map's picture before the level
    std::string m_garden;               // what the garden showed
    int m_gardenStage = 0;
    int m_gardenWait = 0;
};

} // namespace

int main() {
    const int code = RunDriver(
        []() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<LevelDriverWF>(); },
        InstallGameScenes, [](int phase) { return phase == 4    ? 8u
                                                  : phase >= 10 ? kDrawShotsOnly
                                                                : 1u; });
    return g_failed ? 4 : code;
}
