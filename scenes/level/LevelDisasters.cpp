// The hazards that act on the scene: the weather's start, the trigger of each level's disaster,
// the safety test that holds a disaster back while it would cut a unit off, the earthquake and
// the meteor shower in the frame update, and the meteors drawn in flight.

#include "scenes/level/LevelHazards.h"

#include "scenes/LevelRules.h"
#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/Medic.h"
#include "world/Road.h"
#include "world/Worker.h"

#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// Below this the shake step timer counts as a new step.
constexpr float kNewShakeStep = 1.1920929e-7f;
constexpr float kShakeStep = 0.09f;  // seconds
// About one and a half turns a second.
constexpr float kMeteorSpin = 10.0f; // radians per second of flight

// The kind must match whole, unlike the prefix test of the bonuses, and a building in a state
// other than Built does not count.
int CountBuilt(cLevelWidget& level, uint32_t mask, const char16_t* kind) {
    std::vector<cObject*> found;
    level.FindObjects(found, mask, -1);
    return static_cast<int>(std::count_if(found.begin(), found.end(), [kind](const cObject* o) {
        return o->GetKind() == kind && o->GetState() == static_cast<int>(eBuildState::Built);
    }));
}

// Injured people whose medic has been sent (no longer waiting).
int CountTendedInjured(cLevelWidget& level) {
    std::vector<cObject*> found;
    level.FindObjects(found, OBJ_MEDIC_ITEM, -1);
    return static_cast<int>(std::count_if(found.begin(), found.end(), [](const cObject* o) {
        const auto* item = dynamic_cast<const cMedicItem*>(o);
        return item && item->GetJob() != cMedicItem::Injured;
    }));
}

// False when the level has no target barriers, so such a level's shower would keep waiting.
bool AnyTargetCleared(cLevelWidget& level) {
    std::vector<cObject*> targets;
    level.Hazards().CollectTargetBarriers(targets);
    // A barrier not yet stepped (eBarrierState::New) has not been cleared either.
    return std::any_of(targets.begin(), targets.end(), [](const cObject* o) {
        return !o->IsState(eBarrierState::Standing) && !o->IsState(eBarrierState::New);
    });
}

// A group of levels that share a disaster and the condition that sets it off. The condition is
// asked again at each check, so it reads the scene as it is at that moment.
struct DisasterRow {
    std::initializer_list<const char16_t*> levels;
    eLevelDisaster disaster;
    bool (*holds)(cLevelWidget&);
};

// A level name belongs in one row only, because the search stops at the first match. Adding a row
// means raising the array's count as well.
const std::array<DisasterRow, 8> kDisasterRows = {{
    {{u"019", u"043"},
     eLevelDisaster::Earthquake,
     [](cLevelWidget& l) { return CountTendedInjured(l) >= 1; }},
    {{u"020"},
     eLevelDisaster::Earthquake,
     [](cLevelWidget& l) { return CountBuilt(l, OBJ_BUILD, u"house00") >= 2; }},
    {{u"021"},
     eLevelDisaster::Earthquake,
     [](cLevelWidget& l) {
         return CountBuilt(l, OBJ_BUILD, u"house00") >= 1 && CountBuilt(l, OBJ_BUILD, u"tower00") >= 1;
     }},
    {{u"022"},
     eLevelDisaster::MeteorShower,
     [](cLevelWidget& l) { return CountBuilt(l, OBJ_BUILD, u"tower00") >= 2; }},
    {{u"023"}, eLevelDisaster::MeteorShower, [](cLevelWidget& l) { return CountTendedInjured(l) >= 2; }},
    {{u"026"},
     eLevelDisaster::Earthquake,
     [](cLevelWidget& l) { return CountBuilt(l, OBJ_SEAPORT, u"seaport") >= 1; }},
    {{u"003", u"030", u"032", u"033", u"036"}, eLevelDisaster::MeteorShower, AnyTargetCleared},
    // Armed by its rule row, set off by nothing.
    {{u"024"}, eLevelDisaster::ArmedOnly, [](cLevelWidget&) { return false; }},
}};

