// Our levels as the builder compiles them, read by the level scene: every object loads in its
// layer, the file is what the scene would save, the rule row of the name starts, the trapped
// workers wait behind their barriers and the finish is out of reach until the barriers go. And
// the builder's tables of classes and kinds against the factory and the world's kind tables.

#include "scenes/LevelRules.h"
#include "scenes/LevelWidget.h"
#include "scenes/ObjectFactory.h"

#include "tools/databuild/LevelFile.h"
#include "tools/databuild/LevelSource.h"
#include "tools/databuild/Output.h"
#include "tools/databuild/RecordWriter.h"

#include "world/Road.h"
#include "world/UnitKinds.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "tests/scenes/LevelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

class LevelContent : public Level {
protected:
    // Parses and compiles a level of content/level with the content's art.
    void Compile(const char* file, databuild::LevelSource& source, std::string& bytes) {
        const std::filesystem::path content(QM_CONTENT_DIR);
        std::string text, error;
        ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / file, text));
        databuild::LevelArt art;
        ASSERT_TRUE(databuild::ReadLevelArt(content / "texture", art, error)) << error;
        ASSERT_TRUE(databuild::ParseLevelSource(text, file, source, error)) << error;
        ASSERT_TRUE(databuild::CompileLevel(source, art, file, bytes, error)) << error;
    }
};

// The play order table of content/level/README.md: the row of each index, "| NN | RRR | ... |".
std::vector<std::string> ReadPlayOrder(const std::string& readme) {
    std::vector<std::string> order;
    const std::regex row(R"(^\| (\d{2}) \| (\d{3}) \|)");
    std::istringstream in(readme);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, row) && std::stoul(m[1].str()) == order.size())
            order.push_back(m[2].str());
        else if (std::regex_search(line, m, row))
            order.push_back("index " + m[1].str() + " out of place");
    return order;
}

// The tutorial row that teaches what an object or a goal of this mask and kind asks, or null.
const char* TeachingRow(uint32_t mask, const std::string& kind) {
    using namespace databuild;
    const bool person = kind.rfind("person", 0) == 0;
    if (mask == kItemMask && (kind == "picture" || kind.rfind("bonus", 0) == 0))
        return "004";
    if (mask == kHelicopterItemMask && kind == "fire_tree")
        return "016";
    if ((mask == kHelicopterItemMask && person) || (mask == kPersonMask && kind == "heliport") ||
        mask == kHeliportMask || mask == kHelicopterMask)
        return "008";
    if (mask == kMedicMask || mask == kMedicItemMask || mask == kHospitalMask)
        return "009";
    if (mask == kSeaportMask || mask == kBoatMask || mask == kBoatItemMask || mask == kBoatNodeMask ||
        (mask == kPersonMask && kind == "seaport") || (mask == kBuildMask && kind == "tower00"))
        return "015";
    if (mask == kTunnelBuildMask)
        return "027";
    return nullptr;
}

std::string Utf8(const char16_t* s) {
    return cString(s).ToUtf8();
}

struct SourceLevel {
    std::string file; // levelNNN.level
    databuild::LevelSource source;
};

