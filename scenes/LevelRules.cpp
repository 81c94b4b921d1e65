/*
 * Holds the per-level settings as one constant table and gives two ways to read it: a search by
 * level name and a view of the whole array with its length. Both hand out pointers into the table
 * itself, so nothing is allocated, the caller frees nothing, and a pointer stays valid while the
 * program runs. The two functions share no state that changes, so they may be called in either
 * order and repeatedly. A row writes out only the goals it uses, and its goalCount must be kept
 * equal to that number by hand, at most kMaxGoals.
 */
#include "scenes/LevelRules.h"

namespace {

// clang-format off
const LevelRules kRules[] = {
    {u"000", {60, 30, 30, 0}, 420.0f, u"music1", -1, 0, eLevelDisaster::None, 3, {{u"Worker_3", u"in_barrier", 0x2, 3, 2}, {u"Burger00_2", u"burger00", 0x8, 2, 1}, {u"House00_2", u"house00", 0x8, 2, 1}}},
    {u"001", {0, 50, 20, 0}, 330.0f, u"music0", 1, -1, eLevelDisaster::None, 2, {{u"TaskFire_4", u"fire_tree", 0x1000, 4, 4}, {u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"002", {0, 50, 20, 0}, 360.0f, u"music2", 4, -1, eLevelDisaster::None, 2, {{u"Person_4", u"heliport", 0x2000, 4, 2}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"003", {0, 40, 30, 0}, 480.0f, u"music1", 2, -1, eLevelDisaster::MeteorShower, 2, {{u"Worker_2", u"in_barrier", 0x2, 2, 2}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"004", {0, 50, 30, 0}, 390.0f, u"music2", 2, 4, eLevelDisaster::None, 2, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"005", {0, 60, 150, 0}, 255.0f, u"music1", 2, -1, eLevelDisaster::None, 1, {{u"Picture_24", u"picture", 0x20, 24, 3}}},
    {u"006", {30, 200, 100, 0}, 240.0f, u"music2", 2, -1, eLevelDisaster::None, 2, {{u"House00_2", u"house00", 0x8, 2, 1}, {u"Picture_4", u"picture", 0x20, 4, 3}}},
    {u"007", {20, 130, 90, 0}, 360.0f, u"music1", -1, -1, eLevelDisaster::None, 2, {{u"Tower00_1", u"tower00", 0x8, 1, 1}, {u"Person_3", u"heliport", 0x2000, 3, 2}}},
    {u"008", {0, 100, 20, 50}, 375.0f, u"music2", -1, 6, eLevelDisaster::None, 2, {{u"Worker_2", u"in_barrier", 0x2, 2, 2}, {u"Person_5", u"heliport", 0x2000, 5, 2}}},
    {u"009", {0, 20, 100, 0}, 255.0f, u"music2", 2, 1, eLevelDisaster::None, 2, {{u"House00_2", u"house00", 0x8, 2, 1}, {u"CurePerson_5", u"person", 0x2000000, 5, 2}}},
    {u"010", {20, 30, 30, 0}, 300.0f, u"music2", 4, -1, eLevelDisaster::None, 2, {{u"CurePerson_2", u"person", 0x2000000, 2, 2}, {u"CureWorker_2", u"worker", 0x2000000, 2, 2}}},
    {u"011", {0, 30, 30, 0}, 322.5f, u"music1", -1, -1, eLevelDisaster::None, 2, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"CurePerson_8", u"person", 0x2000000, 8, 2}}},
    {u"012", {0, 50, 30, 0}, 270.0f, u"music1", 2, -1, eLevelDisaster::None, 2, {{u"CurePerson_3", u"person", 0x2000000, 3, 2}, {u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"013", {30, 50, 250, 0}, 360.0f, u"music0", 1, -1, eLevelDisaster::None, 1, {{u"CurePerson_5", u"person", 0x2000000, 5, 2}}},
    {u"014", {70, 130, 30, 240}, 360.0f, u"music1", 1, -1, eLevelDisaster::None, 2, {{u"SeaPerson_5", u"seaport", 0x2000, 5, 2}, {u"Picture_5", u"picture", 0x20, 5, 3}}},
    {u"015", {0, 50, 0, 200}, 345.0f, u"music2", -1, 5, eLevelDisaster::None, 1, {{u"Picture_5", u"picture", 0x20, 5, 3}}},
    {u"016", {30, 30, 30, 80}, 300.0f, u"music0", -1, 2, eLevelDisaster::None, 3, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"TaskFire_6", u"fire_tree", 0x1000, 6, 4}, {u"Worker_2", u"in_barrier", 0x2, 2, 2}}},
    {u"017", {0, 30, 0, 0}, 315.0f, u"music1", 1, -1, eLevelDisaster::None, 1, {{u"House00_3", u"house00", 0x8, 3, 1}}},
    {u"018", {40, 40, 40, 0}, 202.5f, u"music0", -1, -1, eLevelDisaster::None, 2, {{u"Picture_4", u"picture", 0x20, 4, 3}, {u"CurePerson_2", u"person", 0x2000000, 2, 2}}},
    {u"019", {20, 40, 30, 0}, 405.0f, u"music0", 2, -1, eLevelDisaster::Earthquake, 2, {{u"CurePerson_4", u"person", 0x2000000, 4, 2}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"020", {0, 30, 0, 0}, 390.0f, u"music2", 1, -1, eLevelDisaster::Earthquake, 1, {{u"Picture_4", u"picture", 0x20, 4, 3}}},
    {u"021", {0, 50, 30, 0}, 450.0f, u"music1", -1, -1, eLevelDisaster::Earthquake, 3, {{u"Picture_3", u"picture", 0x20, 3, 3}, {u"TaskFire_5", u"fire_tree", 0x1000, 5, 4}, {u"House00_2", u"house00", 0x8, 2, 1}}},
    {u"022", {0, 30, 0, 0}, 435.0f, u"music0", 4, -1, eLevelDisaster::MeteorShower, 2, {{u"TaskFire_9", u"fire_tree", 0x1000, 9, 4}, {u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"023", {0, 30, 0, 0}, 337.5f, u"music2", 4, -1, eLevelDisaster::MeteorShower, 2, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"CurePerson_7", u"person", 0x2000000, 7, 2}}},
    {u"024", {10, 30, 0, 0}, 285.0f, u"music0", -1, -1, eLevelDisaster::ArmedOnly, 2, {{u"Worker_3", u"in_barrier", 0x2, 3, 2}, {u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}}},
    {u"025", {0, 40, 0, 0}, 502.5f, u"music2", -1, -1, eLevelDisaster::None, 2, {{u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"026", {0, 60, 40, 0}, 405.0f, u"music1", 4, -1, eLevelDisaster::Earthquake, 1, {{u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"027", {80, 20, 0, 0}, 345.0f, u"music1", 1, 3, eLevelDisaster::None, 2, {{u"Worker_3", u"in_barrier", 0x2, 3, 2}, {u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}}},
    {u"028", {0, 30, 0, 0}, 345.0f, u"music1", -1, -1, eLevelDisaster::None, 3, {{u"CureWorker_1", u"worker", 0x2000000, 1, 2}, {u"CurePerson_1", u"person", 0x2000000, 1, 2}, {u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}}},
    {u"029", {0, 30, 30, 0}, 315.0f, u"music2", 1, -1, eLevelDisaster::None, 2, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"CurePerson_5", u"person", 0x2000000, 5, 2}}},
    {u"030", {0, 30, 900, 40}, 210.0f, u"music0", 4, -1, eLevelDisaster::MeteorShower, 1, {{u"Picture_12", u"picture", 0x20, 12, 3}}},
    {u"031", {0, 50, 30, 30}, 435.0f, u"music2", 1, -1, eLevelDisaster::None, 3, {{u"TaskFire_3", u"fire_tree", 0x1000, 3, 4}, {u"Person_3", u"heliport", 0x2000, 3, 2}, {u"CurePerson_3", u"person", 0x2000000, 3, 2}}},
    {u"032", {0, 30, 30, 0}, 322.5f, u"music1", 2, -1, eLevelDisaster::MeteorShower, 1, {{u"Picture_20", u"picture", 0x20, 20, 3}}},
    {u"033", {0, 30, 0, 0}, 450.0f, u"music1", 1, -1, eLevelDisaster::MeteorShower, 1, {{u"Picture_7", u"picture", 0x20, 7, 3}}},
    {u"034", {30, 50, 0, 30}, 292.5f, u"music0", -1, -1, eLevelDisaster::None, 2, {{u"Tower00_4", u"tower00", 0x8, 4, 1}, {u"Picture_1", u"picture", 0x20, 1, 3}}},
    {u"035", {30, 30, 0, 30}, 270.0f, u"music0", 1, -1, eLevelDisaster::None, 2, {{u"Tower00_3", u"tower00", 0x8, 3, 1}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"036", {30, 30, 0, 0}, 375.0f, u"music2", 2, -1, eLevelDisaster::MeteorShower, 2, {{u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}, {u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"037", {30, 50, 0, 0}, 270.0f, u"music0", 1, -1, eLevelDisaster::None, 1, {{u"Picture_2", u"picture", 0x20, 2, 3}}},
    {u"038", {30, 30, 0, 0}, 210.0f, u"music1", 2, -1, eLevelDisaster::None, 2, {{u"Worker_2", u"in_barrier", 0x2, 2, 2}, {u"Picture_5", u"picture", 0x20, 5, 3}}},
    {u"039", {0, 40, 0, 40}, 330.0f, u"music2", -1, -1, eLevelDisaster::None, 1, {{u"Picture_5", u"picture", 0x20, 5, 3}}},
    {u"040", {0, 900, 100, 0}, 345.0f, u"music2", 4, -1, eLevelDisaster::None, 1, {{u"CurePerson_12", u"person", 0x2000000, 12, 2}}},
    {u"041", {0, 30, 30, 0}, 360.0f, u"music0", 1, -1, eLevelDisaster::None, 1, {{u"Tunnelbuild00_1", u"tunnelbuild00", 0x200000, 1, 1}}},
    {u"042", {0, 30, 30, 0}, 330.0f, u"music1", -1, -1, eLevelDisaster::None, 3, {{u"Tower00_4", u"tower00", 0x8, 4, 1}, {u"Picture_2", u"picture", 0x20, 2, 3}, {u"TaskFire_3", u"fire_tree", 0x1000, 3, 4}}},
    {u"043", {40, 40, 40, 40}, 382.5f, u"music1", -1, -1, eLevelDisaster::Earthquake, 2, {{u"CurePerson_4", u"person", 0x2000000, 4, 2}, {u"TaskFire_4", u"fire_tree", 0x1000, 4, 4}}},
    {u"900", {50, 100, 100, 0}, 360.0f, u"music0", -1, -1, eLevelDisaster::None, 3, {{u"CureWorker_1", u"worker", 0x2000000, 1, 2}, {u"CurePerson_4", u"person", 0x2000000, 4, 2}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"901", {30, 30, 30, 0}, 285.0f, u"music0", 1, -1, eLevelDisaster::None, 2, {{u"CurePerson_3", u"person", 0x2000000, 3, 2}, {u"CureWorker_1", u"worker", 0x2000000, 1, 2}}},
    {u"902", {30, 20, 20, 0}, 345.0f, u"music0", 4, -1, eLevelDisaster::None, 2, {{u"House00_3", u"house00", 0x8, 3, 1}, {u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"903", {0, 100, 120, 0}, 225.0f, u"music2", -1, -1, eLevelDisaster::None, 1, {{u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"904", {50, 50, 0, 0}, 255.0f, u"music0", 2, -1, eLevelDisaster::None, 1, {{u"Picture_3", u"picture", 0x20, 3, 3}}},
    {u"905", {40, 40, 40, 0}, 225.0f, u"music2", 1, -1, eLevelDisaster::None, 1, {{u"Picture_3", u"picture", 0x20, 3, 3}}},
};
// clang-format on

constexpr int kRuleCount = static_cast<int>(sizeof(kRules) / sizeof(kRules[0]));

} // namespace

// Walks the table from the top and answers with the address of the matching row. With 50 short
// rows a plain scan is enough, and the rows need no sorting for it. Level names are unique in the
// table; if a name were entered twice, the upper row would win and the lower one would never be
// found here. A caller reads goals only up to goalCount: row "017" has one goal, so goals[1] and
// goals[2] are zero-filled and their textKey and kindName are null.
const LevelRules* FindLevelRules(const cString& name) {
    // The loop variable has to stay a reference. A copy would live only for one pass, and the
    // address returned below would then point at a dead local instead of at the table.
    for (const LevelRules& row : kRules) {
        // The name is compared as text, not as a number, so the leading zeros count: "007" finds
        // the row with the 360 second limit, while "7" and "07" find nothing. Names need not
        // follow the row position either, since "900" comes directly after "043".
        if (name == row.level) {
            // In the row found, -1 and not 0 means that a lesson or weather is absent. Row "000"
            // has firstLesson 0, which is a real lesson (train0), and weather -1, so a test for
            // zero would wrongly drop its lesson.
            return &row;
        }
    }
    // Reached for an empty name or one that is not in the table. There is no default row to fall
    // back on, so a caller must check for null before reading any field.
    return nullptr;
}

// Gives the rows by position for a caller that wants to visit them one after another. Valid
// indexes run from 0 to count - 1, and an index is not a level number: index 43 is "043", but
// index 44 is "900" and index 49, the last, is "905". To get the row of a known level, use
// FindLevelRules instead.
const LevelRules* LevelRulesTable(int& count) {
    // The length comes from the size of the array divided by the size of one row, so adding or
    // removing a row changes it without a second edit. Whatever the caller had in count is
    // overwritten, so it needs no starting value.
    count = kRuleCount;
    // The array turns into a pointer to its first row here and loses its length, which is why the
    // count has to travel separately.
    return kRules;
}
