/*
 * Runs the achievements garden, as the menu's backdrop or as the shop where garden items are
 * bought from the bank. TickGame finds the object under the pointer, keeps it in m_hovered for the
 * hint window and for DrawGame's highlight, and steps the lesson that points at an item the bank
 * covers. A press in OnEventGame takes the price, starts the item's fade-in and saves the profile.
 * CheckAchievements and AwardAchievement work on the current player's counters and flags instead,
 * and do nothing without a player.
 */
#include "scenes/AchieveWidget.h"

#include "scenes/LevelWidget.h"

#include "world/Achieve.h"
#include "world/GameHost.h"
#include "world/ParticleSystem.h"

#include "app/BaseWF.h"
#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "game/Player.h"
#include "game/TrainWF.h"
#include "scenes/editor/SceneEditor.h"

#include <windows.h>

#include <cmath>

namespace {

constexpr int32_t kFileVersion = 2;
constexpr int32_t kAwardMoney = 5000;
constexpr float kHighlightSide = 84.0f;
constexpr float kSwirlRadius = 870.0f;
constexpr vec2 kSwirlCentre{1054.0f, 798.0f};
constexpr uint32_t kLessonFlips = cTrainWF::FlipX | cTrainWF::FlipY;

cPath AchieveFile() {
    return cPath(cString(u"{StaticPath}\\level\\achieve.lvx"));
}

cSpriteBatch* Batch() {
    return GameHost().GetSpriteBatch();
}

cPlayer* CurrentPlayer() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetCurrentPlayer() : nullptr;
}

int32_t Bank() {
    return GameHost().GetMoney();
}

// The achievements that a rule can award: the counter it reads and the value it needs.
enum class eRuleCounter { LevelMoney, Fires, Pictures, Buildings, People };

// number counts from 1 while the player's flags count from 0, so number 2 is kept in
// achievements[1].
struct Rule {
    int32_t number;
    eRuleCounter counter;
    int32_t least;
};

// The order decides which award comes first when several are due: at 30 fires with neither given,
// 6 is found before 15, and 15 comes on a later check. At 15 to 29 fires only 15 of the two is
// due.
constexpr Rule kRules[] = {
    {2, eRuleCounter::LevelMoney, 2000}, {4, eRuleCounter::LevelMoney, 11000},
    {6, eRuleCounter::Fires, 30},        {7, eRuleCounter::Buildings, 150},
    {9, eRuleCounter::Pictures, 40},     {10, eRuleCounter::People, 150},
    {14, eRuleCounter::People, 100},     {15, eRuleCounter::Fires, 15},
    {16, eRuleCounter::Pictures, 100},   {17, eRuleCounter::People, 55},
    {18, eRuleCounter::Buildings, 10},   {19, eRuleCounter::Buildings, 250},
};

int32_t CounterOf(const cPlayer& player, eRuleCounter counter) {
    switch (counter) {
        case eRuleCounter::LevelMoney:
            return player.lifetimeLevelMoney;
        case eRuleCounter::Fires:
            return player.lifetimeCounters[cPlayer::LifetimeFires];
        case eRuleCounter::Pictures:
            return player.lifetimeCounters[cPlayer::LifetimePictures];
        case eRuleCounter::Buildings:
            return player.lifetimeCounters[cPlayer::LifetimeBuildings];
        case eRuleCounter::People:
            return player.lifetimeCounters[cPlayer::LifetimePeople];
    }
    // Reached only by a value outside the enum; 0 is below every threshold in kRules, so no rule
    // is met.
    return 0;
}

// A side shorter than the highlight's least grows by twice its shortfall about its centre.
void Grow(float& start, float& length) {
    if (length < kHighlightSide) {
        // A side of 60 has d = 24: it starts 24 earlier and becomes 108, not 84, and its centre
        // stays put.
        const float d = kHighlightSide - length;
        start -= d;
        length += 2.0f * d;
    }
}

} // namespace

cAchieveWidget::cAchieveWidget() : cDesignScene(cString(u"achieve"), u"cAchieveWidget") {
    if (cGarden* garden = cGarden::Get())
        m_highlight = garden->GetSpriteInfo(cString(u"highlight"), cString(u"highlight_rc"));
    ClampTextures({u"achieve000", u"achieve001", u"achieve020", u"achieve021", u"achieve030"});
}

