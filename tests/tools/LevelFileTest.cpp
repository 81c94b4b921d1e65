// Level sources compiled into level files: the bytes of a small level against a fixture typed by
// hand, the refusals with their file and line, the road tiles chosen from the neighbours, and
// the background with its road painted in and cut into the two halves.

#include "tools/databuild/LevelFile.h"
#include "tools/databuild/LevelSource.h"

#include "tests/tools/DataReaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using databuild::LevelArt;

// Little-endian bytes typed by hand.
struct Bytes {
    std::string b;
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& F32(float f) {
        uint32_t v = 0;
        std::memcpy(&v, &f, sizeof v);
        return U32(v);
    }
    Bytes& Str(const char* ascii) {
        const size_t n = std::strlen(ascii);
        b.push_back(static_cast<char>(n));
        b.push_back('\0');
        for (size_t i = 0; i < n; ++i) {
            b.push_back(ascii[i]);
            b.push_back('\0');
        }
        return *this;
    }
    Bytes& Common(uint32_t id, float x, float y, uint32_t layer, const char* kind, uint32_t flags = 0) {
        U32(id).F32(x).F32(y).F32(0);
        b.push_back('\0');
        return U32(layer).Str(kind).U32(flags);
    }
};

LevelArt Art() {
    LevelArt art;
    art.looks["build00/base00"] = {128, 112};
    art.looks["build00/house00_br"] = {128, 112};
    art.looks["icon00/finish"] = {40, 40};
    art.looks["icon00/wood"] = {40, 40};
    art.looks["bar00/tree00"] = {96, 64};
    art.looks["/worker010_wait270a"] = {};
    art.looks["/tower00_br"] = {};
    art.looks["/man013_m45"] = {};
    art.looks["/hospital00_br"] = {128, 96};
    art.looks["/medic_wait270"] = {};
    art.looks["/worker_idle_270"] = {};
    art.looks["/man_idle_270"] = {};
    art.looks["build00/seaport00_br"] = {128, 112};
    art.looks["boat/base"] = {64, 40};
    art.looks["decor00/boat_wood"] = {30, 30};
    art.looks["/man012_idle"] = {};
    art.looks["heliport/broken"] = {96, 96};
    art.looks["helicopter/base"] = {96, 96};
    art.looks["decor00/fire_tree"] = {48, 64};
    art.looks["/man010_idle"] = {};
    art.looks["/man020_idle"] = {};
    return art;
}

// A road of four cells along row 1 (y 96 from the top), then up at column 3 to row 0, and a
// lone cell in the bottom-right corner that nothing joins.
const char* const kGrid = "road\n"
                          "...#............\n"
                          "####............\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "...............#\n"
                          "end\n";

std::string Level(const std::string& objects) {
    return std::string("name 7\nback grass00\n") + kGrid + objects;
}

const char* const kMinimal = "base base00 32 96 label home\n"
                             "decor finish 224 32\n";

bool Compile(const std::string& text, std::string& bytes, std::string& error) {
    databuild::LevelSource source;
    return databuild::ParseLevelSource(text, "x.level", source, error) &&
           databuild::CompileLevel(source, Art(), "x.level", bytes, error);
}

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalvesPi = 4.712389f;

} // namespace

