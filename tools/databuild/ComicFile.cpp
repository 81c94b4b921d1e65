/*
 * Compiles a line-based description of layered, moving pictures into a binary record. CompileComic
 * reads one statement per line and adds it to the newest layer or part, so order matters: the step
 * count and a layer must come before a part, and a part before its quads and grids. Geometry is
 * built as vertices and 16-bit triangle indices per part, with Placement supplying the part's
 * matrix. Output starts only after the whole text has been accepted, and BuildComic writes a file
 * only when compiling succeeds.
 */
#include "tools/databuild/ComicFile.h"

#include "tools/databuild/RecordWriter.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

namespace databuild {

namespace {

// The point about which Placement scales and turns.
constexpr float kCentreX = 512.0f, kCentreY = 384.0f;
constexpr float kMaxDepth = 128.0f;
// Indices are 16 bits wide, so 65535 is the highest vertex a triangle can name.
constexpr size_t kMaxVertices = 65536;
constexpr int kMaxGridCells = 64;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// What a layer shows from step start on. Indices come in threes and count from the part's own
// first vertex.
struct Part {
    uint32_t start = 0;
    float matrix[16] = {};
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

// The depth becomes the z of each vertex in the layer's parts; the parts are kept in rising order
// of start.
struct Layer {
    std::string path;
    float depth = 0;
    std::vector<Part> parts;
};

// Low byte first.
void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Scale and turn about the centre, then the move: rows of the device's row-vector form.
void Placement(float dx, float dy, float scale, float degrees, float m[16]) {
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float a = static_cast<float>(scale * std::cos(radians));
    const float b = static_cast<float>(scale * std::sin(radians));
    // The last row cancels the shift that turning and scaling give the centre, so the centre lands
    // exactly at (512 + dx, 384 + dy). At 90 degrees and scale 1, a is 0 and b is 1, so the row
    // begins 896 + dx, -128 + dy, and the centre's x becomes -384 + 896 + dx = 512 + dx.
    const float rows[16] = {a,
                            b,
                            0,
                            0,
                            -b,
                            a,
                            0,
                            0,
                            0,
                            0,
                            1,
                            0,
                            kCentreX - (kCentreX * a - kCentreY * b) + dx,
                            kCentreY - (kCentreX * b + kCentreY * a) + dy,
                            0,
                            1};
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

// A grid of cols x rows cells over the rectangle, the whole texture across it (the device's v
// runs up, as y does: the picture's top row at v = 1).
void AddGrid(Part& part, float x0, float y0, float x1, float y1, int cols, int rows, float bend, float z,
             uint32_t colour) {
    // Several quads and grids share one part, so new indices must start after the vertices already
    // there.
    const size_t first = part.vertices.size();
    for (int r = 0; r <= rows; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rows); // 0 bottom, 1 top
        for (int c = 0; c <= cols; ++c) {
            const float s = static_cast<float>(c) / static_cast<float>(cols);
            // The sideways bend grows with the square of the height: the bottom edge stays put and
            // the top moves by the full amount. A bend of 8 moves the middle by 2. With a single
            // row only the two ends exist, so the result is a straight slant.
            part.vertices.push_back({x0 + (x1 - x0) * s + bend * t * t, y0 + (y1 - y0) * t, z, colour, s, t});
        }
    }
    const auto at = [&](int r, int c) {
        // Vertices lie row by row, cols + 1 to a row. The narrowing can lose bits only once the
        // part exceeds kMaxVertices, and CompileComic rejects such a part right after the call.
        return static_cast<uint16_t>(first + static_cast<size_t>(r * (cols + 1) + c));
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Two triangles per cell, sharing the diagonal from lower left to upper right and
            // wound the same way. A first grid of one cell gives 0, 1, 3 and 0, 3, 2.
            for (uint16_t i :
                 {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r + 1, c)})
                part.indices.push_back(i);
        }
    }
}

bool ParseColour(const std::string& word, uint32_t& colour) {
    // The characters are checked first because stoul itself would accept a sign, leading blanks or
    // "0x". Eight hex digits always fit 32 bits, so the conversion cannot throw.
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    colour = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    return true;
}

} // namespace

