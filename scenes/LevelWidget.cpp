#include "scenes/LevelWidget.h"

#include "scenes/LevelRules.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/Decor.h"
#include "world/Geometry.h"
#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "app/BaseWF.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "game/LevelWF.h"
#include "game/Player.h"
#include "world/Resources.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/core/Game.h"
#include "engine/core/Widget.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kFixedToCell = OBJ_BARRIER | OBJ_BARRIER_DYN | OBJ_MEDIC_ITEM;
constexpr uint32_t kWorkPlaceOwners =
    OBJ_BUILD | OBJ_BARRIER_DYN | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_TUNNEL_BUILD | OBJ_HOSPITAL;
constexpr uint32_t kReadyOwners = OBJ_BARRIER | OBJ_BUILD | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_HOSPITAL;
constexpr int kUnitLayer = 6;

// Game sounds (the game object's table).
constexpr eGameSound kSoundStartGame = eGameSound::StartGame;
constexpr eGameSound kSoundLevelSuccess = eGameSound::LevelSuccess;
constexpr eGameSound kSoundIncome = eGameSound::ResIncome;
constexpr eGameSound kSoundAlarm = eGameSound::Alarm;

constexpr float kStep = 1.0f / 30.0f;
// Below this a float counts as zero.
constexpr float kZero = 1.1920929e-7f;
constexpr float kMusicFade = 1.0f; // seconds
constexpr uint32_t kReachabilityOwners =
    OBJ_BUILD | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_TUNNEL_BUILD | OBJ_HOSPITAL;
constexpr uint32_t kVehicleTargets = OBJ_HELICOPTER_ITEM | OBJ_BOAT_ITEM | OBJ_MEDIC_ITEM;

vec2 Normalize(const vec2& v) {
    const float length = Length(v);
    return length > kZero ? v / length : vec2{};
}

void SetBlend(int source, int destination) {
    if (cRender* render = GetRender())
        render->SetBlend(source, destination);
}

oxa::cMusic* Music(int32_t index) {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    return sm ? sm->GetMusic(index) : nullptr;
}

cHintGDWF* Hint(const cBaseWidget& scene) {
    return dynamic_cast<cHintGDWF*>(scene.GetHintWindowFunction());
}

void ShowHintKey(const cBaseWidget& scene, const char16_t* key, cObject* object) {
    if (cHintGDWF* hint = Hint(scene))
        hint->ShowKey(cString(key), object);
}

} // namespace

cLevelWidget::cLevelWidget() : cBaseWidget(cString(u"level")) {
    m_events.reserve(128);
    m_goals.reserve(10);
    if (cGarden* garden = cGarden::Get())
        m_highlight = garden->GetSpriteInfo(cString(u"highlight"), cString(u"highlight"));
    m_pressAnyKey = GetLocaleText(cString(u"LevelPressAnyKey"));
    m_font = FindFont(cString(u"tmpCalibriBold30"));
    SetLevelPanelSource(this);
}

cLevelWidget::~cLevelWidget() {
    if (GetLevelPanelSource() == this)
        SetLevelPanelSource(nullptr);
    if (!m_safeDeleted.empty())
        Log(eLogColor::Warning, u"cLevelWidget",
            u"List of Safe Delete Objects is not empty. Clear method not called!");
}

void cLevelWidget::Clear() {
    m_events.clear();
    // The hint may point at an object about to be deleted.
    if (cHintGDWF* hint = Hint(*this))
        hint->Hide();
    cBaseWidget::Clear();
    m_hovered = nullptr;
    m_hoverTime = 0.0f;
    m_highlightAngle = 0.0f;
    m_base = nullptr;
    m_road = nullptr;
    m_finish = nullptr;
    m_background = nullptr;
    m_productionTimer = 0.0f;
    SetWeather(0);
    if (cGarden* garden = cGarden::Get()) {
        if (cPlayer* player = garden->GetCurrentPlayer())
            player->ResetLevelStats();
    }
    m_lesson = -1;
    m_music.Clear();
    m_timeLeft = 0.0f;
    m_startClosed = false;
    m_tremble.clear();
    m_disasterTrigger = -1;
    m_meteors.clear();
    m_run = LevelRunState{};
    // The finish sequence belongs to the run that ends here.
    m_finishTimer = 0.0f;
    m_finishPending = false;
}

void cLevelWidget::SafeDelete(cObject* object) {
    if (object == nullptr || object->IsKindOf(OBJ_ROAD | OBJ_BASE) || object == m_finish)
        return;
    if (object->IsKindOf(OBJ_BARRIER) && m_road)
        m_road->ReleaseCells(object);
    if (object == m_hovered)
        m_hovered = nullptr;
    if (m_inPass)
        m_passRemoved.push_back(object);
    cBaseWidget::SafeDelete(object);
}

