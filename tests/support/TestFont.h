#pragma once
// A small font for layout and drawing tests. A header, since it needs the GUI: only the folders
// that link the GUI include it, and the support library stays on the engine's base.

#include "engine/base/String.h"
#include "engine/gui/GuiDraw.h"

#include <string>

// A font named `name` whose glyphs " ", "_", ".", "~", "a".."z", "A".."Z" and "0".."9" are each
// `advance` wide (drawn width the same), with the given line height and spacing.
inline void MakeTestFont(const char16_t* name, float lineHeight, float advance, float spacing = 0) {
    gui::FontRef font = gui::CreateFont(cString(name));
    gui::FontInit(*font, cString(), cString(), 0, lineHeight);
    gui::FontSetTransform(*font, spacing, 1, 1);
    std::u16string chars = u" _.~";
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        chars += c;
        chars += static_cast<char16_t>(c - u'a' + u'A');
    }
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        chars += c;
    }
    for (char16_t c : chars) {
        const char16_t one[2] = {c, 0};
        gui::FontAddGlyph(*font, cString(one), 0, 0, 8, 8, advance, 0, advance);
    }
}
