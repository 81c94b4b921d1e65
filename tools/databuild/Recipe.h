#pragma once
// Line-based "key value..." recipes (fonts, sounds, atlases). '#' at the start of a line is a comment.

#include <string>
#include <vector>

namespace databuild {

struct RecipeLine {
    int number = 0;
    std::vector<std::string> words; // words[0] is the key
};

std::vector<RecipeLine> SplitRecipe(const std::string& text);

// Parses a decimal or 0x-prefixed hexadecimal unsigned number; false unless the whole word is one.
bool ParseUnsigned(const std::string& word, unsigned long& out);
// Parses a whole word as a finite float.
bool ParseFloat(const std::string& word, float& out);

} // namespace databuild
