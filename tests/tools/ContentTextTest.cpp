// The window scripts name their texts as "[Key]" and the controls look the key up whole, brackets
// included: a key that a locale lacks shows as an empty label. Checked on the sources in content/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        out.insert((*it)[1].str());
    return out;
}

TEST(ContentText, EveryBracketedKeyOfTheWindowScriptsIsInEveryLocale) {
    const fs::path content = QM_CONTENT_DIR;
    const std::regex used("\"(\\[[A-Za-z0-9_]+\\])\"");
    std::set<std::string> keys;
    for (const auto& entry : fs::directory_iterator(content / "gui")) {
        if (entry.path().extension() == ".lua") {
            const std::set<std::string> found = Matches(ReadText(entry.path()), used);
            keys.insert(found.begin(), found.end());
        }
    }
    ASSERT_FALSE(keys.empty());
    const std::regex defined("setLocale\\(\"([^\"]+)\"");
    for (const char* locale : {"locale_en.lua", "locale_ru.lua"}) {
        const std::set<std::string> have = Matches(ReadText(content / "conf" / locale), defined);
        for (const std::string& key : keys)
            EXPECT_TRUE(have.count(key)) << locale << " lacks " << key;
    }
}

} // namespace
