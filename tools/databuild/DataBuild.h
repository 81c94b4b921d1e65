#pragma once
// Builds the data folder from the content folder. By extension, relative paths kept:
//   .lua .txt  UTF-8 text -> the same name, UTF-16LE with the byte-order character
//   .svg       under texture/: a picture -> .png at the document's own size ("name.jpg.svg", an
//              opaque picture, -> "name.jpg"); elsewhere (font icons) and inside the folder of
//              an atlas or animation recipe (NAME/ beside NAME.atlas or NAME.anim, at any depth) a picture
//              that a recipe draws, with no output of its own
//   .atlas     atlas recipe -> .png (the pictures packed) and .lua (the texture script)
//   .anim      animation recipe -> .png (the frames packed) and .lua (its extended atlas entries)
//   .font      font recipe -> .png (the atlas) and .lua (the font script)
//   .snd       sound recipe -> .ogg
//   .scene     scene source -> .lvx (SceneFile.h)
//   .comic     comic source -> .CMX, the comics scene's spelling (ComicFile.h)
//   .level     level source (level/levelNNN.level) -> level/levelNNN.lvl and the level's
//              background texture/back/back<name>_t.jpg and _b.jpg (LevelFile.h); the pictures
//              it names (level/back/*.svg) make no file of their own
//   .md        notes (no output)
// Hidden files and folders (a name starting with '.') are skipped; any other file is an error,
// so that a misspelt recipe is not silently left out.

#include "tools/databuild/Output.h"

#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

struct BuildOptions {
    std::filesystem::path content;
    std::filesystem::path out;
    std::filesystem::path fontDir;
    // A folder of level sources of its own (level/levelNNN.level): when given, only they are
    // built, with the art and the background pictures of the content folder (test levels kept
    // out of the game's data/level).
    std::filesystem::path levels = {};
};

struct BuildReport {
    std::vector<std::string> written;
    size_t unchanged = 0;
    std::vector<std::string> errors;
};

// Builds everything it can; false when any item failed (each failure is in report.errors).
bool BuildData(const BuildOptions& options, BuildReport& report);

} // namespace databuild