// Empty, or what breaks the play order: every row once, each after the tutorial rows that teach
// what its goals ask and what the objects of its level (where one exists) need, and each level
// that exists at the map index the order gives its row.
std::string CheckPlayOrder(const std::vector<std::string>& order, const std::vector<SourceLevel>& levels) {
    int count = 0;
    LevelRulesTable(count);
    if (order.size() != static_cast<size_t>(count))
        return "the order has " + std::to_string(order.size()) + " rows, the rules " + std::to_string(count);
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < order.size(); ++i) {
        if (FindLevelRules(cString::FromUtf8(order[i])) == nullptr)
            return "index " + std::to_string(i) + ": no rule row '" + order[i] + "'";
        if (!at.emplace(order[i], i).second)
            return "index " + std::to_string(i) + ": row '" + order[i] + "' is also at index " +
                   std::to_string(at[order[i]]);
    }
    const auto needs = [&](size_t index, uint32_t mask, const std::string& kind, const std::string& where) {
        const char* teacher = TeachingRow(mask, kind);
        if (teacher == nullptr)
            return std::string();
        const LevelRules* taught = FindLevelRules(cString::FromUtf8(teacher));
        if (taught == nullptr || taught->firstLesson < 0)
            return std::string("row '") + teacher + "' teaches no lesson";
        if (at[teacher] > index)
            return where + ": '" + kind + "' comes before row '" + teacher + "' teaches it (index " +
                   std::to_string(at[teacher]) + ")";
        return std::string();
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const LevelRules* row = FindLevelRules(cString::FromUtf8(order[i]));
        for (int g = 0; g < row->goalCount; ++g) {
            const std::string why = needs(i, row->goals[g].typeMask, Utf8(row->goals[g].kindName),
                                          "row '" + order[i] + "' at index " + std::to_string(i));
            if (!why.empty())
                return why;
        }
    }
    // The map's index of a level is its place in the folder's sorted listing, which is the
    // number of its file levelNNN once every level is there; a level is checked by its number,
    // so levels can be written out of order.
    for (const SourceLevel& level : levels) {
        const size_t l = std::stoul(level.file.substr(5, 3));
        const auto it = at.find(level.source.name);
        const std::string where = level.file + ":" + std::to_string(level.source.nameLine);
        if (it == at.end())
            return where + ": row '" + level.source.name + "' is not in the order";
        for (const databuild::LevelObject& o : level.source.objects) {
            const std::string why =
                needs(it->second, o.mask, o.kind, level.file + ":" + std::to_string(o.line));
            if (!why.empty())
                return why;
        }
        if (it->second != l)
            return where + ": the map lists row '" + level.source.name + "' at index " + std::to_string(l) +
                   ", where the order puts row '" + order[l] + "'";
    }
    return {};
}

// How many objects of a level count towards a goal: a rescue goal counts the people its vehicle
// fetches (its persons wait one per port), every other goal the objects of its class and kind.
int GoalObjects(const LevelRuleGoal& goal, const databuild::LevelSource& source) {
    const std::string kind = Utf8(goal.kindName);
    uint32_t mask = goal.typeMask;
    bool person = false;
    if (mask == databuild::kPersonMask) {
        mask = kind == "heliport" ? databuild::kHelicopterItemMask : databuild::kBoatItemMask;
        person = true;
    }
    return static_cast<int>(std::count_if(source.objects.begin(), source.objects.end(), [&](const auto& o) {
        return o.mask == mask && (person ? o.kind.rfind("person", 0) == 0 : o.kind == kind);
    }));
}

// The rows whose shower aims at a "target" barrier.
constexpr const char* kTargetRows[] = {"003", "030", "032", "033", "036"};

// A level's objects moved so that the least x and y are 0, in a fixed order: two levels with the
// same layout up to a shift have the same list.
std::vector<std::tuple<uint32_t, std::string, float, float>>
ShiftedObjects(const databuild::LevelSource& source) {
    float x0 = databuild::kLevelWidth, y0 = databuild::kLevelHeight;
    for (const databuild::LevelObject& o : source.objects) {
        x0 = std::min(x0, o.x);
        y0 = std::min(y0, o.y);
    }
    std::vector<std::tuple<uint32_t, std::string, float, float>> out;
    for (const databuild::LevelObject& o : source.objects)
        out.emplace_back(o.mask, o.kind, o.x - x0, o.y - y0);
    std::sort(out.begin(), out.end());
    return out;
}

