/*
 * Gives Lua scripts the functions that create the game's controls, set an animation's tileset, add
 * text to comics and switch a scene's editor mode. Each one reads its arguments from the Lua
 * stack, resolves handles or scenes to live objects, and pushes its answer, if it has one. A
 * handle that resolves to nothing ends in no action, nil or 1. One table pairs the functions with
 * their script names, and the entry points at the end publish it into a Lua state. Nothing is kept
 * here between calls.
 */
#include "game/GameControlFunctions.h"

#include "game/GameControls.h"
#include "game/Garden.h"

#include "app/ResourceFunctions.h"

#include "engine/gui/Window.h"
#include "engine/script/LuaArgs.h"
#include "engine/script/Script.h"

namespace {

using namespace script;

// The liveness test must come before the cast: a script can keep a handle after its window is
// gone, and a cast from void* checks nothing.
oxa::cWindow* ArgWindow(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    return oxa::IsLiveWindow(p) ? static_cast<oxa::cWindow*>(p) : nullptr;
}

// Null for a dead handle and also for a live control of another class. The step through cCtrl is
// needed because dynamic_cast cannot start from void*.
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

// A handle to anything but a live cAnimationCtrl is ignored, and the script gets no result either
// way.
int L_setAnimationCtrlTileset(lua_State* L) {
    if (cAnimationCtrl* c = ArgCtrlOf<cAnimationCtrl>(L, 1))
        c->SetTileset(ArgInt(L, 2), ArgInt(L, 3), ArgFloat(L, 4));
    return 0;
}

// 1 when there is no game object, no comics scene, or the handle names none of its comics.
int L_addSlideText(lua_State* L) {
    cGarden* garden = cGarden::Get();
    cComicsSceneLink* comics = garden ? garden->GetScenes().comics : nullptr;
    if (!comics) {
        lua_pushnumber(L, 1);
        return 1;
    }
    SlideText text;
    text.text = ArgText(L, 2);
    text.a = ArgInt(L, 3);
    text.b = ArgInt(L, 4);
    // The fifth argument is a table with the position, such as {x = 10, y = 20}.
    text.x = static_cast<float>(FieldNumber(L, 5, "x"));
    text.y = static_cast<float>(FieldNumber(L, 5, "y"));
    lua_pushnumber(L, comics->AddSlideText(ArgHandle(L, 1), text) ? 0 : 1);
    return 1;
}

// editorMode(scene, on): the developer's way into the editor mode of "level", "map" or
// "achieve"; 0 done, 1 no such scene.
int L_editorMode(lua_State* L) {
    cGarden* garden = cGarden::Get();
    const cString name = ArgText(L, 1);
    cObjectSceneLink* scene = nullptr;
    if (garden != nullptr) {
        const GameScenes& scenes = garden->GetScenes();
        // The casts give the branches one common type, which the conditional needs. An unknown
        // name, or a scene that is not set, ends as null and answers 1.
        scene = name == u"level"     ? static_cast<cObjectSceneLink*>(scenes.level)
                : name == u"map"     ? static_cast<cObjectSceneLink*>(scenes.map)
                : name == u"achieve" ? static_cast<cObjectSceneLink*>(scenes.achieve)
                                     : nullptr;
    }
    if (scene != nullptr)
        scene->SetEditorMode(ArgBool(L, 2) || ArgInt(L, 2) != 0); // true or a non-zero number
    // 0 means the scene was found, so switching the mode off answers 0 too.
    lua_pushnumber(L, scene != nullptr ? 0 : 1);
    return 1;
}

// The strings are the names scripts call, so renaming one breaks its callers. A new function needs
// only a row here to reach every entry point below.
const Binding kFunctions[] = {
    {"addSlideText", Guarded<L_addSlideText>},
    {"createAnimationCtrl", Guarded<L_create<cAnimationCtrl>>},
    {"setAnimationCtrlTileset", Guarded<L_setAnimationCtrlTileset>},
    {"createEditorToolbarCtrl", Guarded<L_create<cEditorToolbarCtrl>>},
    {"createTextAreaCtrl", Guarded<L_create<cTextAreaCtrl>>},
    {"createSectorCtrl", Guarded<L_create<cSectorCtrl>>},
    {"createAchieveCtrl", Guarded<L_create<cAchieveCtrl>>},
    {"createBonusCtrl", Guarded<L_create<cBonusCtrl>>},
    {"createCupCtrl", Guarded<L_create<cCupCtrl>>},
    {"editorMode", Guarded<L_editorMode>},
};

} // namespace

// Publishes this table alone, without registering the resource functions; false when there is no
// script state.
bool PublishGameControls() {
    lua_State* L = GetScriptState();
    if (!L)
        return false;
    Publish(L, kFunctions);
    return true;
}

// The resource functions go first, and if they fail none of this table is published.
bool RegisterGameControls() {
    lua_State* L = GetScriptState();
    if (!L || !RegisterResourceFunctions())
        return false;
    Publish(L, kFunctions);
    return true;
}

// The same order for a state the caller supplies, instead of the script host's own.
bool RegisterGameControls(lua_State* L) {
    if (!L || !RegisterResourceFunctions(L))
        return false;
    Publish(L, kFunctions);
    return true;
}
