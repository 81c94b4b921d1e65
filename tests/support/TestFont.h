#pragma once
// A small font for layout and drawing tests.

// A font named `name` whose glyphs " ", "_", ".", "~", "a".."z", "A".."Z" and "0".."9" are each
// `advance` wide (drawn width the same), with the given line height and spacing.
void MakeTestFont(const char16_t* name, float lineHeight, float advance, float spacing = 0);
