#pragma once
// Level sources (content/level/levelNNN.level): a text of our own from which the builder makes
// the level file data/level/levelNNN.lvl (NNN is the play order: the game loads the level files
// by name) and the level's background texture/back/back<name>_t.jpg and _b.jpg.
//
// Lines (UTF-8; '#' starts a comment outside the road grid; blank lines are ignored):
//   name 039          the level name stored in the file (1 to 3 digits); it keys the rule row
//   back grass00      the picture content/level/back/grass00.svg (1024 x 768, opaque) under the
//                     road; the builder paints the road of the grid into it
//   road              the road grid follows: exactly 12 rows of 16 characters, '.' no road,
//   ..####..........  '#' road; row 0 is the top of the screen, column 0 the left edge; a cell
//   ...               is 64 x 64 design units; tiles (0 straight, 1 bend, 2 tee, 3 crossing)
//   end               and their angles are chosen from the neighbours
//   CLASS KIND X Y [layer N] [tremble|meteor|ready|target ...] [label NAME]
//   node X Y [layer N] [label NAME]     a work place
//   plan NAME ...     labels in the order a scripted player clicks them (lines append)
//
// Compound lines: clauses after an object's line add what its feature always needs, as if each
// stood on a line of its own after it (same line number, default layers, no labels; the line's
// label, layer and flags stay with its own object), in the order the clauses are written:
//   node X Y                     a building's work place (build, heliport, seaport, tunnel_build,
//                                hospital)
//   medics N                     a hospital's N medics of kind "in_base" (1 to 9)
//   trapped worker|medic X Y     a barrier's (or barrier_dyn's) trapped worker or medic, kind
//                                "in_barrier"
//   boat X Y                     a seaport's boat
//   route X1 Y1 [X2 Y2 ...]      a seaport's boat_node "1", "2", ... in that order
//   helicopter X Y               a heliport's helicopter
//   person X Y                   the person of the port's kind ("seaport" or "heliport")
// A clause on a line of another class, or twice on one line, is refused. So
//   seaport seaport 864 288 label port node 864 330 boat 700 600 route 760 620 600 680 person 864 288
// is the seaport, its node, the boat, two way points and the person who comes ashore.
//
// Coordinates are design units as the player sees them: x from the left edge, y from the TOP
// edge, so a label's (x, y) is where a player clicks in a 1024 x 768 window; cell (c, r) has
// the centre (64c + 32, 64r + 32). The level file stores y from the bottom (768 - y).
//
// Classes (type mask, default layer): base (0x40, 5), decor (0x10, 3), item (0x20, 4), worker
// (0x2, 6: the only layer a worker keeps), barrier (0x4, 4), barrier_dyn (0x100, 4), build
// (0x8, 5), seaport (0x20000, 5), heliport (0x800, 5), tunnel_build (0x200000, 5), hospital
// (0x1000000, 5), node (0x80, 3), person (0x2000, 6: an evacuee, kind "heliport" or
// "seaport", where it waits), helicopter (0x400, 8: kind "helicopter"), helicopter_item (0x1000,
// 4: "fire_tree", "person", "person1"), boat (0x10000, 6: kind "boat"), boat_item (0x40000, 4: "person",
// "person1", "wood", "fish"), boat_node (0x80000, 3: its kind is its number, "1", "2", ...; no
// art, like node), medic (0x800000, 6: kind "in_base", written at the first hospital, or
// "in_barrier"), medic_item (0x2000000, 6: an injured "worker" or "person"). Layers 2 to 9 (the
// background is the first object of layer 2).
// Kinds that the world's tables do not know are refused.
//
// Ids follow the file: the road 1, the background 2, then the object lines in order; the next
// object id is one more than the last. Records are written layer by layer (0 to 9), each layer
// in that order, as the level scene saves them.
//
// Refused, with "file:line: message": an unknown class or kind, a class not built yet, a bad
// number or a point off the screen, a layer outside 2..9 (a worker's other than 6), a grid that
// is not 12 x 16 of '.' and '#', a repeated or missing name, back or road, a label used twice,
// a plan label no object has, a boat without a seaport or without the boat_node "1", a person
// boat_item without a person of kind "seaport", a helicopter without a heliport, a person
// helicopter_item without a person of kind "heliport", a boat_item without a boat, a
// helicopter_item without a helicopter, a medic_item without a medic. The compile (LevelFile.h) refuses what
// needs the art and the road: a kind without art, a building with no work place within half its bounds'
// diagonal, no base, no finish ("decor finish"), two of either, and a finish or a planned object
// that no road reaches from the base's nearest cell once every barrier is gone (a planned
// boat_item or helicopter_item is not checked; its seaport or heliport is); a medic or medic item in a
// level without a hospital, and a planned medic item that no road reaches from the first
// hospital once every barrier is gone.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace databuild {

inline constexpr int kLevelGridRows = 12;
inline constexpr int kLevelGridColumns = 16;
inline constexpr float kLevelCell = 64.0f;
inline constexpr float kLevelHeight = 768.0f;
inline constexpr float kLevelWidth = 1024.0f;

struct LevelObject {
    std::string cls, kind, label;
    float x = 0, y = 0; // as written in the source (top-left origin)
    int layer = 0;
    uint32_t flags = 0; // editor flags: 0x1 tremble, 0x2 meteor, 0x4 ready, 0x8 target
    int line = 0;
    uint32_t mask = 0; // the class's type mask
};

struct LevelSource {
    std::string name, back;
    std::vector<std::string> road; // 12 strings of 16 chars
    std::vector<LevelObject> objects;
    std::vector<std::string> plan;
    int nameLine = 0, backLine = 0, roadLine = 0, lastLine = 0;
};

// false with "file:line: message" in error.
bool ParseLevelSource(const std::string& text, const std::string& file, LevelSource& out, std::string& error);

// The type mask and default layer of a class word; false for a word that is no class (built or
// not).
bool FindLevelClass(const std::string& word, uint32_t& mask, int& layer, bool& built);

// Where a class and kind take their look from: an area of an atlas, or (atlas empty) an
// extended entry of an animation recipe. False for a kind the world does not know.
struct LevelLook {
    std::string atlas, area;
};
bool FindLevelLook(uint32_t mask, const std::string& kind, LevelLook& look);

// Every class word (with its type mask and whether the program makes it yet) and every
// (type mask, kind) the compiler takes, in table order; for the checks against the world.
struct LevelClassInfo {
    std::string word;
    uint32_t mask = 0;
    bool built = false;
};
std::vector<LevelClassInfo> LevelClasses();
std::vector<std::pair<uint32_t, std::string>> LevelKinds();

// True for the classes that take work places (buildings and their subclasses).
bool IsLevelBuilding(uint32_t mask);

} // namespace databuild
