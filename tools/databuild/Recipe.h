#pragma once
// Line-based "key value..." recipes (fonts, sounds, atlases). '#' at the start of a line is a comment.

#include <filesystem>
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
// "PATH:LINE: message", the form every recipe error takes.
std::string RecipeError(const std::filesystem::path& path, const RecipeLine& line, const std::string& msg);

// Parses a decimal or 0x-prefixed hexadecimal unsigned number; false unless the whole word is one.
bool ParseUnsigned(const std::string& word, unsigned long& out);
// Parses a whole word as a finite float.
bool ParseFloat(const std::string& word, float& out);

} // namespace databuild