TEST(LevelFile, SmallLevelIsByteExact) {
    const std::string text = Level(std::string(kMinimal) + "worker in_base 500 500\n"
                                                           "barrier tree00 160 96 tremble target label t\n"
                                                           "build house00 96 200 ready\n"
                                                           "node 96 140 layer 7\n"
                                                           "item wood 224 60 layer 9\n"
                                                           "plan t home\n");
    std::string bytes, error;
    ASSERT_TRUE(Compile(text, bytes, error)) << error;
    Bytes want;
    want.U32(2).Str("7").U32(10);
    // Layer 0, the road: cells row by row from the top; y counts from the bottom (768 - y).
    want.U32(0x1).U32(6);
    want.U32(0).F32(224).F32(736).F32(0);       // (3, 0): an end below nothing but (3, 1)
    want.U32(0).F32(32).F32(672).F32(kHalfPi);  // (0, 1): an east-west end
    want.U32(0).F32(96).F32(672).F32(kHalfPi);  // (1, 1)
    want.U32(0).F32(160).F32(672).F32(kHalfPi); // (2, 1)
    want.U32(1).F32(224).F32(672).F32(kHalfPi); // (3, 1): north and west, the bend turned once
    want.U32(0).F32(992).F32(32).F32(0);        // (15, 11): a lone cell
    want.U32(0);                                // the road's layer
    want.U32(0x4000).Common(2, 512, 384, 2, "back7");
    want.U32(0x10).Common(4, 224, 736, 3, "finish");
    want.U32(0x4).Common(6, 160, 672, 4, "tree00", 0x9);
    want.U32(0x40).Common(3, 32, 672, 5, "base00");
    want.U32(0x8).Common(7, 96, 568, 5, "house00", 0x4);
    // The worker that waits at the base stands where the compile puts it.
    want.U32(0x2).Common(5, 32, 672, 6, "in_base");
    want.U32(0x80).Common(8, 96, 628, 7, "");
    want.U32(0x20).Common(9, 224, 708, 9, "wood");
    EXPECT_EQ(bytes, want.b);

    databuild::LevelSource source;
    ASSERT_TRUE(databuild::ParseLevelSource(text, "x.level", source, error));
    EXPECT_EQ(source.plan, (std::vector<std::string>{"t", "home"}));
    ASSERT_EQ(source.objects.size(), 7u);
    EXPECT_EQ(source.objects[3].label, "t");
    EXPECT_EQ(source.objects[3].y, 96.0f); // as written: from the top
    EXPECT_EQ(source.objects[3].line, 20);
}

