#pragma once
// What the boat's and the helicopter's targets share: the hint with the price against the stock
// and the indicator drawn above a target that its vehicle can fetch now.

#include "world/Resources.h"

#include "app/TextureInfo.h"
#include "app/Vec2.h"
#include "engine/base/String.h"

#include <cstdint>

// The kind's locale text and, for a price that is not empty, "Price" with the cost against the
// player's stock; each on a line of its own.
cString VehicleItemHint(const cString& kind, const ResourceVector& price);

// The sprite's frame centred on x with its bottom edge at bottom, scaled about that point;
// nothing without a sprite batch or the frame.
void DrawIndicatorAbove(const SpriteInfo& sprite, int frame, float x, float bottom, float scale,
                        uint32_t colour);
