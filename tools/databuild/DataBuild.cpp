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
#include <atomic>
#include <functional>
#include <map>
#include <system_error>
#include <thread>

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

// The making of one source's outputs into a tree; false with a message on failure.
using Making = std::function<bool(cOutputTree&, std::string&)>;

// One source's part of a build: what it failed on and what it wrote, and while it waits to be
// made, the making.
struct SourceWork {
    std::vector<std::string> errors;
    std::vector<std::string> written;
    size_t unchanged = 0;
    Making make;
};

// A builder of one output file from one source.
using FileBuilder = bool (*)(const std::filesystem::path& source, const std::string& outPath,
                             cOutputTree& out, std::string& error);

Making MakingOf(FileBuilder build, std::filesystem::path source, std::string target) {
    return [=](cOutputTree& out, std::string& error) { return build(source, target, out, error); };
}

// Runs the source's making, if it has one, into a tree of its own over the data folder.
void Make(SourceWork& w, const std::filesystem::path& root) {
    if (!w.make) {
        return;
    }
    cOutputTree out(root);
    std::string error;
    if (!w.make(out, error)) {
        w.errors.push_back(error);
    }
    w.written = out.Written();
    w.unchanged = out.UnchangedCount();
    w.make = nullptr;
}

// Every making still waiting, on as many threads as the machine has cores. Each writes only its
// own outputs, and no two sources make one file (the claims saw to that).
void MakeBeside(std::vector<SourceWork>& work, const std::filesystem::path& root) {
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < work.size(); i = next++) {
            Make(work[i], root);
        }
    };
    const size_t waiting = static_cast<size_t>(
        std::count_if(work.begin(), work.end(), [](const SourceWork& w) { return bool(w.make); }));
    const size_t threads = std::min<size_t>(waiting, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& t : pool) {
        t.join();
    }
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
    // The claims, the level sources and the texts go in source order; the pictures, fonts,
    // sounds, scenes and comics, which take nearly all the time, are then made side by side.
    // Each source keeps its own errors and outputs, so the report reads as one pass in order.
    std::vector<SourceWork> work(sources.size());
    std::map<std::string, std::string> owner;
    auto claim = [&](const std::string& outPath, const std::filesystem::path& src, SourceWork& w) {
        const auto [it, fresh] = owner.emplace(outPath, Slashed(src));
        if (!fresh) {
            w.errors.push_back(Slashed(src) + " and " + it->second + " both make " + outPath);
        }
        return fresh;
    };
    // The looks of the art, read once for the level sources.
    LevelArt art;
    bool artRead = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::filesystem::path& rel = sources[i];
        SourceWork& w = work[i];
        const std::filesystem::path full = options.content / rel;
        const std::string ext = rel.extension().string();
        if (ext == ".lua" || ext == ".txt") {
            if (!claim(Slashed(rel), rel, w)) {
                continue;
            }
            w.make = [full, target = Slashed(rel)](cOutputTree& out, std::string& error) {
                std::string utf8, bytes;
                if (!ReadWholeFile(full, utf8)) {
                    error = "cannot read " + full.string();
                    return false;
                }
                return ConvertTextFile(utf8, full.string(), bytes, error) && out.Write(target, bytes, error);
            };
            Make(w, options.out);
        } else if (ext == ".svg") {
            if (!IsTextureSource(options.content, rel)) {
                continue;
            }
            // "name.jpg.svg" makes "name.jpg".
            const std::string stem = WithExtension(rel, "");
            const bool jpeg = std::filesystem::path(stem).extension() == ".jpg";
            const std::string target = jpeg ? stem : stem + ".png";
            if (claim(target, rel, w)) {
                w.make = MakingOf(BuildTexture, full, target);
            }
        } else if (ext == ".atlas" || ext == ".anim" || ext == ".font") {
            const std::string stem = WithExtension(rel, "");
            if (!claim(stem + ".png", rel, w) || !claim(stem + ".lua", rel, w)) {
                continue;
            }
            if (ext == ".atlas") {
                w.make = [full, stem](cOutputTree& out, std::string& error) {
                    return BuildAtlas(full, stem, out, error);
                };
            } else if (ext == ".anim") {
                w.make = [full, stem](cOutputTree& out, std::string& error) {
                    return BuildAnimations(full, stem, out, error);
                };
            } else {
                w.make = [full, fonts = options.fontDir, stem](cOutputTree& out, std::string& error) {
                    return BuildFont(full, fonts, stem, out, error);
                };
            }
        } else if (ext == ".snd" || ext == ".scene" || ext == ".comic") {
            const bool sound = ext == ".snd", scene = ext == ".scene";
            const std::string target = WithExtension(rel, sound ? ".ogg" : scene ? ".lvx" : ".CMX");
            if (claim(target, rel, w)) {
                w.make = MakingOf(sound ? BuildSound : scene ? BuildScene : BuildComic, full, target);
            }
        } else if (ext == ".level") {
            if (!artRead) {
                artRead = true;
                std::string error;
                if (!ReadLevelArt(options.content / "texture", art, error)) {
                    w.errors.push_back(error);
                    continue;
                }
            }
            // Its outputs are known, and claimed, only once it is built: it is made here, in order.
            w.make = [&](cOutputTree& out, std::string& failure) {
                LevelOutputs made;
                bool ok = BuildLevel(options.content, rel, art, made, failure);
                for (auto it = made.files.begin(); ok && it != made.files.end(); ++it) {
                    if (claim(it->first, rel, w)) {
                        ok = out.Write(it->first, it->second, failure);
                    }
                }
                return ok;
            };
            Make(w, options.out);
        } else if (ext != ".md") {
            w.errors.push_back(Slashed(rel) + ": no rule for files ending in '" + ext + "'");
        }
    }
    MakeBeside(work, options.out);
    for (const SourceWork& w : work) {
        report.errors.insert(report.errors.end(), w.errors.begin(), w.errors.end());
        report.written.insert(report.written.end(), w.written.begin(), w.written.end());
        report.unchanged += w.unchanged;
    }
    return report.errors.empty();
}

} // namespace databuild
