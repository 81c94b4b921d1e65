/*
 * Builds the price hint and draws the indicator for vehicle targets, both through the game host.
 */
#include "world/VehicleItem.h"

#include "world/GameHost.h"

#include "engine/base/Locale.h"
#include "engine/render/SpriteBatch.h"

cString VehicleItemHint(const cString& kind, const ResourceVector& price) {
    cString hint;
    const cString& text = GetLocaleText(kind);
    if (!text.IsEmpty())
        hint += text + u"\n";
    // A free item shows only its name, and the stock is not read for it.
    if (!(price == ResourceVector{})) {
        cString cost;
        FormatCost(cost, price, GameHost().GetStock());
        hint += GetLocaleText(cString(u"Price")) + cost + u"\n";
    }
    return hint;
}

void DrawIndicatorAbove(const SpriteInfo& sprite, int frame, float x, float bottom, float scale,
                        uint32_t colour) {
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    const FrameRect* f = sprite.Frame(frame);
    if (batch == nullptr || f == nullptr)
        return;
    // Scaling keeps the bottom edge and the centre fixed: a 64 wide frame at scale 0.5 spans x -
    // 16 to x + 16.
    const float w = static_cast<float>(sprite.frameWidth) * scale;
    const float h = static_cast<float>(sprite.frameHeight) * scale;
    DrawQuadFloored(*batch, {x - w / 2.0f, bottom, w, h}, sprite.texture, {f->u, f->v, f->w, f->h}, colour);
}
