// The level's playing step, cLevelWidget::TickGame, over a synthetic level against the same
// objects' Update and a HitTest at the pointer called from one flat array, the same number of
// steps, in alternating rounds of the same run. Prints, for each size, the cost per object and
// step of both sides and the median of the rounds' time ratios, TickGame / flat array, with the
// lowest and highest (goal <= 1.2), and last how the cost per object grew from the smallest size
// to the largest, beside the flat array's growth: linear growth keeps it near 1.
//
//   bench_level [OBJECTS ...]   the sizes (default 500, 2000 and 8000; 0 for none)
//
// The level is made in a real cLevelWidget through its own factory and file: NewLevel's road,
// base, finish, worker and background, then through CreateObject the rest, with the real
// atlases of the data folder. At 2,000 objects: a road of 600 cells in a serpentine, 39 more
// workers, a hospital with 10 medics and 10 injured people on the last rows (every medic walks
// to one and none arrives), 150 buildings with a work place and a linked item each, 300
// barriers, the boat with three way points and 20 boat items, the helicopter and 20 burning
// trees for it with their fire emitters, and swaying trees to make up 2,000; other sizes scale
// every count (Shape). That level is saved, and before every measured
// run of either side loaded again (LoadLevel: compile, the rule row "011", state 1), started
// (state 2) with the run bonus running (every walking unit asks for it in every step) and given
// a click on a far building per worker, so that every worker walks a real road route for the
// whole run; the boat is sent to its farthest item and sails a re-spaced route for the whole run, and the
// helicopter flies in from off screen towards the farthest burning tree, in flight for the
// whole run. Both sides so start from the same world, with the game's random seed set, and
// step it the same way: the runs stop before any worker arrives or a production step comes,
// and each side's end state (every object's position, frame and layer) must be the same, or the
// benchmark refuses.
//
// The last case is our own content: the level of the data folder with the most objects,
// chosen at run time so that it follows the levels as they grow, loaded and started (state 2)
// and stepped for the same steps by TickGame and by the flat array, the same rounds, the same
// check of the end states; goal <= 1.10.

#include "scenes/LevelWidget.h"

#include "world/Boat.h"
#include "world/Helicopter.h"
#include "world/Medic.h"
#include "world/Road.h"
#include "world/Worker.h"

#include "app/ResourceFunctions.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFile.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "bench/support/BenchPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRowCells = 29; // the serpentine's rows, joined at alternate ends
constexpr float kCell = 64.0f;
constexpr float kRowGap = 128.0f; // rows this far apart do not touch

// The level's make-up at a size: that of 2,000 objects (20 rows of road, 40 workers, 10 medics,
// 150 buildings, 300 barriers, 20 boat items, 20 burning trees, the rest trees) scaled to it, so
// that every size is the same kind of level and its cost per object shows how the step grows.
struct Shape {
    int objects = 2000, rows = 20, workers = 40, medics = 10, buildings = 150, barriers = 300, boatItems = 20,
        fireTrees = 20;
    int RoadCells() const { return rows * kRowCells + (rows - 1) + 1; } // and a stub before the first row
    // The building worker i walks to: spread over those at least two rows along the road.
    int Target(int i) const { return 16 + i * (buildings - 16) / workers; }
};

Shape ShapeOf(int objects) {
    const double f = objects / 2000.0;
    const auto scaled = [f](int n, int least) { return std::max(least, static_cast<int>(n * f + 0.5)); };
    Shape s;
    s.objects = objects;
    s.rows = scaled(20, 4);
    s.workers = scaled(40, 4);
    s.medics = std::min(scaled(10, 2), 12); // the injured lie on one row
    // Eight to a row, clear of the last row, where the injured lie on the road and block it.
    s.buildings = std::min(scaled(150, 24), 8 * (s.rows - 1));
    s.barriers = std::min(scaled(300, 15), 15 * s.rows);
    s.boatItems = scaled(20, 2);
    // The particle pool holds the fires of 20 trees; more would share it in the order of the step,
    // which the flat array does not keep.
    s.fireTrees = std::min(scaled(20, 2), 20);
    return s;
}

