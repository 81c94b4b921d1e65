#pragma once
// The renderer's developer-console command, a Lua function on the script host's state:
//   forceAllStates(on)  on true, the state cache sends every state whether or not it changed
//                       (to find caching faults in the running game); on false, changes only.
//                       Without a boolean it changes nothing. Answers the setting in force
//                       (false without a renderer).
// The application core registers it with the console; main thread only.

struct lua_State;

// False when there is no state.
bool RegisterRenderCommands(lua_State* L);