void cLevelWidget::QueueEvent(cObject* object, int32_t code, int32_t argument) {
    m_events.push_back({object, code, argument});
}

void cLevelWidget::HandleEvents() {
    // By index: a handler may queue further events, which are handled in this pass too.
    for (size_t i = 0; i < m_events.size(); ++i) {
        const LevelEvent e = m_events[i];
        OnObjectEvent(e.object, e.code, e.argument);
    }
    m_events.clear();
}

void cLevelWidget::ForwardToPopup(const cString& icon, const cString& text) {
    if (m_panel == nullptr)
        return;
    for (int i = 0; i < 3; ++i) {
        if (cAchieveCtrl* popup = m_panel->GetAchievePopup(i); popup && popup->IsIdle()) {
            popup->Show(icon, text);
            return;
        }
    }
}

void cLevelWidget::NewLevel() {
    Clear();
    m_nextId = 1;
    auto make = [this](uint32_t mask) {
        cObject* o = CreateObject(mask);
        if (o)
            o->SetId(static_cast<uint32_t>(m_nextId));
        ++m_nextId;
        return o;
    };
    m_road = static_cast<cRoad*>(make(OBJ_ROAD));
    if ((m_base = make(OBJ_BASE)) != nullptr) {
        m_base->SetKind(cString(u"base00"));
        m_base->SetPosXY(512, 384);
    }
    if ((m_finish = make(OBJ_DECOR)) != nullptr) {
        m_finish->SetKind(cString(u"finish"));
        m_finish->SetPosXY(532, 404);
    }
    if (cObject* worker = make(OBJ_WORKER))
        worker->SetKind(cString(u"in_base"));
    if ((m_background = make(OBJ_BACK)) != nullptr) {
        m_background->SetKind(cString(u"back00"));
        m_background->SetLayer(2);
    }
    Compile();
    StartLevel(cString());
    SetState(1);
}

void cLevelWidget::LoadLevel(cBitStream& stream) {
    Clear();
    // Read from the start, whoever read the buffer before.
    if (stream.ReadPosition() != 0) {
        cBitStream copy;
        copy.SetData(stream.Data(), stream.SizeBytes());
        stream = copy;
    }
    const int32_t version = stream.ReadInt();
    m_name = stream.ReadString();
    m_nextId = stream.ReadInt();
    LoadObjectRecords(
        stream, version, u"cLevel::LoadLevel",
        [this](cObject* object) {
            if (object->IsKindOf(OBJ_ROAD)) {
                if (m_road == nullptr)
                    m_road = static_cast<cRoad*>(object);
            } else if (object->IsKindOf(OBJ_BASE)) {
                m_base = object;
            } else if (object->IsKindOf(OBJ_BACK)) {
                m_background = object;
            }
        },
        [this](cObject* object) {
            if (object->IsKindOf(OBJ_DECOR) && object->GetKind() == u"finish")
                m_finish = object;
        });
    Compile();
    StartLevel(m_name);
    SetState(1);
}

void cLevelWidget::SaveLevel(cBitStream& stream) {
    stream.Clear();
    stream.WriteInt(kFileVersion);
    stream.WriteString(m_name);
    stream.WriteInt(m_nextId);
    for (const std::vector<cObject*>& layer : m_layers) {
        for (cObject* object : layer) {
            stream.WriteInt(static_cast<int32_t>(object->GetTypeMask()));
            // A meteor's barrier waits out of sight for the shower; the file keeps where it lands,
            // or every save and load would move it farther out.
            const MeteorRecord* meteor = FindMeteor(object);
            if (meteor == nullptr) {
                object->Save(stream);
                continue;
            }
            const vec2 at = object->GetPos();
            object->SetPos(meteor->to);
            object->Save(stream);
            object->SetPos(at);
        }
    }
}

