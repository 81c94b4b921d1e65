/*
 * Reads the text of a level source into a LevelSource, refusing bad input with the file and line
 * at fault. Constant tables of classes, kinds, flag words and clauses drive it: the parser takes a
 * line's first word to the class table for a mask and default layer, then checks its kind through
 * the look lookup, which other code can also call. The parser walks the text once, switching
 * between ordinary lines and the road grid, and appends each object followed by those its clauses
 * add. Rules that span several lines, such as a boat needing a seaport or a plan naming labels,
 * wait until the whole text is read, so lines may refer to later ones.
 */
#include "tools/databuild/LevelSource.h"

#include "tools/databuild/Recipe.h"
#include "tools/databuild/RecordWriter.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace databuild {

namespace {

// Decides both which lines accept a 'node' clause and what IsLevelBuilding answers, so a new
// building class must be added here as well as in the tables.
constexpr uint32_t kBuildings = kBuildMask | kHeliportMask | kSeaportMask | kTunnelBuildMask | kHospitalMask;
// Must agree with the worker row of kClasses: a worker line without a 'layer' clause keeps the
// table's default, and the parser refuses a worker whose layer differs from this.
constexpr int kWorkerLayer = 6;

// One class a line may begin with. The layer is a default that a 'layer' clause on the line can
// replace.
struct ClassRow {
    const char* word;
    uint32_t mask;
    int layer;
    // False makes the parser refuse the class as not built yet, while LevelClasses still lists it.
    bool built;
};

// Searched by word from the top, so words must be unique; LevelClasses returns the rows in this
// order.
const ClassRow kClasses[] = {
    {"worker", kWorkerMask, 6, true},
    {"barrier", kBarrierMask, 4, true},
    {"build", kBuildMask, 5, true},
    {"decor", kDecorMask, 3, true},
    {"item", kItemMask, 4, true},
    {"base", kBaseMask, 5, true},
    {"node", kNodeMask, 3, true},
    {"barrier_dyn", kBarrierDynMask, 4, true},
    {"heliport", kHeliportMask, 5, true},
    {"seaport", kSeaportMask, 5, true},
    {"tunnel_build", kTunnelBuildMask, 5, true},
    {"hospital", kHospitalMask, 5, true},
    // An evacuee waiting hidden at the heliport or the seaport (its kind).
    {"person", kPersonMask, 6, true},
    // The hospital's medics and the injured, the helicopter and the boat with what they fetch,
    // the boat's way points.
    {"medic", kMedicMask, 6, true},
    {"medic_item", kMedicItemMask, 6, true},
    {"helicopter", kHelicopterMask, 8, true},
    {"helicopter_item", kHelicopterItemMask, 4, true},
    {"boat", kBoatMask, 6, true},
    {"boat_item", kBoatItemMask, 4, true},
    {"boat_node", kBoatNodeMask, 3, true},
};

// The mask and the kind together form the key, because one kind word can serve several classes:
// "person" is a medic_item, a helicopter_item and a boat_item, each with its own look.
struct KindRow {
    uint32_t mask;
    const char* kind;
    const char* atlas; // empty: an extended entry
    const char* area;
};

// The kinds of the world's tables (barriers, buildings, items, workers, base, finish) and the
// look each one takes first: the broken look of a building, the standing one of a barrier.
const KindRow kKinds[] = {
    {kWorkerMask, "in_base", "", "worker010_wait270a"},
    {kWorkerMask, "in_barrier", "", "worker010_wait270a"},
    {kWorkerMask, "hidden", "", "worker010_wait270a"},
    {kBarrierMask, "tree00", "bar00", "tree00"},
    {kBarrierMask, "stone00", "bar00", "stone00"},
    {kBarrierMask, "stone_big00", "bar00", "stone_big00"},
    {kBarrierMask, "road00_br", "bar00", "road00_br"},
    {kBarrierMask, "road01_br", "bar00", "road01_br"},
    {kBarrierMask, "new_road00_br", "", "new_road00_br"},
    {kBarrierMask, "new_road01_br", "", "new_road01_br"},
    {kBarrierMask, "bridge_wood00", "bar00", "bridge_wood00_br"},
    {kBarrierMask, "bridge_wood01", "bar00", "bridge_wood01_br"},
    {kBarrierMask, "bridge_auto00", "bar00", "bridge_auto00_br"},
    {kBarrierMask, "bridge_auto01", "bar00", "bridge_auto01_br"},
    {kBuildMask, "house00", "build00", "house00_br"},
    {kBuildMask, "burger00", "build00", "burger00_br"},
    {kBuildMask, "sawmill00", "build00", "sawmill00_br"},
    {kBuildMask, "tower00", "", "tower00_br"},
    {kDecorMask, "finish", "icon00", "finish"},
    {kItemMask, "food", "icon00", "food"},
    {kItemMask, "wood", "icon00", "wood"},
    {kItemMask, "money", "icon00", "money"},
    {kItemMask, "gas", "icon00", "gas"},
    {kItemMask, "dynamite", "icon00", "dynamite"},
    {kItemMask, "picture", "icon00", "diamond0"},
    {kItemMask, "bonus_run", "icon00", "bonus_run"},
    {kItemMask, "bonus_food", "icon00", "bonus_food"},
    {kItemMask, "bonus_wood", "icon00", "bonus_wood"},
    {kItemMask, "bonus_money", "icon00", "bonus_gold"},
    {kItemMask, "bonus_helicopter", "icon00", "bonus_helicopter"},
    {kItemMask, "bonus_boat", "icon00", "bonus_boat"},
    {kBaseMask, "base00", "build00", "base00"},
    {kBarrierDynMask, "avalanche00", "bar01", "avalanche00"},
    {kHeliportMask, "heliport", "heliport", "broken"},
    {kSeaportMask, "seaport", "build00", "seaport00_br"},
    {kTunnelBuildMask, "tunnelbuild00", "", "tunnelbuild00_br"},
    {kHospitalMask, "hospital00", "", "hospital00_br"},
    {kPersonMask, "heliport", "", "man013_m45"},
    {kPersonMask, "seaport", "", "man013_m45"},
    {kMedicMask, "in_base", "", "medic_wait270"},
    {kMedicMask, "in_barrier", "", "medic_wait270"},
    {kMedicItemMask, "worker", "", "worker_idle_270"},
    {kMedicItemMask, "person", "", "man_idle_270"},
    {kHelicopterMask, "helicopter", "helicopter", "base"},
    {kHelicopterItemMask, "fire_tree", "decor00", "fire_tree"},
    {kHelicopterItemMask, "person", "", "man010_idle"},
    {kHelicopterItemMask, "person1", "", "man020_idle"},
    {kBoatMask, "boat", "boat", "base"},
    {kBoatItemMask, "person", "", "man012_idle"},
    {kBoatItemMask, "person1", "", "man022_idle"},
    {kBoatItemMask, "wood", "decor00", "boat_wood"},
    {kBoatItemMask, "fish", "fish00", "idle"},
};

// Each word owns one bit and the parser ORs them together, so "tremble ready" gives 0x1 | 0x4 =
// 0x5, and repeating a word changes nothing.
const std::pair<const char*, uint32_t> kFlagWords[] = {
    {"tremble", 0x1},
    {"meteor", 0x2},
    {"ready", 0x4},
    {"target", 0x8},
};

// The clauses of a compound line: what a feature always needs, written on the line of the object
// that needs it and expanded into lines of their own (LevelSource.h).
struct CompoundRow {
    const char* word;
    uint32_t owners; // the classes whose lines take it
    // Completes the refusal message, as in "'route' belongs to a seaport's line".
    const char* ownersText;
};

// A row here only says who may use the clause; its arguments are read by a branch of its own in
// ParseLevelSource. A word added here without such a branch would end up refused as unexpected.
const CompoundRow kCompounds[] = {
    {"node", kBuildings, "a building's line"},
    {"medics", kHospitalMask, "a hospital's line"},
    {"trapped", kBarrierMask | kBarrierDynMask, "a barrier's line"},
    {"boat", kSeaportMask, "a seaport's line"},
    {"route", kSeaportMask, "a seaport's line"},
    {"helicopter", kHeliportMask, "a heliport's line"},
    {"person", kSeaportMask | kHeliportMask, "a seaport's or a heliport's line"},
};

// Returns a pointer into the constant table, or null for a word that is no clause, such as
// 'layer', 'label' or a flag.
const CompoundRow* FindCompound(const std::string& word) {
    for (const CompoundRow& row : kCompounds)
        if (word == row.word)
            return &row;
    return nullptr;
}

bool IsLabel(const std::string& word) {
    if (word.empty() || word.size() > 64)
        return false;
    // Explicit ASCII ranges keep the result independent of the locale, and taking unsigned char
    // keeps bytes above 127 from turning negative; such bytes are refused.
    return std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Stricter than a label because the word becomes part of file names: no capitals, dots or path
// separators get through.
bool IsBackName(const std::string& word) {
    if (word.empty() || word.size() > 64)
        return false;
    return std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Splits on any run of white space, so the carriage return of a CRLF line vanishes and a blank
// line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// Strips the carriage return too, since getline leaves it on CRLF text and it would make a road
// row 17 characters long.
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

// Writes the three outputs only on a match; for an unknown word they keep the caller's values.
bool FindLevelClass(const std::string& word, uint32_t& mask, int& layer, bool& built) {
    for (const ClassRow& row : kClasses) {
        if (word == row.word) {
            mask = row.mask;
            layer = row.layer;
            built = row.built;
            return true;
        }
    }
    return false;
}

std::vector<LevelClassInfo> LevelClasses() {
    std::vector<LevelClassInfo> out;
    for (const ClassRow& row : kClasses)
        out.push_back({row.word, row.mask, row.built});
    return out;
}

// Node and boat_node have no rows in the table, and scenery that names its own look cannot be
// listed, so none of these appear in the result.
std::vector<std::pair<uint32_t, std::string>> LevelKinds() {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (const KindRow& row : kKinds)
        out.emplace_back(row.mask, row.kind);
    return out;
}

bool IsLevelBuilding(uint32_t mask) {
    return (mask & kBuildings) != 0;
}

// Fills the look only when it finds one. A boat node succeeds with the look untouched, so a caller
// that wants it empty must pass a fresh one.
bool FindLevelLook(uint32_t mask, const std::string& kind, LevelLook& look) {
    // Scenery names its look itself: ";atlas;area", or ";;area" for an extended entry.
    if (mask == kDecorMask && kind.size() > 1 && kind[0] == ';') {
        // The search starts after the leading semicolon. For ";decor00;bush" the second one is at
        // 8, giving atlas "decor00" and area "bush"; for ";;bush" it is at 1, giving an empty
        // atlas. A missing second semicolon or an empty area is refused.
        const size_t split = kind.find(';', 1);
        if (split == std::string::npos || split + 1 >= kind.size())
            return false;
        look.atlas = kind.substr(1, split - 1);
        look.area = kind.substr(split + 1);
        return true;
    }
    // A boat node's kind is its number; it has no look.
    if (mask == kBoatNodeMask)
        return true;
    for (const KindRow& row : kKinds) {
        if (row.mask == mask && kind == row.kind) {
            look.atlas = row.atlas;
            look.area = row.area;
            return true;
        }
    }
    return false;
}

// Stops at the first problem. The result is reset at the start but filled along the way, so after
// a false return it may hold part of the level and should not be used.
bool ParseLevelSource(const std::string& text, const std::string& file, LevelSource& out,
                      std::string& error) {
    out = LevelSource{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns false so that a caller can set the message and leave in one statement. The line is a
    // parameter because the checks after the loop report earlier lines, not the current one.
    auto fail = [&](int at, const std::string& message) {
        error = file + ":" + std::to_string(at) + ": " + message;
        return false;
    };
    bool inRoad = false;
    // Maps each label to the line that defined it, for the duplicate message and for checking the
    // plan at the end.
    std::map<std::string, int> labels;
    // Plan labels wait here with their line numbers, since a plan may come before the objects it
    // names.
    std::vector<std::pair<std::string, int>> planned;
    while (std::getline(lines, line)) {
        ++number;
        if (inRoad) {
            // '#' is road here, so the grid has no comments.
            const std::string row = Trimmed(line);
            // Tested before the row's shape, because "end" would otherwise be refused as a
            // malformed row. A blank line inside the grid gets no such exception and is refused.
            if (row == "end") {
                if (out.road.size() != static_cast<size_t>(kLevelGridRows))
                    return fail(number, "the road needs " + std::to_string(kLevelGridRows) + " rows, not " +
                                            std::to_string(out.road.size()));
                inRoad = false;
                continue;
            }
            if (row.size() != static_cast<size_t>(kLevelGridColumns) ||
                row.find_first_not_of(".#") != std::string::npos)
                return fail(number, "a road row is " + std::to_string(kLevelGridColumns) +
                                        " characters of '.' and '#'");
            // Catches a thirteenth row on its own line, so the grid never grows past 12 while the
            // parser waits for 'end'.
            if (out.road.size() == static_cast<size_t>(kLevelGridRows))
                return fail(number, "the road needs " + std::to_string(kLevelGridRows) + " rows, then 'end'");
            out.road.push_back(row);
            continue;
        }
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "name") {
            // Line numbers start at 1, so 0 means not seen yet. The 'back' and 'road' lines use
            // their numbers the same way, both here and in the checks after the loop.
            if (out.nameLine != 0)
                return fail(number, "a second 'name'");
            if (w.size() != 2 || w[1].size() > 3 || w[1].find_first_not_of("0123456789") != std::string::npos)
                return fail(number, "name needs 1 to 3 digits");
            out.name = w[1];
            out.nameLine = number;
        } else if (key == "back") {
            if (out.backLine != 0)
                return fail(number, "a second 'back'");
            if (w.size() != 2 || !IsBackName(w[1]))
                return fail(number, "back needs a picture name of a-z, 0-9 and _");
            out.back = w[1];
            out.backLine = number;
        } else if (key == "road") {
            if (out.roadLine != 0)
                return fail(number, "a second 'road'");
            if (w.size() != 1)
                return fail(number, "the grid follows on the lines after 'road'");
            out.roadLine = number;
            inRoad = true;
        } else if (key == "plan") {
            if (w.size() < 2)
                return fail(number, "plan needs labels");
            for (size_t i = 1; i < w.size(); ++i) {
                if (!IsLabel(w[i]))
                    return fail(number, "bad label '" + w[i] + "'");
                // Repeats are kept, and further 'plan' lines append, so a label can be planned
                // more than once.
                planned.emplace_back(w[i], number);
            }
        } else {
            LevelObject o;
            bool built = false;
            // Puts the class's mask and default layer straight into the object; a 'layer' clause
            // further along the line may overwrite the layer.
            if (!FindLevelClass(key, o.mask, o.layer, built))
                return fail(number, "unknown class '" + key + "'");
            if (!built)
                return fail(number, "class '" + key + "' not built yet");
            o.cls = key;
            o.line = number;
            size_t at = 1;
            // A node has no kind, so its coordinates start at word 1, as in "node 864 330"; for
            // other classes word 1 is the kind and they start at word 2.
            if (o.mask != kNodeMask) {
                if (w.size() < 2)
                    return fail(number, key + " needs KIND X Y");
                o.kind = w[1];
                LevelLook look;
                // Only the answer matters here: the look is dropped, and the call serves to refuse
                // an unknown kind.
                if (!FindLevelLook(o.mask, o.kind, look))
                    return fail(number, "unknown " + key + " kind '" + o.kind + "'");
                at = 2;
            }
            if (w.size() < at + 2 || !ParseFloat(w[at], o.x) || !ParseFloat(w[at + 1], o.y))
                return fail(number, key + (o.mask == kNodeMask ? " needs X Y" : " needs KIND X Y"));
            // The edges themselves count as on the screen, so x may be 0 or 1024 and y 0 or 768.
            if (o.x < 0 || o.x > kLevelWidth || o.y < 0 || o.y > kLevelHeight)
                return fail(number, "the point lies off the 1024 x 768 screen");
            // What a compound line adds after its object, in the order of its clauses.
            std::vector<LevelObject> added;
            // Reads the pair at 'from' and 'from + 1', checking the word count first so that a
            // clause cut short at the end of the line is refused rather than read past it. The
            // limits match those of the object's own point.
            const auto point = [&](size_t from, float& x, float& y) {
                return from + 1 < w.size() && ParseFloat(w[from], x) && ParseFloat(w[from + 1], y) &&
                       x >= 0 && x <= kLevelWidth && y >= 0 && y <= kLevelHeight;
            };
            // Builds an object as if it had its own line, with the class's default layer and no
            // label or flags. Neither the class nor the kind is checked, so callers must pass a
            // class word from kClasses and a kind the tables know.
            const auto add = [&](const char* cls, const std::string& kind, float x, float y) {
                LevelObject a;
                bool known = false;
                FindLevelClass(cls, a.mask, a.layer, known);
                a.cls = cls;
                a.kind = kind;
                a.x = x;
                a.y = y;
                a.line = number;
                added.push_back(std::move(a));
            };
            std::vector<std::string> clauses;
            // Starts past the object's coordinates. Each branch advances the index over its own
            // arguments and leaves it on the last one, and the loop's increment then moves to the
            // next clause.
            for (at += 2; at < w.size(); ++at) {
                const std::string& word = w[at];
                const CompoundRow* compound = FindCompound(word);
                if (compound != nullptr) {
                    // The owners are a set of masks, so sharing one bit is enough: 'person' is
                    // accepted on both a seaport's and a heliport's line.
                    if ((o.mask & compound->owners) == 0)
                        return fail(number, "'" + word + "' belongs to " + compound->ownersText);
                    if (std::find(clauses.begin(), clauses.end(), word) != clauses.end())
                        return fail(number, "a second '" + word + "'");
                    clauses.push_back(word);
                }
                float x = 0, y = 0;
                if (word == "node" || word == "boat" || word == "helicopter" || word == "person") {
                    if (!point(at + 1, x, y))
                        return fail(number, word + " needs X Y on the screen");
                    if (word == "node")
                        add("node", "", x, y);
                    else if (word == "person")
                        add("person", o.cls, x, y); // a person waits at its port: its kind
                    else
                        add(word.c_str(), word, x, y);
                    at += 2;
                } else if (word == "route") {
                    int n = 0;
                    // Takes pairs until the next two words are not a point on the screen. In
                    // "route 760 620 600 680 person 864 288" it adds nodes "1" and "2", then stops
                    // at 'person', which the outer loop reads as a clause. A leftover number, from
                    // an odd count or a point off the screen, is refused there as unexpected.
                    while (point(at + 1, x, y)) {
                        add("boat_node", std::to_string(++n), x, y);
                        at += 2;
                    }
                    if (n == 0)
                        return fail(number, "route needs way points X Y ...");
                } else if (word == "medics") {
                    unsigned long count = 0;
                    if (at + 1 >= w.size() || !ParseUnsigned(w[at + 1], count) || count < 1 || count > 9)
                        return fail(number, "medics needs a count of 1 to 9");
                    // The medics get the hospital's own point, as the clause gives no coordinates:
                    // "medics 3" adds three identical objects.
                    for (unsigned long i = 0; i < count; ++i)
                        add("medic", "in_base", o.x, o.y);
                    ++at;
                } else if (word == "trapped") {
                    if (at + 1 >= w.size() || (w[at + 1] != "worker" && w[at + 1] != "medic"))
                        return fail(number, "trapped needs worker or medic, then X Y");
                    if (!point(at + 2, x, y))
                        return fail(number, "trapped " + w[at + 1] + " needs X Y on the screen");
                    add(w[at + 1].c_str(), "in_barrier", x, y);
                    at += 3;
                } else if (word == "layer") {
                    unsigned long layer = 0;
                    if (at + 1 >= w.size() || !ParseUnsigned(w[at + 1], layer) || layer < 2 || layer > 9)
                        return fail(number, "layer needs 2 to 9 (the background is layer 2)");
                    // Unlike a label, a layer may be given twice on a line; the last one wins.
                    o.layer = static_cast<int>(layer);
                    ++at;
                } else if (word == "label") {
                    if (at + 1 >= w.size() || !IsLabel(w[at + 1]))
                        return fail(number, "label needs a name of letters, digits and _");
                    if (!o.label.empty())
                        return fail(number, "a second label");
                    o.label = w[++at];
                    // Labels are unique across the whole source. The map keeps the first line that
                    // used one, which the message names.
                    if (const auto [it, fresh] = labels.emplace(o.label, number); !fresh)
                        return fail(number,
                                    "label '" + o.label + "' is used on line " + std::to_string(it->second));
                } else {
                    // Reached only by words that no clause branch took, so a misspelt clause also
                    // ends in the refusal below.
                    const auto flag = std::find_if(std::begin(kFlagWords), std::end(kFlagWords),
                                                   [&](const auto& f) { return word == f.first; });
                    if (flag == std::end(kFlagWords))
                        return fail(number, "unexpected '" + word + "'");
                    o.flags |= flag->second;
                }
            }
            // A worker's kind moves it to layer 6 whatever the file says.
            if (o.mask == kWorkerMask && o.layer != kWorkerLayer)
                return fail(number, "workers stand on layer 6");
            // The line's own object goes in before those its clauses added. Ids follow this order,
            // so changing it would renumber the objects in the level file.
            out.objects.push_back(std::move(o));
            for (LevelObject& a : added)
                out.objects.push_back(std::move(a));
        }
    }
    // With the input used up, the count is the number of the last line, and complaints about
    // something absent point there.
    out.lastLine = number;
    // Checked before the missing lines below: an unclosed grid swallows what follows it, so a
    // missing 'name' could be a mere consequence. Past this point a grid that was begun has its 12
    // rows.
    if (inRoad)
        return fail(number, "the road grid has no 'end'");
    if (out.nameLine == 0)
        return fail(number, "no 'name' line");
    if (out.backLine == 0)
        return fail(number, "no 'back' line");
    if (out.roadLine == 0)
        return fail(number, "no 'road' grid");
    // The boat comes into play at its seaport's node "1", the helicopter at its heliport, and a
    // person either fetches comes ashore as a person waiting at that port.
    const auto has = [&](uint32_t mask, const char* kind) {
        return std::any_of(out.objects.begin(), out.objects.end(), [&](const LevelObject& o) {
            return o.mask == mask && (kind == nullptr || o.kind == kind);
        });
    };
    for (const LevelObject& o : out.objects) {
        if (o.mask == kBoatMask && !has(kSeaportMask, nullptr))
            return fail(o.line, "a boat needs a seaport");
        if (o.mask == kBoatMask && !has(kBoatNodeMask, "1"))
            return fail(o.line, "a boat needs the boat_node \"1\"");
        if (o.mask == kBoatItemMask && !has(kBoatMask, nullptr))
            return fail(o.line, "a boat_item needs a boat to fetch it");
        if (o.mask == kHelicopterItemMask && !has(kHelicopterMask, nullptr))
            return fail(o.line, "a helicopter_item needs a helicopter to fetch it");
        if (o.mask == kMedicItemMask && !has(kMedicMask, nullptr))
            return fail(o.line, "a medic_item needs a medic to cure it");
        // A prefix test, so both "person" and "person1" need someone waiting at the port, while
        // "wood" and "fish" do not.
        if (o.mask == kBoatItemMask && o.kind.rfind("person", 0) == 0 && !has(kPersonMask, "seaport"))
            return fail(o.line, "a person in the water needs a person of kind \"seaport\" to come ashore as");
        if (o.mask == kHelicopterMask && !has(kHeliportMask, nullptr))
            return fail(o.line, "a helicopter needs a heliport");
        if (o.mask == kHelicopterItemMask && o.kind.rfind("person", 0) == 0 && !has(kPersonMask, "heliport"))
            return fail(o.line, "a person on a roof needs a person of kind \"heliport\" to land as");
    }
    // Copies the labels into the plan in the order written, once each is known to exist; a failure
    // names the plan's line.
    for (const auto& [label, at] : planned) {
        if (labels.find(label) == labels.end())
            return fail(at, "no object has the label '" + label + "'");
        out.plan.push_back(label);
    }
    return true;
}

} // namespace databuild