// Empty, or the first level that its rule row refuses, as "file:line: message": a row unknown
// or used twice, a goal with fewer objects than its count, an armed row without the barriers
// its disaster needs, a hint missing in a locale; and a level with the road grid, or the objects
// up to a shift, of another.
std::string CheckLevelRules(const std::vector<SourceLevel>& levels, const std::string& localeEn,
                            const std::string& localeRu) {
    std::map<std::string, std::string> used;
    for (size_t l = 0; l < levels.size(); ++l) {
        const SourceLevel& level = levels[l];
        const databuild::LevelSource& source = level.source;
        const std::string where = level.file + ":" + std::to_string(source.nameLine) + ": ";
        const LevelRules* row = FindLevelRules(cString::FromUtf8(source.name));
        if (row == nullptr)
            return where + "no rule row '" + source.name + "'";
        if (const auto [it, fresh] = used.emplace(source.name, level.file); !fresh)
            return where + "row '" + source.name + "' is also " + it->second + "'s";
        for (size_t other = 0; other < l; ++other) {
            if (levels[other].source.road == source.road)
                return level.file + ":" + std::to_string(source.roadLine) + ": the road grid of " +
                       levels[other].file;
            if (ShiftedObjects(levels[other].source) == ShiftedObjects(source))
                return where + "the objects of " + levels[other].file + ", shifted";
        }
        for (int g = 0; g < row->goalCount; ++g) {
            const int have = GoalObjects(row->goals[g], source);
            if (have < row->goals[g].required)
                return where + "goal '" + Utf8(row->goals[g].textKey) + "' needs " +
                       std::to_string(row->goals[g].required) + " of '" + Utf8(row->goals[g].kindName) +
                       "', the level has " + std::to_string(have);
        }
        const auto barrier = [&](uint32_t flag) {
            return std::any_of(source.objects.begin(), source.objects.end(), [&](const auto& o) {
                return (o.mask == databuild::kBarrierMask || o.mask == databuild::kBarrierDynMask) &&
                       (o.flags & flag) != 0;
            });
        };
        if (row->disaster == eLevelDisaster::Earthquake && !barrier(0x1))
            return where + "row '" + source.name + "' shakes the earth: no tremble barrier";
        if (row->disaster == eLevelDisaster::MeteorShower && !barrier(0x2))
            return where + "row '" + source.name + "' brings meteors: no meteor barrier";
        if (std::find(std::begin(kTargetRows), std::end(kTargetRows), source.name) != std::end(kTargetRows) &&
            !barrier(0x8))
            return where + "row '" + source.name + "' aims its meteors: no target barrier";
        const std::string key = "\"levelhint" + source.name + "\"";
        if (localeEn.find(key) == std::string::npos)
            return where + "no " + key + " in locale_en.lua";
        if (localeRu.find(key) == std::string::npos)
            return where + "no " + key + " in locale_ru.lua";
    }
    return {};
}

std::vector<SourceLevel> OurLevels() {
    const std::filesystem::path folder = std::filesystem::path(QM_CONTENT_DIR) / "level";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".level")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<SourceLevel> levels;
    for (const std::filesystem::path& path : files) {
        SourceLevel level{path.filename().string(), {}};
        std::string text, error;
        EXPECT_TRUE(databuild::ReadWholeFile(path, text)) << path;
        EXPECT_TRUE(databuild::ParseLevelSource(text, level.file, level.source, error)) << error;
        levels.push_back(std::move(level));
    }
    return levels;
}

std::string Repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// A level of the objects; its road is the row `roadRow` of the grid (-1: none).
SourceLevel ParsedLevel(const char* file, const std::string& objects, const char* name = "000",
                        int roadRow = -1) {
    std::string text = std::string("name ") + name + "\nback b\nroad\n";
    for (int i = 0; i < 12; ++i)
        text += std::string(16, i == roadRow ? '#' : '.') + "\n";
    text += "end\n" + objects;
    SourceLevel level{file, {}};
    std::string error;
    EXPECT_TRUE(databuild::ParseLevelSource(text, file, level.source, error)) << error;
    return level;
}

} // namespace

