#pragma once
// The resource-script Lua functions: what the splash script, "{StaticPath}/conf/loading.lua" and
// the scripts beside texture files call to build slides, queue load items, update textures and
// fill the sprite atlases. Handles (splash scene, slide, atlas, extended entry) are light
// userdata checked against the live objects before use; a handle that is not live counts as
// none and the call does nothing (answering 1 where the function answers a result). Main thread.

struct lua_State;

// The GUI and font functions first, then these 21 functions, on the script host's state.
// False when there is no state.
bool RegisterResourceFunctions();
// The same on a given state (tests, fuzzing).
bool RegisterResourceFunctions(lua_State* L);
