#include "tools/databuild/DataBuild.h"

#include "tools/databuild/Animation.h"
#include "tools/databuild/Atlas.h"
#include "tools/databuild/ComicFile.h"
#include "tools/databuild/FontBuilder.h"
#include "tools/databuild/Jpeg.h"
#include "tools/databuild/LevelFile.h"
#include "tools/databuild/Png.h"
#include "tools/databuild/SceneFile.h"
#include "tools/databuild/SoundBuilder.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace databuild {

namespace {

std::string Slashed(const std::filesystem::path& p) {
    return p.generic_string();
}

std::string WithExtension(const std::filesystem::path& rel, const std::string& ext) {
    std::filesystem::path p = rel;
    p.replace_extension(ext);
    return Slashed(p);
}

constexpr int kJpegQuality = 92;

// A picture at its own size: PNG, or JPEG for the opaque ones whose names end in ".jpg.svg".
bool BuildTexture(const std::filesystem::path& source, const std::string& outPath, cOutputTree& out,
                  std::string& error) {
    std::string svg;
    if (!ReadWholeFile(source, svg)) {
        error = "cannot read " + source.string();
        return false;
    }
    int w = 0, h = 0;
    cRaster picture;
    if (!SvgPixelSize(svg, source.string(), w, h, error) ||
        !RenderSvg(svg, source.string(), w, h, picture, error)) {
        return false;
    }
    std::string bytes;
    if (std::filesystem::path(outPath).extension() == ".jpg") {
        if (!EncodeJpeg(picture, kJpegQuality, bytes, error)) {
            error = source.string() + ": " + error;
            return false;
        }
    } else {
        picture.BleedEdges();
        if (!EncodePngRgba(w, h, picture.rgba, bytes)) {
            error = source.string() + ": PNG encoding failed";
            return false;
        }
    }
    return out.Write(outPath, bytes, error);
}

// Pictures outside texture/ (font icons) and those in the folder of an atlas, beside its recipe
// or animation ("gui_cup/gold.svg" next to "gui_cup.atlas"), are drawn by other recipes and make no file.
bool IsTextureSource(const std::filesystem::path& content, const std::filesystem::path& rel) {
    if (rel.empty() || *rel.begin() != "texture") {
        return false;
    }
    std::error_code ec;
    for (std::filesystem::path folder = rel.parent_path(); folder.has_relative_path() && folder != "texture";
         folder = folder.parent_path()) {
        for (const char* kind : {".atlas", ".anim"}) {
            std::filesystem::path recipe = content / folder;
            recipe += kind;
            if (std::filesystem::is_regular_file(recipe, ec)) {
                return false;
            }
        }
    }
    return true;
}

// The level sources of options.levels alone, with the content folder's art and pictures.
bool BuildLevelsOnly(const BuildOptions& options, BuildReport& report) {
    std::error_code ec;
    std::vector<std::filesystem::path> sources;
    for (auto it = std::filesystem::recursive_directory_iterator(options.levels, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file(ec) && it->path().filename().string()[0] != '.' && ext != ".md") {
            sources.push_back(std::filesystem::relative(it->path(), options.levels, ec));
        }
    }
    if (ec || !std::filesystem::is_directory(options.levels, ec)) {
        report.errors.push_back("cannot list " + options.levels.string());
        return false;
    }
    std::sort(sources.begin(), sources.end());
    LevelArt art;
    std::string error;
    if (!ReadLevelArt(options.content / "texture", art, error)) {
        report.errors.push_back(error);
        return false;
    }
    cOutputTree out(options.out);
    for (const std::filesystem::path& rel : sources) {
        LevelOutputs made;
        bool ok = rel.extension() == ".level";
        if (!ok) {
            error = Slashed(rel) + ": only level sources are built from a level folder";
        } else {
            ok = BuildLevel(options.content, options.levels, rel, art, made, error);
        }
        for (auto it = made.files.begin(); ok && it != made.files.end(); ++it) {
            ok = out.Write(it->first, it->second, error);
        }
        if (!ok) {
            report.errors.push_back(error);
        }
    }
    report.written = out.Written();
    report.unchanged = out.UnchangedCount();
    return report.errors.empty();
}

} // namespace

