#pragma once
// The per-kind numbers of barriers and buildings and the worker's work setup by target. Kind
// names are compared whole and case-sensitively unless a prefix rule is named; a kind that no
// row names has no look, price or reward, and the default work amount.
//
// The hint texts that barriers and buildings share are here too.

#include "world/GameCodes.h"
#include "world/Resources.h"

#include "engine/base/String.h"

#include <cstdint>

struct BarrierKindSpec {
    bool known = false;
    cString life;          // area of the "life" animation; empty: none
    cString death;         // area of the "death" animation; empty: none
    bool extended = false; // "life" is an extended atlas entry, not an area of "bar00"
    ResourceVector cost{};
    ResourceVector reward{};
    float workAmount = 1.0f; // seconds
    bool tallHighlight = false;
};

BarrierKindSpec FindBarrierKind(const cString& kind);

struct BuildKindSpec {
    bool known = false;
    cString broken; // areas of atlas "build00", or extended entries
    cString life;
    bool extended = false;
    ResourceVector cost{};
    ResourceVector profit{};
    float workAmount = 1.0f;
};

// The kinds of the plain building class (subclasses have fixed looks of their own).
BuildKindSpec FindBuildKind(const cString& kind);

// What a worker does on arriving at its target (first matching row).
inline constexpr int32_t kNoWorkSound = -1;

struct WorkSetup {
    const char16_t* animation = nullptr; // directional base name; null keeps the current one
    bool loop = false;                   // a work loop (a, b, d) runs
    int32_t a = 0, b = 0, d = 0;
    int32_t sound = kNoWorkSound; // eGameSound repeated while working
    float repeat = 0.0f;          // seconds between repeats; 0 every step
};

// targetMask is the target's own type mask (0 for no target).
WorkSetup FindWorkSetup(uint32_t targetMask, const cString& targetKind);

bool StartsWith(const cString& text, const char16_t* prefix);
bool EndsWith(const cString& text, const char16_t* suffix);

bool IsZero(const ResourceVector& v);
// The current player's stock; zero without a game object or player.
ResourceVector PlayerStock();
// "TaskRemain (AddWorker n)" in the locale's words: workers are at it and n places are free.
cString TaskRemainHint(int32_t freePlaces);
// The title's locale text (when not empty), "Price" with the cost against the stock (when not
// zero) and "Profit" with the coloured profit (when not zero), each line ending in "\n".
cString PriceAndProfitLines(const cString& titleKey, const ResourceVector& cost,
                            const ResourceVector& profit);