// On failure, error holds the source name, the line number and the message, and bytes keeps its
// former content.
bool CompileComic(const std::string& text, const std::string& name, std::string& bytes, std::string& error) {
    long long steps = 0;
    std::vector<Layer> layers;
    uint32_t tint = 0xFFFFFFFFu;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Always answers false, so that a statement can report and leave in one return.
    auto fail = [&](const std::string& message) {
        error = name + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // The rest of the line after '#' is a comment, which is why colours are written without
        // that sign.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word))
            continue;
        // Looked up afresh for each line, since adding a layer or part may move the stored ones.
        // It is null just after a layer line, so a quad cannot slip into the previous layer's
        // part.
        Part* part = layers.empty() || layers.back().parts.empty() ? nullptr : &layers.back().parts.back();
        if (word == "steps") {
            if (!(fields >> steps) || steps < 1 || steps > 0x7FFFFFFFLL)
                return fail("steps needs a number 1..2147483647");
        } else if (word == "layer") {
            Layer l;
            // The depth test is written as a negated "within range" so that a NaN fails it too.
            if (!(fields >> l.path >> l.depth) || !ValidKind(l.path) || !(std::fabs(l.depth) <= kMaxDepth))
                return fail("layer needs PATH DEPTH (-128..128)");
            layers.push_back(l);
        } else if (word == "part") {
            if (layers.empty())
                return fail("part before any layer");
            long long start = -1;
            float x = 0, y = 0, scale = 0, angle = 0;
            // Until a steps line has been read, steps is 0 and no start can pass, which enforces
            // that order.
            if (!(fields >> start >> x >> y >> scale >> angle) || start < 0 || start >= steps)
                return fail("part needs START (below the step count) X Y SCALE ANGLE");
            std::vector<Part>& parts = layers.back().parts;
            // Each step then belongs to exactly one part of the layer: starts 0, 5, 9 are
            // accepted, while 0, 5, 5 or a first start of 3 are not.
            if (parts.empty() ? start != 0 : start <= static_cast<long long>(parts.back().start))
                return fail("a layer's parts start at 0 and then at rising steps");
            Part p;
            p.start = static_cast<uint32_t>(start);
            Placement(x, y, scale, angle, p.matrix);
            parts.push_back(p);
            // A tint lasts until the next tint or part; each part begins again with opaque white.
            tint = 0xFFFFFFFFu;
        } else if (word == "tint") {
            if (!(fields >> word) || !ParseColour(word, tint))
                return fail("tint needs AARRGGBB");
        } else if (word == "quad" || word == "grid") {
            if (part == nullptr)
                return fail(word + " outside a part");
            // A quad keeps these defaults and so is a grid of one cell without bend.
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0, bend = 0;
            int cols = 1, rows = 1;
            if (!(fields >> x0 >> y0 >> x1 >> y1))
                return fail(word + " needs X0 Y0 X1 Y1");
            if (word == "grid" && (!(fields >> cols >> rows >> bend) || cols < 1 || rows < 1 ||
                                   cols > kMaxGridCells || rows > kMaxGridCells))
                return fail("grid needs X0 Y0 X1 Y1 COLS ROWS (1..64) BEND");
            AddGrid(*part, x0, y0, x1, y1, cols, rows, bend, layers.back().depth, tint);
            // Checked after adding, as the total depends on the earlier grids; one grid adds at
            // most 65 * 65 = 4225 vertices.
            if (part->vertices.size() > kMaxVertices)
                return fail("a part of more than 65536 vertices");
        } else {
            return fail("unknown line '" + word + "'");
        }
        // Leftover words are an error for every statement, so a surplus number is reported and not
        // ignored.
        if (std::string extra; fields >> extra)
            return fail("unexpected '" + extra + "'");
    }
    if (steps == 0) {
        number = 0;
        return fail("no steps line");
    }
    bytes.clear();
    // The order of writing is the format: each list is preceded by its count, and a reader must
    // take the fields in this same sequence. A text with steps but no layers is valid and gives a
    // layer count of 0.
    PutU32(bytes, static_cast<uint32_t>(steps));
    for (const Layer& l : layers) {
        PutKind(bytes, l.path);
        PutU32(bytes, static_cast<uint32_t>(l.parts.size()));
        for (const Part& p : l.parts) {
            PutU32(bytes, p.start);
            for (float f : p.matrix)
                PutF32(bytes, f);
            PutU32(bytes, static_cast<uint32_t>(p.vertices.size()));
            for (const Vertex& v : p.vertices) {
                PutF32(bytes, v.x);
                PutF32(bytes, v.y);
                PutF32(bytes, v.z);
                PutU32(bytes, v.colour);
                PutF32(bytes, v.u);
                PutF32(bytes, v.v);
            }
            // Counts triangles, not indices: a single quad writes 2, followed by 6 indices.
            PutU32(bytes, static_cast<uint32_t>(p.indices.size() / 3));
            for (uint16_t i : p.indices)
                PutU16(bytes, i);
        }
    }
    return true;
}

bool BuildComic(const std::filesystem::path& source, const std::string& outPath, cOutputTree& out,
                std::string& error) {
    std::string text;
    if (!ReadWholeFile(source, text)) {
        error = "cannot read " + source.string();
        return false;
    }
    std::string bytes;
    return CompileComic(text, source.string(), bytes, error) && out.Write(outPath, bytes, error);
}

} // namespace databuild
