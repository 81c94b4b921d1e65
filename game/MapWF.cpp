/*
 * Runs the windows between levels: the map, the result count after a win, the comics and the
 * garden. Most of the code is the result count: Start takes the level's figures and fixes the new
 * bank balance, Update plays the counts stage by stage, Skip jumps to their ends, and Book pays
 * out, stores the result and picks the next scene. The bank is not touched before Book, so what
 * the count shows is only a preview. Scene switches name the scene being left as well as the one
 * to enter.
 */
#include "game/MapWF.h"

#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/Player.h"
#include "game/SceneLinks.h"

#include "world/ParticleSystem.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

#include <windows.h>

#include <cstdint>

namespace {

// Compared with the garden's level index in Book to decide whether the comics may follow.
constexpr int32_t kLastLevel = 49;

// Each instantiation is a maker for SetWindowFunctionMaker: it returns a fresh object, which
// BuildWindows hands to the window.
template <class T> std::unique_ptr<oxa::cWindowFunction> Make() {
    return std::make_unique<T>();
}

cString Text(const char16_t* key) {
    return GetLocaleText(cString(key));
}

void SetCtrlText(oxa::cCtrl* ctrl, const cString& text) {
    if (ctrl != nullptr)
        ctrl->SetText(text, 0);
}

// Every field set: a count whose start, current value and target are all value, standing still.
template <class T> void Settle(cTweenOf<T>& tween, T value) {
    // The speed is left as it was, so a caller that starts a new count sets it afterwards.
    tween.from = tween.to = tween.current = value;
    tween.elapsed = tween.duration = 0.0f;
}

// A count from 0 to target at speed per second (target itself for the one-second counts).
template <class T> void CountUp(cTweenOf<T>& tween, T target, float speed) {
    // Settling first clears what the previous level's count left behind, so the count starts from
    // 0 each time the window is shown.
    Settle(tween, T{});
    tween.speed = speed;
    tween.SetTarget(target);
}

// Whole seconds, cut off and not rounded to 5 as in the briefing: 125.7 s gives "02:05". Minutes
// run on past the hour, so 3700 s gives "61:40".
cString TimeText(float seconds) {
    const int32_t m = static_cast<int32_t>(seconds / 60.0f);
    const int32_t s = static_cast<int32_t>(seconds - 60.0f * static_cast<float>(m));
    return FormatString(u"%02i:%02i", m, s);
}

bool CanShowGarden(const cGarden* garden, const oxa::cWindow& map) {
    return garden != nullptr && garden->GetScenes().achieve != nullptr &&
           map.GetOwner().HasWindow(cString(u"achieve"));
}

} // namespace

