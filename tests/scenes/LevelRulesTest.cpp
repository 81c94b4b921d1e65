/*
 * Checks the table of level rules against a second copy of it, written here as text. The text is
 * split row by row, each row is looked up by its level name, and the rule found is compared column
 * by column and goal by goal. A final count makes the match hold in both directions, so a change
 * to a rule has to be made in the table and in the text alike. Two further tests try names that
 * must find nothing and read a few rows directly as typed values, without the text.
 */
#include "scenes/LevelRules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Gives UTF-8 so that the table's UTF-16 names can be compared with, and joined to, the plain
// strings read from the fixture.
std::string N(const char16_t* s) {
    return cString(s).ToUtf8();
}

// The rules as the game designer wrote them, one row a line, kept apart from the code's table:
// level wood/food/money/gas time music weather lesson disaster goal... with each goal as
// key:kind:mask:required:goalkind.
const char* const kFixture = R"(
000 60/30/30/0 420 music1 - train0::cTakeFood - Worker_3:in_barrier:0x2:3:2 Burger00_2:burger00:0x8:2:1 House00_2:house00:0x8:2:1
001 0/50/20/0 330 music0 1 - - TaskFire_4:fire_tree:0x1000:4:4 Picture_2:picture:0x20:2:3
002 0/50/20/0 360 music2 4 - - Person_4:heliport:0x2000:4:2 Picture_3:picture:0x20:3:3
003 0/40/30/0 480 music1 2 - meteor_shower Worker_2:in_barrier:0x2:2:2 Picture_3:picture:0x20:3:3
004 0/50/30/0 390 music2 2 train4::cPicture - House00_3:house00:0x8:3:1 Picture_2:picture:0x20:2:3
005 0/60/150/0 255 music1 2 - - Picture_24:picture:0x20:24:3
006 30/200/100/0 240 music2 2 - - House00_2:house00:0x8:2:1 Picture_4:picture:0x20:4:3
007 20/130/90/0 360 music1 - - - Tower00_1:tower00:0x8:1:1 Person_3:heliport:0x2000:3:2
008 0/100/20/50 375 music2 - train6::cSavePeople - Worker_2:in_barrier:0x2:2:2 Person_5:heliport:0x2000:5:2
009 0/20/100/0 255 music2 2 train1::cHospital - House00_2:house00:0x8:2:1 CurePerson_5:person:0x2000000:5:2
010 20/30/30/0 300 music2 4 - - CurePerson_2:person:0x2000000:2:2 CureWorker_2:worker:0x2000000:2:2
011 0/30/30/0 322.5 music1 - - - House00_3:house00:0x8:3:1 CurePerson_8:person:0x2000000:8:2
012 0/50/30/0 270 music1 2 - - CurePerson_3:person:0x2000000:3:2 Picture_2:picture:0x20:2:3
013 30/50/250/0 360 music0 1 - - CurePerson_5:person:0x2000000:5:2
014 70/130/30/240 360 music1 1 - - SeaPerson_5:seaport:0x2000:5:2 Picture_5:picture:0x20:5:3
015 0/50/0/200 345 music2 - train5::cBuildSeaport - Picture_5:picture:0x20:5:3
016 30/30/30/80 300 music0 - train2::cFire - House00_3:house00:0x8:3:1 TaskFire_6:fire_tree:0x1000:6:4 Worker_2:in_barrier:0x2:2:2
017 0/30/0/0 315 music1 1 - - House00_3:house00:0x8:3:1
018 40/40/40/0 202.5 music0 - - - Picture_4:picture:0x20:4:3 CurePerson_2:person:0x2000000:2:2
019 20/40/30/0 405 music0 2 - earthquake CurePerson_4:person:0x2000000:4:2 Picture_3:picture:0x20:3:3
020 0/30/0/0 390 music2 1 - earthquake Picture_4:picture:0x20:4:3
021 0/50/30/0 450 music1 - - earthquake Picture_3:picture:0x20:3:3 TaskFire_5:fire_tree:0x1000:5:4 House00_2:house00:0x8:2:1
022 0/30/0/0 435 music0 4 - meteor_shower TaskFire_9:fire_tree:0x1000:9:4 Picture_2:picture:0x20:2:3
023 0/30/0/0 337.5 music2 4 - meteor_shower House00_3:house00:0x8:3:1 CurePerson_7:person:0x2000000:7:2
024 10/30/0/0 285 music0 - - armed_only Worker_3:in_barrier:0x2:3:2 Tunnelbuild00_1:tunnelbuild00:0x200000:1:1
025 0/40/0/0 502.5 music2 - - - Tunnelbuild00_1:tunnelbuild00:0x200000:1:1 Picture_3:picture:0x20:3:3
026 0/60/40/0 405 music1 4 - earthquake Picture_3:picture:0x20:3:3
027 80/20/0/0 345 music1 1 train3::cTunnelBuild - Worker_3:in_barrier:0x2:3:2 Tunnelbuild00_1:tunnelbuild00:0x200000:1:1
028 0/30/0/0 345 music1 - - - CureWorker_1:worker:0x2000000:1:2 CurePerson_1:person:0x2000000:1:2 Tunnelbuild00_1:tunnelbuild00:0x200000:1:1
029 0/30/30/0 315 music2 1 - - House00_3:house00:0x8:3:1 CurePerson_5:person:0x2000000:5:2
030 0/30/900/40 210 music0 4 - meteor_shower Picture_12:picture:0x20:12:3
031 0/50/30/30 435 music2 1 - - TaskFire_3:fire_tree:0x1000:3:4 Person_3:heliport:0x2000:3:2 CurePerson_3:person:0x2000000:3:2
032 0/30/30/0 322.5 music1 2 - meteor_shower Picture_20:picture:0x20:20:3
033 0/30/0/0 450 music1 1 - meteor_shower Picture_7:picture:0x20:7:3
034 30/50/0/30 292.5 music0 - - - Tower00_4:tower00:0x8:4:1 Picture_1:picture:0x20:1:3
035 30/30/0/30 270 music0 1 - - Tower00_3:tower00:0x8:3:1 Picture_3:picture:0x20:3:3
036 30/30/0/0 375 music2 2 - meteor_shower Tunnelbuild00_1:tunnelbuild00:0x200000:1:1 Picture_2:picture:0x20:2:3
037 30/50/0/0 270 music0 1 - - Picture_2:picture:0x20:2:3
038 30/30/0/0 210 music1 2 - - Worker_2:in_barrier:0x2:2:2 Picture_5:picture:0x20:5:3
039 0/40/0/40 330 music2 - - - Picture_5:picture:0x20:5:3
040 0/900/100/0 345 music2 4 - - CurePerson_12:person:0x2000000:12:2
041 0/30/30/0 360 music0 1 - - Tunnelbuild00_1:tunnelbuild00:0x200000:1:1
042 0/30/30/0 330 music1 - - - Tower00_4:tower00:0x8:4:1 Picture_2:picture:0x20:2:3 TaskFire_3:fire_tree:0x1000:3:4
043 40/40/40/40 382.5 music1 - - earthquake CurePerson_4:person:0x2000000:4:2 TaskFire_4:fire_tree:0x1000:4:4
900 50/100/100/0 360 music0 - - - CureWorker_1:worker:0x2000000:1:2 CurePerson_4:person:0x2000000:4:2 Picture_3:picture:0x20:3:3
901 30/30/30/0 285 music0 1 - - CurePerson_3:person:0x2000000:3:2 CureWorker_1:worker:0x2000000:1:2
902 30/20/20/0 345 music0 4 - - House00_3:house00:0x8:3:1 Picture_3:picture:0x20:3:3
903 0/100/120/0 225 music2 - - - Picture_3:picture:0x20:3:3
904 50/50/0/0 255 music0 2 - - Picture_3:picture:0x20:3:3
905 40/40/40/0 225 music2 1 - - Picture_3:picture:0x20:3:3
)";

