/*
 * Holds the fixed tables of palette entries for the three editor scenes and copies them into a
 * scene's palette list. CategoriesOf picks the table of a scene, FindCategory searches it by name,
 * and the two fill functions clear the palette and append through AddPaletteItem, so the order
 * within a table is the order of the list. The tables are function-local statics built by their
 * first caller, which keeps the references and pointers handed out valid while the program runs. A
 * ";atlas;sprite" kind stays in one piece in the table and is split only when its entry is added
 * to the list.
 */
#include "scenes/editor/EditorCategories.h"

#include "scenes/BaseWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "world/Object.h"

#include "engine/base/String.h"

#include <cstdio>

namespace {

// EditorTip tells commands and categories from objects by this same zero, so the value cannot be
// changed here alone.
constexpr uint32_t kCategory = 0;

// A ";atlas;sprite" kind draws from that atlas; ";;sprite" from the decor's own.
PaletteEntry Decor(const char16_t* kind) {
    // Atlas and sprite stay empty because the last field, fromKind, makes AddEntry read both out
    // of the kind.
    return PaletteEntry{u"", u"", OBJ_DECOR, kind, true};
}

// Without a sprite the picture has the name of the kind: "house00" with kBuildings draws house00
// from build00. The name itself must not be null, since a string is built from it.
PaletteEntry Kind(uint32_t mask, const char16_t* name, const char16_t* sprite = nullptr,
                  const char16_t* atlas = u"") {
    return PaletteEntry{atlas, sprite ? sprite : name, mask, name, false};
}

// The atlases our level objects draw from (an entry without one looks among the extended
// sprites, where our art keeps only the map's and the garden's).
constexpr const char16_t* kBarriers = u"bar00";
constexpr const char16_t* kBuildings = u"build00";
constexpr const char16_t* kIcons = u"icon00";

// Shared by the level and the map. Each copies the vector into its own category, so what one of
// them appends later does not show up in the other.
const std::vector<PaletteEntry>& Water() {
    static const std::vector<PaletteEntry> water{Decor(u";underwater;base"), Decor(u";caustic;base"),
                                                 Decor(u";river00;base"), Decor(u";river01;base0"),
                                                 Decor(u";river01;base1")};
    return water;
}

// Entries first to last: the name is the prefix and the number in the format, the sprite the
// sprite prefix (the prefix without one) and the same number.
std::vector<PaletteEntry> Numbered(uint32_t mask, const char16_t* prefix, int first, int last,
                                   const char16_t* spritePrefix, const char* format) {
    std::vector<PaletteEntry> out;
    // Both ends are included. With an empty prefix, the sprite prefix "road" and "%i", i = 3 gives
    // the name "3" and the sprite "road3"; with "achieve030_" and "%03i", i = 7 gives "007" and
    // "achieve030_007".
    for (int i = first; i <= last; ++i) {
        // Room for seven characters and the terminator; the longest number asked for in this file
        // has three digits. A longer one would be cut off by snprintf, not overflow.
        char digits[8];
        std::snprintf(digits, sizeof digits, format, i);
        std::u16string name(prefix), sprite(spritePrefix ? spritePrefix : prefix);
        // The number is formatted in narrow characters and widened one by one, which is exact
        // because digits are ASCII.
        for (const char* c = digits; *c; ++c) {
            name.push_back(static_cast<char16_t>(*c));
            sprite.push_back(static_cast<char16_t>(*c));
        }
        // A decor takes its picture from its name, so the sprite built above, and with it any
        // spritePrefix, has no effect for OBJ_DECOR. Among the others, roads alone draw from the
        // "editor" atlas.
        if (mask == OBJ_DECOR)
            out.push_back(Decor(name.c_str()));
        else
            out.push_back(PaletteEntry{mask == OBJ_ROAD ? u"editor" : u"", sprite, mask, name, false});
    }
    return out;
}

const std::vector<PaletteCategory>& LevelCategories() {
    static const std::vector<PaletteCategory> categories = [] {
        std::vector<PaletteCategory> c;
        // The zero masks make these four commands, not objects to place; each shows the "editor"
        // sprite that has the command's own name.
        c.push_back({u"level",
                     {Kind(0, u"level_add", nullptr, u"editor"), Kind(0, u"level_del", nullptr, u"editor"),
                      Kind(0, u"level_up", nullptr, u"editor"), Kind(0, u"level_down", nullptr, u"editor")}});
        c.push_back({u"road", Numbered(OBJ_ROAD, u"", 0, 8, u"road", "%i")});
        // A category may mix masks, as the medic items here do. The kinds road00_br, road15_br and
        // road30_br share one picture, so only the name tells which of them was chosen.
        c.push_back(
            {u"barrier",
             {Kind(OBJ_BARRIER, u"tree00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"stone00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"stone_big00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_wood00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_wood01", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_auto00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_auto01", nullptr, kBarriers),
              Kind(OBJ_BARRIER_DYN, u"avalanche00", u"avalanche00", u"bar01"),
              Kind(OBJ_BARRIER, u"road00_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"road15_br", u"road00_br", kBarriers),
              Kind(OBJ_BARRIER, u"road30_br", u"road00_br", kBarriers),
              Kind(OBJ_BARRIER, u"road01_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"new_road00_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"new_road01_br", nullptr, kBarriers),
              Kind(OBJ_MEDIC_ITEM, u"worker", u"worker_sick"), Kind(OBJ_MEDIC_ITEM, u"person", u"man_sick"),
              Kind(OBJ_MEDIC_ITEM, u"person1", u"woman_sick")}});
        // Each building is followed by the decor that has its name with "_sh". The tower's is made
        // with Kind, so its name has no semicolons and its picture is looked up among the extended
        // sprites.
        c.push_back({u"build",
                     {Kind(OBJ_BUILD, u"house00", nullptr, kBuildings), Decor(u";build00;house00_sh"),
                      Kind(OBJ_BUILD, u"burger00", nullptr, kBuildings), Decor(u";build00;burger00_sh"),
                      Kind(OBJ_BUILD, u"sawmill00", nullptr, kBuildings), Decor(u";build00;sawmill00_sh"),
                      Kind(OBJ_BUILD, u"tower00", nullptr, kBuildings), Kind(OBJ_DECOR, u"tower00_sh"),
                      Kind(OBJ_HOSPITAL, u"hospital00"), Decor(u";;hospital00_sh")}});
        c.push_back(
            {u"item",
             {Kind(OBJ_ITEM, u"dynamite", nullptr, kIcons), Kind(OBJ_ITEM, u"food", nullptr, kIcons),
              Kind(OBJ_ITEM, u"wood", nullptr, kIcons), Kind(OBJ_ITEM, u"money", nullptr, kIcons),
              Kind(OBJ_ITEM, u"gas", nullptr, kIcons), Kind(OBJ_ITEM, u"picture", u"diamond0", kIcons)}});
        // Names repeat between classes: "in_base" stands once under OBJ_WORKER and once under
        // OBJ_MEDIC. It takes the mask and the name together to identify an entry.
        c.push_back(
            {u"worker",
             {Kind(OBJ_WORKER, u"in_base"), Kind(OBJ_WORKER, u"in_barrier"), Kind(OBJ_WORKER, u"hidden"),
              Kind(OBJ_MEDIC, u"in_base"), Kind(OBJ_MEDIC, u"in_barrier")}});
        // FillTopList compares with this name to place the node tool after it; renaming the
        // category here alone would drop that tool from the list.
        c.push_back(
            {u"machines",
             {Kind(OBJ_HELIPORT, u"heliport"), Kind(OBJ_HELICOPTER, u"helicopter"),
              Kind(OBJ_HELICOPTER_ITEM, u"fire_tree"), Kind(OBJ_HELICOPTER_ITEM, u"person"),
              Kind(OBJ_HELICOPTER_ITEM, u"person1"), Kind(OBJ_PERSON, u"heliport"), Kind(OBJ_BOAT, u"boat"),
              Kind(OBJ_SEAPORT, u"seaport"), Kind(OBJ_BOAT_ITEM, u"person"), Kind(OBJ_BOAT_ITEM, u"person1"),
              Kind(OBJ_PERSON, u"seaport"), Kind(OBJ_BOAT_NODE, u"1"), Kind(OBJ_BOAT_NODE, u"2"),
              Kind(OBJ_BOAT_ITEM, u"wood"), Kind(OBJ_BOAT_ITEM, u"fish")}});
        // With no items, FillCategoryList would show nothing but the way back.
        // FillPaletteFromAtlas is the function that lists an atlas sprite by sprite.
        c.push_back({u"decor00", {}}); // filled from its atlas
        // The zero belongs to the prefix, so the kinds run from ";;new_tree00" to ";;new_tree07".
        // That holds for one-digit numbers only; past 9 the format would have to do the padding.
        c.push_back({u"plant", Numbered(OBJ_DECOR, u";;new_tree0", 0, 7, nullptr, "%i")});
        // back() is the category pushed just before, so this line has to stay ahead of the next
        // push_back.
        c.back().items.push_back(Decor(u";;snowman"));
        c.push_back({u"water", Water()});
        c.push_back({u"keybuild", {Kind(OBJ_TUNNEL_BUILD, u"tunnelbuild00")}});
        c.push_back(
            {u"bonuses",
             {Kind(OBJ_ITEM, u"bonus_run", nullptr, kIcons), Kind(OBJ_ITEM, u"bonus_food", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_wood", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_money", u"bonus_gold", kIcons),
              Kind(OBJ_ITEM, u"bonus_helicopter", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_boat", nullptr, kIcons)}});
        return c;
    }();
    return categories;
}

const std::vector<PaletteCategory>& MapCategories() {
    static const std::vector<PaletteCategory> categories = [] {
        std::vector<PaletteCategory> c;
        c.push_back({u"background", {Decor(u";;map_base0"), Decor(u";;map_base2")}});
        // Here the format pads, giving ";;map_tree00" to ";;map_tree15".
        c.push_back({u"decor00", Numbered(OBJ_DECOR, u";;map_tree", 0, 15, nullptr, "%02i")});
        c.push_back({u"water", Water()});
        // Goes into the map's own copy of the water entries; the level's list stays without it.
        c.back().items.push_back(Kind(OBJ_DECOR_EX, u"fish"));
        return c;
    }();
    return categories;
}

const std::vector<PaletteCategory>& GardenCategories() {
    static const std::vector<PaletteCategory> categories = [] {
        std::vector<PaletteCategory> c;
        c.push_back({u"decor00", {Decor(u";;ach_cloud"), Decor(u";;ach_base0"), Decor(u";;ach_base2")}});
        // Numbers start at 1: ";;ach_tree01" to ";;ach_tree08", placed after the three entries
        // above.
        for (const PaletteEntry& e : Numbered(OBJ_DECOR, u";;ach_tree0", 1, 8, nullptr, "%i"))
            c.back().items.push_back(e);
        c.push_back({u"achieve00", Numbered(OBJ_ACHIEVE, u"", 0, 20, u"achieve030_", "%03i")});
        return c;
    }();
    return categories;
}

// The picture of an entry: a ";atlas;sprite" kind shows that sprite.
void AddEntry(cBaseWidget& scene, const PaletteEntry& e) {
    if (e.fromKind) {
        // The search starts at 1 to step over the leading semicolon. In ";build00;house00_sh" it
        // finds index 8, so the atlas is the seven characters "build00" and the sprite starts at
        // 9. In ";;snowman" it finds 1, which leaves the atlas empty. A name without a second
        // semicolon is used whole as the sprite.
        const size_t second = e.name.find(u';', 1);
        const std::u16string atlas = second == std::u16string::npos ? u"" : e.name.substr(1, second - 1);
        const std::u16string sprite = second == std::u16string::npos ? e.name : e.name.substr(second + 1);
        // The item keeps the unsplit kind as its name; only the picture uses the two parts.
        scene.AddPaletteItem(cString(atlas.c_str()), cString(sprite.c_str()), e.mask,
                             cString(e.name.c_str()));
        return;
    }
    scene.AddPaletteItem(cString(e.atlas.c_str()), cString(e.sprite.c_str()), e.mask,
                         cString(e.name.c_str()));
}

} // namespace

// The garden is the fallback of the chain, so a further kind of scene needs its own branch here or
// it gets the garden's categories.
const std::vector<PaletteCategory>& CategoriesOf(eEditorScene kind) {
    return kind == eEditorScene::Level ? LevelCategories()
           : kind == eEditorScene::Map ? MapCategories()
                                       : GardenCategories();
}

// The match is exact, case included, and the first one wins. The result points into the static
// table; the caller must not free it.
const PaletteCategory* FindCategory(eEditorScene kind, const std::u16string& name) {
    for (const PaletteCategory& c : CategoriesOf(kind)) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

void FillTopList(cBaseWidget& scene, eEditorScene kind) {
    scene.ClearPalette();
    if (kind == eEditorScene::Map)
        scene.AddPaletteItem(cString(u""), cString(u"map03_start"), OBJ_POINT, cString(u"def"));
    for (const PaletteCategory& c : CategoriesOf(kind)) {
        scene.AddPaletteItem(cString(u"editor"), cString(c.name.c_str()), kCategory, cString(c.name.c_str()));
        // The node tool carries an object mask and an empty name, so EditorTip shows the class
        // word alone for it.
        if (kind == eEditorScene::Level && c.name == u"machines")
            scene.AddPaletteItem(cString(u"editor"), cString(u"node"), OBJ_NODE, cString(u""));
    }
}

bool FillCategoryList(cBaseWidget& scene, eEditorScene kind, const std::u16string& name) {
    // The lookup comes before ClearPalette, so an unknown name leaves the palette as it was.
    const PaletteCategory* c = FindCategory(kind, name);
    if (c == nullptr)
        return false;
    scene.ClearPalette();
    // The way back takes index 0, so the entry i of the category stands at i + 1 in the list.
    scene.AddPaletteItem(cString(u"editor"), cString(u"back"), kCategory, cString(u"second"));
    for (const PaletteEntry& e : c->items)
        AddEntry(scene, e);
    return true;
}
