#pragma once
// GuiDraw: the GUI toolkit's one seam to the rest of the engine. Everything the controls need
// from the renderer (the drawing calls, textures and fonts) and the locale table goes through
// these functions, so that the toolkit depends on those folders in this file pair only. What it
// needs of the application above it (the batch, its window manager, locale change, samples, the
// title and the pointer) comes through the host structure (GuiHost), which the application core
// and the shell fill: the toolkit never reaches up.
//
// Called by the GUI toolkit only (and by its tests). Main thread only. Nothing here throws.
// Positions and sizes are design units unless a function says pixels.

#include "engine/base/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace oxa {
class cTexture;
class cFont;
} // namespace oxa
class cGUI;
class cSpriteBatch;

namespace gui {

// The application as the GUI sees it. The application core fills batch, gui, setLocale and
// playSample when it is made and clears them when it goes (setLocale set means the application
// core exists); the shell fills setTitle and cursorPos when it makes the main window.
struct GuiHost {
    // The batch every GUI pass fills.
    cSpriteBatch* batch = nullptr;
    // The application's window manager: a control made without a window belongs to it.
    cGUI* gui = nullptr;
    // Switches the application to that locale ("changeLocale").
    void (*setLocale)(const cString& name) = nullptr;
    // Plays the sample once with a temporary sound object.
    void (*playSample)(const cString& name) = nullptr;
    // Shows the text as the main window's title (at most 254 units are given).
    void (*setTitle)(const cString& text) = nullptr;
    // The pointer in client pixels of the main window, y down.
    void (*cursorPos)(int32_t& x, int32_t& y) = nullptr;
};
// The one host; filled from above.
GuiHost& Host();

struct GuiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Shared handles as the texture and font registries hand them out.
using TextureRef = std::shared_ptr<oxa::cTexture>;
using FontRef = std::shared_ptr<oxa::cFont>;

// Metrics of one glyph slot; isDefault when the font has no glyph of its own for the unit.
struct GlyphMetrics {
    float width = 0, advance = 0, bearing = 0;
    bool isDefault = true;
};

// --- registries -------------------------------------------------------------------------
// The registry entry of that name; an unknown name leaves an empty entry (as the registries do).
TextureRef FindTexture(const cString& name);
FontRef FindFont(const cString& name);

// --- fonts --------------------------------------------------------------------------------
float FontLineHeight(const FontRef& font);
float FontSpacing(const FontRef& font);
GlyphMetrics FontGlyph(const FontRef& font, char16_t unit);
// The body of "createFont": registry font of that name, reset when present.
FontRef CreateFont(const cString& name);
void FontInit(oxa::cFont& font, const cString& text1, const cString& text2, int32_t value, float lineHeight);
void FontSetTexture(oxa::cFont& font, const cString& textureName, int32_t width, int32_t height);
void FontSetTransform(oxa::cFont& font, float spacing, float scaleX, float scaleY);
// Pixel rectangle from the texture's top left; the first glyph of a character wins.
void FontAddGlyph(oxa::cFont& font, const cString& ch, int32_t u, int32_t v, int32_t cu, int32_t cv,
                  float width, float bearing, float advance);

// --- drawing (one pass: BatchReset, draws, BatchFlush) ------------------------------------
void BatchReset();
void BatchFlush();
void Begin2D(float width, float height, bool pillarBox);
void End2D();
// mode 1: alpha blending with the alpha test above reference; 0: blending and test off.
void SetBlend(int mode, float alphaReference);
void DrawQuad(const TextureRef& texture, const GuiRect& rect, const GuiRect& uv, uint32_t argb);
void DrawQuadFloored(const GuiRect& rect, const TextureRef& texture, const GuiRect& uv, uint32_t argb);
void DrawFrame(const TextureRef& texture, const GuiRect& rect, const GuiRect& uv, float bx, float by,
               float bu, float bv, bool drawCentre, uint32_t argb);
// A fan of segments from a0 to a1 radians about (cx, cy) (the game's pie-sector controls).
void DrawSector(const TextureRef& texture, float cx, float cy, float radius, float a0, float a1,
                unsigned segments, const GuiRect& uv, uint32_t argb);
void DrawGlyph(const FontRef& font, char16_t unit, float x, float y, uint32_t argb);
// Colour codes apply; *argb receives the colour in force at the text's end.
void DrawColoredText(const FontRef& font, const cString& text, float x, float y, uint32_t* argb);
void MeasureColoredText(const cString& text, const FontRef& font, float& w, float& h);

// --- sound, locale, shell, application core -----------------------------------------------
// Plays the sample once through the host (does not restart one already playing).
void PlaySample(const char16_t* name);
const cString& LocaleText(const cString& key);
void SetLocaleText(const cString& key, const cString& text);
// Pointer position in client pixels, y down (0, 0 without a shell).
void CursorClientPos(int32_t& x, int32_t& y);
// The host's GUI, else the fallback GUI (null when neither exists).
cGUI* AppGui();
// Whether the application core exists (the host has its locale change).
bool AppExists();
void AppSetLocale(const cString& name);
// Hands the text to the shell's title (nothing without a shell).
void SetMainTitle(const cString& text);

// The batch every GUI pass fills: this one when given (tests, tools), else the host's, else one
// of the GUI's own. Null returns to the default.
void SetSpriteBatch(cSpriteBatch* batch);

// --- test hooks ---------------------------------------------------------------------------
// Tests observe played samples and place the pointer; empty functions restore the real calls.
void SetSoundHook(std::function<void(const cString&)> hook);
void SetCursorHook(std::function<void(int32_t&, int32_t&)> hook);
// Stand-in for the application core's GUI while no application core exists (tests).
void SetFallbackGui(cGUI* gui);

} // namespace gui
