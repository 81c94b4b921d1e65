// The level scene's loading and compile: the level file, the new-level template, the links of
// the loaded objects, the meteors held back, the reachability flags and the rule row.

#include "scenes/level/LevelLoad.h"

#include "scenes/LevelRules.h"
#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/Geometry.h"
#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "game/LevelWF.h"
#include "world/Resources.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/io/BitStream.h"

#include <cmath>

namespace {

constexpr uint32_t kWorkPlaceOwners =
    OBJ_BUILD | OBJ_BARRIER_DYN | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_TUNNEL_BUILD | OBJ_HOSPITAL;
// Compile casts these to cBuild unless they are barriers, so a type added here must derive from
// cBuild or the static_cast is invalid.
constexpr uint32_t kReadyOwners = OBJ_BARRIER | OBJ_BUILD | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_HOSPITAL;
constexpr uint32_t kReachabilityOwners =
    OBJ_BUILD | OBJ_HELIPORT | OBJ_SEAPORT | OBJ_TUNNEL_BUILD | OBJ_HOSPITAL;

// A vector no longer than level::kZero gives the zero vector, which avoids dividing by a length
// near zero.
vec2 Normalize(const vec2& v) {
    const float length = Length(v);
    return length > level::kZero ? v / length : vec2{};
}

} // namespace

cLevelLoad::cLevelLoad(cLevelWidget& level) : m_level(level), m_background(level) {
    m_goals.reserve(10);
}

// Load takes a road only while m_road is null, so a pointer left from the previous level would
// keep the new road out.
void cLevelLoad::ForgetObjects() {
    m_base = nullptr;
    m_road = nullptr;
    m_finish = nullptr;
}

void cLevelLoad::NewLevel() {
    m_level.Clear();
    m_source = cString();
    m_level.SetNextObjectId(1);
    // An id is used up even when creation fails, so the later objects keep their numbers: road 1,
    // base 2, finish 3, worker 4, background 5.
    auto make = [this](uint32_t mask) {
        cObject* o = m_level.CreateObject(mask);
        const int32_t id = m_level.GetNextObjectId();
        if (o)
            o->SetId(static_cast<uint32_t>(id));
        m_level.SetNextObjectId(id + 1);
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
    if (cObject* background = make(OBJ_BACK)) {
        m_background.Set(background);
        background->SetKind(cString(u"back00"));
        background->SetLayer(2);
    }
    m_level.Compile();
    m_level.StartLevel(cString());
    m_level.SetState(eLevelState::Waiting);
}

void cLevelLoad::Load(cBitStream& stream, const cString& source) {
    m_level.Clear();
    m_source = source;
    // Read from the start, whoever read the buffer before.
    if (stream.ReadPosition() != 0) {
        cBitStream copy;
        copy.SetData(stream.Data(), stream.SizeBytes());
        stream = copy;
    }
    // Version, name and next object id are read in the order in which Save writes them; a change
    // to one side needs the same change in the other.
    const int32_t version = stream.ReadInt();
    m_name = stream.ReadString();
    m_level.SetNextObjectId(stream.ReadInt());
    // The first callback needs only an object's type. The finish is told from other decor by its
    // kind, so it is looked for in the second. With duplicates the first road is kept, but the
    // last base, background or finish.
    const cString fault = m_level.LoadObjectRecords(
        stream, version, u"cLevel::LoadLevel",
        [this](cObject* object) {
            if (object->IsKindOf(OBJ_ROAD)) {
                if (m_road == nullptr)
                    m_road = static_cast<cRoad*>(object);
            } else if (object->IsKindOf(OBJ_BASE)) {
                m_base = object;
            } else if (object->IsKindOf(OBJ_BACK)) {
                m_background.Set(object);
            }
        },
        [this](cObject* object) {
            if (object->IsKindOf(OBJ_DECOR) && object->GetKind() == u"finish")
                m_finish = object;
        });
    if (!fault.IsEmpty())
        Log(eLogColor::Warning, u"cLevelWidget::LoadLevel", u"%s: %s", SourceName(), fault);
    // A fault is only logged, and what was read goes on to here. Compile may also stop early for
    // want of a road or base, and StartLevel still runs after it.
    m_level.Compile();
    m_level.StartLevel(m_name);
    m_level.SetState(eLevelState::Waiting);
}

cString cLevelLoad::SourceName() const {
    // The name comes from the file: quoted and cut, since a damaged file's is any bytes at all.
    const cString name = QuoteText(m_name);
    return m_source.IsEmpty() ? name : FormatString(u"%s in %s", name, m_source);
}

void cLevelLoad::Save(cBitStream& stream) {
    stream.Clear();
    stream.WriteInt(cLevelWidget::kFileVersion);
    stream.WriteString(m_name);
    stream.WriteInt(m_level.GetNextObjectId());
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* object : m_level.GetLayer(l)) {
            // The type mask goes ahead of the object's own data in both branches below, so a
            // meteor's record has the same layout as any other.
            stream.WriteInt(static_cast<int32_t>(object->GetTypeMask()));
            // A meteor's barrier waits out of sight for the shower; the file keeps where it lands,
            // or every save and load would move it farther out.
            const MeteorRecord* meteor = m_level.Hazards().FindMeteor(object);
            if (meteor == nullptr) {
                object->Save(stream);
                continue;
            }
            const vec2 at = object->GetPos();
            object->SetPos(meteor->to);
            object->Save(stream);
            // The move to the landing point lasts only for the write; the barrier goes back to
            // where it was, so saving does not disturb the running level.
            object->SetPos(at);
        }
    }
}