TEST_F(LevelContent, RuleRowsFindWhatTheyAskInTheirLevels) {
    const std::filesystem::path conf = std::filesystem::path(QM_CONTENT_DIR) / "conf";
    std::string en, ru;
    ASSERT_TRUE(databuild::ReadWholeFile(conf / "locale_en.lua", en));
    ASSERT_TRUE(databuild::ReadWholeFile(conf / "locale_ru.lua", ru));
    EXPECT_EQ(CheckLevelRules(OurLevels(), en, ru), "");

    // Broken levels, each against the row it names. "000" asks 3 trapped workers, 2 burger
    // bars and 2 houses; "002" 4 people from the roofs and 3 pictures; "014" 5 people from the
    // water; "010" 2 injured people and 2 injured workers; "019" shakes, "022" brings meteors,
    // "003" aims them at a target.
    const std::string trapped = "barrier tree00 9 9 trapped worker 9 9\n";
    const std::string first = trapped + trapped + trapped +
                              "build burger00 9 9\nbuild burger00 9 9\n"
                              "build house00 9 9\nbuild house00 9 9\n";
    const std::string roofs = "heliport heliport 9 9 helicopter 9 9 person 9 9\n";
    const std::string hint = "setLocale(\"levelhint000\", \"x\")\nsetLocale(\"levelhint002\", \"x\")\n"
                             "setLocale(\"levelhint019\", \"x\")\n";
    const struct {
        std::vector<SourceLevel> levels;
        std::string en, ru;
        std::string error;
    } cases[] = {
        {{ParsedLevel("level000.level", first)}, hint, hint, ""},
        {{ParsedLevel("level000.level", first, "44")}, hint, hint, "level000.level:1: no rule row '44'"},
        {{ParsedLevel("level000.level", first), ParsedLevel("level001.level", first, "000", 3)},
         hint,
         hint,
         "level001.level:1: row '000' is also level000.level's"},
        // Layouts: a second level on the same grid, or the same objects moved as one.
        {{ParsedLevel("level000.level", first, "000", 2),
          ParsedLevel("level001.level", "item wood 5 5\n", "017", 2)},
         hint,
         hint,
         "level001.level:3: the road grid of level000.level"},
        {{ParsedLevel("level000.level", first, "000", 2),
          ParsedLevel("level001.level", std::regex_replace(first, std::regex(" 9 9"), " 109 59"), "017", 3)},
         hint,
         hint,
         "level001.level:1: the objects of level000.level, shifted"},
        {{ParsedLevel("level000.level", trapped + trapped)},
         hint,
         hint,
         "level000.level:1: goal 'Worker_3' needs 3 of 'in_barrier', the level has 2"},
        {{ParsedLevel("level000.level", "", "002")},
         hint,
         hint,
         "level000.level:1: goal 'Person_4' needs 4 of 'heliport', the level has 0"},
        // The roofs' people count, the persons that wait at the port do not.
        {{ParsedLevel("level000.level",
                      roofs + "helicopter_item person 9 9\nhelicopter_item person1 9 9\n"
                              "helicopter_item person 9 9\nperson heliport 9 9\nitem picture 9 9\n",
                      "002")},
         hint,
         hint,
         "level000.level:1: goal 'Person_4' needs 4 of 'heliport', the level has 3"},
        {{ParsedLevel("level000.level",
                      "seaport seaport 9 9 boat 9 9 route 9 9 person 9 9\nboat_item wood 9 9\n"
                      "boat_item person 9 9\n",
                      "014")},
         hint,
         hint,
         "level000.level:1: goal 'SeaPerson_5' needs 5 of 'seaport', the level has 1"},
        {{ParsedLevel("level000.level",
                      "hospital hospital00 9 9 medics 1\nmedic_item person 9 9\nmedic_item person 9 9\n"
                      "medic_item worker 9 9\n",
                      "010")},
         hint,
         hint,
         "level000.level:1: goal 'CureWorker_2' needs 2 of 'worker', the level has 1"},
        {{ParsedLevel("level000.level",
                      "hospital hospital00 9 9 medics 1\n" + Repeat("medic_item person 9 9\n", 4) +
                          Repeat("item picture 9 9\n", 3) + "barrier tree00 9 9 meteor\n",
                      "019")},
         hint,
         hint,
         "level000.level:1: row '019' shakes the earth: no tremble barrier"},
        {{ParsedLevel("level000.level",
                      roofs + Repeat("helicopter_item fire_tree 9 9\n", 9) + Repeat("item picture 9 9\n", 2) +
                          "barrier tree00 9 9 tremble\n",
                      "022")},
         hint,
         hint,
         "level000.level:1: row '022' brings meteors: no meteor barrier"},
        {{ParsedLevel("level000.level",
                      trapped + trapped + Repeat("item picture 9 9\n", 3) + "barrier tree00 9 9 meteor\n",
                      "003")},
         hint,
         hint,
         "level000.level:1: row '003' aims its meteors: no target barrier"},
        {{ParsedLevel("level000.level", first)},
         "",
         hint,
         "level000.level:1: no \"levelhint000\" in locale_en.lua"},
        {{ParsedLevel("level000.level", first)},
         hint,
         "",
         "level000.level:1: no \"levelhint000\" in locale_ru.lua"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckLevelRules(c.levels, c.en, c.ru), c.error);
}

TEST_F(LevelContent, PlayOrderPutsEveryTutorialRowFirst) {
    const std::filesystem::path content(QM_CONTENT_DIR);
    std::string readme;
    ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / "README.md", readme));
    const std::vector<std::string> order = ReadPlayOrder(readme);
    const std::vector<SourceLevel> levels = OurLevels();
    EXPECT_EQ(CheckPlayOrder(order, levels), "");

    // What the check refuses: the order's table broken, a goal or an object before its lesson,
    // the levels out of the order's sequence.
    std::vector<std::string> swapped = order;
    const auto index = [&](const char* row) {
        return static_cast<size_t>(std::find(order.begin(), order.end(), row) - order.begin());
    };
    std::swap(swapped[index("004")], swapped[index("039")]);
    std::vector<std::string> twice = order;
    twice[index("040")] = "000";
    std::vector<std::string> unknown = order;
    unknown[index("040")] = "044";
    const SourceLevel first = ParsedLevel("level000.level", "");
    const SourceLevel fires = ParsedLevel("level001.level",
                                          "heliport heliport 9 9 helicopter 9 9\n"
                                          "helicopter_item fire_tree 9 9\n",
                                          "002");
    const SourceLevel late = ParsedLevel("level002.level", "", "040");
    const SourceLevel second = ParsedLevel("level001.level", "", "017");
    const struct {
        std::vector<std::string> order;
        std::vector<SourceLevel> levels;
        std::string error;
    } cases[] = {
        {swapped, {}, "row '039' at index 2: 'picture' comes before row '004' teaches it (index 3)"},
        {twice, {}, "index 49: row '000' is also at index 0"},
        {unknown, {}, "index 49: no rule row '044'"},
        {std::vector<std::string>(order.begin(), order.end() - 1), {}, "the order has 49 rows, the rules 50"},
        {order,
         {first, fires},
         "level001.level:18: 'fire_tree' comes before row '016' teaches it (index 13)"},
        {order,
         {first, late},
         "level002.level:1: the map lists row '040' at index 2, where the order puts row '004'"},
        {order, {first, second}, ""},
        // A level written before the ones between: checked at its own number.
        {order, {first, ParsedLevel("level002.level", "", "004")}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPlayOrder(c.order, c.levels), c.error);
}

