#pragma once
// The game-control Lua functions that window scripts call to create the game's own controls
// (createAnimationCtrl, setAnimationCtrlTileset, createEditorToolbarCtrl, createTextAreaCtrl,
// createSectorCtrl, createAchieveCtrl, createBonusCtrl, createCupCtrl) and the developer's editorMode, after
// the resource-script functions. Window and control handles are checked against the live windows and
// controls; a handle that is not live or names a control of another class counts as none. Main thread only.

struct lua_State;

// RegisterResourceFunctions, then these. False when the script host has no state.
bool RegisterGameControls();
bool RegisterGameControls(lua_State* L);
// Only the game-control functions, for a state that already has the resource-script ones (the
// game object registers those itself).
bool PublishGameControls();
