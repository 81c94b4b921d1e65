/*
 * Publishes one Lua command that sets the renderer's force flag when given a boolean and then
 * answers the flag in force.
 */
#include "engine/render/RenderCommands.h"

#include "engine/render/Render.h"
#include "engine/script/LuaArgs.h"

namespace {

int L_forceAllStates(lua_State* L) {
    cRender* render = GetRender();
    // A number or string is not taken as a switch; the command then just reports.
    if (render != nullptr && lua_type(L, 1) == LUA_TBOOLEAN) {
        render->SetForceAllStates(script::ArgBool(L, 1));
    }
    lua_pushboolean(L, render != nullptr && render->GetForceAllStates());
    return 1;
}

const script::Binding kBindings[] = {
    {"forceAllStates", script::Guarded<L_forceAllStates>},
};

} // namespace

bool RegisterRenderCommands(lua_State* L) {
    if (L == nullptr) {
        return false;
    }
    script::Publish(L, kBindings);
    return true;
}
