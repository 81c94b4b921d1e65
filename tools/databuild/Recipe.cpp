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
        ++number;
        std::istringstream words(line);
        RecipeLine rl;
        rl.number = number;
        std::string w;
        while (words >> w) {
            rl.words.push_back(w);
        }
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

std::string RecipeError(const std::filesystem::path& path, const RecipeLine& line, const std::string& msg) {
    return path.string() + ":" + std::to_string(line.number) + ": " + msg;
}

bool ParseUnsigned(const std::string& word, unsigned long& out) {
    if (word.empty() || word[0] == '-' || word[0] == '+') {
        return false;
    }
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
    if (end != word.c_str() + word.size() || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

} // namespace databuild
