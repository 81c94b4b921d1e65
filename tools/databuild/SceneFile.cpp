/*
 * Compiles the text form of a scene into its binary form. CompileScene first collects a Record per
 * object, expanding a path line into several points, and writes nothing until the whole source has
 * parsed. It then numbers the records, sorts them by layer and encodes them with the RecordWriter
 * functions. BuildScene wraps this with reading the source and passing the result to the output
 * tree. Because the output is written last, a version line applies to the whole file wherever it
 * stands.
 */
#include "tools/databuild/SceneFile.h"

#include "tools/databuild/RecordWriter.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

namespace databuild {

namespace {

constexpr uint32_t kPointLayer = 5;
constexpr uint32_t kMaxLevel = 1000;

struct Record {
    uint32_t mask = 0;
    float x = 0, y = 0;
    uint32_t layer = 0;
    std::string kind;
    uint32_t level = 0;
    uint32_t id = 0;
};

} // namespace

bool CompileScene(const std::string& text, const std::string& name, std::string& bytes, std::string& error) {
    std::vector<Record> records;
    uint32_t version = 2;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns false so that a caller can report and leave in one statement; number is captured by
    // reference and gives the current line.
    auto fail = [&](const std::string& message) {
        error = name + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word))
            continue;
        Record r;
        std::string rest;
        if (word == "version") {
            // Read as a wider signed type so that negative and too large numbers can be refused
            // before the cast.
            long long v = -1;
            if (!(fields >> v) || v < 0 || v > 0xFFFFFFFFLL)
                return fail("version needs a number 0..4294967295");
            version = static_cast<uint32_t>(v);
        } else if (word == "back") {
            // The layer stays at its default 0, which puts the background in the first group after
            // sorting.
            r.mask = kBackMask;
            r.x = 512.0f;
            r.y = 384.0f;
            if (!(fields >> r.kind) || !ValidKind(r.kind))
                return fail("back needs a kind");
            records.push_back(r);
        } else if (word == "decor") {
            r.mask = kDecorMask;
            if (!(fields >> r.layer >> r.x >> r.y >> r.kind) || r.layer > 9 || !ValidKind(r.kind))
                return fail("decor needs LAYER (0..9) X Y KIND");
            records.push_back(r);
        } else if (word == "item") {
            r.mask = kAchieveMask;
            if (!(fields >> r.layer >> r.x >> r.y >> r.kind) || r.layer > 9 || !ValidKind(r.kind))
                return fail("item needs LAYER (0..9) X Y KIND");
            records.push_back(r);
        } else if (word == "point") {
            r.mask = kPointMask;
            r.layer = kPointLayer;
            r.kind = "point";
            // The level is checked here because it is written as a plain number after the object
            // record.
            if (!(fields >> r.x >> r.y >> r.level) || r.level >= kMaxLevel)
                return fail("point needs X Y LEVEL");
            records.push_back(r);
        } else if (word == "path") {
            uint32_t l0 = 0, l1 = 0;
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (!(fields >> l0 >> x0 >> y0 >> l1 >> x1 >> y1) || l1 < l0 || l1 >= kMaxLevel)
                return fail("path needs LEVEL0 X0 Y0 LEVEL1 X1 Y1 with LEVEL0 <= LEVEL1");
            for (uint32_t l = l0; l <= l1; ++l) {
                // A path with LEVEL0 equal to LEVEL1 gives one point at its start; the test avoids
                // dividing by zero.
                const float t = l1 == l0 ? 0.0f : static_cast<float>(l - l0) / static_cast<float>(l1 - l0);
                Record p;
                p.mask = kPointMask;
                p.layer = kPointLayer;
                p.kind = "point";
                p.level = l;
                // Whole design units, so the points sit on pixels.
                p.x = static_cast<float>(static_cast<int>(x0 + (x1 - x0) * t + 0.5f));
                // From level 3 at y 100 to level 5 at y 205, t is 0, 0.5 and 1, and the points
                // land on 100, 153 and 205.
                p.y = static_cast<float>(static_cast<int>(y0 + (y1 - y0) * t + 0.5f));
                records.push_back(p);
            }
        } else {
            return fail("unknown line '" + word + "'");
        }
        // Leftover words are an error for every kind of line, so a kind with a blank in it is
        // caught instead of cut short.
        if (fields >> rest)
            return fail("unexpected '" + rest + "'");
    }
    // Ids in source order; records by layer, as the map writes them back.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].id = static_cast<uint32_t>(i + 1);
    // The sort must be stable to keep source order within a layer, since later objects there
    // follow earlier ones. Ids were given before it, so they need not ascend in the output.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.layer < b.layer; });
    bytes.clear();
    PutU32(bytes, version);
    // Ids run from 1 to the number of records, so the next free one is a step higher; an empty
    // scene stores 1.
    PutU32(bytes, static_cast<uint32_t>(records.size() + 1));
    for (const Record& r : records) {
        PutU32(bytes, r.mask);
        PutObjectRecord(bytes, r.id, r.x, r.y, r.layer, r.kind, 0, version);
        // Map points alone carry this extra field, and a reader can tell them by the mask written
        // first.
        if (r.mask == kPointMask)
            PutU32(bytes, r.level);
    }
    return true;
}

bool BuildScene(const std::filesystem::path& source, const std::string& outPath, cOutputTree& out,
                std::string& error) {
    std::string text;
    if (!ReadWholeFile(source, text)) {
        error = "cannot read " + source.string();
        return false;
    }
    std::string bytes;
    return CompileScene(text, source.string(), bytes, error) && out.Write(outPath, bytes, error);
}

} // namespace databuild