bool BuildData(const BuildOptions& options, BuildReport& report) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.content, ec)) {
        report.errors.push_back("no content folder " + options.content.string());
        return false;
    }
    if (!options.levels.empty()) {
        return BuildLevelsOnly(options, report);
    }
    std::vector<std::filesystem::path> sources;
    for (auto it = std::filesystem::recursive_directory_iterator(options.content, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Hidden files (editor backups, .gitkeep) are nobody's content.
        if (it->path().filename().string()[0] == '.') {
            if (it->is_directory(ec)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file(ec)) {
            sources.push_back(std::filesystem::relative(it->path(), options.content, ec));
        }
    }
    if (ec) {
        report.errors.push_back("cannot list " + options.content.string() + ": " + ec.message());
        return false;
    }
    std::sort(sources.begin(), sources.end());

    // Every output has exactly one source; two recipes aiming at one file is a content mistake.
    std::map<std::string, std::string> owner;
    auto claim = [&](const std::string& outPath, const std::filesystem::path& src) {
        const auto [it, fresh] = owner.emplace(outPath, Slashed(src));
        if (!fresh) {
            report.errors.push_back(Slashed(src) + " and " + it->second + " both make " + outPath);
        }
        return fresh;
    };

    cOutputTree out(options.out);
    // The looks of the art, read once for the level sources.
    LevelArt art;
    bool artRead = false;
    for (const std::filesystem::path& rel : sources) {
        const std::filesystem::path full = options.content / rel;
        const std::string ext = rel.extension().string();
        std::string error;
        bool ok = true;
        if (ext == ".lua" || ext == ".txt") {
            if (!claim(Slashed(rel), rel)) {
                continue;
            }
            std::string utf8, bytes;
            ok = ReadWholeFile(full, utf8);
            if (!ok) {
                error = "cannot read " + full.string();
            } else {
                ok = ConvertTextFile(utf8, full.string(), bytes, error) &&
                     out.Write(Slashed(rel), bytes, error);
            }
        } else if (ext == ".svg") {
            if (!IsTextureSource(options.content, rel)) {
                continue;
            }
            // "name.jpg.svg" makes "name.jpg".
            const std::string stem = WithExtension(rel, "");
            const bool jpeg = std::filesystem::path(stem).extension() == ".jpg";
            const std::string target = jpeg ? stem : stem + ".png";
            if (!claim(target, rel)) {
                continue;
            }
            ok = BuildTexture(full, target, out, error);
        } else if (ext == ".atlas") {
            const std::string stem = WithExtension(rel, "");
            if (!claim(stem + ".png", rel) || !claim(stem + ".lua", rel)) {
                continue;
            }
            ok = BuildAtlas(full, stem, out, error);
        } else if (ext == ".anim") {
            const std::string stem = WithExtension(rel, "");
            if (!claim(stem + ".png", rel) || !claim(stem + ".lua", rel)) {
                continue;
            }
            ok = BuildAnimations(full, stem, out, error);
        } else if (ext == ".font") {
            const std::string stem = WithExtension(rel, "");
            if (!claim(stem + ".png", rel) || !claim(stem + ".lua", rel)) {
                continue;
            }
            ok = BuildFont(full, options.fontDir, stem, out, error);
        } else if (ext == ".snd") {
            const std::string target = WithExtension(rel, ".ogg");
            if (!claim(target, rel)) {
                continue;
            }
            ok = BuildSound(full, target, out, error);
        } else if (ext == ".scene") {
            const std::string target = WithExtension(rel, ".lvx");
            if (!claim(target, rel)) {
                continue;
            }
            ok = BuildScene(full, target, out, error);
        } else if (ext == ".comic") {
            const std::string target = WithExtension(rel, ".CMX");
            if (!claim(target, rel)) {
                continue;
            }
            ok = BuildComic(full, target, out, error);
        } else if (ext == ".level") {
            if (!artRead) {
                artRead = true;
                if (!ReadLevelArt(options.content / "texture", art, error)) {
                    report.errors.push_back(error);
                    continue;
                }
            }
            LevelOutputs made;
            ok = BuildLevel(options.content, rel, art, made, error);
            for (auto it = made.files.begin(); ok && it != made.files.end(); ++it) {
                if (claim(it->first, rel)) {
                    ok = out.Write(it->first, it->second, error);
                }
            }
        } else if (ext == ".md") {
            continue;
        } else {
            ok = false;
            error = Slashed(rel) + ": no rule for files ending in '" + ext + "'";
        }
        if (!ok) {
            report.errors.push_back(error);
        }
    }
    report.written = out.Written();
    report.unchanged = out.UnchangedCount();
    return report.errors.empty();
}

} // namespace databuild
