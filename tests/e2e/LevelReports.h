#pragma once
// The level driver's report helpers (part of its one translation unit, see LevelPlayer.h): the
// play's report written, what the map and the garden show, the memory figures (the resident set,
// its peak, the live heap) and the soak's counts of objects, emitters, items bought and
// achievements.

#include "tests/e2e/LevelPlayer.h"

#include "scenes/AchieveWidget.h"

#include "world/Achieve.h"
#include "world/ParticleSystem.h"

#include "game/SceneLinks.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>

namespace {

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

// A figure of this process's status in KiB, the line that starts with field ("VmRSS:"), 0 when
// it cannot be read.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

// The resident set of this process in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB() {
    return StatusKiB("VmRSS:");
}

// The peak resident set of this process in KiB (VmHWM), 0 when it cannot be read.
long PeakResidentKiB() {
    return StatusKiB("VmHWM:");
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

// The garden's items bought (or fading in).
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

} // namespace