// The answer points into the static table, so it stays valid; null means that the level has no
// disaster.
const DisasterRow* FindDisasterRow(const cString& name) {
    for (const DisasterRow& row : kDisasterRows) {
        for (const char16_t* level : row.levels) {
            if (name == level)
                return &row;
        }
    }
    return nullptr;
}

// The particle system's puff, set up as a meteor's smoke.
ParticleEmitterRef AddMeteorSmoke(cParticleSystem& particles) {
    const ParticleEmitterRef ref = particles.AddPuff(50.0f);
    if (ParticleEmitter* e = particles.GetEmitter(ref)) {
        e->interval = 0.01f;
        e->spread = 1.0f;
        e->lifeMin = 2.0f;
        e->lifeMax = 3.0f;
        e->sizeMin = 5.0f;
        e->sizeMax = 10.0f;
        e->length = 1.0f;
        e->growth = 8.0f;
        e->velocityMin = {-20.0f, -20.0f, 0.0f};
        e->velocityMax = {10.0f, 10.0f, 0.0f};
        e->lifeFade = 0;
        // White throughout, with the alpha in the top byte going from 0 to full and back to 0, so
        // a puff fades in and out again.
        e->colourStart = 0x00FFFFFFu;
        e->colourMiddle = 0xFFFFFFFFu;
        e->colourEnd = 0x00FFFFFFu;
    }
    return ref;
}

} // namespace

eLevelDisaster cLevelHazards::DisasterOf(const cString& name) {
    const DisasterRow* row = FindDisasterRow(name);
    return row ? row->disaster : eLevelDisaster::None;
}

void cLevelHazards::SetWeather(int32_t kind) {
    m_weather = kind;
    cParticleSystem* particles = GameHost().GetParticles();
    switch (kind) {
        case kSwirl:
            if (particles)
                particles->AddSwirl(870.0f, {1024.0f, 1024.0f});
            break;
        case kStorm:
            // The tint and the storm itself start even without a particle system; only the rain
            // needs one.
            m_level.TintAll(220, 220, 220);
            if (particles)
                particles->AddRain();
            StartStorm();
            break;
        case kSnow:
            if (particles)
                particles->AddSnow();
            break;
        default:
            break;
    }
}

void cLevelHazards::TintAll(int r, int g, int b) {
    // Each channel keeps its low 8 bits under a full alpha: 220, 220, 220 gives 0xFFDCDCDC.
    const uint32_t colour = 0xFF000000u + ((static_cast<uint32_t>(r) & 0xFFu) << 16) +
                            ((static_cast<uint32_t>(g) & 0xFFu) << 8) + (static_cast<uint32_t>(b) & 0xFFu);
    for (int l = 0; l < kObjectLayers; ++l) {
        if (l == level::kAdditiveLayer)
            continue; // it keeps its own colours
        for (cObject* object : m_level.GetLayer(l))
            object->SetColour(colour);
    }
}

// Appends without emptying the list. The flags are compared whole, so a barrier with the target
// flag and another one besides is not taken.
void cLevelHazards::CollectTargetBarriers(std::vector<cObject*>& out) {
    std::vector<cObject*> barriers;
    m_level.FindObjects(barriers, OBJ_BARRIER, -1);
    for (cObject* o : barriers) {
        if (o->GetEditorFlags() == EDITOR_TARGET)
            out.push_back(o);
    }
}

// Nothing happens until the trigger is armed (0 or more). A row marked ArmedOnly matches neither
// branch below, even if its condition held.
void cLevelHazards::CheckDisasterTrigger() {
    if (m_disasterTrigger < 0)
        return;
    const DisasterRow* row = FindDisasterRow(m_level.GetLevelName());
    if (row == nullptr || !row->holds(m_level))
        return;
    if (row->disaster == eLevelDisaster::Earthquake)
        SetOffEarthquake();
    else if (row->disaster == eLevelDisaster::MeteorShower)
        SetOffMeteors();
}