// Maps each disaster to the word the fixture uses for it, with "-" for none. There is no default
// case, so a compiler can warn when an enumerator is added without a word here.
const char* DisasterName(eLevelDisaster d) {
    switch (d) {
        case eLevelDisaster::None:
            return "-";
        case eLevelDisaster::Earthquake:
            return "earthquake";
        case eLevelDisaster::MeteorShower:
            return "meteor_shower";
        case eLevelDisaster::ArmedOnly:
            return "armed_only";
    }
    // Reached only by a value outside the cases above; "?" appears in no fixture row, so the
    // comparison fails instead of passing unnoticed.
    return "?";
}

} // namespace

TEST(LevelRules, EveryRowMatchesTheDesignersTable) {
    std::istringstream in(kFixture);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        // The raw string starts with a line break, so the first line read is empty and must not
        // count as a row.
        if (line.empty())
            continue;
        ++rows;
        std::istringstream cols(line);
        std::string name, stock, time, music, weather, lesson, disaster;
        // Columns are split at white space, which is why an absent value is written "-": leaving
        // it out would shift every later column by one.
        cols >> name >> stock >> time >> music >> weather >> lesson >> disaster;
        SCOPED_TRACE(name);
        const LevelRules* r = FindLevelRules(cString::FromUtf8(name));
        // Ends the whole test at the first name not found, because r is dereferenced from here on;
        // later rows then go unchecked.
        ASSERT_NE(r, nullptr);
        // Stock is compared as text, so the fixture must spell it just as std::to_string does:
        // level "008" has to give "0/100/20/50".
        const std::string have = std::to_string(r->stock[0]) + "/" + std::to_string(r->stock[1]) + "/" +
                                 std::to_string(r->stock[2]) + "/" + std::to_string(r->stock[3]);
        EXPECT_EQ(have, stock);
        EXPECT_FLOAT_EQ(r->timeLimit, std::stof(time));
        EXPECT_EQ(N(r->music), music);
        // "-" stands for -1 in the table, here and for the lesson below.
        EXPECT_EQ(r->weather, weather == "-" ? -1 : std::stoi(weather));
        // Takes the single digit after the five letters of "train": "train4::cPicture" gives 4. A
        // lesson number of two digits would be cut to its first.
        EXPECT_EQ(r->firstLesson, lesson == "-" ? -1 : lesson[5] - '0');
        EXPECT_EQ(DisasterName(r->disaster), disaster);
        std::string goal;
        int g = 0;
        while (cols >> goal) {
            // Stops before a goal past goalCount is read, when the fixture lists more goals than
            // the table. The opposite case, too few in the fixture, is caught by the count after
            // the loop.
            ASSERT_LT(g, r->goalCount);
            const LevelRuleGoal& rg = r->goals[g];
            char mask[16];
            // %X prints capitals and no leading zeros, so the fixture's masks must be written that
            // way, as in 0x2000000.
            std::snprintf(mask, sizeof mask, "0x%X", rg.typeMask);
            // Builds the goal back into the fixture's form, so one comparison covers all five
            // fields; the goal of "030" becomes "Picture_12:picture:0x20:12:3".
            EXPECT_EQ(N(rg.textKey) + ":" + N(rg.kindName) + ":" + mask + ":" + std::to_string(rg.required) +
                          ":" + std::to_string(rg.goalKind),
                      goal);
            ++g;
        }
        EXPECT_EQ(g, r->goalCount);
    }
    int count = 0;
    LevelRulesTable(count);
    // The loop only looks up names the fixture has, so a row present in the table alone would show
    // up only here.
    EXPECT_EQ(count, rows);
}

