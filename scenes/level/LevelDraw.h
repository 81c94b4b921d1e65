#pragma once
// cLevelDraw: the level's picture. The game picture in the design space (the layers with the
// hover highlight and the particles, the meteors, the floating texts, the storm's flash, the
// press-any-key text and the disaster alerts) and, above the windows, the flyers and their
// trails. It keeps what only drawing needs: the highlight sprite, the press-any-key text and the
// text font. Owned by the level scene, whose Render and DrawGame call it; it reads the other
// parts through the scene and changes nothing of them.

#include "app/TextureInfo.h"
#include "engine/base/String.h"
#include "engine/render/Font.h"

#include <cstdint>

class cGarden;
class cLevelWidget;
class cObject;
class cSpriteBatch;

class cLevelDraw {
public:
    // The highlight sprite, the press-any-key text and the font, taken now.
    explicit cLevelDraw(cLevelWidget& level);

    // The game picture: layer 0, layer 1 added, layers 2 to 9 each on its own with the hover
    // highlight over layer 2, the particles and fireworks after layer 7 and the particles after
    // layer 9, then the floating texts, the storm flash, the press-any-key text and the disaster
    // alerts; shaken as a whole while the earthquake shakes.
    void DrawGame();
    // The game object's flyers and the scene's, and their trails, over every window.
    void DrawOverWindows(cGarden& garden, cSpriteBatch& batch);
    // The press-any-key text read again (the locale changed).
    void ReadTexts();

private:
    void DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const;
    void DrawCentredText(cSpriteBatch& batch, const cString& text, float height, uint32_t colour) const;

    cLevelWidget& m_level;
    SpriteInfo m_highlight;
    cString m_pressAnyKey;
    mutable FontHandle m_font;
};
