#pragma once
// Line-based "key value..." recipes (fonts, sounds, atlases). '#' at the start of a line is a comment.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace databuild {

struct RecipeLine {
    int number = 0;
    std::vector<std::string> words; // words[0] is the key
};

std::vector<RecipeLine> SplitRecipe(const std::string& text);

// Reads and splits a recipe file; false with "cannot read PATH".
bool ReadRecipe(const std::filesystem::path& path, std::vector<RecipeLine>& lines, std::string& error);

// One line of a recipe taken in: nothing when the line is good, else what is wrong with it.
using RecipeLineParser = std::function<std::string(const RecipeLine& line)>;
// Hands the lines to `parse` in order, up to the first it refuses: then false with
// "NAME:LINE: message", the form every recipe error takes.
bool ParseRecipeLines(const std::vector<RecipeLine>& lines, const std::string& name, std::string& error,
                      const RecipeLineParser& parse);
// The same over a recipe file, read and split first (false with "cannot read PATH").
bool ParseRecipeFile(const std::filesystem::path& path, std::string& error, const RecipeLineParser& parse);

// Parses a decimal or 0x-prefixed hexadecimal unsigned number; false unless the whole word is one.
bool ParseUnsigned(const std::string& word, unsigned long& out);
// Parses a whole word as a finite float.
bool ParseFloat(const std::string& word, float& out);

} // namespace databuild
