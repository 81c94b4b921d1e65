/*
 * Keeps the timers of one level run and turns them into sounds, windows and walkers. The scene
 * sets the state and reports the change separately through OnStateChange, which arms the finish
 * sequence; the fixed steps and frames then move the timers on. The finish timer and its pending
 * flag work together: zero starts the parade, three seconds opens the window, and the flag lets it
 * open only once. The time limit must be set before StartClock, and the track name before
 * StartMusic. The index of the playing track is kept in the garden, where StopMusic finds it
 * again.
 */
#include "scenes/level/LevelRun.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/FinishMan.h"
#include "world/Road.h"

#include "game/Player.h"

#include "engine/base/Numbers.h"
#include "engine/core/Game.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/sound/SoundManager.h"

#include "app/BaseWF.h"
#include "app/Random.h"

#include <algorithm>

namespace {

constexpr float kMusicFade = 1.0f; // seconds

// The parade's fireworks: both over the screen's centre, sounding on every third burst.
constexpr vec2 kFireworksAt{512.0f, 384.0f};
constexpr float kFireworksSpread = 384.0f;
constexpr int kFireworksSoundEvery = 2;
// Where a building's walker stops: the parameter of its road cell's centre.
constexpr float kWalkToRoad = 1.3f;

cFinishMan* NewWalker(cLevelWidget& level, const char16_t* kind, const curve_NURBS<vec2>& route,
                      float delay) {
    auto* man = dynamic_cast<cFinishMan*>(level.CreateObject(OBJ_FINISH_MAN));
    if (man == nullptr)
        return nullptr;
    man->SetKind(cString(kind));
    // It waits where its route begins (its shadow shows there).
    man->SetPos(route.Evaluate(0.0f));
    // The delay is in the walker's hands; until it has passed, the walker stands at the position
    // set above.
    man->StartRoute(route, delay);
    return man;
}

// The walker of a building kind: a woman for the burger bar, a man for the sawmill, either from
// a house; null for every other kind.
const char16_t* WalkerOf(const cString& kind) {
    if (kind == u"burger00")
        return u"woman";
    if (kind == u"sawmill00")
        return u"man";
    // The remainder runs from 0 to 100: 51 to 100 gives a man, 0 to 50 a woman. A draw of 152
    // leaves 51, a man; 151 leaves 50, a woman.
    if (kind == u"house00")
        return RandomInt(0, 32767) % 101 > 50 ? u"man" : u"woman";
    return nullptr;
}

// Null without a sound manager, so callers test the result before use.
oxa::cMusic* Music(int32_t index) {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    return sm ? sm->GetMusic(index) : nullptr;
}

} // namespace

// It does not store the new state; SetState does that.
void cLevelRun::OnStateChange(eLevelState oldState, eLevelState newState) {
    if (oldState == eLevelState::Waiting) {
        m_startClosed = false;
        PlaySound(eGameSound::StartGame);
    }
    if (newState == eLevelState::Finished) {
        // The timer must be exactly 0 here, because StepFinish takes that value as the sign to
        // start the parade.
        m_finishTimer = 0.0f;
        m_finishPending = true;
        PlaySound(eGameSound::LevelSuccess);
    }
}

void cLevelRun::Reset() {
    m_productionTimer = 0.0f;
    // The track name goes too, so SetMusic is needed again before the next StartMusic.
    m_music.Clear();
    m_timeLeft = 0.0f;
    m_startClosed = false;
    // The finish sequence belongs to the run that ends here.
    m_finishTimer = 0.0f;
    m_finishPending = false;
}

bool cLevelRun::StepProduction() {
    if (m_state != eLevelState::Playing)
        return false;
    m_productionTimer += kFixedStep;
    if (m_productionTimer < 10.0f)
        return false;
    // Time beyond 10 s is dropped, not carried into the next cycle.
    m_productionTimer = 0.0f;
    PlaySound(eGameSound::ResIncome);
    return true;
}

