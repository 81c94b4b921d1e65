#pragma once
// ResourceVector and the texts that show resource amounts. The four counts are wood, food,
// money and gas, in that order everywhere (stock, costs, rewards, cargo, shortfalls). Texts use
// the game font's icon characters, one per element.

#include "engine/base/String.h"

#include <cstdint>

struct ResourceVector {
    enum : int { Wood = 0, Food = 1, Money = 2, Gas = 3, Count = 4 };
    int32_t v[Count] = {0, 0, 0, 0};

    int32_t& operator[](int i) { return v[i]; }
    int32_t operator[](int i) const { return v[i]; }
    bool operator==(const ResourceVector& other) const = default;
};

// The icon character of element i (U+00BD wood, U+00BC food, U+00BE money, U+2030 gas).
char16_t ResourceIcon(int i);

// out[i] = have[i] - need[i] where that is not positive, else 0: the missing amounts, negative.
void GetShortfall(ResourceVector& out, const ResourceVector& need, const ResourceVector& have);

// Every element that is not 0 as its magnitude and icon, joined without separators. Coloured:
// the number in red ("^FF0000FF") when negative, else in the text's colour, the icon in white.
void FormatResources(cString& out, const ResourceVector& v, bool coloured);

// The coloured form over the cost, red where the stock does not cover the element.
void FormatCost(cString& out, const ResourceVector& cost, const ResourceVector& stock);