Shape g_shape; // the level being built and stepped
// 5 s of play: a worker walks 37 cells with the run bonus; every target is at least 60 cells
// along the road, and the production timer (10 s) does not come round.
constexpr int kSteps = 150;
constexpr uint32_t kSeed = 12345;

const bool kShort = std::getenv("QM_BENCH_SHORT") != nullptr;
const int kRounds = kShort ? 1 : 11;
// Fewer rounds at each size of the synthetic level, whose runs are long and load slowly.
const int kSizeRounds = kShort ? 1 : 5;
// Measured runs of kSteps per side and round: 16 at 2,000 objects, as many objects' steps at
// smaller sizes; 2 above 2,000 objects, whose loads take seconds.
int RunsPerSide() {
    return kShort ? 1 : g_shape.objects > 2000 ? 2 : 16 * 2000 / g_shape.objects;
}

float RowY(int row) {
    return 64.0f + kRowGap * static_cast<float>(row);
}
float ColX(int col) {
    return 64.0f + kCell * static_cast<float>(col);
}

// A fixed sequence of positions for the trees (the game's random numbers stay untouched).
struct Scatter {
    uint32_t state = 7;
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

cObject* Make(cLevelWidget& level, uint32_t mask, const char16_t* kind, float x, float y, int layer) {
    cObject* o = level.CreateObject(mask);
    if (o == nullptr)
        return nullptr;
    o->SetId(static_cast<uint32_t>(level.GetNextObjectId()));
    level.SetNextObjectId(level.GetNextObjectId() + 1);
    o->SetKind(cString(kind));
    o->SetPosXY(x, y);
    o->SetLayer(layer);
    return o;
}

int CountObjects(const cLevelWidget& level) {
    int n = 0;
    for (int l = 0; l < kObjectLayers; ++l)
        n += static_cast<int>(level.GetLayer(l).size());
    return n;
}

// The level file of the benchmark, named after the rule row "011" (goals that the run does not
// reach, no lesson, weather or disaster).
cBitStream BuildLevelFile(cLevelWidget& level, const vec2& pointer) {
    level.NewLevel();
    cRoad* road = level.GetRoad();
    road->SetLayer(1);
    level.GetBase()->SetPosXY(ColX(-1) - 40.0f, RowY(0));
    level.GetFinish()->SetPosXY(ColX(kRowCells - 1), RowY(g_shape.rows - 1) + 40.0f);
    road->AddCell(0, {ColX(-1), RowY(0)}, 0.0f);
    for (int row = 0; row < g_shape.rows; ++row) {
        for (int col = 0; col < kRowCells; ++col)
            road->AddCell(0, {ColX(col), RowY(row)}, 0.0f);
        if (row + 1 < g_shape.rows)
            road->AddCell(0, {ColX(row % 2 == 0 ? kRowCells - 1 : 0), RowY(row) + kRowGap / 2.0f}, 0.0f);
    }
    for (int i = 1; i < g_shape.workers; ++i)
        Make(level, OBJ_WORKER, u"in_base", 0, 0, 6);
    // The hospital by the stub, its medics at home, the injured far along the last row.
    Make(level, OBJ_HOSPITAL, u"hospital00", ColX(-1), RowY(0) + 60.0f, 5);
    for (int i = 0; i < g_shape.medics; ++i) {
        Make(level, OBJ_MEDIC, u"in_base", ColX(-1), RowY(0) + 60.0f, 6);
        Make(level, OBJ_MEDIC_ITEM, i % 2 ? u"person" : u"worker", ColX(4 + 2 * i), RowY(g_shape.rows - 1),
             6);
    }
    const char16_t* const buildKinds[] = {u"house00", u"burger00", u"sawmill00"};
    const char16_t* const itemKinds[] = {u"wood", u"food", u"money"};
    for (int b = 0; b < g_shape.buildings; ++b) {
        const float x = ColX(2 + (b % 8) * 3), y = RowY(b / 8) - 40.0f;
        Make(level, OBJ_BUILD, buildKinds[b % 3], x, y, 5);
        Make(level, OBJ_NODE, u"", x, y + 30.0f, 3);
        Make(level, OBJ_ITEM, itemKinds[b % 3], x + 20.0f, y + 10.0f, 4);
    }
    // Off the road, so that they hold no cell: every route stays open.
    const char16_t* const barrierKinds[] = {u"tree00", u"stone00", u"stone_big00"};
    for (int i = 0; i < g_shape.barriers; ++i)
        Make(level, OBJ_BARRIER, barrierKinds[i % 3], ColX(kRowCells + 3 + (i % 15) * 2), RowY(i / 15), 4);
    // The boat out on a bent route through three way points, and 20 boat items rocking.
    Make(level, OBJ_BOAT_NODE, u"1", 40.0f, 40.0f, 3);
    Make(level, OBJ_BOAT_NODE, u"2", 600.0f, 300.0f, 3);
    Make(level, OBJ_BOAT_NODE, u"3", 200.0f, 700.0f, 3);
    Make(level, OBJ_BOAT, u"boat", 40.0f, 40.0f, 7);
    for (int i = 0; i < g_shape.boatItems; ++i)
        Make(level, OBJ_BOAT_ITEM, i % 2 == 0 ? u"wood" : u"fish", 900.0f + 10.0f * static_cast<float>(i),
             800.0f + 20.0f * static_cast<float>(i), 4);
    // The helicopter, not yet arrived, and 20 burning trees far out beyond the barriers.
    Make(level, OBJ_HELICOPTER, u"helicopter", 40.0f, 40.0f, 8);
    for (int i = 0; i < g_shape.fireTrees; ++i)
        Make(level, OBJ_HELICOPTER_ITEM, u"fire_tree", 3000.0f + 20.0f * static_cast<float>(i),
             2200.0f + 10.0f * static_cast<float>(i), 4);
    // One tree under the pointer, so that hovering happens too; the rest anywhere.
    Make(level, OBJ_DECOR, u";bar00;tree00", pointer.x, pointer.y, 8);
    Scatter scatter;
    const int count = CountObjects(level);
    for (int i = count; i < g_shape.objects; ++i)
        Make(level, OBJ_DECOR, u";bar00;tree00", scatter.Next(0, ColX(kRowCells)),
             scatter.Next(0, RowY(g_shape.rows)), 7 + i % 2);
    cBitStream body;
    level.SaveLevel(body);
    // SaveLevel wrote the template's empty name (version u32, u16 count 0, next id u32).
    cBitStream file;
    file.WriteInt(cLevelWidget::kFileVersion);
    file.WriteString(cString(u"011"));
    file.WriteInt(level.GetNextObjectId());
    file.WriteBytes(body.Data() + 10, body.SizeBytes() - 10);
    return file;
}

// Loads and starts the level and sends every worker to a far building; the number sent.
int StartRun(cLevelWidget& level, cGarden& garden, const cBitStream& file) {
    garden.randomSeed = kSeed;
    cBitStream copy = file;
    level.LoadLevel(copy);
    level.SetState(2);
    garden.AddResources(ResourceVector{{100000, 100000, 100000, 100000}});
    // The run bonus for the whole run: every walking unit asks for it in every step.
    level.Bonuses().StartBonus(eBonus::Run, nullptr);
    std::vector<cObject*> buildings;
    level.FindObjects(buildings, OBJ_BUILD, -1);
    for (int i = 0; i < g_shape.workers && g_shape.Target(i) < static_cast<int>(buildings.size()); ++i) {
        cObject* target = buildings[static_cast<size_t>(g_shape.Target(i))];
        level.OnObjectClick(target, target->GetPos());
    }
    // Each medic to its injured person, as the medic order sends it.
    std::vector<cObject*> medics, injured;
    level.FindObjects(medics, OBJ_MEDIC, 6);
    level.FindObjects(injured, OBJ_MEDIC_ITEM, 6);
    for (size_t i = 0; i < medics.size() && i < injured.size(); ++i) {
        cObject* place = injured[i]->OccupyNode(medics[i]);
        curve_NURBS<vec2> route;
        level.FindPath(route, medics[i], place);
        static_cast<cMedic*>(medics[i])->StartTask(route, injured[i]);
    }
    // The boat sets out for the last item, farther than it sails in the run.
    std::vector<cObject*> boats, items;
    level.FindObjects(boats, OBJ_BOAT, -1);
    level.FindObjects(items, OBJ_BOAT_ITEM, -1);
    if (!boats.empty() && !items.empty()) {
        static_cast<cBoat*>(boats.front())->SetJob(cBoat::AtSeaport);
        level.OnBoatHitTest(items.back(), items.back()->GetPos());
    }
    if (boats.empty() || static_cast<cBoat*>(boats.front())->GetTarget() == nullptr)
        return 0; // a run without the boat under way measures the wrong thing
    // The helicopter flies in from off screen to the farthest tree, farther than it flies in the
    // run.
    std::vector<cObject*> helicopters, trees;
    level.FindObjects(helicopters, OBJ_HELICOPTER, -1);
    level.FindObjects(trees, OBJ_HELICOPTER_ITEM, -1);
    if (helicopters.empty() || trees.empty())
        return 0;
    static_cast<cHelicopter*>(helicopters.front())->SetTarget(trees.back());
    // One step outside the measurement: it handles the orders' events and sorts the units by
    // depth, so that the flat side steps them in the order the level does. Units whose random
    // draws (an injured person's next pose) came in another order would part the two worlds.
    level.TickGame();
    int walking = 0;
    for (const cObject* o : level.GetLayer(6)) {
        const auto* unit = dynamic_cast<const cUnit*>(o);
        if (o->IsKindOf(OBJ_WORKER) && unit != nullptr && unit->GetJob() == cWorker::Walking)
            ++walking;
    }
    return walking;
}

// What a run leaves: per object (by id) its position, frame and layer.
struct EndState {
    std::vector<std::vector<float>> objects;
    bool operator==(const EndState&) const = default;
};

EndState Snapshot(const cLevelWidget& level) {
    EndState s;
    for (int l = 0; l < kObjectLayers; ++l) {
        for (const cObject* o : level.GetLayer(l)) {
            const vec2 p = o->GetPos();
            s.objects.push_back({static_cast<float>(o->GetId()), p.x, p.y, static_cast<float>(o->GetFrame()),
                                 static_cast<float>(l)});
        }
    }
    std::sort(s.objects.begin(), s.objects.end());
    return s;
}

struct WorkerWalk {
    double meanCells = 0, leastCells = 0;
    int walkingAtEnd = 0, stepsInPlay = 0, medicsWalking = 0;
    bool helicopterFlying = false;
};

// kSteps of TickGame on the started level: how far the workers got (route parameter units are
// road cells) and whether they and the level were still at it.
WorkerWalk Walk(cLevelWidget& level) {
    WorkerWalk w;
    for (int step = 0; step < kSteps; ++step) {
        level.TickGame();
        w.stepsInPlay += level.GetState() == 2 ? 1 : 0;
    }
    w.leastCells = 1e9;
    for (const cObject* o : level.GetLayer(8)) {
        if (const auto* h = dynamic_cast<const cHelicopter*>(o))
            w.helicopterFlying = h->GetJob() == cHelicopter::Flying && h->GetTarget() != nullptr;
    }
    for (const cObject* o : level.GetLayer(6)) {
        const auto* worker = dynamic_cast<const cUnit*>(o);
        if (worker != nullptr && o->IsKindOf(OBJ_MEDIC))
            w.medicsWalking += worker->GetJob() == cMedic::Walking ? 1 : 0;
        if (worker == nullptr || !o->IsKindOf(OBJ_WORKER))
            continue;
        w.walkingAtEnd += worker->GetJob() == cWorker::Walking ? 1 : 0;
        w.meanCells += worker->GetRouteParameter() / g_shape.workers;
        w.leastCells = std::min(w.leastCells, static_cast<double>(worker->GetRouteParameter()));
    }
    return w;
}

// One measured run of either side from a fresh start: seconds, end state, workers that walked.
struct Run {
    double seconds = 0;
    EndState end;
    int walking = 0;
};

using Starter = int (*)(cLevelWidget&, cGarden&, const cBitStream&);

Run RunLevel(cLevelWidget& level, cGarden& garden, const cBitStream& file, Starter start = StartRun) {
    Run run;
    run.walking = start(level, garden, file);
    const auto t0 = Clock::now();
    for (int step = 0; step < kSteps; ++step)
        level.TickGame();
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.end = Snapshot(level);
    return run;
}

Run RunFlat(cLevelWidget& level, cGarden& garden, const cBitStream& file, Starter start = StartRun) {
    Run run;
    run.walking = start(level, garden, file);
    std::vector<cObject*> flat;
    for (int l = 0; l < kObjectLayers; ++l)
        flat.insert(flat.end(), level.GetLayer(l).begin(), level.GetLayer(l).end());
    const vec2 pointer = garden.GetMousePos();
    const auto t0 = Clock::now();
    for (int step = 0; step < kSteps; ++step) {
        cObject* hovered = nullptr;
        for (cObject* o : flat) {
            o->Update();
            if (o->HitTest(pointer))
                hovered = o;
        }
        benchmark::DoNotOptimize(hovered);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.end = Snapshot(level);
    return run;
}

// The largest level of the data folder by object count (its file, name and count); count 0 when
// there is none.
struct LargestLevel {
    cBitStream file;
    std::string name;
    int objects = 0;
};

LargestLevel FindLargestLevel(cLevelWidget& level, const fs::path& folder) {
    LargestLevel best;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".lvl")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        cBitStream file;
        if (cDataManager::ReadBinaryFile(cPath(WinForm(f.string())), &file) != 0)
            continue;
        cBitStream copy = file;
        level.LoadLevel(copy);
        const int objects = CountObjects(level);
        if (objects > best.objects) {
            best.file = file;
            best.name = f.filename().string();
            best.objects = objects;
        }
    }
    return best;
}