void cLevelRun::UpdateClock(float dt) {
    cGarden* garden = cGarden::Get();
    cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
    if (player) {
        // The alarm is due at two thirds of the limit: for 120 s at 80 s played, with 40 s left. A
        // limit of 0 puts it at 0, which a level time counted up from 0 never crosses.
        const float g = std::max(m_timeLimit / 1.5f, 0.0f);
        // True only in the frame that crosses the mark, so the alarm sounds once. The level time
        // must therefore be advanced after this test.
        if (player->levelTime < g && player->levelTime + dt >= g) {
            PlaySound(eGameSound::Alarm);
            cGame* game = cGame::Get();
            oxa::cWindow* panel = game && game->gui ? game->gui->FindWindow(cString(u"level")) : nullptr;
            if (const oxa::cCtrl* time = panel ? GetCtrl(panel, cString(u"time")) : nullptr) {
                // The burst starts a third of the way across the control and halfway down: a box
                // at 90, 20 sized 60 by 30 gives 110, 35.
                const oxa::Rect r = time->GetRect();
                garden->GetParticleSystem().EmitBurst(30, 5.0f, 0xFF008000u,
                                                      {r.x + r.w / 3.0f, r.y + r.h / 2.0f});
            }
        }
        player->levelTime += dt;
    }
    m_timeLeft = std::max(m_timeLeft - dt, 0.0f);
}

void cLevelRun::StepFinish(cLevelWidget& level) {
    // The exact comparison holds because the timer is set to 0 outright and each step moves it off
    // 0. After SkipFinish it is 3, so no parade starts and the window opens in this same call.
    if (m_finishTimer == 0.0f)
        StartParade(level);
    // The window opens 3 s on.
    m_finishTimer += kFixedStep;
    if (m_finishTimer < 3.0f)
        return;
    // Held at 3, the timer cannot grow without end or start the parade again.
    m_finishTimer = 3.0f;
    if (!m_finishPending)
        return;
    m_finishPending = false;
    if (cGarden* garden = cGarden::Get())
        garden->ShowWindow(cString(u"finish"), 2);
}

void cLevelRun::StartParade(cLevelWidget& level) {
    cObjectHost& host = level;
    host.AddFireworkEmitter(kFireworksAt, kFireworksSpread, 200, 0.4f, kFireworksSoundEvery);
    host.AddFireworkEmitter(kFireworksAt, kFireworksSpread, 400, 0.2f, kFireworksSoundEvery);

    curve_NURBS<vec2> route;
    level.FindPath(route, level.GetBase(), level.GetFinish());
    std::vector<cObject*> found;
    level.FindObjects(found, OBJ_WORKER, level::kUnitLayer);
    float delay = 0.0f;
    // The workers found are only counted; a new walker is made for each. Three workers give starts
    // at 0, 1 and 2 s.
    for (size_t i = 0; i < found.size(); ++i, delay += 1.0f)
        NewWalker(level, u"worker", route, delay);

    const cRoad* road = level.GetRoad();
    if (road == nullptr)
        return;
    level.FindObjects(found, OBJ_BUILD, -1);
    for (cObject* building : found) {
        const char16_t* kind = WalkerOf(building->GetKind());
        if (kind == nullptr)
            continue;
        const std::vector<cNode*>& places = building->GetNodes();
        // The walk begins at the building's first place, or at its own position when it has none.
        const vec2 from = places.empty() ? building->GetPos() : places.front()->GetPos();
        curve_NURBS<vec2> out;
        out.AddWeightedPoint(from, 1.0f, 0.0f);
        out.AddWeightedPoint(road->GetCellCentre(road->NearestCellToObject(building)), 1.0f, kWalkToRoad);
        NewWalker(level, kind, out, 0.0f);
    }
}

void cLevelRun::StartMusic() const {
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    if (oxa::cMusic* menu = Music(garden->menuMusic); menu && menu->IsPlaying())
        menu->Fade(false, kMusicFade);
    // A name no track has gives the silent placeholder.
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    // Index 0 stands for no level track; StopMusic relies on this.
    garden->levelMusic = sm ? sm->FindMusic(m_music) : 0;
    if (oxa::cMusic* level = Music(garden->levelMusic)) {
        level->Fade(true, kMusicFade);
        level->SetLoop();
        level->Play();
    }
}

void cLevelRun::StopMusic() const {
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    if (oxa::cMusic* level = Music(garden->levelMusic);
        garden->levelMusic != 0 && level && level->IsPlaying()) {
        // The index is cleared after the fade begins, so a second call leaves the level track
        // alone.
        level->Fade(false, kMusicFade);
        garden->levelMusic = 0;
    }
    // A menu track that is already playing is not started again.
    if (oxa::cMusic* menu = Music(garden->menuMusic); menu && !menu->IsPlaying()) {
        menu->Fade(true, kMusicFade);
        menu->Play();
    }
}