// The order matters. Meteors are held back first, because the occupancy loop and
// WaitsForEarthquake ask FindMeteor who is waiting. The cells are occupied before
// UpdateReachability, so that its routes meet the barriers that really stand on the road.
void cLevelLoad::Compile() {
    if (m_road == nullptr || m_base == nullptr) {
        Log(eLogColor::Warning, u"cLevelWidget::Compile", u"Can't find base or road. Level: %s.",
            SourceName());
        return;
    }
    // In the editor no meteor is set up here and WaitsForEarthquake answers false, so flagged
    // barriers take their cells like the others.
    if (!m_level.IsEditorMode())
        SetupMeteors();
    m_road->BuildGraph();
    std::vector<cObject*> found;
    m_level.FindObjects(found, level::kFixedToCell, -1);
    for (cObject* o : found) {
        // A meteor waits above the screen; it takes its cell when it lands, and a tremble
        // barrier when the earthquake brings it.
        if (m_level.Hazards().FindMeteor(o) == nullptr && !WaitsForEarthquake(o))
            m_road->OccupyCell(o);
    }
    m_level.FindObjects(found, OBJ_WORKER, level::kUnitLayer);
    for (cObject* o : found) {
        // Workers with another job keep the position they were loaded with.
        if (static_cast<cWorker*>(o)->GetJob() == cWorker::AtBase)
            o->SetPos(m_base->GetPos());
    }
    LinkWorkPlaces();
    m_level.UpdateReachability();
    LinkItems();
    m_level.FindObjects(found, OBJ_BARRIER, -1);
    for (cObject* o : found) {
        if (!(o->GetEditorFlags() & EDITOR_TREMBLE))
            continue;
        // A barrier flagged both tremble and meteor joins this list too, but WaitsForEarthquake is
        // false for it; its waiting state was already set by SetupMeteors.
        m_level.Hazards().AddTrembleBarrier(o);
        if (WaitsForEarthquake(o))
            o->SetState(eBarrierState::Waiting);
    }
    m_level.FindObjects(found, kReadyOwners, -1);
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

// The answer depends on the meteor records, so outside the editor it holds only after SetupMeteors
// has run. Before that, a barrier with both flags would count as a tremble barrier.
bool cLevelLoad::WaitsForEarthquake(const cObject* o) const {
    return !m_level.IsEditorMode() && o->IsKindOf(OBJ_BARRIER) && (o->GetEditorFlags() & EDITOR_TREMBLE) &&
           m_level.Hazards().FindMeteor(o) == nullptr;
}

// Sets the barriers back along one slanted line, (140, 200) scaled to length 1, or about (0.57,
// 0.82). The first starts 900 units from its landing point, the second 1890 and the third 2880. At
// 700 units per second the flights take about 1.29, 2.70 and 4.11 s, so each lands some 1.41 s
// after the one before if they set off together.
void cLevelLoad::SetupMeteors() {
    const vec2 d = Normalize({140.0f, 200.0f});
    m_level.Hazards().ClearMeteors();
    std::vector<cObject*> barriers;
    m_level.FindObjects(barriers, OBJ_BARRIER, -1);
    for (cObject* barrier : barriers) {
        if (!(barrier->GetEditorFlags() & EDITOR_METEOR))
            continue;
        MeteorRecord m;
        m.barrier = barrier;
        const vec2 landing = barrier->GetPos();
        // The records held so far give the index, so barriers without the meteor flag leave no
        // hole in the spacing.
        const float i = static_cast<float>(m_level.Hazards().GetMeteors().size());
        // Each later meteor waits farther out, so they land in order.
        const vec2 start = landing + 900.0f * (1.0f + 1.1f * i) * d;
        // SetTarget starts from current and divides by speed, so both must be set before the call.
        m.from = m.to = m.current = start;
        m.speed = 700.0f;
        m.SetTarget(landing);
        m_road->ReleaseCells(barrier);
        barrier->SetPos(start);
        // Out of play until it lands: a pointer beside a wide screen's picture finds it not.
        barrier->SetState(eBarrierState::Waiting);
        // The list stores a copy, so the record has to be complete by now; later changes to m
        // would be lost.
        m_level.Hazards().HoldBackMeteor(m);
    }
}

// Only the yes or no of FindPath is used and the route is thrown away. An owner that is not a
// cBuild still counts in the result but has no flag to store. The answer reflects the cells
// occupied at the time of the call.
int cLevelLoad::UpdateReachability() {
    std::vector<cObject*> owners;
    m_level.FindObjects(owners, kReachabilityOwners, -1);
    int reachable = 0;
    for (cObject* owner : owners) {
        curve_NURBS<vec2> route;
        const bool joined = m_level.FindPath(route, owner, m_base);
        if (auto* build = dynamic_cast<cBuild*>(owner))
            build->SetReachable(joined);
        reachable += joined ? 1 : 0;
    }
    return reachable;
}

void cLevelLoad::LinkWorkPlaces() {
    std::vector<cObject*> owners, nodes;
    m_level.FindObjects(owners, kWorkPlaceOwners, -1);
    m_level.FindObjects(nodes, OBJ_NODE, -1);
    for (cObject* owner : owners) {
        // Dropping the old links first lets Compile run again without attaching the same node
        // twice.
        owner->ClearNodes();
        const float radius = HalfDiagonal(owner->GetBounds());
        const vec2 p = owner->GetPos();
        for (cObject* node : nodes) {
            const vec2 d = node->GetPos() - p;
            // The test is a circle around the owner's position, not its rectangle: bounds of 60 by
            // 80 give a radius of 50, so a node offset by (30, 40) is just attached. A node within
            // two owners' circles is attached to both.
            if (std::sqrt(d.x * d.x + d.y * d.y) <= radius)
                owner->AttachNode(node);
        }
    }
}

void cLevelLoad::LinkItems() {
    std::vector<cObject*> builds, items;
    m_level.FindObjects(builds, OBJ_BUILD, -1);
    m_level.FindObjects(items, OBJ_ITEM, -1);
    for (cObject* b : builds) {
        // Building and item are matched by sharing the same nearest road cell. The first such item
        // in the list wins, and a building without one gets no link.
        const int cell = m_road->NearestCellToObject(b);
        for (cObject* item : items) {
            if (m_road->NearestCellToObject(item) == cell) {
                static_cast<cBuild*>(b)->LinkItem(item);
                break;
            }
        }
    }
    static constexpr float kPeriods[] = {22.0f, 30.0f, 40.0f};
    // Ranks the producers of one resource in list order: the first gets a period of 22, the second
    // 30, the third and later ones 40. A building that yields several resources keeps the period
    // of the last one handled, so third for one resource and then first for the next ends at 22.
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

// Applies the rule row to a level whose objects are already linked. Goals are cleared first so
// that none carry over. A name without a row leaves the goal list empty and skips the time limit,
// music, weather, lesson and disaster settings.
void cLevelLoad::StartLevel(const cString& name) {
    m_name = name;
    ClearGoals(m_goals);
    ResourceVector stock;
    if (cObject* background = m_background.Get())
        background->SetKind(cString(u"back") + name);
    // A level without a hint of its own shows none, not the one of the level before.
    const cString hintKey = FormatString(u"levelhint%s", name);
    m_levelHint = HasLocaleText(hintKey) ? GetLocaleText(hintKey) : cString();
    if (const LevelRules* rules = FindLevelRules(name)) {
        for (int i = 0; i < rules->goalCount; ++i) {
            const LevelRuleGoal& g = rules->goals[i];
            AddGoal(g.typeMask, m_goals, cString(g.textKey), cString(g.kindName), g.required,
                    static_cast<eGoalKind>(g.goalKind));
        }
        m_level.Run().SetTimeLimit(rules->timeLimit);
        m_level.Run().SetMusic(cString(rules->music));
        // A negative weather in the row means that SetWeather is not called at all.
        if (rules->weather >= 0)
            m_level.SetWeather(rules->weather);
        m_level.Lessons().SetFirstLesson(rules->firstLesson);
        if (rules->ArmsDisaster())
            m_level.Hazards().ArmDisaster();
        stock = rules->stock;
    }
    // Runs with or without a rule row; without one the garden's stock is replaced by a default
    // ResourceVector, so nothing carries over from the level before.
    if (cGarden* garden = cGarden::Get())
        garden->GetStock() = stock;
    // The clock, the task list and the first lesson come last because they use the time limit,
    // goals and lesson set above.
    m_level.Run().StartClock();
    if (cLevelWF* panel = m_level.GetLevelWindowFunction())
        panel->UpdateTaskList(-1);
    m_level.Lessons().StartFirstLesson();
}