void cLevelWidget::Compile() {
    if (m_road == nullptr || m_base == nullptr) {
        Log(eLogColor::Warning, u"cLevelWidget::Compile", u"Can't find base or road. Level: %s.", m_name);
        return;
    }
    if (!IsEditorMode())
        SetupMeteors();
    m_road->BuildGraph();
    std::vector<cObject*> found;
    FindObjects(found, kFixedToCell, -1);
    for (cObject* o : found) {
        // A meteor waits above the screen; it takes its cell when it lands.
        if (FindMeteor(o) == nullptr)
            m_road->OccupyCell(o);
    }
    FindObjects(found, OBJ_WORKER, kUnitLayer);
    for (cObject* o : found) {
        if (static_cast<cWorker*>(o)->GetJob() == cWorker::AtBase)
            o->SetPos(m_base->GetPos());
    }
    LinkWorkPlaces();
    UpdateReachability();
    LinkItems();
    FindObjects(found, OBJ_BARRIER, -1);
    for (cObject* o : found) {
        if (o->GetEditorFlags() & EDITOR_TREMBLE)
            m_tremble.push_back(o);
    }
    FindObjects(found, kReadyOwners, -1);
    for (cObject* o : found) {
        if (!(o->GetEditorFlags() & EDITOR_READY))
            continue;
        if (o->IsKindOf(OBJ_BARRIER))
            static_cast<cBarrier*>(o)->SetCompleteAtOnce(true);
        else
            static_cast<cBuild*>(o)->SetReady(true);
    }
    Log(eLogColor::Info, u"cLevelWidget::Compile", u"Build succeeded.");
}

void cLevelWidget::SetupMeteors() {
    const vec2 d = Normalize({140.0f, 200.0f});
    m_meteors.clear();
    std::vector<cObject*> barriers;
    FindObjects(barriers, OBJ_BARRIER, -1);
    for (cObject* barrier : barriers) {
        if (!(barrier->GetEditorFlags() & EDITOR_METEOR))
            continue;
        MeteorRecord m;
        m.barrier = barrier;
        const vec2 landing = barrier->GetPos();
        const float i = static_cast<float>(m_meteors.size());
        // Each later meteor waits farther out, so they land in order.
        const vec2 start = landing + 900.0f * (1.0f + 1.1f * i) * d;
        m.from = m.current = start;
        m.to = landing;
        m.speed = 700.0f;
        m.duration = Distance(m.from, m.to) / m.speed;
        if (!(m.duration >= 0.0001f)) {
            m.duration = 0.0f;
            m.current = m.to;
        }
        m_road->ReleaseCells(barrier);
        barrier->SetPos(start);
        m_meteors.push_back(m);
    }
}

const MeteorRecord* cLevelWidget::FindMeteor(const cObject* barrier) const {
    for (const MeteorRecord& m : m_meteors) {
        if (m.barrier == barrier)
            return &m;
    }
    return nullptr;
}

int cLevelWidget::UpdateReachability() {
    std::vector<cObject*> owners;
    FindObjects(owners, kReachabilityOwners, -1);
    int reachable = 0;
    for (cObject* owner : owners) {
        curve_NURBS<vec2> route;
        const bool joined = FindPath(route, owner, m_base);
        if (auto* build = dynamic_cast<cBuild*>(owner))
            build->SetReachable(joined);
        reachable += joined ? 1 : 0;
    }
    return reachable;
}

void cLevelWidget::OnHoverLong(cObject* object) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr)
        return;
    bool available = garden != nullptr && garden->HasResources(object->GetCost());
    if (available) {
        if (object->IsKindOf(kVehicleTargets)) {
            // The boat, the helicopter and the medics are not in play yet: nothing takes these.
            available = false;
        } else {
            std::vector<cObject*> base{m_base};
            available = m_base != nullptr && OrderWorkersByPath(base, object);
        }
    }
    object->SetAvailable(available ? 0 : 1);
}

void cLevelWidget::LinkWorkPlaces() {
    std::vector<cObject*> owners, nodes;
    FindObjects(owners, kWorkPlaceOwners, -1);
    FindObjects(nodes, OBJ_NODE, -1);
    for (cObject* owner : owners) {
        owner->ClearNodes();
        const float radius = HalfDiagonal(owner->GetBounds());
        const vec2 p = owner->GetPos();
        for (cObject* node : nodes) {
            const vec2 d = node->GetPos() - p;
            if (std::sqrt(d.x * d.x + d.y * d.y) <= radius)
                owner->AttachNode(node);
        }
    }
}

void cLevelWidget::LinkItems() {
    std::vector<cObject*> builds, items;
    FindObjects(builds, OBJ_BUILD, -1);
    FindObjects(items, OBJ_ITEM, -1);
    for (cObject* b : builds) {
        const int cell = m_road->NearestCellToObject(b);
        for (cObject* item : items) {
            if (m_road->NearestCellToObject(item) == cell) {
                static_cast<cBuild*>(b)->LinkItem(item);
                break;
            }
        }
    }
    static constexpr float kPeriods[] = {22.0f, 30.0f, 40.0f};
    for (int r = 0; r < ResourceVector::Count; ++r) {
        int rank = 0;
        for (cObject* b : builds) {
            cBuild* build = static_cast<cBuild*>(b);
            if (build->GetProfit()[r] > 0) {
                build->SetItemPeriod(kPeriods[rank < 2 ? rank : 2]);
                ++rank;
            }
        }
    }
}

