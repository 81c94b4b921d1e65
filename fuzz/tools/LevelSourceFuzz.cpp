// Level source text through the data builder's parser and compiler: no crash, no read past the
// end; a source that parses keeps the grid's shape and only plans labels it has, and compiles
// the same bytes twice.
#include "tools/databuild/LevelFile.h"
#include "tools/databuild/LevelSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The looks of our art that the compile asks for, with their frame sizes.
databuild::LevelArt Art() {
    databuild::LevelArt art;
    for (const char* area : {"house00_br", "burger00_br", "sawmill00_br", "seaport00_br", "base00"})
        art.looks[std::string("build00/") + area] = {128, 112};
    for (const char* area :
         {"tree00", "stone00", "stone_big00", "road00_br", "road01_br", "bridge_wood00_br"})
        art.looks[std::string("bar00/") + area] = {96, 64};
    for (const char* area : {"finish", "food", "wood", "money", "gas", "dynamite", "diamond0", "bonus_run"})
        art.looks[std::string("icon00/") + area] = {40, 40};
    art.looks["/worker010_wait270a"] = {};
    art.looks["/tower00_br"] = {};
    return art;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const databuild::LevelArt art = Art();
    const std::string text(reinterpret_cast<const char*>(data), size);
    databuild::LevelSource source;
    std::string error;
    if (!databuild::ParseLevelSource(text, "f", source, error))
        return 0;
    if (source.road.size() != 12)
        __builtin_trap();
    for (const std::string& row : source.road) {
        if (row.size() != 16)
            __builtin_trap();
    }
    for (const std::string& label : source.plan) {
        if (std::none_of(source.objects.begin(), source.objects.end(),
                         [&](const databuild::LevelObject& o) { return o.label == label; }))
            __builtin_trap();
    }
    std::string once, twice;
    const bool ok = databuild::CompileLevel(source, art, "f", once, error);
    if (ok != databuild::CompileLevel(source, art, "f", twice, error) || once != twice)
        __builtin_trap();
    return 0;
}