TEST(LevelFile, RefusalsNameFileAndLine) {
    const std::string grid16 = "................\n";
    std::string shortGrid = "name 1\nback b\nroad\n";
    for (int i = 0; i < 11; ++i)
        shortGrid += grid16;
    shortGrid += "end\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {Level(std::string(kMinimal) + "tower 1 2 3\n"), "x.level:19: unknown class 'tower'"},
        {Level(std::string(kMinimal) + "helicopter heli 1 2\n"),
         "x.level:19: unknown helicopter kind 'heli'"},
        {Level(std::string(kMinimal) + "barrier rock00 1 2\n"), "x.level:19: unknown barrier kind 'rock00'"},
        {Level(std::string(kMinimal) + "person hospital 1 2\n"),
         "x.level:19: unknown person kind 'hospital'"},
        {Level(std::string(kMinimal) + "item wood 1 y\n"), "x.level:19: item needs KIND X Y"},
        {Level(std::string(kMinimal) + "item wood 1 800\n"),
         "x.level:19: the point lies off the 1024 x 768 screen"},
        {Level(std::string(kMinimal) + "item wood 1 2 layer 1\n"), "x.level:19: layer needs 2 to 9"},
        {Level(std::string(kMinimal) + "worker in_base 1 2 layer 5\n"),
         "x.level:19: workers stand on layer 6"},
        {Level(std::string(kMinimal) + "item wood 1 2 shiny\n"), "x.level:19: unexpected 'shiny'"},
        {Level(std::string(kMinimal) + "item wood 1 2 label home\n"),
         "x.level:19: label 'home' is used on line 17"},
        {Level(std::string(kMinimal) + "plan home away\n"), "x.level:19: no object has the label 'away'"},
        {Level(std::string(kMinimal) + "name 2\n"), "x.level:19: a second 'name'"},
        {"name 0123\n", "x.level:1: name needs 1 to 3 digits"},
        {"back ../x\n", "x.level:1: back needs a picture name"},
        {shortGrid, "x.level:15: the road needs 12 rows, not 11"},
        {"road\n..#.\n", "x.level:2: a road row is 16 characters of '.' and '#'"},
        {"name 1\nback b\n", "x.level:2: no 'road' grid"},
        // What the compile refuses.
        {Level("decor finish 224 32\n"), "x.level:17: no base"},
        {Level("base base00 32 96\n"), "x.level:17: no finish (decor finish)"},
        {Level(std::string(kMinimal) + "base base00 40 96\n"),
         "x.level:19: a second base (the first on line 17)"},
        {Level(std::string(kMinimal) + "barrier stone00 1 2\n"), "x.level:19: no art for barrier 'stone00'"},
        {Level(std::string(kMinimal) + "build house00 96 200\nnode 96 286\n"),
         "x.level:19: build 'house00' has no work place (node) within 85.0 of it"},
        {Level(std::string(kMinimal) + "build tower00 96 200\nnode 96 200\n"),
         "x.level:19: the look of build 'tower00' has no size"},
        {Level("base base00 32 96\ndecor finish 990 740\n"),
         "x.level:18: no road reaches the finish from the base, even with every barrier gone"},
        {Level(std::string(kMinimal) + "item wood 990 740 label far\nplan far\n"),
         "x.level:19: no road reaches 'far' from the base"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(Compile(c.text, bytes, error)) << c.error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

// "plan auto": the labelled objects a click orders, in line order, become the candidates (the
// base, workers and nodes do not), and the compile checks their roads as a plan's.
TEST(LevelFile, PlanAutoTakesTheLabelledObjectsAClickOrders) {
    const std::string objects = "barrier tree00 160 96 label t\n"
                                "node 96 140 label n\n"
                                "build house00 96 200 label h node 96 140\n"
                                "worker in_base 500 500 label w\n"
                                "item wood 224 60 label pack\n";
    databuild::LevelSource source;
    std::string error;
    ASSERT_TRUE(databuild::ParseLevelSource(Level(std::string(kMinimal) + objects + "plan auto\n"), "x.level",
                                            source, error))
        << error;
    EXPECT_TRUE(source.planAuto);
    EXPECT_EQ(source.plan, (std::vector<std::string>{"t", "h", "pack"}));
    databuild::LevelSource written;
    ASSERT_TRUE(
        databuild::ParseLevelSource(Level(std::string(kMinimal) + "item wood 224 60 label pack\nplan pack\n"),
                                    "x.level", written, error));
    EXPECT_FALSE(written.planAuto);

    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {Level(std::string(kMinimal) + "plan auto home\n"),
         "x.level:19: 'plan auto' stands alone on its line"},
        {Level(std::string(kMinimal) + "plan auto\nplan auto\n"), "x.level:20: a second 'plan auto'"},
        {Level(std::string(kMinimal) + "plan home\nplan auto\n"),
         "x.level:20: 'plan auto' after a written plan (line 19)"},
        {Level(std::string(kMinimal) + "plan auto\nplan home\n"),
         "x.level:20: a written plan after 'plan auto' (line 19)"},
        {Level(std::string(kMinimal) + "plan auto\n"),
         "x.level:19: 'plan auto' finds no labelled object to click"},
        // The candidates are checked as planned objects: a road must reach each.
        {Level(std::string(kMinimal) + "item wood 990 740 label far\nplan auto\n"),
         "x.level:19: no road reaches 'far' from the base"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_FALSE(Compile(c.text, bytes, error)) << c.error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

TEST(LevelFile, BoatsNeedTheirSeaportNodeOneAndAPersonAshore) {
    // A seaport by the road's lone far cell with its work place; the boat's way points.
    const std::string port = "seaport seaport 990 700\nnode 990 740\n";
    const std::string ways = "boat_node 1 500 500\nboat_node 2 700 600\n";
    const struct {
        std::string text;
        std::string error; // empty: built
    } cases[] = {
        {"boat boat 600 600\n" + ways, "x.level:19: a boat needs a seaport"},
        {port + "boat_node 2 500 500\nboat boat 600 600\n", "x.level:22: a boat needs the boat_node \"1\""},
        {port + ways + "boat boat 600 600\nboat_item person 800 500\n",
         "x.level:24: a person in the water needs a person of kind \"seaport\""},
        {port + ways + "boat boat 600 600\nboat_item fish 800 500\n",
         "x.level:24: no art for boat_item 'fish' (atlas fish00, 'idle')"},
        // A planned item in the water needs no road; a planned seaport does.
        {port + ways +
             "boat boat 600 600\nperson seaport 990 700\nboat_item person 800 500 label p\nplan p\n",
         ""},
        {"seaport seaport 990 700 label s\nnode 990 740\nplan s\n", "x.level:19: no road reaches 's'"},
        // Kinds of way points are numbers of any form; none needs art.
        {port + "boat_node 1 500 500\nboat_node 7x 1 1\nboat boat 600 600\nboat_item wood 800 500\n", ""},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        const bool built = Compile(Level(std::string(kMinimal) + c.text), bytes, error);
        EXPECT_EQ(built, c.error.empty()) << c.text << error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

TEST(LevelFile, HelicoptersNeedTheirHeliportAndAPersonToLandAs) {
    // A heliport by the road's lone far cell with its work place.
    const std::string port = "heliport heliport 990 700\nnode 990 740\n";
    const struct {
        std::string text;
        std::string error; // empty: built
    } cases[] = {
        {"helicopter helicopter 600 600\n", "x.level:19: a helicopter needs a heliport"},
        {port + "helicopter helicopter 600 600\nhelicopter_item person1 800 500\n",
         "x.level:22: a person on a roof needs a person of kind \"heliport\""},
        {port + "helicopter_item fire_tree2 800 500\n",
         "x.level:21: unknown helicopter_item kind 'fire_tree2'"},
        // Planned items on roofs or in the woods need no road; a planned heliport does.
        {port +
             "helicopter helicopter 600 600\nperson heliport 990 700\n"
             "helicopter_item person 800 500 label p\nhelicopter_item fire_tree 700 200 label f\nplan p f\n",
         ""},
        {"heliport heliport 990 700 label h\nnode 990 740\nplan h\n", "x.level:19: no road reaches 'h'"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        const bool built = Compile(Level(std::string(kMinimal) + c.text), bytes, error);
        EXPECT_EQ(built, c.error.empty()) << c.text << error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
    // Both classes take their layers: the helicopter 8, its items 4.
    std::string bytes, error;
    ASSERT_TRUE(Compile(Level(std::string(kMinimal) + port +
                              "helicopter helicopter 600 600\nhelicopter_item fire_tree 700 200\n"),
                        bytes, error))
        << error;
    Bytes heli, tree;
    heli.U32(0x400).Common(7, 600, 168, 8, "helicopter");
    tree.U32(0x1000).Common(8, 700, 568, 4, "fire_tree");
    EXPECT_NE(bytes.find(heli.b), std::string::npos);
    EXPECT_NE(bytes.find(tree.b), std::string::npos);
}

TEST(LevelFile, PersonsWaitOnTheUnitLayerAtTheirPort) {
    std::string bytes, error;
    ASSERT_TRUE(
        Compile(Level(std::string(kMinimal) + "person heliport 300 200\nperson seaport 400 300 layer 7\n"),
                bytes, error))
        << error;
    Bytes heliport, seaport;
    heliport.U32(0x2000).Common(5, 300, 568, 6, "heliport");
    seaport.U32(0x2000).Common(6, 400, 468, 7, "seaport");
    EXPECT_NE(bytes.find(heliport.b), std::string::npos);
    EXPECT_NE(bytes.find(seaport.b), std::string::npos);
}

TEST(LevelFile, MedicsNeedAHospitalAndTheirPlannedPatientsARoadFromIt) {
    // The hospital by the road's first cell, the lone cell far in the corner.
    const std::string hospital = "hospital hospital00 96 160\nnode 96 96\nmedic in_base 1 2\n";
    const struct {
        std::string objects;
        std::string error; // empty: accepted
    } cases[] = {
        {"medic in_base 1 2\n", "x.level:19: medic 'in_base' needs a hospital"},
        {"medic_item person 100 96\n", "x.level:19: a medic_item needs a medic to cure it"},
        {"medic_item person 100 96\nmedic in_barrier 1 2\n",
         "x.level:19: medic_item 'person' needs a hospital"},
        {"medic_item nurse 100 96\n", "x.level:19: unknown medic_item kind 'nurse'"},
        {hospital + "medic_item worker 990 740 label far\nplan far\n",
         "x.level:22: no road reaches 'far' from the hospital, even with every barrier gone"},
        {hospital + "medic_item worker 990 740\n", ""}, // nobody plans to cure it
        {hospital + "medic in_barrier 160 96\nmedic_item worker 224 96 label near\nplan near\n", ""},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        const bool done = Compile(Level(std::string(kMinimal) + c.objects), bytes, error);
        EXPECT_EQ(done, c.error.empty()) << c.objects << error;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

TEST(LevelFile, MedicAtHomeIsWrittenAtTheHospital) {
    std::string bytes, error;
    ASSERT_TRUE(Compile(Level(std::string(kMinimal) + "hospital hospital00 96 160\nnode 96 96\n"
                                                      "medic in_base 500 500\nmedic in_barrier 160 96\n"),
                        bytes, error))
        << error;
    Bytes home, trapped;
    home.U32(0x800000).Common(7, 96, 608, 6, "in_base");
    trapped.U32(0x800000).Common(8, 160, 672, 6, "in_barrier");
    EXPECT_NE(bytes.find(home.b), std::string::npos);
    EXPECT_NE(bytes.find(trapped.b), std::string::npos);
}

TEST(LevelFile, ReachabilityIgnoresBarriersAndWorkPlacesCountAtTheRadius) {
    std::string bytes, error;
    // A tree on the only road to the finish: refused by the game until cleared, never here.
    EXPECT_TRUE(Compile(Level(std::string(kMinimal) + "barrier tree00 160 96\n"), bytes, error)) << error;
    // 128 x 112: the radius is 85.04, so a work place 85 units away is reached.
    EXPECT_TRUE(Compile(Level(std::string(kMinimal) + "build house00 96 200\nnode 181 200\n"), bytes, error))
        << error;
}

TEST(LevelFile, RoadTileFromNeighbours) {
    const struct {
        bool n, e, s, w;
        int tile;
        float angle;
    } cases[] = {
        {false, false, false, false, 0, 0},
        {true, false, true, false, 0, 0},
        {false, true, false, true, 0, kHalfPi},
        {false, true, false, false, 0, kHalfPi},
        {false, false, true, false, 0, 0},
        {true, true, false, false, 1, 0},
        {true, false, false, true, 1, kHalfPi},
        {false, false, true, true, 1, kPi},
        {false, true, true, false, 1, kThreeHalvesPi},
        {true, true, true, false, 2, 0},
        {true, true, false, true, 2, kHalfPi},
        {true, false, true, true, 2, kPi},
        {false, true, true, true, 2, kThreeHalvesPi},
        {true, true, true, true, 3, 0},
    };
    for (const auto& c : cases) {
        const databuild::RoadTile t = databuild::ChooseRoadTile(c.n, c.e, c.s, c.w);
        EXPECT_EQ(t.tile, c.tile) << c.n << c.e << c.s << c.w;
        EXPECT_EQ(t.angle, c.angle) << c.n << c.e << c.s << c.w;
    }
}

TEST(LevelFile, BackgroundHasTheRoadUnderItsCellsAndSplitsInTwo) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
                            "<rect width=\"1024\" height=\"768\" fill=\"#00ff00\"/></svg>";
    std::vector<std::string> road(12, std::string(16, '.'));
    road[2][3] = '#';
    road[2][4] = '#';
    road[10][8] = '#';
    databuild::cRaster picture;
    std::string error;
    ASSERT_TRUE(databuild::PaintLevelBack(svg, "p.svg", road, picture, error)) << error;
    auto isGrass = [&](int x, int y) {
        const uint8_t* p = picture.Pixel(x, y);
        return p[0] == 0 && p[1] == 255 && p[2] == 0;
    };
    // Cell (3, 2) has its centre at (224, 160) from the top; the road joins it to (4, 2).
    EXPECT_FALSE(isGrass(224, 160));
    EXPECT_FALSE(isGrass(256, 160));
    EXPECT_FALSE(isGrass(544, 672)); // the lone cell (8, 10)
    EXPECT_TRUE(isGrass(224, 224));  // the cell below has no road
    EXPECT_TRUE(isGrass(600, 600));
    // The road is a path with edges: darker at its rim than in its middle.
    const uint8_t* rim = picture.Pixel(256, 160 - 20);
    const uint8_t* middle = picture.Pixel(256, 160 - 12);
    EXPECT_LT(rim[0] + rim[1] + rim[2], middle[0] + middle[1] + middle[2]);

    const std::string clear =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\"></svg>";
    EXPECT_FALSE(databuild::PaintLevelBack(clear, "c.svg", road, picture, error));
    EXPECT_NE(error.find("c.svg: the picture must be opaque"), std::string::npos) << error;
    const std::string small = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"384\"></svg>";
    EXPECT_FALSE(databuild::PaintLevelBack(small, "s.svg", road, picture, error));
    EXPECT_NE(error.find("1024 x 768"), std::string::npos) << error;
}

TEST(LevelFile, BuildWritesTheLevelAndBothHalves) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("qm_level_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "level" / "back");
    {
        std::ofstream(root / "level" / "level004.level") << Level(kMinimal);
        // Grass above (the top half), water below (the bottom strip).
        std::ofstream(root / "level" / "back" / "grass00.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
               "<rect width=\"1024\" height=\"512\" fill=\"#00ff00\"/>"
               "<rect y=\"512\" width=\"1024\" height=\"256\" fill=\"#0000ff\"/></svg>";
        std::ofstream(root / "level" / "wrong.level") << Level(kMinimal);
    }
    databuild::LevelOutputs made;
    std::string error;
    ASSERT_TRUE(databuild::BuildLevel(root, "level/level004.level", Art(), made, error)) << error;
    ASSERT_EQ(made.files.size(), 3u);
    EXPECT_EQ(made.files.count("level/level004.lvl"), 1u);
    for (const char* half : {"texture/back/back7_t.jpg", "texture/back/back7_b.jpg"}) {
        ASSERT_EQ(made.files.count(half), 1u) << half;
        std::ofstream(root / "half.jpg", std::ios::binary) << made.files[half];
        datatest::PngImage image;
        std::string why;
        ASSERT_TRUE(datatest::ReadJpeg(root / "half.jpg", image, why)) << why;
        const bool top = std::string(half).find("_t") != std::string::npos;
        EXPECT_EQ(image.width, 1024);
        EXPECT_EQ(image.height, top ? 512 : 256);
        const uint8_t* p = image.Pixel(900, top ? 500 : 10);
        EXPECT_GT(top ? p[1] : p[2], 200) << half;
    }
    EXPECT_FALSE(databuild::BuildLevel(root, "level/wrong.level", Art(), made, error));
    EXPECT_NE(error.find("named levelNNN.level"), std::string::npos) << error;
    // A background the content does not hold, named at its line.
    std::ofstream(root / "level" / "level005.level") << "name 7\nback snow09\n" << kGrid << kMinimal;
    EXPECT_FALSE(databuild::BuildLevel(root, "level/level005.level", Art(), made, error));
    EXPECT_NE(error.find("level005.level:2: cannot read the picture"), std::string::npos) << error;
    std::filesystem::remove_all(root);
}

// The grid of kGrid: row 1 (y 64..128) is road from x 0 to 256, column 3 (x 192..256) up to
// row 0. The base at (32, 96), the finish at (224, 32). The tree's 96 x 64 is seen whole (the
// table's frames have no visible part of their own), the icons' 40 x 40 cut to 24 x 24.
std::string Laid(const std::string& objects) {
    databuild::LevelSource source;
    std::string error;
    EXPECT_TRUE(databuild::ParseLevelSource(Level(objects), "x.level", source, error)) << error;
    LevelArt art = Art();
    art.looks["icon00/wood"] = {40, 40, 8, 8, 32, 32};
    art.looks["icon00/finish"] = {40, 40, 8, 8, 32, 32};
    art.looks["build00/house00"] = {128, 112, 0, 0, 128, 112};
    art.looks["build00/house00_br"] = {128, 112, 16, 60, 112, 112}; // rubble low in the frame
    error.clear();
    const bool laidOut = databuild::CheckLevelLayout(source, art, "x.level", error);
    EXPECT_EQ(laidOut, error.empty()) << error;
    return error;
}

TEST(LevelFile, LayoutGivesEveryThingARoomOfItsOwn) {
    const std::string base = "base base00 32 96 label home\ndecor finish 224 32\n";
    const struct {
        const char* objects;
        const char* problem; // empty: laid out well
    } cases[] = {
        // Icons 24 wide seen: 12 apart they overlap by 12, a little; 11 apart by 13.
        {"item wood 120 96\nitem wood 132 96\n", ""},
        {"item wood 120 96\nitem wood 131 96\n",
         "x.level:20: item 'wood' overlaps item 'wood' on line 19 by 13 x 24"},
        // Side by side on one row, or one above the other, they do not overlap both ways.
        {"item wood 120 96\nitem wood 120 110\n", ""},
        // The base's 128 x 112 reaches x 96: an icon seen from 89 stands over it by 7, from 90
        // by 6, a little.
        {"item wood 101 96\n",
         "x.level:19: item 'wood' stands over the plot of base 'base00' (home) on line 17 by 7 x 24"},
        {"item wood 102 96\n", ""},
        // A building's plot is the finished house, not its low rubble.
        {"build house00 160 200 node 160 140\nitem wood 160 140\n",
         "x.level:20: item 'wood' stands over the plot of build 'house00' on line 19 by 24 x 8"},
        // Two barriers on neighbouring cells may touch; on one cell they may not.
        {"barrier tree00 160 96\nbarrier tree00 224 96\n", ""},
        {"barrier tree00 150 96\nbarrier tree00 170 96\n",
         "x.level:20: barrier 'tree00' overlaps barrier 'tree00' on line 19 by 76 x 64"},
        // A meteor may fall on a building, or where an item lay.
        {"build house00 160 200 node 160 140\nbarrier tree00 160 200 meteor\n", ""},
        {"item wood 160 96\nbarrier tree00 160 96 meteor\n", ""},
        {"item wood 160 96\nbarrier tree00 160 96\n",
         "x.level:20: barrier 'tree00' overlaps item 'wood' on line 19 by 24 x 24"},
        // An item is where its worker stops: within a quarter cell of the road.
        {"item wood 160 144\n", ""},
        {"item wood 160 145\n", "x.level:19: item 'wood' lies 17 off the road"},
        // A building's whole frame within half a cell of it.
        {"build house00 160 216 node 160 140\n", ""},
        {"build house00 160 217 node 160 140\n", "x.level:19: build 'house00' lies 33 off the road"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Laid(base + c.objects), c.problem) << c.objects;
    // Every problem is named, one a line.
    EXPECT_EQ(Laid(base + "item wood 160 145\nitem wood 600 600\n"),
              "x.level:19: item 'wood' lies 17 off the road\nx.level:20: item 'wood' lies 360 off the road");
}

TEST(LevelFile, LayoutOfOurLevelsIsCheckedAndTheFixturesAreNot) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("qm_layout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "level" / "back");
    std::ofstream(root / "level" / "level004.level") << Level(std::string(kMinimal) + "item wood 600 600\n");
    std::ofstream(root / "level" / "back" / "grass00.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
           "<rect width=\"1024\" height=\"768\" fill=\"#00ff00\"/></svg>";
    databuild::LevelOutputs made;
    std::string error;
    EXPECT_FALSE(databuild::BuildLevel(root, "level/level004.level", Art(), made, error));
    EXPECT_NE(error.find("level004.level:19: item 'wood' lies"), std::string::npos) << error;
    EXPECT_TRUE(databuild::BuildLevel(root, root / "level", "level004.level", Art(), made, error)) << error;
    std::filesystem::remove_all(root);
}

TEST(LevelFile, ArtOfTheContentGivesTheLooksTheirFrameSizes) {
    LevelArt art;
    std::string error;
    ASSERT_TRUE(databuild::ReadLevelArt(std::filesystem::path(QM_CONTENT_DIR) / "texture", art, error))
        << error;
    const struct {
        const char* look;
        int w, h;
    } cases[] = {
        {"build00/house00_br", 128, 112}, // one frame
        {"icon00/diamond0", 40, 40},      // the first of four frames
        {"/worker020_run45", 0, 0},       // a heading of "directions", not measured
        {"/man013_m45", 0, 0},            // the people's looks: units, not measured either
        {"/man014_m315", 0, 0},
        {"/man024_w270", 0, 0},
        {"/man021_alert", 0, 0},
    };
    for (const auto& c : cases) {
        const auto it = art.looks.find(c.look);
        ASSERT_NE(it, art.looks.end()) << c.look;
        EXPECT_EQ(it->second.w, c.w) << c.look;
        EXPECT_EQ(it->second.h, c.h) << c.look;
    }
    // A building drawn as an extended entry is measured from its packed first frame, which is
    // cut to its visible pixels: no larger than the recipe's frame.
    for (const char* look : {"/tower00_br", "/hospital00_br", "/tunnelbuild00_br"}) {
        const auto it = art.looks.find(look);
        ASSERT_NE(it, art.looks.end()) << look;
        EXPECT_GT(it->second.w, 0) << look;
        EXPECT_LE(it->second.w, 128) << look;
        EXPECT_GT(it->second.h, 0) << look;
        EXPECT_LE(it->second.h, 144) << look;
    }
}

TEST(LevelFile, CompoundLinesReadAsTheLinesTheyStandFor) {
    // Each compound line against the same level written out line by line: the same bytes, so the
    // same ids, layers and kinds, and the label stays on the line's own object.
    const struct {
        std::string compound;
        std::string longhand;
    } cases[] = {
        {"build house00 96 200 ready label h node 96 140\n",
         "build house00 96 200 ready label h\nnode 96 140\n"},
        {"hospital hospital00 96 160 node 96 96 medics 2\n",
         "hospital hospital00 96 160\nnode 96 96\nmedic in_base 96 160\nmedic in_base 96 160\n"},
        {"barrier tree00 160 96 tremble trapped worker 224 100 label t\n",
         "barrier tree00 160 96 tremble label t\nworker in_barrier 224 100\n"},
        {"hospital hospital00 96 160 node 96 96\nbarrier tree00 160 96 trapped medic 224 100\n",
         "hospital hospital00 96 160\nnode 96 96\nbarrier tree00 160 96\nmedic in_barrier 224 100\n"},
        {"seaport seaport 990 700 node 990 740 boat 600 600 route 500 500 700 600 person 990 700\n"
         "boat_item person 800 500\n",
         "seaport seaport 990 700\nnode 990 740\nboat boat 600 600\nboat_node 1 500 500\n"
         "boat_node 2 700 600\nperson seaport 990 700\nboat_item person 800 500\n"},
        {"heliport heliport 990 700 person 990 690 node 990 740 helicopter 600 600 label hp\n"
         "helicopter_item person1 800 500\n",
         "heliport heliport 990 700 label hp\nperson heliport 990 690\nnode 990 740\n"
         "helicopter helicopter 600 600\nhelicopter_item person1 800 500\n"},
    };
    for (const auto& c : cases) {
        std::string compound, longhand, error;
        ASSERT_TRUE(Compile(Level(std::string(kMinimal) + c.compound), compound, error)) << error;
        ASSERT_TRUE(Compile(Level(std::string(kMinimal) + c.longhand), longhand, error)) << error;
        EXPECT_EQ(compound, longhand) << c.compound;
    }

    // The clauses' refusals, each on the compound line.
    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {"item wood 96 200 node 96 140\n", "x.level:19: 'node' belongs to a building's line"},
        {"build house00 96 200 medics 2\n", "x.level:19: 'medics' belongs to a hospital's line"},
        {"build house00 96 200 trapped worker 1 2\n", "x.level:19: 'trapped' belongs to a barrier's line"},
        {"heliport heliport 990 700 boat 1 2\n", "x.level:19: 'boat' belongs to a seaport's line"},
        {"build house00 96 200 person 1 2\n", "x.level:19: 'person' belongs to a seaport's or a heliport's"},
        {"build house00 96 200 node 96 140 node 96 150\n", "x.level:19: a second 'node'"},
        {"build house00 96 200 node 96\n", "x.level:19: node needs X Y on the screen"},
        {"build house00 96 200 node 96 900\n", "x.level:19: node needs X Y on the screen"},
        {"hospital hospital00 96 160 medics 0\n", "x.level:19: medics needs a count of 1 to 9"},
        {"hospital hospital00 96 160 medics\n", "x.level:19: medics needs a count of 1 to 9"},
        {"barrier tree00 160 96 trapped nurse 1 2\n", "x.level:19: trapped needs worker or medic"},
        {"barrier tree00 160 96 trapped worker 1\n", "x.level:19: trapped worker needs X Y on the screen"},
        {"seaport seaport 990 700 route label s\n", "x.level:19: route needs way points"},
        // What a longhand line refuses, the expansion refuses too: a boat's route needs its "1".
        {"seaport seaport 990 700 node 990 740 boat 600 600\n",
         "x.level:19: a boat needs the boat_node \"1\""},
        // Vehicle items and the injured need what fetches or cures them.
        {"seaport seaport 990 700 node 990 740 route 1 1\nboat_item wood 1 2\n",
         "x.level:20: a boat_item needs a boat to fetch it"},
        {"heliport heliport 990 700 node 990 740\nhelicopter_item fire_tree 1 2\n",
         "x.level:20: a helicopter_item needs a helicopter to fetch it"},
        {"barrier tree00 160 96 trapped medic 224 100\n", "x.level:19: medic 'in_barrier' needs a hospital"},
    };
    for (const auto& c : refused) {
        std::string bytes, error;
        EXPECT_FALSE(Compile(Level(std::string(kMinimal) + c.text), bytes, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}
