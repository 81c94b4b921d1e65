#include "game/GameControlFunctions.h"

#include "game/GameControls.h"

#include "app/ResourceFunctions.h"
#include "engine/script/LuaArgs.h"

#include "engine/gui/Window.h"
#include "engine/script/LuaArgs.h"
#include "engine/script/Script.h"

namespace {

using namespace script;

oxa::cWindow* ArgWindow(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    return oxa::IsLiveWindow(p) ? static_cast<oxa::cWindow*>(p) : nullptr;
}

template <class T> T* ArgCtrlOf(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    return oxa::IsLiveCtrl(p) ? dynamic_cast<T*>(static_cast<oxa::cCtrl*>(p)) : nullptr;
}

// A control needs its window: without one nothing is made and the answer is nil.
template <class T> int L_create(lua_State* L) {
    oxa::cWindow* window = ArgWindow(L, 1);
    PushHandle(L, window ? new T(window, ArgText(L, 2)) : nullptr); // the window owns it
    return 1;
}

int L_setAnimationCtrlTileset(lua_State* L) {
    if (cAnimationCtrl* c = ArgCtrlOf<cAnimationCtrl>(L, 1))
        c->SetTileset(ArgInt(L, 2), ArgInt(L, 3), ArgFloat(L, 4));
    return 0;
}

const Binding kFunctions[] = {
    {"createAnimationCtrl", Guarded<L_create<cAnimationCtrl>>},
    {"setAnimationCtrlTileset", Guarded<L_setAnimationCtrlTileset>},
    {"createTextAreaCtrl", Guarded<L_create<cTextAreaCtrl>>},
    {"createSectorCtrl", Guarded<L_create<cSectorCtrl>>},
    {"createAchieveCtrl", Guarded<L_create<cAchieveCtrl>>},
    {"createBonusCtrl", Guarded<L_create<cBonusCtrl>>},
    {"createCupCtrl", Guarded<L_create<cCupCtrl>>},
};

} // namespace

bool PublishGameControls() {
    lua_State* L = GetScriptState();
    if (!L)
        return false;
    Publish(L, kFunctions);
    return true;
}

bool RegisterGameControls() {
    lua_State* L = GetScriptState();
    if (!L || !RegisterResourceFunctions())
        return false;
    Publish(L, kFunctions);
    return true;
}

bool RegisterGameControls(lua_State* L) {
    if (!L || !RegisterResourceFunctions(L))
        return false;
    Publish(L, kFunctions);
    return true;
}