bool cLevelHazards::HasRoute(cObject* from, cObject* to) {
    if (from == nullptr || to == nullptr || m_level.GetRoad() == nullptr)
        return false;
    const int a = m_level.GetRoad()->NearestCellToObject(from);
    const int b = m_level.GetRoad()->NearestCellToObject(to);
    // Being on the same cell counts as a route, even if that cell is occupied, because this comes
    // before the occupancy test.
    if (a == b)
        return true;
    // The search over free cells reaches the goal, and the route does not start on an occupied
    // cell: what FindPath answers, without making the route.
    cRoadGraph& graph = m_level.GetRoad()->GetGraph();
    return graph.BreadthFirstSearch(a, b, true) && !graph.IsCellOccupied(a);
}

// Answers whether the units would still get home if the disaster's barriers stood now. It puts the
// barriers on the road, searches the routes, then restores the cells and positions before
// returning.
bool cLevelHazards::DisasterKeepsPaths(bool earthquake, bool meteors) {
    // Without a road the answer is false, so an armed disaster goes on waiting.
    if ((!earthquake && !meteors) || m_level.GetRoad() == nullptr)
        return false;
    cRoadGraph& graph = m_level.GetRoad()->GetGraph();
    // The cells are borrowed: each goes back to the occupant it had (a standing barrier, an
    // injured person), not simply free.
    std::vector<cObject*>& held = m_occupants;
    // Sized anew on each call to match the graph, one entry for each cell.
    held.resize(static_cast<size_t>(graph.GetCellCount()));
    for (int i = 0; i < graph.GetCellCount(); ++i)
        held[static_cast<size_t>(i)] = graph.GetCellOccupant(i);
    if (earthquake) {
        for (cObject* barrier : m_tremble)
            m_level.GetRoad()->OccupyCell(barrier);
    }
    if (meteors) {
        for (const MeteorRecord& m : m_meteors) {
            // A waiting meteor is at its start above the screen, so it is moved to its landing
            // point first for the cells there to be taken.
            m.barrier->SetPos(m.to);
            m_level.GetRoad()->OccupyCell(m.barrier);
        }
    }
    // Out (neither at home nor trapped) with a way home; one walking elsewhere also has a way
    // home from where it goes.
    auto keeps = [&](uint32_t mask, cObject* home) {
        std::vector<cObject*> units;
        m_level.FindObjects(units, mask, level::kUnitLayer);
        for (cObject* o : units) {
            auto* unit = dynamic_cast<cUnit*>(o);
            if (unit == nullptr || unit->GetJob() == cUnit::kAtHome || unit->GetJob() == cWorker::Trapped)
                continue;
            if (!HasRoute(unit, home))
                return false;
            // The cast is only for HasRoute's parameter type; the target is not changed here.
            cObject* target = const_cast<cObject*>(unit->GetTarget());
            // A worker may have a clear way home now while its goal lies beyond a barrier about to
            // stand. Testing the goal as well keeps it from walking into a dead end.
            if (unit->GetJob() == cWorker::Walking && target != nullptr && target != home &&
                !HasRoute(target, home))
                return false;
        }
        return true;
    };
    // Without a base HasRoute fails, so a single worker that is out holds the disaster back.
    bool holds = keeps(OBJ_WORKER, m_level.GetBase());
    // Medics are tested only if the workers passed, and not at all in a level without a hospital.
    if (cObject* hospital = holds ? level::FirstHospital(m_level) : nullptr)
        holds = keeps(OBJ_MEDIC, hospital);
    // Each path after the borrowing must come through here, or the road would keep barriers that
    // do not stand yet. The returns inside the lambda leave only the lambda.
    for (int i = 0; i < graph.GetCellCount(); ++i)
        graph.SetCellOccupant(i, held[static_cast<size_t>(i)]);
    if (meteors) {
        // The start is the right place to go back to only because the check is made before the
        // flight begins.
        for (const MeteorRecord& m : m_meteors)
            m.barrier->SetPos(m.from);
    }
    return holds;
}

