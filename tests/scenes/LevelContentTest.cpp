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

#include "engine/io/BitStream.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "tests/scenes/LevelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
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
// what its goals ask and what the objects of its level (where one exists) need, and the levels
// that exist in the order's sequence.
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
    size_t last = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        const SourceLevel& level = levels[l];
        const auto it = at.find(level.source.name);
        const std::string where = level.file + ":" + std::to_string(level.source.nameLine);
        if (it == at.end())
            return where + ": row '" + level.source.name + "' is not in the order";
        if (l > 0 && it->second <= last)
            return where + ": row '" + level.source.name + "' (index " + std::to_string(it->second) +
                   ") is listed after " + levels[l - 1].file + "'s row (index " + std::to_string(last) + ")";
        last = it->second;
        for (const databuild::LevelObject& o : level.source.objects) {
            const std::string why =
                needs(it->second, o.mask, o.kind, level.file + ":" + std::to_string(o.line));
            if (!why.empty())
                return why;
        }
    }
    return {};
}

} // namespace

TEST_F(LevelContent, PlayOrderPutsEveryTutorialRowFirst) {
    const std::filesystem::path content(QM_CONTENT_DIR);
    std::string readme;
    ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / "README.md", readme));
    const std::vector<std::string> order = ReadPlayOrder(readme);
    std::vector<SourceLevel> levels;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(content / "level"))
        if (entry.path().extension() == ".level")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        SourceLevel level{path.filename().string(), {}};
        std::string text, error;
        ASSERT_TRUE(databuild::ReadWholeFile(path, text));
        ASSERT_TRUE(databuild::ParseLevelSource(text, level.file, level.source, error)) << error;
        levels.push_back(std::move(level));
    }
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
    const auto source = [](const char* file, const std::string& text) {
        SourceLevel level{file, {}};
        std::string error;
        EXPECT_TRUE(databuild::ParseLevelSource(text, file, level.source, error)) << error;
        return level;
    };
    const std::string grid = "road\n" + [] {
        std::string rows;
        for (int i = 0; i < 12; ++i)
            rows += std::string(16, '.') + "\n";
        return rows;
    }() + "end\n";
    const SourceLevel first = source("level000.level", "name 000\nback b\n" + grid);
    const SourceLevel fires = source("level001.level", "name 002\nback b\n" + grid +
                                                           "heliport heliport 9 9\n"
                                                           "helicopter helicopter 9 9\n"
                                                           "helicopter_item fire_tree 9 9\n");
    const SourceLevel late = source("level002.level", "name 040\nback b\n" + grid);
    const SourceLevel early = source("level003.level", "name 039\nback b\n" + grid);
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
         "level001.level:19: 'fire_tree' comes before row '016' teaches it (index 13)"},
        {order,
         {first, late, early},
         "level003.level:1: row '039' (index 3) is listed after level002.level's row (index 49)"},
        {order, {first, early}, ""},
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
    } levels[] = {{"level000.level", u"000", 3, 3}, {"level001.level", u"039", 1, 0}};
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
        // A barrier blocks the way to the finish in both levels.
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
