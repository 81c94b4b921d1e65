#pragma once
// The Lua GUI and font functions that window and font scripts call: the global table `align`
// and 41 global functions (createCtrl, setCtrlRect, createFont, fillFont, ...).
//
// Handles reach scripts as light userdata. Every function checks a handle against the live
// windows, controls and fonts before it uses it; a handle that is not live or names an object
// of another class counts as a null handle. Arguments follow the scripts' rules: a text only
// from a string (or number), a number only from a number (integers truncated toward zero, a
// missing one is 0), a boolean only from a Lua boolean.

#include "engine/base/String.h"

struct lua_State;

// Runs the `align` table text through the script host and publishes the functions on its
// state. Called once, at the start of the resource functions' registration. False when the
// script host has no state.
bool RegisterGuiBindings();
// The same on a given state (tests, fuzzing); the align text runs unlogged.
bool RegisterGuiBindings(lua_State* L);
// Forgets the handles of fonts that the font registry has let go (creating a font does it
// too): for a caller that clears the registry, such as a fuzz input's end.
void ForgetFontsLetGo();

// When the application core exists, shows the text (at most 254 units) as the main window's
// title. Answers true in every case.
bool SetMainWindowTitle(const cString& text);
