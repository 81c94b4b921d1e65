#include "app/ResourceFunctions.h"

#include "app/LoadData.h"
#include "app/LuaArgs.h"

#include "engine/gui/LuaGui.h"
#include "engine/io/FileSystem.h"
#include "engine/render/TextureFile.h"
#include "engine/script/Script.h"

#include <vector>

namespace {

using namespace luaargs;

// Textures the scripts ask to keep uncompressed. Nothing compresses textures, so the list is
// only kept.
std::vector<cString>& ExcludedFromCompression() {
    static std::vector<cString> names;
    return names;
}

// The files of a folder (not recursive, subfolders skipped) whose extension is one of exts,
// exactly as written. False when the path is no folder. Collected before anything acts on
// them: a texture script may enumerate folders itself.
template <size_t N>
bool FolderFiles(const cString& folder, const char16_t* const (&exts)[N], std::vector<cPath>& out) {
    cFileSystem fs;
    const cPath path(folder);
    if (!fs.IsFolder(path))
        return false;
    for (cPath entry = fs.FindFirst(path); !entry.GetFull().IsEmpty(); entry = fs.FindNext()) {
        if (fs.FoundIsFolder())
            continue;
        for (const char16_t* ext : exts) {
            if (entry.GetExtension() == ext) {
                out.push_back(entry);
                break;
            }
        }
    }
    return true;
}

constexpr const char16_t* kTextureExts[] = {u"png", u"jpg", u"pvr"};
constexpr const char16_t* kSoundExts[] = {u"ogg"};

// One item of class T per file; 1 when the folder is none or an item was refused (no loading
// scene), so the script sees the failure.
template <class T, size_t N> int QueueFolder(lua_State* L, const char16_t* const (&exts)[N]) {
    std::vector<cPath> files;
    bool ok = FolderFiles(Text(L, 1), exts, files);
    for (const cPath& file : files)
        ok = MakeLoadItem<T>(file.GetFull()) != nullptr && ok;
    lua_pushnumber(L, ok ? 0 : 1);
    return 1;
}

int L_loadTextures(lua_State* L) {
    return QueueFolder<cLoadTexture>(L, kTextureExts);
}

int L_updateTextures(lua_State* L) {
    lua_pushnumber(L, UpdateTextureFolder(cPath(Text(L, 1))));
    return 1;
}

int L_excludeFromCompression(lua_State* L) {
    ExcludedFromCompression().push_back(Text(L, 1));
    lua_pushnumber(L, 0);
    return 1;
}

int L_loadSounds(lua_State* L) {
    return QueueFolder<cLoadSound>(L, kSoundExts);
}

int L_loadStream(lua_State* L) {
    const cPath path(Text(L, 1));
    cFileSystem fs;
    bool ok = true;
    if (fs.Exists(path) && !fs.IsFolder(path) && path.GetExtension() == u"ogg")
        ok = MakeLoadItem<cLoadStream>(path.GetFull()) != nullptr;
    lua_pushnumber(L, ok ? 0 : 1);
    return 1;
}

int L_loadSound(lua_State* L) {
    const cPath path(Text(L, 1));
    if (cFileSystem().IsFolder(path) || path.GetExtension() != u"ogg") {
        lua_pushnumber(L, 1);
        return 1;
    }
    cLoadSound* item = MakeLoadItem<cLoadSound>(path.GetFull());
    if (item)
        item->SetCount(Int(L, 2));
    // A refused item (no loading scene) is a failure the script can see.
    lua_pushnumber(L, item ? 0 : 1);
    return 1;
}

const Binding kFunctions[] = {
    {"loadTextures", Guarded<L_loadTextures>},
    {"updateTextures", Guarded<L_updateTextures>},
    {"excludeFromCompression", Guarded<L_excludeFromCompression>},
    {"loadSounds", Guarded<L_loadSounds>},
    {"loadStream", Guarded<L_loadStream>},
    {"loadSound", Guarded<L_loadSound>},
};

} // namespace

bool RegisterResourceFunctions() {
    lua_State* L = GetScriptState();
    if (!L || !RegisterGuiBindings())
        return false;
    Publish(L, std::begin(kFunctions), std::end(kFunctions));
    return true;
}

bool RegisterResourceFunctions(lua_State* L) {
    if (!L || !RegisterGuiBindings(L))
        return false;
    Publish(L, std::begin(kFunctions), std::end(kFunctions));
    return true;
}