TEST(LevelRules, NamesMatchWholeAndExactly) {
    EXPECT_NE(FindLevelRules(cString(u"030")), nullptr);
    // Near misses: empty, a digit short, a digit too many, a leading space, and the numbers just
    // outside the two runs 000 to 043 and 900 to 905. A lookup that parsed the name as a number
    // would wrongly accept "30".
    for (const char16_t* name : {u"", u"30", u"0300", u" 030", u"044", u"899", u"906", u"abc"}) {
        EXPECT_EQ(FindLevelRules(cString(name)), nullptr) << N(name);
    }
}

TEST(LevelRules, MeteorLevelThirty) {
    const LevelRules* r = FindLevelRules(cString(u"030"));
    ASSERT_NE(r, nullptr);
    // The order is wood, food, money, gas, as in the fixture's second column.
    EXPECT_EQ(r->stock, (ResourceVector{{0, 30, 900, 40}}));
    EXPECT_EQ(r->goalCount, 1);
    EXPECT_EQ(N(r->goals[0].textKey), "Picture_12");
    EXPECT_EQ(r->goals[0].required, 12);
    EXPECT_FLOAT_EQ(r->timeLimit, 210.0f);
    EXPECT_EQ(r->weather, 4);
    EXPECT_TRUE(r->ArmsDisaster());
    // Storms, and a trigger armed with nothing to set it off.
    EXPECT_EQ(FindLevelRules(cString(u"019"))->weather, 2);
    EXPECT_EQ(FindLevelRules(cString(u"036"))->weather, 2);
    // ArmsDisaster holds for this row as well as for the meteor row above, so it does not depend
    // on a shower being set.
    EXPECT_TRUE(FindLevelRules(cString(u"024"))->ArmsDisaster());
    EXPECT_EQ(FindLevelRules(cString(u"024"))->disaster, eLevelDisaster::ArmedOnly);
}