// Runs through the stages in order: the alert counts down, the armed quake waits for a moment that
// cuts nobody off, the picture shakes step by step, and at the end the barriers stand and take
// their cells.
void cLevelHazards::UpdateEarthquake(float dt) {
    LevelRunState& s = m_state;
    if (s.quakeAlert >= 0.0f) {
        StepAlert(s.quakeAlert, dt);
        // The update that ends the alert also returns here, so the shaking starts at the next one
        // at the earliest.
        return;
    }
    cParticleSystem* particles = GameHost().GetParticles();
    // The route search runs only while a quake is armed, and is repeated on each update until it
    // allows the start.
    if (s.quakeStep < -1 && DisasterKeepsPaths(true, false)) {
        // The armed value is the number of shake steps with its sign turned: -20 becomes 20 steps.
        s.quakeStep = -s.quakeStep;
        GameHost().PlaySound(eGameSound::Tremble);
        if (!s.shakeOnly && particles) {
            for (cObject* o : m_tremble) {
                const ParticleEmitterRef dust = particles->AddDensePuff(HalfDiagonal(o->GetBounds()));
                particles->MoveEmitter(dust, o->GetPos());
                // The barrier keeps the emitter's reference so that the end of the quake can stop
                // its dust.
                if (auto* barrier = dynamic_cast<cBarrier*>(o))
                    barrier->SetDustEmitter(dust);
            }
        }
    }
    // Both an idle quake (-1) and an armed one still held back leave here.
    if (s.quakeStep < 0)
        return;
    if (s.shakeStepTimer < kNewShakeStep) {
        // Counted down before use: from 20 the steps run as 19 down to 0, which makes 20 shakes,
        // and the next count reaches -1. That is both the end of the quake and the idle value.
        --s.quakeStep;
        if (s.quakeStep < 0) {
            // A shake on its own moves the picture but brings no barriers into play.
            if (!s.shakeOnly) {
                for (cObject* o : m_tremble) {
                    if (auto* barrier = dynamic_cast<cBarrier*>(o); barrier && particles)
                        particles->StopEmitter(barrier->GetDustEmitter());
                    o->SetKind(o->GetKind());
                    o->SetState(eBarrierState::Standing);
                    if (m_level.GetRoad())
                        m_level.GetRoad()->OccupyCell(o);
                }
                // Called after the loop, when all the barriers have taken their cells, so
                // reachability is worked out from the finished road.
                m_level.UpdateReachability();
            }
            s.shake = vec2{};
            return;
        }
        // Odd steps push to the right and even ones to the left by 4 to 10 units, so successive
        // steps swing to opposite sides.
        const float side = (s.quakeStep % 2 != 0) ? 1.0f : -1.0f;
        const float x = side * RandomFloat(4.0f, 10.0f);
        const float y = RandomFloat(-8.0f, 8.0f);
        s.shake = {x, y};
    }
    s.shakeStepTimer += dt;
    // At 1/30 s an update the third one reaches 0.1 s and ends the step. Setting the timer to 0 is
    // what makes the next update begin a new step.
    if (s.shakeStepTimer >= kShakeStep) {
        s.shakeStepTimer = 0.0f;
        s.shake = vec2{};
    }
}