TEST_F(LevelContent, OurLevelsLoadAsTheSceneSavesThem) {
    const struct {
        const char* file;
        const char16_t* name;
        size_t goals;
        size_t trapped;
    } levels[] = {{"level000.level", u"000", 3, 3}, {"level001.level", u"017", 1, 0},
                  {"level002.level", u"004", 2, 0}, {"level003.level", u"039", 1, 0},
                  {"level004.level", u"037", 1, 0}, {"level005.level", u"038", 2, 2}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.file);
        databuild::LevelSource source;
        std::string bytes;
        Compile(l.file, source, bytes);
        cBitStream stream;
        stream.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        level->LoadLevel(stream);
        EXPECT_TRUE(Logged("Build succeeded."));
        EXPECT_FALSE(Logged("Invalid object type"));
        EXPECT_FALSE(Logged("Can't load object"));
        EXPECT_EQ(level->GetLevelName(), cString(l.name));
        EXPECT_EQ(level->GetState(), 1);
        EXPECT_EQ(level->GetGoals().size(), l.goals);
        // The road, the background, then one object per line.
        EXPECT_EQ(level->GetNextObjectId(), static_cast<int32_t>(source.objects.size() + 3));
        ASSERT_NE(level->GetRoad(), nullptr);
        ASSERT_NE(level->GetBase(), nullptr);
        ASSERT_NE(level->GetFinish(), nullptr);
        ASSERT_NE(level->GetBackground(), nullptr);
        EXPECT_EQ(level->GetBackground()->GetKind(), cString(u"back") + cString(l.name));

        // Each source object in the layer it names, in file order within the layer.
        std::map<int, std::vector<const databuild::LevelObject*>> wanted;
        for (const databuild::LevelObject& o : source.objects)
            wanted[o.layer].push_back(&o);
        for (const auto& [layer, objects] : wanted) {
            const std::vector<cObject*>& got = level->GetLayer(layer);
            const size_t offset = layer == 2 ? 1 : 0; // the background leads layer 2
            ASSERT_EQ(got.size(), objects.size() + offset) << "layer " << layer;
            for (size_t i = 0; i < objects.size(); ++i) {
                const cObject* o = got[i + offset];
                EXPECT_EQ(o->GetTypeMask(), objects[i]->mask) << objects[i]->line;
                if (objects[i]->mask == OBJ_WORKER && objects[i]->kind == "in_base")
                    continue; // at the base
                EXPECT_EQ(o->GetPos().x, objects[i]->x) << objects[i]->line;
                EXPECT_EQ(o->GetPos().y, 768.0f - objects[i]->y) << objects[i]->line;
            }
        }
        size_t trapped = 0;
        curve_NURBS<vec2> route;
        for (cObject* o : level->GetLayer(6)) {
            cWorker* w = static_cast<cWorker*>(o);
            if (w->GetJob() == cWorker::Trapped) {
                ++trapped;
                EXPECT_FALSE(level->FindPath(route, w, level->GetBase())) << "a trapped worker can walk home";
            } else {
                EXPECT_EQ(w->GetPos().x, level->GetBase()->GetPos().x);
                EXPECT_EQ(w->GetPos().y, level->GetBase()->GetPos().y);
            }
        }
        EXPECT_EQ(trapped, l.trapped);
        // A barrier blocks the way to the finish in every level.
        EXPECT_FALSE(level->FindPath(route, level->GetBase(), level->GetFinish()));

        cBitStream saved;
        level->SaveLevel(saved);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.Data()), saved.SizeBytes()), bytes);
    }
}