// The level loaded afresh, started, and stepped once outside the measurement (its first events
// and the units' depth order); always 1.
int StartPlain(cLevelWidget& level, cGarden& garden, const cBitStream& file) {
    garden.randomSeed = kSeed;
    cBitStream copy = file;
    level.LoadLevel(copy);
    level.SetState(2);
    level.TickGame();
    return 1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// The level's atlases from the data folder (textures stay in memory: no device).
int LoadAtlases(const fs::path& data) {
    int loaded = 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(data / "texture" / "level"))
        if (e.path().extension() == ".png")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        loaded += LoadTextureFile(cPath(WinForm(f.string()))) == 0 ? 1 : 0;
    return loaded;
}

// The synthetic level at g_shape's size: built, checked to be the level described, and stepped
// by both sides. Its result: the median ratio and each side's cost per object and step. Non-zero
// when the level or a run is not as described.
struct SizeResult {
    int objects = 0;
    double tickPerObject = 0, flatPerObject = 0; // seconds
};

int RunSize(cLevelWidget& level, cGarden& garden, int atlases, SizeResult& result) {
    int status = 0;
    const int runs = RunsPerSide();
    const cBitStream file = BuildLevelFile(level, garden.GetMousePos());
    const int sent = StartRun(level, garden, file);
    std::printf("level: %d objects in the layers, a road of %d cells, %d workers sent walking, "
                "%d atlases, state %d; %d steps per run, %d runs per side and round\n",
                CountObjects(level), static_cast<int>(level.GetRoad()->GetGraph().GetCellCount()), sent,
                atlases, level.GetState(), kSteps, runs);
    if (CountObjects(level) != g_shape.objects || sent != g_shape.workers || level.GetState() != 2 ||
        level.GetRoad()->GetGraph().GetCellCount() != g_shape.RoadCells()) {
        std::fprintf(stderr, "the level is not the one described\n");
        status = 1;
    }
    // A warm-up run that shows the world is busy for all of it.
    const WorkerWalk walk = Walk(level);
    std::printf("in a run the workers walk %.1f cells each on average (the least %.1f); %d still walking "
                "at its end, %d medics too, the helicopter %s, %d steps in state 2\n",
                walk.meanCells, walk.leastCells, walk.walkingAtEnd, walk.medicsWalking,
                walk.helicopterFlying ? "in flight" : "not flying", walk.stepsInPlay);
    if (walk.walkingAtEnd != g_shape.workers || walk.medicsWalking != g_shape.medics ||
        walk.stepsInPlay != kSteps || !walk.helicopterFlying) {
        std::fprintf(stderr, "the workers do not walk for the whole run\n");
        status = 1;
    }
    std::vector<double> ratios;
    double oursAll = 0, peerAll = 0;
    for (int round = 0; status == 0 && round < kSizeRounds; ++round) {
        // The sides take turns run by run, either going first in turn, so that a slow spell
        // of a shared machine hits both.
        double ours = 0, peer = 0;
        for (int i = 0; status == 0 && i < runs; ++i) {
            Run levelRun, flatRun;
            if ((round + i) % 2 == 0) {
                levelRun = RunLevel(level, garden, file);
                flatRun = RunFlat(level, garden, file);
            } else {
                flatRun = RunFlat(level, garden, file);
                levelRun = RunLevel(level, garden, file);
            }
            if (!(levelRun.end == flatRun.end) || levelRun.walking != g_shape.workers ||
                flatRun.walking != g_shape.workers) {
                std::fprintf(stderr, "the two sides did not step the same world\n");
                status = 1;
            }
            ours += levelRun.seconds;
            peer += flatRun.seconds;
        }
        if (status != 0)
            break;
        const double steps = static_cast<double>(kSteps) * runs;
        ratios.push_back(ours / peer);
        oursAll += ours / steps;
        peerAll += peer / steps;
        std::printf("round %d: TickGame %.1f us, flat array %.1f us per step, ratio %.3f\n", round + 1,
                    ours / steps * 1e6, peer / steps * 1e6, ratios.back());
    }
    if (!ratios.empty()) {
        result.objects = g_shape.objects;
        result.tickPerObject = oursAll / static_cast<double>(ratios.size()) / g_shape.objects;
        result.flatPerObject = peerAll / static_cast<double>(ratios.size()) / g_shape.objects;
        std::printf(
            "%d objects, %d walking: %.1f ns per object and step (flat array %.1f ns); median ratio "
            "TickGame / flat Update + HitTest %.3f over %zu rounds (lowest %.3f, highest %.3f; goal <= "
            "1.2)\n",
            g_shape.objects, g_shape.workers, result.tickPerObject * 1e9, result.flatPerObject * 1e9,
            Median(ratios), ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()));
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // takes the common flags; the rounds below are our own
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path data = QM_DATA_DIR;
    const std::string tmpl = UseDataFolder("qm_levelbench_", data.string());
    if (tmpl.empty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The sizes of the synthetic level: the arguments (object counts; 0 alone for none, our largest
    // level only), else 500, 2,000 and 8,000.
    std::vector<int> objectCounts;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            objectCounts.push_back(std::max(n, 200));
    if (argc < 2)
        objectCounts = {500, 2000, 8000};
    int status = 0;
    auto* game = new cGame;
    {
        auto* garden = new cGarden;
        cPlayerBase* player = garden->CreatePlayer(cString(u"plrbench"));
        garden->AddPlayer(player, false);
        garden->ChangePlayer(player->GetDisplayName());
        RegisterResourceFunctions();
        const int atlases = LoadAtlases(data);
        auto* level = new cLevelWidget; // the application core owns and deletes the scene
        GameScenes scenes;
        scenes.level = level;
        garden->SetScenes(scenes);

        std::vector<SizeResult> sizes;
        for (size_t k = 0; status == 0 && k < objectCounts.size(); ++k) {
            g_shape = ShapeOf(objectCounts[k]);
            SizeResult result;
            status = RunSize(*level, *garden, atlases, result);
            sizes.push_back(result);
        }
        if (status == 0 && sizes.size() > 1) {
            // Linear growth keeps the cost per object: the step's growth beside the flat array's.
            const SizeResult& least = sizes.front();
            const SizeResult& most = sizes.back();
            std::printf(
                "cost per object from %d to %d objects: TickGame %.1f to %.1f ns (x %.2f), flat array %.1f "
                "to %.1f ns (x %.2f)\n",
                least.objects, most.objects, least.tickPerObject * 1e9, most.tickPerObject * 1e9,
                most.tickPerObject / least.tickPerObject, least.flatPerObject * 1e9, most.flatPerObject * 1e9,
                most.flatPerObject / least.flatPerObject);
        }
        // Our largest level, as the player starts it.
        const LargestLevel largest = status == 0 ? FindLargestLevel(*level, data / "level") : LargestLevel{};
        if (status == 0 && largest.objects == 0) {
            std::fprintf(stderr, "no level in %s\n", (data / "level").string().c_str());
            status = 1;
        }
        // A run of our largest level is short: as many runs as make a run of 2,000 objects.
        const int largestRuns = kShort ? 1 : std::max(16, 16 * 2000 / std::max(1, largest.objects));
        std::vector<double> ours;
        for (int round = 0; status == 0 && round < kRounds; ++round) {
            double tick = 0, flat = 0;
            for (int i = 0; status == 0 && i < largestRuns; ++i) {
                Run levelRun, flatRun;
                if ((round + i) % 2 == 0) {
                    levelRun = RunLevel(*level, *garden, largest.file, StartPlain);
                    flatRun = RunFlat(*level, *garden, largest.file, StartPlain);
                } else {
                    flatRun = RunFlat(*level, *garden, largest.file, StartPlain);
                    levelRun = RunLevel(*level, *garden, largest.file, StartPlain);
                }
                if (!(levelRun.end == flatRun.end)) {
                    std::fprintf(stderr, "the two sides did not step the same world of %s\n",
                                 largest.name.c_str());
                    status = 1;
                }
                tick += levelRun.seconds;
                flat += flatRun.seconds;
            }
            if (status != 0)
                break;
            const double steps = static_cast<double>(kSteps) * largestRuns;
            ours.push_back(tick / flat);
            std::printf("%s round %d: TickGame %.1f us, flat array %.1f us per step, ratio %.3f\n",
                        largest.name.c_str(), round + 1, tick / steps * 1e6, flat / steps * 1e6, ours.back());
        }
        if (!ours.empty()) {
            std::printf(
                "our largest level %s, %d objects: median ratio TickGame / flat Update + HitTest %.3f "
                "over %zu rounds (lowest %.3f, highest %.3f; goal <= 1.10)\n",
                largest.name.c_str(), largest.objects, Median(ours), ours.size(),
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()));
        }
        level->Clear();
        delete garden;
    }
    delete game;
    GetTextureRegistry().clear();
    fs::remove_all(tmpl);
    benchmark::Shutdown();
    return status;
}