// The shower passes from its alert to waiting (-1), to flying (1) and back to none (0). Landed
// meteors stay in the list until the last one is down, and the list is then emptied at once.
void cLevelHazards::UpdateMeteors(float dt) {
    LevelRunState& s = m_state;
    if (s.meteorAlert >= 0.0f) {
        StepAlert(s.meteorAlert, dt);
        return;
    }
    if (s.meteorPhase == -1) {
        if (DisasterKeepsPaths(false, true))
            s.meteorPhase = 1;
        // The flight begins at the next update, even when the check has just succeeded.
        return;
    }
    if (s.meteorPhase != 1)
        return;
    std::vector<MeteorRecord>& meteors = m_meteors;
    cParticleSystem* particles = GameHost().GetParticles();
    bool flying = false;
    for (MeteorRecord& m : meteors) {
        if (m.landed)
            continue;
        // The emitters are made at the first flight step, so a meteor still waiting above the
        // screen gives off no smoke.
        if (!m.flying) {
            m.flying = true;
            if (particles) {
                m.smoke = AddMeteorSmoke(*particles);
                m.trail = particles->AddMeteorTrail();
            }
        }
        // A result of 1 means still in flight; anything else is handled as the landing.
        if (m.Step(dt) == 1) {
            if (particles) {
                particles->MoveEmitter(m.smoke, m.current);
                particles->MoveEmitter(m.trail, m.current);
            }
            m.angle += kMeteorSpin * dt;
            // The sound plays once, when both coordinates are within these limits: a meteor coming
            // from x 1200 is silent until it reaches 1024.
            if (m.soundPending && m.current.x <= 1024.0f && m.current.y <= 768.0f) {
                GameHost().PlaySound(eGameSound::Meteor);
                m.soundPending = false;
            }
            flying = true;
            continue;
        }
        // Down: the meteor stands on its landing point, or breaks what it fell on and goes.
        m.landed = true;
        if (particles) {
            particles->StopEmitter(m.smoke);
            particles->StopEmitter(m.trail);
        }
        cObject* barrier = m.barrier;
        // The position is set before the cells are taken and before the overlap test below, since
        // both concern the barrier at its landing point.
        barrier->SetPos(m.to);
        barrier->SetState(eBarrierState::Standing);
        if (m_level.GetRoad())
            m_level.GetRoad()->OccupyCell(barrier);
        ArmImpactShake();
        std::vector<cObject*> builds;
        m_level.FindObjects(builds, OBJ_BUILD, -1);
        bool hit = false;
        for (cObject* build : builds) {
            if (!RectsOverlap(build->GetBounds(), barrier->GetBounds()))
                continue;
            build->SetKind(build->GetKind());
            // Broken to be repaired, also a building the level had finish at once.
            if (auto* b = dynamic_cast<cBuild*>(build))
                b->SetReady(false);
            build->SetState(eBuildState::New);
            // The loop goes on after a hit, so one meteor breaks all the buildings it overlaps.
            hit = true;
        }
        if (hit) {
            // The cells taken just above are given back, so a meteor that broke a building does
            // not block the road.
            barrier->SetState(eBarrierState::Cleared);
            if (m_level.GetRoad())
                m_level.GetRoad()->ReleaseCells(barrier);
        }
    }
    if (flying)
        return;
    // Emptied outside the loop, which holds references into this list.
    ClearMeteors();
    m_level.UpdateReachability();
    // From here on HoldsOrders no longer keeps clicks waiting for the shower.
    s.meteorPhase = 0;
}

void cLevelHazards::DrawMeteors() {
    if (m_state.meteorPhase != 1)
        return;
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    batch->SetRunCount(0);
    for (const MeteorRecord& m : m_meteors) {
        // A meteor exactly on its landing point is no longer drawn as a flying one.
        if (m.current.x == m.to.x && m.current.y == m.to.y)
            continue;
        const SpriteInfo info = m.barrier->GetAnimationInfo();
        const FrameRect* f = info.Frame(m.barrier->GetFrame());
        if (f == nullptr)
            continue;
        // Only the size comes from the bounds; the place is the current point of the flight,
        // because UpdateMeteors moves the barrier itself only on landing.
        const QuadRect b = m.barrier->GetBounds();
        DrawRotatedQuad(*batch, info.texture, {m.current.x, m.current.y, b.w, b.h}, m.angle,
                        {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
    }
    batch->Flush();
}