cAchieveWidget::~cAchieveWidget() = default;

std::vector<cAchieve*> cAchieveWidget::Items() {
    return ObjectsOf<cAchieve>(OBJ_ACHIEVE);
}

void cAchieveWidget::Clear() {
    // The hint keeps the object it was shown for, which is freed below: it goes, whether or not
    // the item is still the hovered one (a focus change forgets the item, not the hint).
    if (cHintGDWF* hint = HintWindow()) {
        const cObject* shown = hint->GetObject();
        if (m_hovered.Get() != nullptr || (shown != nullptr && shown->GetHost() == this))
            hint->Hide();
    }
    m_hovered.Set(nullptr);
    cBaseWidget::Clear();
}

bool cAchieveWidget::LoadLevel() {
    return ReadSceneFile(AchieveFile(), u"cAchieveWidget::LoadLevel");
}

bool cAchieveWidget::SaveLevel() {
    return WriteSceneFile(*this, kFileVersion, AchieveFile(), u"cAchieveWidget::SaveLevel");
}

void cAchieveWidget::NewLevel() {
    Clear();
    m_nextId = 1;
}

int32_t cAchieveWidget::CheckAchievements() {
    const cPlayer* player = CurrentPlayer();
    if (player == nullptr)
        return 0;
    for (const Rule& rule : kRules) {
        // One number is returned per call. The award sets the flag tested here, so a caller that
        // checks again after awarding gets the next one due.
        if (player->achievements[rule.number - 1] == 0 && CounterOf(*player, rule.counter) >= rule.least)
            return rule.number;
    }
    return 0;
}

void cAchieveWidget::AwardAchievement(int32_t achievement) {
    cPlayer* player = CurrentPlayer();
    if (player == nullptr || achievement < 1 || achievement > cPlayer::kAchievements ||
        player->achievements[achievement - 1] != 0)
        return;
    // Set before the popup and the money, so a second call for the same number returns above and
    // pays nothing.
    player->achievements[achievement - 1] = 1;
    cGarden* garden = cGarden::Get();
    if (auto* level = dynamic_cast<cLevelWidget*>(garden->GetScenes().level)) {
        // The text key counts from 0: achievement 7 takes "Achieve006f". Without a level scene the
        // popup is left out, but the money is still added.
        level->ForwardToPopup(cString(u"000"), GetLocaleText(FormatString(u"Achieve%03if", achievement - 1)));
    }
    garden->AddMoney(kAwardMoney);
}

bool cAchieveWidget::CanBuyItem() {
    const int32_t bank = Bank();
    for (const cAchieve* item : Items()) {
        if (item->GetJob() == cAchieve::NotBought && cAchieve::Covers(bank, item->GetPrice()))
            return true;
    }
    return false;
}

float cAchieveWidget::GetGardenProgress() {
    const std::vector<cAchieve*> items = Items();
    if (items.empty())
        return 0.0f;
    // Anything but NotBought counts, so an item still fading in is already a bought one: 3 of 12
    // items give 0.25.
    size_t bought = 0;
    for (const cAchieve* item : items)
        bought += item->GetJob() != cAchieve::NotBought ? 1 : 0;
    return static_cast<float>(bought) / static_cast<float>(items.size());
}

void cAchieveWidget::OnFocus() {
    cBaseWidget::OnFocus();
    m_hovered.Set(nullptr);
    const uint32_t tint = GameHost().IsIntroPending() ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (cAchieve* item : Items()) {
        // Items that are not Bought get white with full alpha while the intro is pending and with
        // zero alpha otherwise; bought ones keep their colour.
        if (item->GetJob() != cAchieve::Bought)
            item->SetColour(tint);
    }
    if (!m_menuMode) {
        const vec2 pointer = PointerPos();
        cObject* found = nullptr;
        for (const std::vector<cObject*>& layer : m_layers) {
            for (cObject* object : layer) {
                // There is no break, so the last object hit in layer order wins. Its hint is not
                // shown here, and TickGame shows one only on a change, so none comes up while the
                // pointer rests on this object.
                if (object->HitTest(pointer))
                    found = object;
            }
        }
        m_hovered.Set(found);
    }
    if (cParticleSystem* particles = GameHost().GetParticles())
        particles->AddSwirl(kSwirlRadius, kSwirlCentre);
}

