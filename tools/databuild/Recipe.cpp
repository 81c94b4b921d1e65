/*
 * Turns recipe text into numbered word lists and feeds them to a caller's line parser.
 * ParseRecipeFile chains ReadRecipe, which splits the text with SplitRecipe, and ParseRecipeLines,
 * which adds the file name and line number to the parser's message. ParseUnsigned and ParseFloat
 * are strict helpers that leave their output untouched on failure.
 */
#include "tools/databuild/Recipe.h"

#include "tools/databuild/Output.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace databuild {

std::vector<RecipeLine> SplitRecipe(const std::string& text) {
    std::vector<RecipeLine> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so messages give the line number in the file.
        ++number;
        std::istringstream words(line);
        RecipeLine rl;
        rl.number = number;
        std::string w;
        while (words >> w) {
            rl.words.push_back(w);
        }
        // Extraction with >> yields no empty words, so reading the first character is valid.
        if (rl.words.empty() || rl.words[0][0] == '#') {
            continue;
        }
        out.push_back(std::move(rl));
    }
    return out;
}

bool ReadRecipe(const std::filesystem::path& path, std::vector<RecipeLine>& lines, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read " + path.string();
        return false;
    }
    lines = SplitRecipe(text);
    return true;
}

bool ParseRecipeLines(const std::vector<RecipeLine>& lines, const std::string& name, std::string& error,
                      const RecipeLineParser& parse) {
    for (const RecipeLine& line : lines) {
        if (std::string msg = parse(line); !msg.empty()) {
            error = name + ":" + std::to_string(line.number) + ": " + msg;
            return false;
        }
    }
    return true;
}

bool ParseRecipeFile(const std::filesystem::path& path, std::string& error, const RecipeLineParser& parse) {
    std::vector<RecipeLine> lines;
    return ReadRecipe(path, lines, error) && ParseRecipeLines(lines, path.string(), error, parse);
}

bool ParseUnsigned(const std::string& word, unsigned long& out) {
    // strtoul accepts a sign and would wrap "-1" to the largest value.
    if (word.empty() || word[0] == '-' || word[0] == '+') {
        return false;
    }
    // strtoul reports overflow through errno but does not reset it on success.
    errno = 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 0);
    if (errno != 0 || end != word.c_str() + word.size()) {
        return false;
    }
    out = v;
    return true;
}

bool ParseFloat(const std::string& word, float& out) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // "12px" stops before its end, and an overflowing value such as "1e99" becomes infinite; both
    // are refused.
    if (end != word.c_str() + word.size() || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

} // namespace databuild