int32_t cMapWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        cGarden* garden = cGarden::Get();
        switch (code) {
            case evLoaded:
                m_bank = GetCtrl(window, cString(u"bank"));
                break;
            case evShown:
                if (m_bank != nullptr && garden != nullptr)
                    SetCtrlText(m_bank, FormatString(u"%i", garden->GetMoney()));
                // The garden's button only while there is a garden to go to and a window to come
                // back from it: without either the player would be left with no way out.
                if (oxa::cCtrl* achieve = GetCtrl(window, cString(u"achieve")))
                    achieve->Show(CanShowGarden(garden, *window));
                break;
            case evKeyDown:
                // Enter (13) and Space press "play" and Escape presses "back", so the keys share
                // the buttons' handling instead of switching scenes themselves.
                if (wparam == 13 || wparam == 32)
                    ClickCtrl(window, cString(u"play"));
                else if (wparam == VK_ESCAPE)
                    ClickCtrl(window, cString(u"back"));
                break;
            case evClick:
                if (garden != nullptr) {
                    const cString map(u"map");
                    if (IsCtrl(window, lparam, u"play"))
                        garden->SwitchScene(cString(u"level"), map);
                    else if (IsCtrl(window, lparam, u"back"))
                        garden->SwitchScene(cString(u"menu"), map);
                    else if (IsCtrl(window, lparam, u"achieve"))
                        garden->SwitchScene(cString(u"achieve"), map);
                }
                return 1;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// With a limit of 180 s, 61 s left is gold, 30 s is silver and 0 is bronze. A limit of 0 with no
// time left also grades as gold, since 0 >= 0.
int32_t cFinishWF::GradeMedal(float timeLeft, float timeLimit) {
    // The float nearest to one third, slightly above it. The product is compared in double, so
    // exactly 60 s left of 180 falls just short of 60.0000018 and gives silver.
    const float third = 0.3333333432674408f;
    if (static_cast<double>(timeLeft) >= static_cast<double>(timeLimit) * static_cast<double>(third))
        return kGold;
    return timeLeft > 0.0f ? kSilver : kBronze;
}

int32_t cFinishWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        switch (code) {
            case evLoaded:
                m_vars = GetCtrl(window, cString(u"vars"));
                // The exact types matter: Burst needs the text box's line rectangles, and the cup
                // is shown by grade.
                m_vals = dynamic_cast<oxa::cTextBoxSysCtrl*>(GetCtrl(window, cString(u"vals")));
                m_scoreText = GetCtrl(window, cString(u"score"));
                m_cup = dynamic_cast<cCupCtrl*>(GetCtrl(window, cString(u"cup")));
                if (!m_vars || !m_vals || !m_scoreText || !m_cup)
                    return ReportError(window, cString(u"Some controls not found"));
                break;
            case evShown:
                Start();
                break;
            case evUpdate:
                Update(static_cast<float>(static_cast<uint32_t>(wparam)) / 1000.0f);
                break;
            case evKeyDown:
                if (ClickCloseOnKey(window, wparam))
                    return 1;
                break;
            case evClick:
                if (IsCtrl(window, lparam, u"close")) {
                    // The score is the last count to run, so while it is short of its target the
                    // first click only finishes the counting and the next one books. If nothing
                    // was earned the two are equal from the start, and the first click books.
                    if (m_score.current != m_score.to)
                        Skip();
                    else
                        Book();
                }
                return 1;
            case evHidden:
                if (m_cup != nullptr)
                    m_cup->Hide();
                break;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// Missing links count as zeros, so the window can be shown without a garden, a player or a level
// scene. Every count is set anew, because the same object serves each level.
void cFinishWF::Start() {
    cGarden* garden = cGarden::Get();
    const cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
    const cLevelSceneLink* level = garden ? garden->GetScenes().level : nullptr;
    const float timeLeft = level ? level->GetTimeLeft() : 0.0f;
    m_medal = GradeMedal(timeLeft, level ? level->GetTimeLimit() : 0.0f);

    const float seconds = player ? player->levelTime : 0.0f;
    CountUp(m_time, seconds, seconds);
    int32_t gathered = 0;
    if (player != nullptr) {
        // Gas is not part of the sum.
        gathered = player->levelGathered[ResourceVector::Wood] + player->levelGathered[ResourceVector::Food] +
                   player->levelGathered[ResourceVector::Money];
    }
    CountUp(m_resources, gathered, static_cast<float>(gathered));
    // These three run at 5 per second, so 12 buildings take 2.4 s; the time and the resources take
    // one second whatever their size.
    CountUp(m_buildings, player ? player->levelCounters[cPlayer::LevelBuildings] : 0, 5.0f);
    CountUp(m_people, player ? player->levelCounters[cPlayer::LevelPeople] : 0, 5.0f);
    CountUp(m_fires, player ? player->levelCounters[cPlayer::LevelFires] : 0, 5.0f);

    // With a bank of 500, 4 buildings, 2 people, 1 fire, 300 gathered, 45.8 s left and silver, the
    // target is 500 + 100 * (4 + 6 + 2) + 300 + 45 + 1000 = 3045. Bronze adds nothing.
    const int32_t bank = garden ? garden->GetMoney() : 0;
    // 64-bit so that no count of a hostile profile overflows; the sum then wraps like the bank.
    int64_t target = static_cast<int64_t>(bank) +
                     100 * (static_cast<int64_t>(m_buildings.to) + 3 * static_cast<int64_t>(m_people.to) +
                            2 * static_cast<int64_t>(m_fires.to)) +
                     gathered + static_cast<int64_t>(timeLeft);
    if (m_medal == kSilver)
        target += 1000;
    else if (m_medal == kGold)
        target += 10000;
    // Going through unsigned keeps the low 32 bits of the sum.
    const int32_t score = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(target)));
    // The score counts from the present bank, not from 0. Its speed is the whole difference, 2545
    // per second in the example, so it takes one second; the subtraction is done in 64 bits
    // because the two may lie far apart.
    Settle(m_score, bank);
    m_score.speed = static_cast<float>(static_cast<int64_t>(score) - bank);
    m_score.SetTarget(score);

    // The order of these labels has to match the values written in Update and the line numbers of
    // LineOf.
    cString vars =
        Text(u"finishTime") + u":\n" + Text(u"finishResources") + u":\n" + Text(u"finishBuilds") + u":\n";
    if (HasPeople())
        vars += Text(u"finishPeople") + u":\n";
    if (HasFires())
        vars += Text(u"finishFire") + u":\n";
    // Drops the last line break, as Update does for the values, so that both columns have the same
    // number of lines.
    SetCtrlText(m_vars, vars.Left(vars.Length() - 1));
    SetCtrlText(m_scoreText, FormatString(u"%s: %i", Text(u"finishScore"), bank));

    // The tick starts at rest, and Update winds it up on the first step that moves a count.
    Settle(m_tick, 0.0f);
    m_tick.speed = 1.0f;
    m_stage = kTime;
}