void cLevelWidget::StartLevel(const cString& name) {
    m_name = name;
    ClearGoals(m_goals);
    ResourceVector stock;
    if (m_background)
        m_background->SetKind(cString(u"back") + name);
    // A level without a hint of its own shows none, not the one of the level before.
    const cString hintKey = FormatString(u"levelhint%s", name);
    m_levelHint = HasLocaleText(hintKey) ? GetLocaleText(hintKey) : cString();
    if (const LevelRules* rules = FindLevelRules(name)) {
        for (int i = 0; i < rules->goalCount; ++i) {
            const LevelRuleGoal& g = rules->goals[i];
            AddGoal(g.typeMask, m_goals, cString(g.textKey), cString(g.kindName), g.required,
                    static_cast<eGoalKind>(g.goalKind));
        }
        m_timeLimit = rules->timeLimit;
        m_music = cString(rules->music);
        if (rules->weather >= 0)
            SetWeather(rules->weather);
        m_lesson = rules->firstLesson;
        if (rules->ArmsDisaster())
            m_disasterTrigger = 0;
        stock = rules->stock;
    }
    if (cGarden* garden = cGarden::Get())
        garden->GetStock() = stock;
    m_timeLeft = m_timeLimit;
    if (m_panel)
        m_panel->UpdateTaskList(-1);
}

void cLevelWidget::SetState(int32_t state) {
    if (state != m_state && OnStateChange(m_state, state))
        m_state = state;
}

bool cLevelWidget::OnStateChange(int32_t oldState, int32_t newState) {
    if (oldState == 1) {
        m_startClosed = false;
        PlaySound(kSoundStartGame);
    }
    if (newState == 3) {
        m_finishTimer = 0.0f;
        m_finishPending = true;
        PlaySound(kSoundLevelSuccess);
    }
    return true;
}

bool cLevelWidget::FindPath(curve<vec2>& route, cObject* from, cObject* to) {
    route.Clear();
    if (from == nullptr || to == nullptr || m_road == nullptr)
        return false;
    const int a = m_road->NearestCellToObject(from);
    const int b = m_road->NearestCellToObject(to);
    const int reached = m_road->FindPath(route, a, b);
    // The curve's ends: the start object's position and the target's approach point.
    const vec2 s = from->GetPos();
    const int n = route.GetPointCount();
    const float first = n > 0 ? route.GetParameter(0) - 1.0f : 0.0f;
    const float last = n > 0 ? route.GetParameter(n - 1) + 1.0f : 1.0f;
    const vec2 e = n > 0 ? route.GetPoint(n - 1) : s;
    if (n == 0 || !(route.GetPoint(0).x == s.x && route.GetPoint(0).y == s.y))
        route.AddPoint(s, first);
    const vec2 approach = to->GetApproachPoint(e);
    if (!(approach.x == e.x && approach.y == e.y))
        route.AddPoint(approach, last);
    route.SetUniformParameters(static_cast<float>(route.GetPointCount()));
    return reached == b;
}

bool cLevelWidget::IsLevelComplete() {
    if (!AreGoalsDone(m_goals) || m_finish == nullptr)
        return false;
    curve_NURBS<vec2> route;
    return FindPath(route, m_base, m_finish);
}

void cLevelWidget::RecallIdleUnits() {
    if (m_base == nullptr)
        return;
    std::vector<cObject*> workers;
    FindObjects(workers, OBJ_WORKER, kUnitLayer);
    for (cObject* o : workers) {
        cWorker* worker = static_cast<cWorker*>(o);
        if (worker->GetJob() != cWorker::Trapped)
            continue;
        curve_NURBS<vec2> route;
        if (FindPath(route, worker, m_base)) {
            worker->StartTask(route, m_base);
            QueueEvent(worker, 7, static_cast<int32_t>(eGoalKind::Save)); // a freed worker counts as saved
        }
    }
}

