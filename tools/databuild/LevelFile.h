#pragma once
// The level compiler: a parsed level source (LevelSource.h) becomes the level file the level
// scene loads, byte for byte what the scene's SaveLevel writes for the same objects once they are
// loaded and compiled, and the level's background: the source's picture with its road painted
// in, cut into the top (1024 x 512) and bottom (1024 x 256) halves that cBack draws.
//
// Level file: version u32 (2), name (u16 count + UTF-16LE), next object id u32, then per object
// its type mask u32 and record: the road's (cell count, per cell tile u32 and centre x, y and
// angle f32, layer u32), every other the common one (id, x, y, angle, mirror byte, layer, kind,
// editor flags). Cells go row by row from the top, each row from the left. A worker of kind
// "in_base" is written at the base's position, where the level's compile puts it.

#include "tools/databuild/LevelSource.h"
#include "tools/databuild/Output.h"
#include "tools/databuild/Raster.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace databuild {

// The looks that the content's atlas and animation recipes make, with their frame sizes in
// pixels (= design units): "atlas/area" for an atlas area, "/name" for an extended entry (the
// size of its first packed frame for a building's look, which decides the work places it
// reaches; 0 x 0 for the others).
struct LevelArt {
    struct Frame {
        int w = 0, h = 0;
        // The frame's visible pixels (alpha of a quarter or more), left, top, right, bottom
        // from its top-left corner; the whole frame where the picture was not drawn (a packed
        // extended entry is cut to them already) or where they are left empty.
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::map<std::string, Frame> looks;

    const Frame* Find(const LevelLook& look) const;
};

// Reads every .atlas and .anim recipe under the folder (content/texture). False with a message
// when a recipe cannot be read.
bool ReadLevelArt(const std::filesystem::path& textureFolder, LevelArt& art, std::string& error);

// The road tile of a cell from the road on its four sides (n is up on the screen): 0 straight
// (north-south at angle 0), 1 bend (north-east), 2 tee (north, east, south), 3 crossing; the
// angle turns the tile counter-clockwise (radians, y up). Ends and lone cells are straight.
struct RoadTile {
    int32_t tile = 0;
    float angle = 0.0f;
};
RoadTile ChooseRoadTile(bool north, bool east, bool south, bool west);

// The level file of a source. False with "file:line: message".
bool CompileLevel(const LevelSource& source, const LevelArt& art, const std::string& file, std::string& bytes,
                  std::string& error);

// The layout a player reads at a glance: every thing a level shows in its own room. The bounds
// of two things (the visible part of their looks' frames centred on their points) overlap by
// no more than kLayoutSlack units either way; nothing stands over the base or a building's
// plot (two barriers on neighbouring road cells may touch: each fills its own cell); an item
// and a barrier lie within a quarter cell of a road cell, where their worker
// stops, and the finish and the whole frame of the base and of every building within half a
// cell, so that the workers
// that walk out to them or parade from them keep to the road. Not
// checked: a meteor (the shower may aim it at a building, and what lay there may be gone), what
// has no look of its own (work places, way points, units, people, vehicles) and
// what the vehicles fetch off the road (a fire, a raft, a shoal). False with every problem as "file:line:
// message", one a line.
inline constexpr float kLayoutSlack = 12.0f;
inline constexpr float kPlotSlack = 6.0f;
bool CheckLevelLayout(const LevelSource& source, const LevelArt& art, const std::string& file,
                      std::string& error);

// The picture (an SVG of 1024 x 768) with the road of the grid painted over it, top row first.
// False with "name: message" (also for a picture that is not opaque).
bool PaintLevelBack(const std::string& pictureSvg, const std::string& name,
                    const std::vector<std::string>& road, cRaster& picture, std::string& error);

// What one level source makes, relative to the data folder.
struct LevelOutputs {
    std::map<std::string, std::string> files; // path -> bytes
};

// content/level/levelNNN.level -> level/levelNNN.lvl, texture/back/back<name>_t.jpg and _b.jpg
// (the picture from content/level/back/<back>.svg). A source from another folder (root, rel
// beneath it) takes its picture from content all the same. False with a message.
bool BuildLevel(const std::filesystem::path& content, const std::filesystem::path& rel, const LevelArt& art,
                LevelOutputs& outputs, std::string& error);
bool BuildLevel(const std::filesystem::path& content, const std::filesystem::path& root,
                const std::filesystem::path& rel, const LevelArt& art, LevelOutputs& outputs,
                std::string& error);

} // namespace databuild
