#pragma once
// The steps of the level driver's soak (part of its one translation unit, see LevelPlayer.h): 4,
// the whole game played from a new profile, with its way on after each finish (a purchase in the
// garden, the finale comic); 5, its restart.

#include "tests/e2e/LevelDriverWF.h"

#include "scenes/AchieveWidget.h"

#include "world/Achieve.h"
#include "world/Point.h"

#include "game/HintWF.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The levels the map lists: the level folder's files, counted.
int LevelCount() {
    int n = 0;
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("data/level", ec))
        n += e.path().extension() == ".lvl" ? 1 : 0;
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

// The cheapest of the garden's items not bought that the bank covers, null if none.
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

// 4: the soak: name a new profile, "Play", the intro skipped, then every level of the data
// folder (QM_SOAK_LEVELS caps them) in map order by the map's "play", each finish booked and its
// way on taken (the garden's cheapest affordable item bought, then "back"; the finale comic
// skipped); on the map after each level the resident memory, the map's and garden's objects and
// the particle emitters are noted; the first level draws every frame, the second none but the
// screenshots', the rest one in QM_DRIVER_DRAW, each play's fixed steps per second noted; the
// report, then quit.
void LevelDriverWF::SoakSteps() {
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
}

// 5: the soak's restart: the garden's purchases, the achievements and the map's medals reported.
void LevelDriverWF::SoakRestartSteps() {
    m_steps = {
        {u"main",
         [this] {
             Shot("menu_soak")();
             m_garden = "bought=" + std::to_string(BoughtItems()) + "\nachievements=" + Achievements() + "\n";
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
                 out << "medal" << level << "=" << map->GetLevelMedal(static_cast<uint32_t>(level)) << "\n";
             ShowEscape();
             return true;
         }},
        {u"escape", [] { Click(u"escape", u"btExit"); }},
    };
}

// The soak back on the map before level n (after level n - 1): the memory and the live
// objects then; after the last, the report. The first level draws every frame, the second
// none but those shot, the rest one in QM_DRIVER_DRAW: the steps per second of each way.
void LevelDriverWF::SoakOnMap(int level) {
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
        << "\nachievements=" << Achievements() << "\nfinale=" << (m_finale ? 1 : 0) << "\nwayon=" << m_wayOn
        << "\npeakrss=" << PeakResidentKiB() << "\n";
}

// The pointer over the map's points of won levels, one every 10 updates: the hint each shows
// as hover<level index>=text. True once all are done.
bool LevelDriverWF::HoverPoints() {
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
bool LevelDriverWF::SoakWayOn(int level) {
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

} // namespace
