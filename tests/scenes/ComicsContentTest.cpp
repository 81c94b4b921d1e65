// Our two comics as the builder compiles them, read by the comics scene: every layer and part of
// the source arrives, the layers in the order of their depths, each naming a picture of ours,
// and the parts' indices within their vertices.

#include "tools/databuild/ComicFile.h"
#include "tools/databuild/Output.h"

#include "tests/scenes/ComicsSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

TEST_F(Comics, OurComicsReadBackAsTheirSources) {
    const std::filesystem::path content(QM_CONTENT_DIR);
    const struct {
        const char* name;
        int32_t steps;
    } ours[] = {{"intro0", 540}, {"finish0", 480}};
    for (const auto& c : ours) {
        SCOPED_TRACE(c.name);
        std::string text, bytes, error;
        ASSERT_TRUE(databuild::ReadWholeFile(content / "comics" / (std::string(c.name) + ".comic"), text));
        ASSERT_TRUE(databuild::CompileComic(text, c.name, bytes, error)) << error;
        // The source's layers in file order: picture name, depth, part count.
        struct Layer {
            std::string picture;
            float depth = 0;
            size_t parts = 0;
        };
        std::vector<Layer> source;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string word, path;
            fields >> word;
            if (word == "layer") {
                Layer l;
                fields >> path >> l.depth;
                l.picture = std::filesystem::path(path.substr(path.rfind('\\') + 1)).stem().string();
                source.push_back(l);
            } else if (word == "part") {
                ++source.back().parts;
            }
        }
        ComicBytes b;
        b.b.assign(bytes.begin(), bytes.end());
        const cComicsWidget::Comic* comic = Add(b, Widen(c.name).c_str());
        ASSERT_NE(comic, nullptr);
        EXPECT_EQ(comic->stepCount, c.steps);
        ASSERT_EQ(comic->layers.size(), source.size());
        float last = -1000;
        for (const cComicsWidget::Layer& l : comic->layers) {
            const float depth = l.parts.front().vertices.front().z;
            EXPECT_GE(depth, last) << "ascending depth";
            last = depth;
            const auto it =
                std::find_if(source.begin(), source.end(), [&](const Layer& s) { return s.depth == depth; });
            ASSERT_NE(it, source.end());
            EXPECT_EQ(l.parts.size(), it->parts);
            for (const cComicsWidget::Part& p : l.parts)
                for (const Vertex2D& v : p.vertices)
                    EXPECT_EQ(v.z, depth);
            // Each picture is one of ours, lettering in both languages.
            const bool texture =
                std::filesystem::exists(content / "texture" / "comics" / (it->picture + ".svg"));
            const bool lettering =
                std::filesystem::exists(content / "texture" / "locale" / "en" / (it->picture + ".svg")) &&
                std::filesystem::exists(content / "texture" / "locale" / "ru" / (it->picture + ".svg"));
            EXPECT_TRUE(texture != lettering) << it->picture;
            source.erase(it); // depths are unique in our comics
        }
    }
}