TEST_F(LevelContent, BuilderTablesMatchTheFactoryAndTheWorld) {
    for (const databuild::LevelClassInfo& c : databuild::LevelClasses()) {
        cObject* o = MakeObject(c.mask, level);
        EXPECT_EQ(o != nullptr, c.built) << c.word;
        delete o;
    }
    for (const auto& [mask, kind] : databuild::LevelKinds()) {
        const cString k = cString::FromUtf8(kind);
        if (mask == OBJ_BARRIER) {
            EXPECT_TRUE(FindBarrierKind(k).known) << kind;
        } else if (mask == OBJ_BUILD) {
            EXPECT_TRUE(FindBuildKind(k).known) << kind;
        }
    }
}

TEST_F(LevelContent, MeteorBarrierIsSavedWhereItLands) {
    // The shower's barrier waits out of sight after the compile; saving must not move it.
    const std::string text = "name 003\nback b\nroad\n" + std::string(16, '#') + "\n" +
                             [] {
                                 std::string rows;
                                 for (int i = 0; i < 11; ++i)
                                     rows += std::string(16, '.') + "\n";
                                 return rows;
                             }() +
                             "end\nbase base00 32 32\ndecor finish 992 32\nbarrier tree00 480 32 meteor\n"
                             "barrier tree00 608 32 meteor tremble\n";
    databuild::LevelSource source;
    databuild::LevelArt art;
    art.looks["build00/base00"] = {128, 112};
    art.looks["icon00/finish"] = {40, 40};
    art.looks["bar00/tree00"] = {96, 64};
    std::string bytes, error;
    ASSERT_TRUE(databuild::ParseLevelSource(text, "m.level", source, error)) << error;
    ASSERT_TRUE(databuild::CompileLevel(source, art, "m.level", bytes, error)) << error;
    cBitStream stream;
    stream.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    level->LoadLevel(stream);
    for (const cObject* o : level->GetLayer(4))
        EXPECT_GT(o->GetPos().y, 768.0f) << "the meteor's barrier waits out of sight";
    for (int round = 0; round < 2; ++round) {
        cBitStream saved;
        level->SaveLevel(saved);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.Data()), saved.SizeBytes()), bytes)
            << round;
        level->LoadLevel(saved);
    }
}