void cLevelWidget::WorkerArrived(cWorker* worker) {
    cObject* target = const_cast<cObject*>(worker->GetTarget());
    cGarden* garden = cGarden::Get();
    if (target != nullptr && target == m_base) {
        if (cObject* carried = worker->GetCarrying()) {
            QueueEvent(carried, 7, static_cast<int32_t>(eGoalKind::Collect));
            worker->SetCarrying(nullptr);
        }
        const ResourceVector cargo = worker->GetCargo();
        if (garden)
            garden->AddResources(cargo);
        cString text;
        FormatResources(text, cargo, false);
        if (!text.IsEmpty())
            AddFloatingText(text, m_base->GetPos());
        worker->SetCargo(ResourceVector{});
        worker->SetJob(cWorker::AtBase);
        return;
    }
    if (target == nullptr)
        return;
    if (target->IsKindOf(OBJ_ITEM) && target->GetKind() == u"dynamite") {
        std::vector<cObject*> dyn;
        FindObjects(dyn, OBJ_BARRIER_DYN, -1);
        if (dyn.empty())
            return;
        cObject* place = dyn.front()->OccupyNode(worker);
        curve_NURBS<vec2> route;
        FindPath(route, worker, place);
        worker->StartTask(route, dyn.front());
        return;
    }
    const ResourceVector reward = target->GetReward();
    if (!(reward == ResourceVector{}))
        worker->SetCargo(reward);
    else if (target->IsKindOf(OBJ_ITEM))
        worker->SetCarrying(target); // bonus items wait for the bonus timers
    target->ClearReward();
    // Without a base the worker stays where it is: there is nowhere to walk home to.
    if (m_base == nullptr)
        return;
    curve_NURBS<vec2> route;
    FindPath(route, worker, m_base);
    worker->StartTask(route, m_base);
}