void cAchieveWidget::OnUnfocus() {
    if (cParticleSystem* particles = GameHost().GetParticles())
        particles->Clear();
}

void cAchieveWidget::DrawGame() {
    cSpriteBatch* batch = Batch();
    const bool drawn = DrawLayers(batch, [](cRender& render, int layer) {
        if (layer == 1) {
            render.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            render.SetAlphaTest(0, 0);
        }
    });
    if (!drawn)
        return;
    cRender* render = GetRender();
    const cObject* hovered = m_hovered.Get();
    if (hovered != nullptr && m_highlight.texture) {
        if (const FrameRect* frame = m_highlight.Frame(hovered->IsAvailable() != 0 ? 1 : 0)) {
            QuadRect r = hovered->GetSelectRect();
            Grow(r.x, r.w);
            Grow(r.y, r.h);
            // The frame pulses: its width changes by up to 4 units either way, and its height does
            // the same a quarter turn later. At phase 0, a is 2 and b is 0, so the frame is 4
            // wider and no taller.
            const float a = 2.0f * std::cos(m_phase);
            const float b = 2.0f * std::sin(m_phase);
            r = {r.x - a, r.y - b, r.w + 2.0f * a, r.h + 2.0f * b};
            batch->SetRunCount(0);
            DrawFrame(*batch, m_highlight.texture, r, {frame->u, frame->v, frame->w, frame->h}, 32.0f, 32.0f,
                      0.0625f, 0.125f, true, 0xFFFFFFFFu);
            batch->Flush();
        }
    }
    // Pass 3 holds the swirl pool: the swirl is drawn once, with the other additive pools.
    if (cParticleSystem* particles = GameHost().GetParticles())
        particles->Draw(eParticlePass::Additive);
    if (render != nullptr) {
        render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        render->SetBlend(0, 0);
        render->SetAlphaTest(0, 0);
    }
}

void cAchieveWidget::TickGame() {
    const vec2 pointer = PointerPos();
    if (cParticleSystem* particles = GameHost().GetParticles())
        particles->Update(kFixedStep);
    cObject* candidate = nullptr;
    UpdateLayers([&](cObject* object) {
        if (!m_menuMode && object->HitTest(pointer))
            candidate = object;
    });
    m_phase += 0.1f;
    // At 0.1 a step the phase passes 2 pi on step 63 (6.3) and starts again from 0, so one pulse
    // takes 63 steps.
    if (m_phase >= kTwoPi)
        m_phase = 0.0f;
    // The hint changes only when the hovered object does. The old one is hidden first because both
    // use the same window. In menu mode candidate stays null, which drops the hovered object and
    // its hint.
    if (candidate != m_hovered.Get()) {
        cHintGDWF* hint = HintWindow();
        if (m_hovered.Get() != nullptr && hint != nullptr)
            hint->Hide();
        m_hovered.Set(candidate);
        if (candidate != nullptr && hint != nullptr)
            hint->Show(candidate->GetHint(), candidate, false);
    }
    StepLesson();
}

// Uses the same test as CanBuyItem, so it finds an item exactly when that answers true: the first
// in the order of Items, not the cheapest.
cAchieve* cAchieveWidget::FirstAffordable() {
    const int32_t bank = Bank();
    for (cAchieve* item : Items()) {
        if (item->GetJob() == cAchieve::NotBought && cAchieve::Covers(bank, item->GetPrice()))
            return item;
    }
    return nullptr;
}