namespace {

// The texts of a locale script as the game's setLocale calls set them ("\n" and "\"" escaped).
void SetLocaleScript(const std::string& script) {
    ClearLocaleTable();
    static const std::regex call(R"re(setLocale\("([^"]*)",\s*"((?:[^"\\]|\\.)*)"\))re");
    for (std::sregex_iterator it(script.begin(), script.end(), call), end; it != end; ++it) {
        std::string text;
        const std::string raw = (*it)[2].str();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                ++i;
                text += raw[i] == 'n' ? '\n' : raw[i];
            } else {
                text += raw[i];
            }
        }
        SetLocaleText(cString::FromUtf8((*it)[1].str()), cString::FromUtf8(text));
    }
}

std::string FirstLine(const cString& text) {
    const std::string s = text.ToUtf8();
    return s.substr(0, s.find('\n'));
}

} // namespace

// A player hovering anything a click orders reads what it is before what it costs: the hint's
// first line names it, in both languages, in every level; and every item of the garden has its
// name and price.
TEST_F(LevelContent, EveryObjectAPlayerCanHoverIsNamedInBothLocales) {
    const std::filesystem::path content(QM_CONTENT_DIR);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(content / "level"))
        if (e.path().extension() == ".level")
            files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 50u);
    databuild::LevelArt art;
    std::string error;
    ASSERT_TRUE(databuild::ReadLevelArt(content / "texture", art, error)) << error;
    const uint32_t hovered = OBJ_BARRIER | OBJ_BARRIER_DYN | OBJ_BUILD | OBJ_SEAPORT | OBJ_HELIPORT |
                             OBJ_TUNNEL_BUILD | OBJ_HOSPITAL | OBJ_ITEM | OBJ_HELICOPTER_ITEM |
                             OBJ_BOAT_ITEM | OBJ_MEDIC_ITEM;
    std::string garden;
    ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / "achieve.scene", garden));
    for (const char* locale : {"en", "ru"}) {
        SCOPED_TRACE(locale);
        std::string script;
        ASSERT_TRUE(
            databuild::ReadWholeFile(content / "conf" / (std::string("locale_") + locale + ".lua"), script));
        SetLocaleScript(script);
        const std::set<std::string> costs = {FirstLine(GetLocaleText(cString(u"Price"))),
                                             FirstLine(GetLocaleText(cString(u"PriceLeft"))),
                                             FirstLine(GetLocaleText(cString(u"Profit")))};
        std::set<std::pair<uint32_t, std::string>> seen;
        for (const std::string& file : files) {
            databuild::LevelSource source;
            std::string text, bytes;
            ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / file, text));
            ASSERT_TRUE(databuild::ParseLevelSource(text, file, source, error)) << error;
            ASSERT_TRUE(databuild::CompileLevel(source, art, file, bytes, error)) << error;
            cBitStream stream;
            stream.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            level->LoadLevel(stream);
            for (int layer = 0; layer < 10; ++layer) {
                for (const cObject* o : level->GetLayer(layer)) {
                    if ((o->GetTypeMask() & hovered) == 0 ||
                        !seen.emplace(o->GetTypeMask(), o->GetKind().ToUtf8()).second)
                        continue;
                    const std::string first = FirstLine(o->GetHint());
                    const bool named =
                        !first.empty() && std::none_of(costs.begin(), costs.end(),
                                                       [&](const auto& c) { return first.rfind(c, 0) == 0; });
                    EXPECT_TRUE(named)
                        << file << ": the hint of a '" << o->GetKind().ToUtf8() << "' (mask 0x" << std::hex
                        << o->GetTypeMask() << std::dec << ") begins \"" << first << "\"";
                }
            }
        }
        EXPECT_GT(seen.size(), 25u) << "the levels' objects were not read";
        const std::regex item(R"(^item \d+ \d+ \d+ (\d{3})\b)", std::regex::multiline);
        size_t items = 0;
        for (std::sregex_iterator it(garden.begin(), garden.end(), item), end; it != end; ++it, ++items) {
            const std::string hint = GetLocaleText(cString::FromUtf8("Achieve" + (*it)[1].str())).ToUtf8();
            const size_t split = hint.find('\n');
            EXPECT_TRUE(split != std::string::npos && split > 0 &&
                        hint.find_first_of("0123456789", split) != std::string::npos)
                << "the garden's item " << (*it)[1].str() << " reads \"" << hint << "\"";
        }
        EXPECT_EQ(items, 21u);
    }
}
