#pragma once
// The editor's palettes: the categories of each object scene and the entries each category
// fills the palette "second" with. Built once, on first use, and never changed; every entry
// holds its texts by value, so nothing points into storage that moves. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class cBaseWidget;
enum class eEditorScene;

struct PaletteEntry {
    std::u16string atlas;  // empty: the extended sprites
    std::u16string sprite; // with fromKind, taken from the ";atlas;sprite" kind instead
    uint32_t mask = 0;     // 0: a category or command, the which of the press
    std::u16string name;   // the kind name given to the object, or the command's
    bool fromKind = false; // the picture is the one the kind names (decors)
};

struct PaletteCategory {
    std::u16string name;
    std::vector<PaletteEntry> items;
};

// The categories of the scene, in palette order.
const std::vector<PaletteCategory>& CategoriesOf(eEditorScene kind);
// The category of that name, null when the scene has none.
const PaletteCategory* FindCategory(eEditorScene kind, const std::u16string& name);

// The palette "second" as the list of categories (the map's first entry is its point tool, the
// level's work-place tool follows "machines").
void FillTopList(cBaseWidget& scene, eEditorScene kind);
// The palette as the category's entries after the entry "second" that leads back; false when
// the scene has no such category.
bool FillCategoryList(cBaseWidget& scene, eEditorScene kind, const std::u16string& name);