void cAchieveWidget::StepLesson() {
    const cGarden* garden = cGarden::Get();
    const cPlayer* player = CurrentPlayer();
    // The lesson runs only in the shop, with hints on, at level index 0 and while level 1 is open
    // but has no medal yet.
    if (m_menuMode || garden == nullptr || player == nullptr || !player->hints ||
        garden->GetLevelIndex() != 0)
        return;
    cMapSceneLink* map = garden->GetScenes().map;
    if (map == nullptr || map->GetLevelMedal(1) != 1)
        return;
    switch (m_lessonTimer.Step(kFixedStep)) {
        case cTween::Idle:
            // Arms a wait of one second (0 to 1 at speed 1). The item is looked for only when the
            // wait ends, against the bank as it is then.
            m_lessonTimer.current = 0.0f;
            m_lessonTimer.speed = 1.0f;
            m_lessonTimer.SetTarget(1.0f);
            break;
        case cTween::Reached:
            if (const cAchieve* item = FirstAffordable()) {
                // The arrow aims at the item's centre from a third of its width away: an item at x
                // 300, 90 wide, gives the point 345 and the offset 30, which FlipX turns into an
                // arrow at 315.
                const QuadRect b = item->GetBounds();
                ShowLesson(GetLocaleText(cString(u"TrainAchieve")), {b.x + b.w / 2.0f, b.y + b.h / 2.0f},
                           b.w / 3.0f, kLessonFlips);
            }
            break;
        default:
            break;
    }
}

void cAchieveWidget::ShowLesson(const cString& text, const vec2& point, float offset, uint32_t flips) {
    cGarden* garden = cGarden::Get();
    cGUI* gui = cGame::Get() ? cGame::Get()->gui.get() : nullptr;
    oxa::cWindow* window = gui ? gui->FindWindow(cString(u"train")) : nullptr;
    auto* train = window ? dynamic_cast<cTrainWF*>(window->GetWindowFunction()) : nullptr;
    if (train == nullptr || garden == nullptr)
        return;
    // Placed and filled before the window is shown, so that the balloon does not come up with its
    // previous text.
    train->ShowAt(text, point.x, point.y, offset, false, flips);
    garden->ShowWindow(cString(u"train"), eWindowMode::Over);
}

void cAchieveWidget::CloseLesson() {
    cGUI* gui = cGame::Get() ? cGame::Get()->gui.get() : nullptr;
    if (gui != nullptr && gui->IsWindowShown(cString(u"train")))
        gui->CloseWindow(cString(u"train"));
}

void cAchieveWidget::OnEventGame(int kind, int value) {
    if (kind == oxa::seKeyDown) {
        if (value == VK_ESCAPE)
            ClickWindowControl(cString(u"achieve"), cString(u"back"));
        return;
    }
    if (kind != oxa::seButtonDown)
        return;
    const vec2 pointer = PointerPos();
    std::vector<cAchieve*> items = Items();
    cAchieve* target = nullptr;
    // Searched backwards, so the last item hit is taken. Only garden items are tried, while the
    // hover takes any object, so target and m_hovered can differ.
    for (auto it = items.rbegin(); it != items.rend() && target == nullptr; ++it) {
        if ((*it)->HitTest(pointer))
            target = *it;
    }
    if (target == nullptr)
        return;
    if (!cAchieve::Covers(Bank(), target->GetPrice())) {
        // The bank does not cover the price: nothing is spent, and the hovered object's hint is
        // shown again, which also brings it up when OnFocus had set the object without one.
        if (cObject* hovered = m_hovered.Get(); hovered != nullptr) {
            if (cHintGDWF* hint = HintWindow())
                hint->Show(hovered->GetHint(), hovered, false);
        }
        return;
    }
    cGarden* garden = cGarden::Get();
    if (garden != nullptr)
        garden->SpendMoney(static_cast<int32_t>(target->GetPrice()));
    GameHost().PlaySound(eGameSound::Achieve);
    if (cParticleSystem* particles = GameHost().GetParticles()) {
        const QuadRect b = target->GetBounds();
        // Half the diagonal is the distance from the item's centre to a corner: 60 by 80 gives 50.
        particles->EmitBurst(200, std::sqrt(b.w * b.w + b.h * b.h) * 0.5f, 0xFFFFFFFFu, target->GetPos());
    }
    // The job must change before the save below, as the price is already taken: a save made in
    // between would keep a paid item as not bought.
    target->SetJob(cAchieve::FadingIn);
    // The item and its price are kept together at once.
    if (garden != nullptr)
        garden->SaveCurrentProfile();
    CloseLesson();
}
