/*
 * Turns a level source into the files the program loads: a binary level record and the background
 * with its road painted on, cut into two JPEGs. ReadLevelArt comes first and collects the sizes of
 * the looks from the texture recipes. BuildLevel then parses a source, has CompileLevel check it
 * and write the records, has CheckLevelLayout measure overlaps and distances from the road, and
 * has PaintLevelBack draw the picture. Sources count y downwards and the records upwards, with
 * SceneY converting between them. Most checks stop at the first error, while the layout check
 * gathers its findings into one message.
 */
#include "tools/databuild/LevelFile.h"

#include "tools/databuild/Animation.h"
#include "tools/databuild/Jpeg.h"
#include "tools/databuild/Recipe.h"
#include "tools/databuild/RecordWriter.h"
#include "tools/databuild/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <system_error>

namespace databuild {

namespace {

// Heads the level file and also goes to PutObjectRecord, so the head and the object records agree
// on the format.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kRoadLayer = 0;
constexpr uint32_t kBackLayer = 2;
constexpr int kJpegQuality = 92;
// Rows in the upper JPEG: of a picture's 768 rows, 512 go to the top file and 256 to the bottom
// one.
constexpr int kTopRows = 512;

// Turns of a road tile in radians, counter-clockwise in the y-up scene.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalvesPi = 4.712389f;

// Endings of the entry names of an animation with directions: "walk" is looked up as "walk0",
// "walk45" and so on.
const char* const kHeadings[] = {"0", "45", "90", "135", "180", "225", "270", "315"};

// One road cell. Its index in the list made by Cells is what NearestCell returns and Reached works
// with.
struct Cell {
    int row = 0, column = 0;
    float x = 0, y = 0; // centre, scene units (y up)
};

// One record of the level file before it is written. source points into LevelSource::objects, so
// that list must not change while these are in use.
struct Placed {
    const LevelObject* source = nullptr; // null for the road and the background
    uint32_t mask = 0, id = 0, layer = 0;
    float x = 0, y = 0; // scene units
    std::string kind;
    uint32_t flags = 0;
};

// Flips between y down and y up, and is its own inverse: with a height of 768, 100 becomes 668 and
// 668 becomes 100 again.
float SceneY(float topY) {
    return kLevelHeight - topY;
}

// Places outside the grid count as no road, so callers can ask for a neighbour without checking
// the edges. The road must already have its full number of rows and columns.
bool IsRoad(const std::vector<std::string>& road, int row, int column) {
    return row >= 0 && row < kLevelGridRows && column >= 0 && column < kLevelGridColumns &&
           road[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#';
}

// Lists the cells row by row from the top left. This order fixes the cell indices, the winner of a
// tie in NearestCell and the order of the tiles in the file.
std::vector<Cell> Cells(const std::vector<std::string>& road) {
    std::vector<Cell> cells;
    for (int r = 0; r < kLevelGridRows; ++r) {
        for (int c = 0; c < kLevelGridColumns; ++c) {
            if (IsRoad(road, r, c))
                cells.push_back(
                    {r, c, kLevelCell * c + kLevelCell / 2, SceneY(kLevelCell * r + kLevelCell / 2)});
        }
    }
    return cells;
}

// As the road answers it: the smallest squared distance, the lowest index on a tie.
int NearestCell(const std::vector<Cell>& cells, float x, float y) {
    // With one cell the answer is plain. With none, 0 is no valid index, so callers that use it to
    // index must rule out an empty road first, as CompileLevel does.
    if (cells.size() < 2)
        return 0;
    int best = 0;
    float bestD = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const float dx = x - cells[i].x, dy = y - cells[i].y;
        const float d = dx * dx + dy * dy;
        // The strict comparison keeps the earlier cell on a tie: a point halfway between two
        // neighbours in a row belongs to the left one.
        if (i == 0 || d < bestD) {
            best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

// Cells reached from the start over the grid, with no barrier in the way.
std::vector<bool> Reached(const std::vector<std::string>& road, const std::vector<Cell>& cells, int start) {
    // Maps a grid position back to a cell index. The -1 of a place without road is never used as
    // an index, because IsRoad is asked before each lookup.
    std::vector<int> index(kLevelGridRows * kLevelGridColumns, -1);
    for (size_t i = 0; i < cells.size(); ++i)
        index[static_cast<size_t>(cells[i].row * kLevelGridColumns + cells[i].column)] = static_cast<int>(i);
    std::vector<bool> seen(cells.size(), false);
    if (cells.empty())
        return seen;
    std::deque<int> queue{start};
    // A cell is marked when it is queued, not when it is taken out, so it enters the queue only
    // once even if several neighbours lead to it.
    seen[static_cast<size_t>(start)] = true;
    while (!queue.empty()) {
        const Cell c = cells[static_cast<size_t>(queue.front())];
        queue.pop_front();
        // North, east, south and west only: cells that touch at a corner are not connected.
        const int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
        for (int k = 0; k < 4; ++k) {
            if (!IsRoad(road, c.row + dr[k], c.column + dc[k]))
                continue;
            const int n = index[static_cast<size_t>((c.row + dr[k]) * kLevelGridColumns + c.column + dc[k])];
            if (!seen[static_cast<size_t>(n)]) {
                seen[static_cast<size_t>(n)] = true;
                queue.push_back(n);
            }
        }
    }
    return seen;
}

std::string Where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// The visible part of the first frame of a picture drawn at w x h (its frames left to right,
// top to bottom); the whole frame when the picture is not an SVG.
bool VisiblePart(const std::filesystem::path& picture, int w, int h, LevelArt::Frame& frame,
                 std::string& error) {
    // The whole frame is the default. It stays for pictures other than SVG and for a frame in
    // which no pixel is visible enough.
    frame.right = frame.w;
    frame.bottom = frame.h;
    std::string svg;
    if (picture.extension() != ".svg" || frame.w == 0 || frame.h == 0)
        return true;
    if (!ReadWholeFile(picture, svg)) {
        error = "cannot read " + picture.string();
        return false;
    }
    cRaster raster;
    // The whole sheet is drawn at its full size, since the first frame is its top-left part; only
    // that part is scanned below.
    if (!RenderSvg(svg, picture.string(), w, h, raster, error))
        return false;
    // The bounds start inside out, so the first visible pixel sets all four. right and bottom are
    // exclusive: a single pixel at (5, 7) gives left 5, top 7, right 6, bottom 8.
    int left = frame.w, top = frame.h, right = 0, bottom = 0;
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            // Alpha below 64, about a quarter, counts as empty, so faint shadows and soft edges do
            // not widen the bounds.
            if (raster.Pixel(x, y)[3] < 64)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right > left && bottom > top) {
        frame.left = left;
        frame.top = top;
        frame.right = right;
        frame.bottom = bottom;
    }
    return true;
}

bool ReadAtlasLooks(const std::filesystem::path& recipe, LevelArt& art, std::string& error) {
    std::vector<RecipeLine> lines;
    if (!ReadRecipe(recipe, lines, error))
        return false;
    const std::string atlas = recipe.stem().string();
    for (const RecipeLine& l : lines) {
        // The words are area NAME FILE WIDTH HEIGHT, optionally followed by COLUMNS ROWS. Lines
        // that do not fit are passed over here without an error, and a lone sixth word is ignored.
        if (l.words[0] != "area" || l.words.size() < 5)
            continue;
        unsigned long w = 0, h = 0, columns = 1, rows = 1;
        if (!ParseUnsigned(l.words[3], w) || !ParseUnsigned(l.words[4], h))
            continue;
        if (l.words.size() >= 7 && (!ParseUnsigned(l.words[5], columns) || !ParseUnsigned(l.words[6], rows)))
            continue;
        if (columns == 0 || rows == 0)
            continue;
        // Lookups find the first area of a name.
        const std::string name = atlas + "/" + l.words[1];
        if (art.looks.count(name) != 0)
            continue;
        // Width and height describe the whole sheet, so a frame is its share: 256 x 128 with 4
        // columns and 2 rows gives 64 x 64. Remainders are dropped.
        LevelArt::Frame frame{static_cast<int>(w / columns), static_cast<int>(h / rows)};
        if (!VisiblePart(recipe.parent_path() / l.words[2], static_cast<int>(w), static_cast<int>(h), frame,
                         error))
            return false;
        art.looks.emplace(name, frame);
    }
    return true;
}

// The extended looks of buildings, whose size decides which work places they reach.
bool IsBuildingLook(const std::string& name) {
    // An empty atlas name marks an extended look; a building drawn from an atlas gets its size in
    // ReadAtlasLooks instead.
    for (const auto& [mask, kind] : LevelKinds()) {
        LevelLook look;
        if (IsLevelBuilding(mask) && FindLevelLook(mask, kind, look) && look.atlas.empty() &&
            look.area == name)
            return true;
    }
    return false;
}

// Extended entries are cut to their visible pixels when they are packed, so their sizes are
// known only once the frames are drawn: a recipe that holds a building's look is drawn into a
// scratch folder for them; the other entries are recorded without a size.
bool ReadAnimationLooks(const std::filesystem::path& recipe, LevelArt& art, std::string& error) {
    std::vector<RecipeLine> lines;
    if (!ReadRecipe(recipe, lines, error))
        return false;
    bool measure = false;
    for (const RecipeLine& l : lines) {
        if (l.words[0] != "animation" || l.words.size() < 2)
            continue;
        const bool directions = std::find(l.words.begin(), l.words.end(), "directions") != l.words.end();
        if (!directions) {
            // A 0 x 0 frame means the look exists but has not been measured. emplace leaves an
            // entry from an earlier recipe in place.
            art.looks.emplace("/" + l.words[1], LevelArt::Frame{});
            measure = measure || IsBuildingLook(l.words[1]);
            continue;
        }
        // Such an entry has no look under its bare name, only one for each heading, and it never
        // causes a measuring run.
        for (const char* h : kHeadings)
            art.looks.emplace("/" + l.words[1] + h, LevelArt::Frame{});
    }
    if (!measure)
        return true;
    std::error_code ec;
    std::filesystem::path scratch;
    std::random_device random;
    for (int attempt = 0; attempt < 8 && scratch.empty(); ++attempt) {
        // create_directory returns false for a folder that already exists, so only one made here
        // is taken and remove_all below cannot delete foreign files. A taken name or an error
        // leads to another random name, up to eight tries.
        const std::filesystem::path p =
            std::filesystem::temp_directory_path(ec) / ("qm_levelart_" + std::to_string(random()));
        if (!ec && std::filesystem::create_directory(p, ec) && !ec)
            scratch = p;
    }
    if (scratch.empty()) {
        error = "no scratch folder to measure " + recipe.string();
        return false;
    }
    cOutputTree out(scratch);
    AnimationBuildResult result;
    const bool ok = BuildAnimations(recipe, recipe.stem().string(), out, error, &result);
    // Removed before the result is looked at, so a failed build leaves no folder behind either.
    // The sizes needed are already in result, and a failure to delete is ignored.
    std::filesystem::remove_all(scratch, ec);
    if (!ok)
        return false;
    // Assignment replaces the empty frames recorded above, for every entry of the recipe that has
    // frames. The frames are already cut to their visible pixels, so the visible part is the full
    // size.
    for (const AnimationEntry& e : result.entries) {
        // A building shows its first frame when the level starts.
        if (!e.frames.empty())
            art.looks["/" + e.name] =
                LevelArt::Frame{e.frames[0].w, e.frames[0].h, 0, 0, e.frames[0].w, e.frames[0].h};
    }
    return true;
}

// Soft, warm colours of a trodden path: a dark verge, the surface and a worn middle.
std::string RoadMarkup(const std::vector<std::string>& road) {
    std::string d;
    char buf[96];
    // Pixels from the top left as in the SVG, so unlike in Cells there is no SceneY here.
    auto centre = [](int i) { return static_cast<int>(kLevelCell) * i + static_cast<int>(kLevelCell) / 2; };
    std::string stones;
    for (int r = 0; r < kLevelGridRows; ++r) {
        for (int c = 0; c < kLevelGridColumns; ++c) {
            if (!IsRoad(road, r, c))
                continue;
            const int x = centre(c), y = centre(r);
            const bool right = IsRoad(road, r, c + 1), down = IsRoad(road, r + 1, c);
            const bool alone = !right && !down && !IsRoad(road, r, c - 1) && !IsRoad(road, r - 1, c);
            // Each cell draws only its links to the right and downwards. Links to the left and
            // upwards come from those neighbours, so none is drawn twice.
            if (right) {
                std::snprintf(buf, sizeof buf, "M%d %dH%d", x, y, x + static_cast<int>(kLevelCell));
                d += buf;
            }
            if (down) {
                std::snprintf(buf, sizeof buf, "M%d %dV%d", x, y, y + static_cast<int>(kLevelCell));
                d += buf;
            }
            // A cell without neighbours has no link to stroke; a line of 0.01 still gets its round
            // caps and shows as a dot.
            if (alone) {
                std::snprintf(buf, sizeof buf, "M%d %dh0.01", x, y);
                d += buf;
            }
            // A few pebbles at places fixed by the cell, so every build paints the same road.
            const unsigned h = static_cast<unsigned>(r * 131 + c * 71 + 17);
            for (unsigned k = 0; k < 3; ++k) {
                // The remainder runs from 0 to 28, so a pebble lies within 14 pixels of the centre
                // on both axes. For row 0, column 0 the hash is 17, and the first pebble gets 17 *
                // 3 * 37 % 29 = 2 and 17 * 5 * 53 % 29 = 10: 12 left of the centre and 4 above it,
                // with radius 2.
                const int px = x - 14 + static_cast<int>((h * (k + 3) * 37u) % 29u);
                const int py = y - 14 + static_cast<int>((h * (k + 5) * 53u) % 29u);
                std::snprintf(buf, sizeof buf, "<circle cx=\"%d\" cy=\"%d\" r=\"%d\"/>", px, py,
                              1 + static_cast<int>((h + k) % 2u));
                stones += buf;
            }
        }
    }
    // Every road cell is part of a link or adds its dot, so an empty path means there is no road
    // at all.
    if (d.empty())
        return {};
    // The same path is stroked four times from wide to narrow, and each stroke leaves a rim of the
    // one below: 36 over 44 shows 4 pixels of the darker brown on each side.
    std::string g = "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    g += "<path d=\"" + d + "\" stroke=\"#3c5a22\" stroke-opacity=\"0.35\" stroke-width=\"50\"/>";
    g += "<path d=\"" + d + "\" stroke=\"#7b5e3b\" stroke-width=\"44\"/>";
    g += "<path d=\"" + d + "\" stroke=\"#c7a876\" stroke-width=\"36\"/>";
    g += "<path d=\"" + d + "\" stroke=\"#d9c193\" stroke-width=\"14\" stroke-opacity=\"0.7\"/>";
    g += "</g><g fill=\"#9a7d55\">" + stones + "</g>";
    return g;
}

} // namespace

// An extended look has no atlas name, so its key starts with "/". The pointer leads into looks and
// ends when ReadLevelArt clears the map.
const LevelArt::Frame* LevelArt::Find(const LevelLook& look) const {
    const auto it = looks.find(look.atlas + "/" + look.area);
    return it == looks.end() ? nullptr : &it->second;
}

bool ReadLevelArt(const std::filesystem::path& textureFolder, LevelArt& art, std::string& error) {
    art.looks.clear();
    std::error_code ec;
    std::vector<std::filesystem::path> recipes;
    for (auto it = std::filesystem::recursive_directory_iterator(textureFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file(ec) && (ext == ".atlas" || ext == ".anim"))
            recipes.push_back(it->path());
    }
    if (ec) {
        error = "cannot list " + textureFolder.string() + ": " + ec.message();
        return false;
    }
    // Directory order differs between machines. Where two recipes define the same look the order
    // decides which one counts, so it is fixed by sorting.
    std::sort(recipes.begin(), recipes.end());
    for (const std::filesystem::path& recipe : recipes) {
        const bool ok = recipe.extension() == ".atlas" ? ReadAtlasLooks(recipe, art, error)
                                                       : ReadAnimationLooks(recipe, art, error);
        if (!ok)
            return false;
    }
    return true;
}

// Picks the tile and its turn from the neighbours that are road: 0 is straight, 1 a corner, 2 a
// tee and 3 a crossing. Each case names what the tile joins at angle 0 and turns it from there.
RoadTile ChooseRoadTile(bool north, bool east, bool south, bool west) {
    const int count = north + east + south + west;
    if (count == 4)
        return {3, 0.0f};
    if (count == 3) {
        // The tee's stem points east at angle 0; the missing side turns it.
        if (!west)
            return {2, 0.0f};
        if (!south)
            return {2, kHalfPi};
        if (!east)
            return {2, kPi};
        return {2, kThreeHalvesPi};
    }
    // One neighbour on each axis makes a corner; two opposite ones fall through to the straight
    // tile. At angle 0 the corner joins north and east, and a quarter turn moves these to west and
    // north.
    if (count == 2 && (north || south) && (east || west)) {
        if (north && east)
            return {1, 0.0f};
        if (north && west)
            return {1, kHalfPi};
        if (south && west)
            return {1, kPi};
        return {1, kThreeHalvesPi};
    }
    // Straight, ends and lone cells: east-west only when nothing lies above or below.
    return {0, (north || south || !(east || west)) ? 0.0f : kHalfPi};
}

// Runs every check before it touches bytes, so a failure leaves the caller's string as it was.
// Later steps lean on earlier ones: the road has a cell, looks are found, and base, finish and any
// needed hospital exist.
bool CompileLevel(const LevelSource& source, const LevelArt& art, const std::string& file, std::string& bytes,
                  std::string& error) {
    const std::vector<Cell> cells = Cells(source.road);
    if (cells.empty()) {
        error = Where(file, source.roadLine) + "the road has no cell";
        return false;
    }
    const LevelObject* base = nullptr;
    const LevelObject* finish = nullptr;
    for (const LevelObject& o : source.objects) {
        LevelLook look;
        FindLevelLook(o.mask, o.kind, look);
        // The two kinds of node need no picture. For everything else a look is certain from here
        // on, which the building loop below needs when it uses the frame without a null check.
        if (o.mask != kNodeMask && o.mask != kBoatNodeMask && art.Find(look) == nullptr) {
            error = Where(file, o.line) + "no art for " + o.cls + " '" + o.kind + "' (" +
                    (look.atlas.empty() ? "extended entry" : "atlas " + look.atlas) + ", '" + look.area +
                    "')";
            return false;
        }
        const bool isFinish = o.mask == kDecorMask && o.kind == "finish";
        if (o.mask == kBaseMask || isFinish) {
            // one refers to the pointer for this kind of object, so the duplicate check and the
            // assignment serve both base and finish.
            const LevelObject*& one = isFinish ? finish : base;
            if (one != nullptr) {
                error = Where(file, o.line) + "a second " + (isFinish ? "finish" : "base") +
                        " (the first on line " + std::to_string(one->line) + ")";
                return false;
            }
            one = &o;
        }
    }
    if (base == nullptr || finish == nullptr) {
        error = Where(file, source.lastLine) + (base == nullptr ? "no base" : "no finish (decor finish)");
        return false;
    }
    // Work places: within half the diagonal of the building's look, as the level links them.
    for (const LevelObject& b : source.objects) {
        if (!IsLevelBuilding(b.mask))
            continue;
        LevelLook look;
        FindLevelLook(b.mask, b.kind, look);
        const LevelArt::Frame* frame = art.Find(look);
        // This happens when a look was recorded without being measured; a radius of 0 would
        // wrongly report missing work places.
        if (frame->w == 0 || frame->h == 0) {
            error = Where(file, b.line) + "the look of " + b.cls + " '" + b.kind +
                    "' has no size, so its work places cannot be checked";
            return false;
        }
        const float fw = static_cast<float>(frame->w), fh = static_cast<float>(frame->h);
        // Taken from the whole frame, not its visible part: a 60 x 80 look reaches 50 from its
        // centre, and a node at exactly 50 still counts.
        const float radius = 0.5f * std::sqrt(fw * fw + fh * fh);
        const bool reached =
            std::any_of(source.objects.begin(), source.objects.end(), [&](const LevelObject& n) {
                const float dx = n.x - b.x, dy = SceneY(n.y) - SceneY(b.y);
                return n.mask == kNodeMask && std::sqrt(dx * dx + dy * dy) <= radius;
            });
        if (!reached) {
            char r[32];
            std::snprintf(r, sizeof r, "%.1f", static_cast<double>(radius));
            error = Where(file, b.line) + b.cls + " '" + b.kind + "' has no work place (node) within " + r +
                    " of it";
            return false;
        }
    }
    // Medics and the injured need a hospital, and a planned injured person a road from it.
    const LevelObject* hospital = nullptr;
    // The first hospital in the file is the one that counts, both for the road check and for where
    // medics start.
    for (const LevelObject& o : source.objects) {
        if (o.mask == kHospitalMask && hospital == nullptr)
            hospital = &o;
    }
    for (const LevelObject& o : source.objects) {
        if (o.mask != kMedicMask && o.mask != kMedicItemMask)
            continue;
        // This also guards the placing of medics further down, which reads the hospital's position
        // without asking again.
        if (hospital == nullptr) {
            error = Where(file, o.line) + o.cls + " '" + o.kind + "' needs a hospital";
            return false;
        }
    }
    if (hospital != nullptr) {
        // The search starts on the road cell nearest to the hospital, since the building itself
        // need not stand on the road.
        const std::vector<bool> fromHospital =
            Reached(source.road, cells, NearestCell(cells, hospital->x, SceneY(hospital->y)));
        for (const LevelObject& o : source.objects) {
            // Only an injured person whose label appears in the plan must be reachable; the others
            // may lie anywhere.
            if (o.mask != kMedicItemMask || o.label.empty() ||
                std::find(source.plan.begin(), source.plan.end(), o.label) == source.plan.end())
                continue;
            if (!fromHospital[static_cast<size_t>(NearestCell(cells, o.x, SceneY(o.y)))]) {
                error = Where(file, o.line) + "no road reaches '" + o.label +
                        "' from the hospital, even with every barrier gone";
                return false;
            }
        }
    }

    const std::vector<bool> reached =
        Reached(source.road, cells, NearestCell(cells, base->x, SceneY(base->y)));
    // Roads run both ways, so one search from the base answers for the finish here and for every
    // planned object below.
    if (!reached[static_cast<size_t>(NearestCell(cells, finish->x, SceneY(finish->y)))]) {
        error = Where(file, finish->line) +
                "no road reaches the finish from the base, even with every barrier gone";
        return false;
    }
    for (const LevelObject& o : source.objects) {
        // The vehicles fetch what lies in the water or on roofs: no road need reach it.
        if (o.label.empty() || o.mask == kBoatItemMask || o.mask == kHelicopterItemMask ||
            std::find(source.plan.begin(), source.plan.end(), o.label) == source.plan.end())
            continue;
        // The nearest road cell stands in for the object, so this says nothing about its distance
        // from the road; CheckLevelLayout measures that.
        if (!reached[static_cast<size_t>(NearestCell(cells, o.x, SceneY(o.y)))]) {
            error = Where(file, o.line) + "no road reaches '" + o.label +
                    "' from the base, even with every barrier gone";
            return false;
        }
    }

    // Ids in file order: the road, the background, then the objects.
    std::vector<Placed> placed;
    // The road takes id 1 although its record does not store one, so the background is 2 and the
    // first object 3.
    placed.push_back({nullptr, kRoadMask, 1, kRoadLayer, 0, 0, {}, 0});
    placed.push_back(
        {nullptr, kBackMask, 2, kBackLayer, kLevelWidth / 2, kLevelHeight / 2, "back" + source.name, 0});
    for (const LevelObject& o : source.objects) {
        // The id is the count so far plus one, read before the push. It is settled before the
        // sort, so layers do not change it.
        Placed p{&o,
                 o.mask,
                 static_cast<uint32_t>(placed.size() + 1),
                 static_cast<uint32_t>(o.layer),
                 o.x,
                 SceneY(o.y),
                 o.kind,
                 o.flags};
        // Someone who starts inside a building takes that building's position, whatever the source
        // gives; the same goes for medics and the hospital below.
        if (o.mask == kWorkerMask && o.kind == "in_base") {
            p.x = base->x;
            p.y = SceneY(base->y);
        }
        if (o.mask == kMedicMask && o.kind == "in_base") {
            p.x = hospital->x;
            p.y = SceneY(hospital->y);
        }
        placed.push_back(p);
    }
    // The first id still free: five objects make seven records, so this is 8.
    const uint32_t nextId = static_cast<uint32_t>(placed.size() + 1);
    // Records go out layer by layer. A stable sort keeps the file's order within a layer, so equal
    // sources give equal bytes.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.layer < b.layer; });

    // The first item on a building's road cell grows there: it is hidden until the building
    // stands, so a plan cannot start with it.
    std::vector<const Placed*> items;
    // These are pointers into placed, so they must be gathered after the sort, which moves the
    // elements, and nothing may be added afterwards.
    for (const Placed& p : placed) {
        if (p.mask == kItemMask)
            items.push_back(&p);
    }
    for (const Placed& b : placed) {
        if (b.mask != kBuildMask)
            continue;
        const int cell = NearestCell(cells, b.x, b.y);
        for (const Placed* item : items) {
            if (NearestCell(cells, item->x, item->y) != cell)
                continue;
            const std::string& label = item->source->label;
            // An item without a label cannot be named in the plan, but it still counts as the
            // first on the cell and ends the search.
            if (!label.empty() &&
                std::find(source.plan.begin(), source.plan.end(), label) != source.plan.end()) {
                error = Where(file, item->source->line) + "'" + label + "' shares the road cell of the " +
                        b.kind + " on line " + std::to_string(b.source->line) +
                        ", which hides it until the building stands";
                return false;
            }
            // Only the first item in record order is hidden by the building, so later ones on the
            // same cell may be in the plan.
            break;
        }
    }

    bytes.clear();
    // The head is the version, the level's name and the next free id; the records follow up to the
    // end without a count.
    PutU32(bytes, kVersion);
    PutKind(bytes, source.name);
    PutU32(bytes, nextId);
    for (const Placed& p : placed) {
        PutU32(bytes, p.mask);
        if (p.mask != kRoadMask) {
            PutObjectRecord(bytes, p.id, p.x, p.y, p.layer, p.kind, p.flags, kVersion);
            continue;
        }
        // The road has its own form: the number of cells, then tile, x, y and angle for each, and
        // the layer last. It has no id, kind or flags.
        PutU32(bytes, static_cast<uint32_t>(cells.size()));
        for (const Cell& c : cells) {
            // The order must match ChooseRoadTile: north, east, south, west. Rows count downwards,
            // so north is the row before.
            const RoadTile t = ChooseRoadTile(
                IsRoad(source.road, c.row - 1, c.column), IsRoad(source.road, c.row, c.column + 1),
                IsRoad(source.road, c.row + 1, c.column), IsRoad(source.road, c.row, c.column - 1));
            PutU32(bytes, static_cast<uint32_t>(t.tile));
            PutF32(bytes, c.x);
            PutF32(bytes, c.y);
            PutF32(bytes, t.angle);
        }
        PutU32(bytes, p.layer);
    }
    return true;
}

namespace {

// An object with the rectangles CheckLevelLayout compares, in source units so that they match the
// grid rows directly. The first four bounds hold the visible part and the last four the whole
// frame.
struct LaidOut {
    const LevelObject* object = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;                     // source units, y down
    bool plot = false;                                                  // the base or a building
    bool road = false;                                                  // must lie on or beside the road
    float frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0; // the whole frame
};

// What of a level the layout check looks at, with its bounds.
std::vector<LaidOut> LaidOutThings(const LevelSource& source, const LevelArt& art) {
    std::vector<LaidOut> out;
    for (const LevelObject& o : source.objects) {
        const bool plot = o.mask == kBaseMask || IsLevelBuilding(o.mask);
        const bool onRoad = o.mask == kItemMask || o.mask == kBarrierMask || o.mask == kBarrierDynMask;
        const bool finish = o.mask == kDecorMask && o.kind == "finish";
        // Workers, nodes and other things without a fixed place in the layout are left out. Plain
        // decor is kept for the overlap check but need not be near the road.
        if (!plot && !onRoad && o.mask != kDecorMask)
            continue;
        LevelLook look;
        if (!FindLevelLook(o.mask, o.kind, look))
            continue;
        const LevelArt::Frame* frame = art.Find(look);
        // A look without a size has no bounds to compare, so the object is skipped rather than
        // refused.
        if (frame == nullptr || frame->w == 0 || frame->h == 0)
            continue;
        // The frame centred on the point, cut to its visible part; a ruin's with the finished
        // building's, which is what stands there for most of the level.
        LevelArt::Frame seen = *frame;
        // A frame whose visible part was never set counts as visible all over.
        if (seen.right <= seen.left || seen.bottom <= seen.top)
            seen.left = 0, seen.top = 0, seen.right = seen.w, seen.bottom = seen.h;
        const std::string& area = look.area;
        // "_br" at the end marks a ruin: for "mill_br" the look "mill" of the same atlas is joined
        // to the bounds. That only works if both frames have the same size, as the bounds are
        // offsets within the frame.
        if (area.size() > 3 && area.compare(area.size() - 3, 3, "_br") == 0) {
            const LevelArt::Frame* built = art.Find(LevelLook{look.atlas, area.substr(0, area.size() - 3)});
            if (built != nullptr && built->w == frame->w && built->h == frame->h) {
                seen.left = std::min(seen.left, built->left);
                seen.top = std::min(seen.top, built->top);
                seen.right = std::max(seen.right, built->right);
                seen.bottom = std::max(seen.bottom, built->bottom);
            }
        }
        // The object's position is the centre of its frame: 100 x 60 at (200, 300) starts at (150,
        // 270).
        const float x0 = o.x - static_cast<float>(frame->w) / 2, y0 = o.y - static_cast<float>(frame->h) / 2;
        out.push_back({&o, x0 + static_cast<float>(seen.left), y0 + static_cast<float>(seen.top),
                       x0 + static_cast<float>(seen.right), y0 + static_cast<float>(seen.bottom), plot,
                       plot || onRoad || finish, x0, y0, x0 + static_cast<float>(frame->w),
                       y0 + static_cast<float>(frame->h)});
    }
    return out;
}

// How far a rectangle lies from the nearest road cell (0 when it touches one).
float RoadGap(const std::vector<std::string>& road, const LaidOut& t) {
    // Larger than any distance within the level, so the first road cell replaces it.
    float best = kLevelWidth + kLevelHeight;
    for (int r = 0; r < kLevelGridRows; ++r) {
        for (int c = 0; c < kLevelGridColumns; ++c) {
            if (!IsRoad(road, r, c))
                continue;
            const float x0 = kLevelCell * c, y0 = kLevelCell * r;
            // At most one of the two differences is positive, depending on the side on which the
            // rectangle lies; 0 means the spans touch or overlap on this axis.
            const float dx = std::max({0.0f, x0 - t.right, t.left - (x0 + kLevelCell)});
            const float dy = std::max({0.0f, y0 - t.bottom, t.top - (y0 + kLevelCell)});
            // The larger of the two axis gaps counts, not the diagonal: 10 to the right and 4
            // below is a gap of 10.
            best = std::min(best, std::max(dx, dy));
        }
    }
    return best;
}

// A barrier fills its road cell and its crown or rubble reaches over the cell's edges: two
// barriers on neighbouring cells each keep a room of their own.
bool SharedOut(const std::vector<std::string>& road, const LaidOut& a, const LaidOut& b) {
    const auto isBarrier = [](const LaidOut& t) {
        return t.object->mask == kBarrierMask || t.object->mask == kBarrierDynMask;
    };
    // The exception is for two barriers only; a barrier over an item or a building is still
    // reported.
    if (!isBarrier(a) || !isBarrier(b))
        return false;
    const std::vector<Cell> cells = Cells(road);
    const auto cellOf = [&](const LaidOut& t) {
        return NearestCell(cells, t.object->x, SceneY(t.object->y));
    };
    // Two barriers on the same cell still count as an overlap, however small their pictures are.
    return cellOf(a) != cellOf(b);
}

// A meteor lands where the shower aims it, on a building, a road or what lies there, once the
// level is well under way; until then it waits off the screen.
bool Strikes(const LaidOut& t) {
    return (t.object->flags & 0x2u) != 0;
}

std::string Named(const LevelObject& o) {
    return o.cls + " '" + o.kind + "'" + (o.label.empty() ? "" : " (" + o.label + ")");
}

} // namespace

// Compares each pair of things once and then measures each one's distance from the road. All
// findings are gathered, one per line, so a level can be put right in one go.
bool CheckLevelLayout(const LevelSource& source, const LevelArt& art, const std::string& file,
                      std::string& error) {
    const std::vector<LaidOut> things = LaidOutThings(source, art);
    std::string found;
    char buf[64];
    for (size_t i = 0; i < things.size(); ++i) {
        const LaidOut& a = things[i];
        for (size_t j = i + 1; j < things.size(); ++j) {
            const LaidOut& b = things[j];
            // Width and height of the common part, negative when the two are apart: spans 100 to
            // 160 and 150 to 200 share 10.
            const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
            const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            // A pair with a base or building in it has its own tolerance. Both sides of the common
            // part must exceed it, so a long but thin overlap passes.
            const float slack = a.plot || b.plot ? kPlotSlack : kLayoutSlack;
            if (w <= slack || h <= slack || SharedOut(source.road, a, b) || Strikes(a) || Strikes(b))
                continue;
            std::snprintf(buf, sizeof buf, " by %.0f x %.0f", static_cast<double>(w), static_cast<double>(h));
            // The message blames the thing that is not a plot when only one is; otherwise it
            // blames the one later in the file.
            const LaidOut& over = b.plot && !a.plot ? a : b;
            const LaidOut& under = &over == &a ? b : a;
            found += Where(file, over.object->line) + Named(*over.object) +
                     (under.plot ? " stands over the plot of " : " overlaps ") + Named(*under.object) +
                     " on line " + std::to_string(under.object->line) + buf + "\n";
        }
    }
    for (const LaidOut& t : things) {
        if (!t.road || Strikes(t))
            continue;
        // Items and barriers are judged by their centre point, since a tall picture could touch
        // the road while its foot stands beside it. They may lie a quarter of a cell away, plots
        // and the finish half a cell.
        const bool point = !t.plot && t.object->mask != kDecorMask;
        LaidOut at = t;
        if (point)
            at.left = at.right = t.object->x, at.top = at.bottom = t.object->y;
        if (t.plot) // the plot is the whole frame: the finished building fills more than its ruin
            at.left = t.frameLeft, at.top = t.frameTop, at.right = t.frameRight, at.bottom = t.frameBottom;
        const float allowed = point ? kLevelCell / 4 : kLevelCell / 2;
        const float gap = RoadGap(source.road, at);
        if (gap > allowed) {
            std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(gap));
            found += Where(file, t.object->line) + Named(*t.object) + " lies " + buf + " off the road\n";
        }
    }
    if (found.empty())
        return true;
    // Drops the line break after the last finding.
    found.pop_back();
    error = found;
    return false;
}

// Draws the background and its road in one pass and leaves the result in picture. Size and opacity
// are checked here because the JPEG cut and the encoder depend on them.
bool PaintLevelBack(const std::string& pictureSvg, const std::string& name,
                    const std::vector<std::string>& road, cRaster& picture, std::string& error) {
    int w = 0, h = 0;
    if (!SvgPixelSize(pictureSvg, name, w, h, error))
        return false;
    if (w != static_cast<int>(kLevelWidth) || h != static_cast<int>(kLevelHeight)) {
        error =
            name + ": a level picture is 1024 x 768, not " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    // The last closing tag is the one that ends the document, so the road goes in front of it and
    // is painted on top.
    const size_t close = pictureSvg.rfind("</svg>");
    if (close == std::string::npos) {
        error = name + ": no closing </svg>";
        return false;
    }
    // Drawn last, over the picture, in the picture's own coordinates (top-left origin).
    const std::string svg = pictureSvg.substr(0, close) + RoadMarkup(road) + pictureSvg.substr(close);
    if (!RenderSvg(svg, name, w, h, picture, error))
        return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // EncodeJpeg would also refuse this, but with a row counted within its half: row 700
            // would be reported as 188 of the bottom part.
            if (picture.Pixel(x, y)[3] != 255) {
                error = name + ": the picture must be opaque (pixel " + std::to_string(x) + ", " +
                        std::to_string(y) + " is not)";
                return false;
            }
        }
    }
    return true;
}

// With the content folder as root the source counts as one of our own, so its layout is checked
// too.
bool BuildLevel(const std::filesystem::path& content, const std::filesystem::path& rel, const LevelArt& art,
                LevelOutputs& outputs, std::string& error) {
    return BuildLevel(content, content, rel, art, outputs, error);
}

bool BuildLevel(const std::filesystem::path& content, const std::filesystem::path& root,
                const std::filesystem::path& rel, const LevelArt& art, LevelOutputs& outputs,
                std::string& error) {
    const std::string stem = rel.stem().string();
    const std::string file = (root / rel).string();
    // Exactly "level" and three digits: "level007" passes, "level7" and "level0070" do not. The
    // length test comes first and keeps short names away from the search at position 5.
    if (stem.size() != 8 || stem.compare(0, 5, "level") != 0 ||
        stem.find_first_not_of("0123456789", 5) != std::string::npos) {
        error = file + ": a level source is named levelNNN.level (NNN its place in the play order)";
        return false;
    }
    std::string text;
    if (!ReadWholeFile(root / rel, text)) {
        error = "cannot read " + file;
        return false;
    }
    LevelSource source;
    std::string bytes;
    // Our own levels are laid out for a player; the test fixtures from another folder are laid
    // out for what they test.
    if (!ParseLevelSource(text, file, source, error) || !CompileLevel(source, art, file, bytes, error) ||
        (root == content && !CheckLevelLayout(source, art, file, error)))
        return false;
    // The picture comes from the content folder even when the source lies under another root.
    const std::filesystem::path picturePath = content / "level" / "back" / (source.back + ".svg");
    std::string svg;
    if (!ReadWholeFile(picturePath, svg)) {
        error = Where(file, source.backLine) + "cannot read the picture " + picturePath.string();
        return false;
    }
    cRaster picture;
    if (!PaintLevelBack(svg, picturePath.string(), source.road, picture, error))
        return false;
    // Two rasters as wide as the picture that together hold all its rows; the size check in
    // PaintLevelBack guarantees that the lower one has rows left.
    cRaster top(picture.width, kTopRows), bottom(picture.width, picture.height - kTopRows);
    top.Blit(picture, 0, 0);
    // Shifted up by 512 rows, so row 512 of the picture becomes row 0 here.
    bottom.Blit(picture, 0, -kTopRows);
    std::string topJpeg, bottomJpeg;
    if (!EncodeJpeg(top, kJpegQuality, topJpeg, error) ||
        !EncodeJpeg(bottom, kJpegQuality, bottomJpeg, error)) {
        error = picturePath.string() + ": " + error;
        return false;
    }
    // The outputs are replaced only once everything has succeeded, so a failed build leaves the
    // caller's files alone. The record is named after the source file, the two pictures after the
    // level's own name.
    outputs.files.clear();
    outputs.files["level/" + stem + ".lvl"] = std::move(bytes);
    outputs.files["texture/back/back" + source.name + "_t.jpg"] = std::move(topJpeg);
    outputs.files["texture/back/back" + source.name + "_b.jpg"] = std::move(bottomJpeg);
    return true;
}

} // namespace databuild
