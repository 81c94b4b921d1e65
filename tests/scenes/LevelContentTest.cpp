// Our levels as the builder compiles them, read by the level scene: every object loads in its
// layer, the file is what the scene would save, the rule row of the name starts, the trapped
// workers wait behind their barriers and the finish is out of reach until the barriers go. And
// the builder's tables of classes and kinds against the factory and the world's kind tables.

#include "scenes/LevelWidget.h"
#include "scenes/ObjectFactory.h"

#include "tools/databuild/LevelFile.h"
#include "tools/databuild/LevelSource.h"
#include "tools/databuild/Output.h"

#include "world/Road.h"
#include "world/UnitKinds.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "engine/io/BitStream.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "tests/scenes/LevelSupport.h"

#include <gtest/gtest.h>

#include <map>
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

} // namespace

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