void cLevelWidget::OnObjectEvent(cObject* object, int32_t code, int32_t argument) {
    cGarden* garden = cGarden::Get();
    cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
    cHintGDWF* hint = dynamic_cast<cHintGDWF*>(GetHintWindowFunction());
    switch (code) {
        case 1: // a barrier is gone
            if (object && m_road)
                m_road->ReleaseCells(object);
            UpdateReachability();
            RecallIdleUnits();
            break;
        case 2:
            if (player)
                ++player->lifetimeCounters[2];
            break;
        case 3:
            if (object && object->IsKindOf(OBJ_WORKER))
                WorkerArrived(static_cast<cWorker*>(object));
            break;
        case 5:
            if (object && hint)
                hint->Show(object->GetHint(), object, true);
            OnHoverLong(object);
            break;
        case 6:
            if (hint)
                hint->Hide();
            break;
        case 7: {
            if (object == nullptr)
                break;
            const int32_t goal = CountGoalProgress(m_goals, object->GetTypeMask(), object->GetKind(),
                                                   static_cast<eGoalKind>(argument));
            if (goal >= 0 && m_panel)
                m_panel->UpdateTaskList(IsGoalDone(m_goals, goal) ? goal : -1);
            if (player == nullptr)
                break;
            switch (static_cast<eGoalKind>(argument)) {
                case eGoalKind::Build:
                    ++player->levelCounters[0];
                    break;
                case eGoalKind::Save:
                    ++player->levelCounters[1];
                    ++player->lifetimeCounters[3];
                    break;
                case eGoalKind::Collect:
                    if (object->GetKind() == u"picture")
                        ++player->lifetimeCounters[1];
                    break;
                case eGoalKind::Fire:
                    ++player->levelCounters[2];
                    ++player->lifetimeCounters[0];
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

void cLevelWidget::OnFocus() {
    cBaseWidget::OnFocus();
    if (cGarden* garden = cGarden::Get()) {
        if (oxa::cMusic* menu = Music(garden->menuMusic); menu && menu->IsPlaying())
            menu->Fade(false, kMusicFade);
        // A name no track has gives the silent placeholder.
        oxa::cSoundManager* sm = oxa::GetSoundManager();
        garden->levelMusic = sm ? sm->FindMusic(m_music) : 0;
        if (oxa::cMusic* level = Music(garden->levelMusic)) {
            level->Fade(true, kMusicFade);
            level->SetLoop();
            level->Play();
        }
    }
    cGame* game = cGame::Get();
    if (game == nullptr || !game->gui)
        return;
    if (GetHintWindowFunction() == nullptr) {
        if (oxa::cWindow* w = game->gui->FindWindow(cString(u"hint")))
            SetHintWindowFunction(w->GetWindowFunction());
    }
    if (m_panel == nullptr) {
        if (oxa::cWindow* w = game->gui->FindWindow(cString(u"level")))
            m_panel = dynamic_cast<cLevelWF*>(w->GetWindowFunction());
    }
}

void cLevelWidget::OnUnfocus() {
    cBaseWidget::OnUnfocus();
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    if (oxa::cMusic* level = Music(garden->levelMusic);
        garden->levelMusic != 0 && level && level->IsPlaying()) {
        level->Fade(false, kMusicFade);
        garden->levelMusic = 0;
    }
    if (oxa::cMusic* menu = Music(garden->menuMusic); menu && !menu->IsPlaying()) {
        menu->Fade(true, kMusicFade);
        menu->Play();
    }
    // The floating texts, fireworks and flyers join this once they exist.
    garden->GetParticleSystem().Clear();
}

void cLevelWidget::Render() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    if (batch) {
        garden->DrawWidescreenBars(*batch);
        Begin2D(1024.0f, 768.0f, true);
        // The editor draws its own picture; nothing in the game turns its mode on.
        if (!IsEditorMode())
            DrawGame();
        End2D();
    }
    cBaseWidget::Render(); // the windows
    if (batch == nullptr)
        return;
    // Flyers and their trails above every window.
    Begin2D(1024.0f, 768.0f, true);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (cRender* render = GetRender())
        render->SetAlphaTest(0, 0);
    batch->SetRunCount(0);
    // The game object's flyers and the scene's own are drawn here once they exist.
    batch->Flush();
    SetBlend(0, 0);
    garden->GetParticleSystem().Draw(4);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    End2D();
}

void cLevelWidget::DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const {
    const FrameRect* f = m_highlight.Frame(frame);
    if (f == nullptr)
        return;
    const QuadRect r = object.GetSelectRect();
    const float a = 2.0f * std::cos(angle);
    const float b = 2.0f * std::sin(angle);
    DrawQuad(batch, m_highlight.texture, {r.x - a, r.y - b, r.w + 2.0f * a, r.h + 2.0f * b},
             {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
}

void cLevelWidget::DrawCentredText(cSpriteBatch& batch, const cString& text, float height,
                                   uint32_t colour) const {
    if (!m_font)
        m_font = FindFont(cString(u"tmpCalibriBold30"));
    if (!m_font || text.IsEmpty())
        return;
    float w = 0.0f, h = 0.0f;
    MeasurePlainText(text, m_font.get(), w, h);
    batch.SetRunCount(0);
    DrawPlainText(batch, m_font.get(), text, (1024.0f - w) / 2.0f, (height - h) / 2.0f, colour);
    batch.Flush();
}

void cLevelWidget::DrawGame() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    if (batch == nullptr)
        return;
    cRender* render = GetRender();
    // The earthquake shakes the whole picture, texts included.
    if (render && std::fabs(m_run.shake.x) > kZero)
        render->SetTransform(2, MakeTranslationMatrix(m_run.shake.x, m_run.shake.y, 0.0f));
    cParticleSystem& particles = garden->GetParticleSystem();
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    for (int l = 0; l < kObjectLayers; ++l) {
        if (l == 1)
            SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        batch->SetRunCount(0);
        for (cObject* object : m_layers[static_cast<size_t>(l)])
            object->Draw();
        if (l == 2 && !m_highlight.IsEmpty()) {
            if (m_hovered)
                DrawHighlight(*batch, *m_hovered, m_highlightAngle, m_hovered->IsAvailable());
            if (m_startClosed && m_base)
                DrawHighlight(*batch, *m_base, 2.0f * m_highlightAngle, 0);
        }
        batch->Flush();
        if (l == 1)
            SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        if (l == 7)
            particles.Draw(2); // the fireworks follow once they exist
        if (l == 9)
            particles.Draw(3);
    }
    // The meteors in flight and the floating texts are drawn here once they exist.
    SetBlend(0, 0);
    if (m_weather == 2 && m_run.flashTime > 0.0f) {
        SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle{}, {0.0f, 0.0f, 1024.0f, 768.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                 0xFF404040u);
        batch->Flush();
    }
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (m_startClosed)
        DrawCentredText(*batch, m_pressAnyKey, 60.0f, 0xFFFFFFFFu);
    const float t = m_run.quakeAlert > 0.0f ? m_run.quakeAlert : m_run.meteorAlert;
    if (t > 0.0f) {
        const char16_t* key = m_run.quakeAlert > 0.0f ? u"AlertTremble" : u"AlertMeteors";
        DrawCentredText(*batch, GetLocaleText(cString(key)), 260.0f,
                        PackARGB(1.0f, 0.2f, 0.0f, t - std::floor(t)));
    }
    SetBlend(0, 0);
}

void cLevelWidget::Tick() {
    if (cGarden* garden = cGarden::Get())
        garden->GetParticleSystem().Update(kStep);
    if (!IsEditorMode())
        TickGame();
}

void cLevelWidget::Update(float dt) {
    if (m_state != 2 || IsEditorMode())
        return;
    cGarden* garden = cGarden::Get();
    cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
    if (player) {
        const float g = std::max(m_timeLimit / 1.5f, 0.0f);
        if (player->levelTime < g && player->levelTime + dt >= g) {
            PlaySound(kSoundAlarm);
            cGame* game = cGame::Get();
            oxa::cWindow* panel = game && game->gui ? game->gui->FindWindow(cString(u"level")) : nullptr;
            if (const oxa::cCtrl* time = panel ? GetCtrl(panel, cString(u"time")) : nullptr) {
                const oxa::Rect r = time->GetRect();
                garden->GetParticleSystem().EmitBurst(30, 5.0f, 0xFF008000u,
                                                      {r.x + r.w / 3.0f, r.y + r.h / 2.0f});
            }
        }
        player->levelTime += dt;
    }
    m_timeLeft = std::max(m_timeLeft - dt, 0.0f);
}

int cLevelWidget::OnEvent(int kind, int value) {
    OnEventGame(kind, value);
    if (kind == oxa::seLocaleChanged)
        m_pressAnyKey = GetLocaleText(cString(u"LevelPressAnyKey"));
    return 0;
}

void cLevelWidget::OnEventGame(int kind, int value) {
    if (kind == oxa::seKeyDown) {
        if (value == 27) {
            if (cGarden* garden = cGarden::Get())
                garden->ShowWindow(cString(u"escape"), 2);
        } else if (m_state == 1) {
            SetState(2);
        } else if (m_state == 3) {
            m_finishTimer = 3.0f;
        }
        return;
    }
    if (kind != oxa::seButtonDown)
        return;
    if (m_state == 3) {
        m_finishTimer = 3.0f;
        return;
    }
    if (m_state == 1)
        SetState(2);
    // Nothing is ordered while the earthquake shakes or meteors fly.
    if (m_state != 2 || m_run.quakeStep > 0 || m_run.meteorPhase > 0)
        return;
    const vec2 point = PointerPos();
    if (cObject* object = ObjectAt(point)) {
        // The vehicles' and medics' orders come with those units.
        if (!object->IsKindOf(OBJ_HELICOPTER_ITEM | OBJ_BOAT_ITEM | OBJ_MEDIC_ITEM))
            OnObjectClick(object, point);
    }
}

vec2 cLevelWidget::PointerPos() const {
    const cGarden* garden = cGarden::Get();
    return garden ? garden->GetMousePos() : vec2{};
}

cObject* cLevelWidget::ObjectAt(const vec2& point) const {
    for (int l = kObjectLayers - 1; l >= 0; --l) {
        const std::vector<cObject*>& layer = m_layers[static_cast<size_t>(l)];
        for (size_t i = layer.size(); i-- > 0;) {
            if (layer[i]->HitTest(point))
                return layer[i];
        }
    }
    return nullptr;
}

bool cLevelWidget::OrderWorkersByPath(std::vector<cObject*>& units, cObject* target) {
    if (m_road == nullptr || m_base == nullptr || target == nullptr) {
        units.clear();
        return false;
    }
    const int t = m_road->NearestCellToObject(target);
    const int from = m_road->NearestCell(m_base->GetPos());
    const bool ownCell = target->IsKindOf(kFixedToCell);
    struct Kept {
        cObject* unit;
        int points;
    };
    std::vector<Kept> kept;
    for (cObject* unit : units) {
        if (unit->GetTypeMask() == OBJ_WORKER && static_cast<cWorker*>(unit)->GetJob() == cWorker::Trapped)
            continue;
        curve_NURBS<vec2> route;
        const int reached = m_road->FindPath(route, from, t);
        if (reached != t && from != t)
            continue;
        if (!ownCell && m_road->IsCellOccupied(t))
            continue;
        kept.push_back({unit, route.GetPointCount()});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.points < b.points; });
    units.clear();
    for (const Kept& k : kept)
        units.push_back(k.unit);
    return !units.empty();
}

bool cLevelWidget::OnObjectClick(cObject* object, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr || garden == nullptr)
        return true;
    std::vector<cObject*> found;
    if (object->IsKindOf(OBJ_TUNNEL_BUILD) && object->CountFreeNodes() == 0)
        return true;
    if (object->IsKindOf(OBJ_BARRIER_DYN)) {
        FindObjects(found, OBJ_ITEM, -1);
        for (cObject* item : found) {
            if (item->GetKind() == u"dynamite") {
                ShowHintKey(*this, u"NeedDynamite", object);
                break;
            }
        }
        return true;
    }
    if (object->IsKindOf(OBJ_ITEM) && object->GetKind() == u"dynamite") {
        FindObjects(found, OBJ_BARRIER_DYN, -1);
        if (found.empty())
            return true;
        curve_NURBS<vec2> route;
        if (!FindPath(route, m_base, found.front())) {
            ShowHintKey(*this, u"ClearPathToBarrier", object);
            return true;
        }
    }
    if (object->IsKindOf(OBJ_WORKER)) {
        if (m_base) {
            curve_NURBS<vec2> route;
            FindPath(route, object, m_base);
            static_cast<cWorker*>(object)->StartTask(route, m_base);
        }
        return true;
    }
    const ResourceVector cost = object->GetCost();
    if (object->CountBusyNodes() == 0 && !garden->HasResources(cost)) {
        ResourceVector shortfall;
        GetShortfall(shortfall, cost, garden->GetStock());
        cString amounts;
        FormatResources(amounts, shortfall, true);
        if (cHintGDWF* hint = Hint(*this))
            hint->Show(GetLocaleText(cString(u"NeedMore")) + amounts, object, false);
        return true;
    }
    FindObjects(found, OBJ_WORKER, kUnitLayer);
    if (!OrderWorkersByPath(found, object)) {
        ShowHintKey(*this, u"PathIsBlocked", object);
        return true;
    }
    for (cObject* o : found) {
        cWorker* worker = static_cast<cWorker*>(o);
        if (!worker->IsAtBase())
            continue;
        if (object->CountBusyNodes() == 0 && !object->IsKindOf(OBJ_TUNNEL_BUILD))
            garden->SpendResources(cost);
        cObject* place = object->OccupyNode(worker);
        curve_NURBS<vec2> route;
        FindPath(route, worker, place);
        worker->StartTask(route, object);
        return true;
    }
    ShowHintKey(*this, u"NeedMoreWorkers", object);
    return true;
}

bool cLevelWidget::AllWorkersIdle() {
    std::vector<cObject*> workers;
    FindObjects(workers, OBJ_WORKER, kUnitLayer);
    for (cObject* o : workers) {
        const int32_t job = static_cast<cWorker*>(o)->GetJob();
        if (job != cWorker::AtBase && job != cWorker::Trapped)
            return false;
    }
    return true;
}

void cLevelWidget::TickGame() {
    cGarden* garden = cGarden::Get();
    const vec2 mouse = PointerPos();
    bool production = false;
    if (m_state == 2) {
        m_productionTimer += kStep;
        if (m_productionTimer >= 10.0f) {
            m_productionTimer = 0.0f;
            production = true;
            PlaySound(kSoundIncome);
        }
    }
    // The objects of this step, each once: one moved to a later layer is not updated twice, one
    // taken out of play is not updated after.
    m_pass.clear();
    for (const std::vector<cObject*>& layer : m_layers)
        m_pass.insert(m_pass.end(), layer.begin(), layer.end());
    m_passRemoved.clear();
    m_inPass = true;
    cObject* candidate = nullptr;
    for (cObject* object : m_pass) {
        if (!m_passRemoved.empty() &&
            std::find(m_passRemoved.begin(), m_passRemoved.end(), object) != m_passRemoved.end())
            continue;
        object->Update();
        if (production)
            object->ProductionTick();
        if (object->HitTest(mouse))
            candidate = object;
    }
    m_inPass = false;
    if (!m_passRemoved.empty() &&
        std::find(m_passRemoved.begin(), m_passRemoved.end(), candidate) != m_passRemoved.end())
        candidate = nullptr;
    // Each unit's bounds once, not once per comparison: they are not cheap to ask for.
    std::vector<cObject*>& units = m_layers[kUnitLayer];
    m_unitDepths.clear();
    for (cObject* unit : units)
        m_unitDepths.push_back({unit->GetBounds().y, unit});
    std::stable_sort(m_unitDepths.begin(), m_unitDepths.end(),
                     [](const UnitDepth& a, const UnitDepth& b) { return a.y > b.y; });
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = m_unitDepths[i].unit;
    m_highlightAngle += 0.1f;
    if (m_highlightAngle >= kTwoPi)
        m_highlightAngle = 0.0f;
    if (candidate != m_hovered)
        m_hoverTime = 0.0f;
    if (m_state != 3 && (m_state != 1 || m_startClosed) && candidate != m_hovered) {
        if (m_hovered)
            QueueEvent(m_hovered, 6, 0);
        m_hovered = candidate;
        if (candidate)
            QueueEvent(candidate, 5, 0);
    }
    if (candidate) {
        m_hoverTime += kStep;
        if (m_hoverTime > 0.3f) {
            OnHoverLong(candidate);
            if (cHintGDWF* hint = Hint(*this))
                hint->Refresh();
            m_hoverTime = 0.0f;
        }
    }
    HandleEvents();
    if (m_state == 2 && IsLevelComplete()) {
        SetState(3);
    } else if (m_state == 3 && AllWorkersIdle()) {
        // The parade and its fireworks come with the finish walkers; the window opens 3 s on.
        m_finishTimer += kStep;
        if (m_finishTimer >= 3.0f) {
            m_finishTimer = 3.0f;
            if (m_finishPending) {
                m_finishPending = false;
                if (garden)
                    garden->ShowWindow(cString(u"finish"), 2);
            }
        }
    }
}