int32_t cFinishWF::LineOf(int32_t stage) const {
    if (stage <= kBuildings)
        return stage;
    if (stage == kPeople)
        return HasPeople() ? 3 : -1;
    if (stage == kFires)
        return HasFires() ? 3 + (HasPeople() ? 1 : 0) : -1;
    return -1;
}

// Only the current stage's count moves. Any result but Moving ends the stage, so a count of zero
// passes without a wait. After Skip the counts stand still, and the remaining stages run out one
// per update.
void cFinishWF::Update(float dt) {
    int32_t result = cTween::Idle;
    switch (m_stage) {
        case kTime:
            result = m_time.Step(dt);
            break;
        case kResources:
            result = m_resources.Step(dt);
            break;
        case kBuildings:
            result = m_buildings.Step(dt);
            break;
        case kPeople:
            result = m_people.Step(dt);
            break;
        case kFires:
            result = m_fires.Step(dt);
            break;
        default:
            result = m_score.Step(dt);
            break;
    }
    int32_t ended = -1;
    if (result == cTween::Moving) {
        // The tick paces the counter sound: at speed 1 it needs 0.1 s to reach its target, then
        // sounds, and the next step finds it idle and winds it up again.
        const int32_t tick = m_tick.Step(dt);
        if (tick == cTween::Idle) {
            Settle(m_tick, 0.0f);
            m_tick.SetTarget(0.1f);
        } else if (tick == cTween::Reached) {
            PlaySound(eGameSound::Counter);
        }
    } else if (m_stage < kScore) {
        ended = m_stage;
        // The cup appears once the time has been counted. Its argument is the distance from gold,
        // so gold passes 0.
        if (m_stage == kTime && m_cup != nullptr)
            m_cup->Show(kGold - m_medal);
        ++m_stage;
    }

    cString vals = TimeText(m_time.current) + u"\n";
    // A value whose turn has not come leaves an empty line, so the lines below keep their places.
    // While the resources are counted, their line is filled and the buildings' line is still
    // blank.
    auto line = [&](int32_t value, int32_t shownFrom) {
        if (m_stage > shownFrom)
            vals += FormatString(u"%i", value);
        vals += u"\n";
    };
    line(m_resources.current, kTime);
    line(m_buildings.current, kResources);
    if (HasPeople())
        line(m_people.current, kBuildings);
    // The people stage is passed through even in a level without people, so waiting for it works
    // for the fires either way.
    if (HasFires())
        line(m_fires.current, kPeople);
    SetCtrlText(m_vals, vals.Left(vals.Length() - 1));
    SetCtrlText(m_scoreText, FormatString(u"%s: %i", Text(u"finishScore"), m_score.current));

    // Comes after the new text is set, because Burst takes the line's rectangle from the control.
    // Stages without a line give -1 and no burst.
    if (const int32_t line = ended >= 0 ? LineOf(ended) : -1; line >= 0)
        Burst(line);
}

void cFinishWF::Burst(int32_t line) {
    cGarden* garden = cGarden::Get();
    if (m_vals == nullptr || garden == nullptr)
        return;
    // The burst is centred on the line's own rectangle, not on the whole text box.
    const oxa::Rect r = m_vals->GetLineRect(static_cast<uint32_t>(line));
    garden->GetParticleSystem().EmitBurst(100, 5.0f, 0xFFFFFFFF, {r.x + r.w / 2.0f, r.y + r.h / 2.0f});
}

// Leaves m_stage alone: the following updates step through the remaining stages, so the cup and
// the bursts still appear.
void cFinishWF::Skip() {
    Settle(m_time, m_time.to);
    Settle(m_resources, m_resources.to);
    Settle(m_buildings, m_buildings.to);
    Settle(m_people, m_people.to);
    Settle(m_fires, m_fires.to);
    Settle(m_score, m_score.to);
}

// The money, the medal and any award are all applied before the profile is saved, so the save
// holds the complete result. The scene switch comes last.
void cFinishWF::Book() {
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    // Adding the difference brings the bank to the score shown, even if it has changed since
    // Start. A repeated call adds 0.
    garden->AddMoney(m_score.to - garden->GetMoney());
    const GameScenes& scenes = garden->GetScenes();
    const int32_t index = garden->GetLevelIndex();
    const uint32_t level = static_cast<uint32_t>(index);
    // Read before RaiseMedal below, which may change the medal this test looks at.
    const bool finale = index == kLastLevel && scenes.map != nullptr && scenes.map->GetLevelMedal(level) == 1;
    if (scenes.map != nullptr) {
        scenes.map->RaiseMedal(level, m_medal);
        scenes.map->UnlockLevels(level + 1);
    }
    if (scenes.achieve != nullptr) {
        // The check follows the medal and the unlocking, so it can take this win into account.
        // Zero means there is nothing to award, and one win awards one achievement at most.
        if (const int32_t n = scenes.achieve->CheckAchievements(); n != 0)
            scenes.achieve->AwardAchievement(n);
    }
    // The won level is kept at once: a crash later in the session does not lose it.
    garden->SaveCurrentProfile();
    const cString origin(u"level");
    // The comics go first, then the garden if something there can be bought, and otherwise the
    // map.
    if (finale)
        garden->SwitchScene(cString(u"comics"), origin);
    else if (scenes.achieve != nullptr && scenes.achieve->CanBuyItem())
        garden->SwitchScene(cString(u"achieve"), origin);
    else
        garden->SwitchScene(cString(u"map"), origin);
}

// No branch returns early, so the base class sees every event, clicks included. How far "next"
// leads is up to the comics scene.
int32_t cComicsWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        cGarden* garden = cGarden::Get();
        if (code == evKeyDown && wparam == VK_ESCAPE) {
            ClickCtrl(window, cString(u"skip"));
        } else if (code == evClick && garden != nullptr) {
            if (IsCtrl(window, lparam, u"next")) {
                if (cComicsSceneLink* comics = garden->GetScenes().comics)
                    comics->Advance();
            } else if (IsCtrl(window, lparam, u"skip")) {
                garden->SwitchScene(cString(u"map"), cString(u"comics"));
            }
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

int32_t cAchieveWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        switch (code) {
            case evLoaded:
                m_bank = GetCtrl(window, cString(u"bank"));
                m_house = dynamic_cast<oxa::cProgressBarSysCtrl*>(GetCtrl(window, cString(u"house")));
                break;
            case evShown:
            case evUpdate:
                // Refreshing on every update as well keeps the bank and the house bar current when
                // money is spent while the window is open.
                Refresh();
                break;
            case evClick:
                if (IsCtrl(window, lparam, u"back")) {
                    if (cGarden* garden = cGarden::Get())
                        garden->SwitchScene(cString(u"map"), cString(u"achieve"));
                }
                return 1;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// Either control may be missing from the script, and the bar also needs the garden scene; each is
// passed over on its own.
void cAchieveWF::Refresh() {
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    if (m_bank != nullptr)
        SetCtrlText(m_bank, FormatString(u"%i", garden->GetMoney()));
    if (m_house != nullptr && garden->GetScenes().achieve != nullptr)
        m_house->SetProgress(garden->GetScenes().achieve->GetGardenProgress());
}

// Has to run before cGarden::BuildWindows, which looks the makers up as it builds; a window built
// earlier would be left without its function.
void InstallMapWindowFunctions() {
    cGarden::SetWindowFunctionMaker(cString(u"map"), Make<cMapWF>);
    cGarden::SetWindowFunctionMaker(cString(u"achieve"), Make<cAchieveWF>);
    cGarden::SetWindowFunctionMaker(cString(u"finish"), Make<cFinishWF>);
    cGarden::SetWindowFunctionMaker(cString(u"comics"), Make<cComicsWF>);
}
