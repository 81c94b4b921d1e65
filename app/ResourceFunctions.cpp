/*
 * Bridges the resource scripts to the splash scene, the loader and the sprite atlases. A script
 * first obtains a slide or atlas as a light userdata handle, then passes it back to the functions
 * that fill it, and each such function looks the handle up among the live objects before it
 * follows the pointer. Loading functions only queue items through MakeLoadItem and report 0 for
 * success and 1 for failure. RegisterResourceFunctions publishes the binding table, in which one
 * template covers the eight area functions.
 */
#include "app/ResourceFunctions.h"

#include "app/LoadData.h"
#include "app/SplashWidget.h"
#include "app/TextureInfo.h"

#include "engine/base/Log.h"
#include "engine/gui/LuaGui.h"
#include "engine/io/FileSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFile.h"
#include "engine/script/LuaArgs.h"
#include "engine/script/Script.h"

#include <algorithm>
#include <vector>

namespace {

using namespace script;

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
    // FindNext continues the search FindFirst began on the same fs object, and an empty path marks
    // its end. FoundIsFolder speaks of the entry found last, so it has to be asked before the next
    // FindNext.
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
    // A folder without a matching file still answers true with out left empty, so QueueFolder
    // reports 0 for it: only a path that is no folder counts as a failure here.
    return true;
}

constexpr const char16_t* kTextureExts[] = {u"png", u"jpg", u"pvr"};
constexpr const char16_t* kSoundExts[] = {u"ogg"};

// --- splash -------------------------------------------------------------------------------

int L_setSplashBackColor(lua_State* L) {
    if (cSplashWidget* splash = cSplashWidget::FromHandle(ArgHandle(L, 1)))
        splash->SetBackColor(ArgFloat(L, 2), ArgFloat(L, 3), ArgFloat(L, 4));
    return 0;
}

int L_addSplashNode(lua_State* L) {
    cSplashWidget* splash = cSplashWidget::FromHandle(ArgHandle(L, 1));
    // The handle is the slide's own address inside the scene. A splash that is no longer live
    // gives a null handle, which SlideFromHandle later turns down, so the image calls that follow
    // do nothing.
    PushHandle(L, splash ? splash->AddSlide(ArgFloat(L, 2)) : nullptr);
    return 1;
}

int L_addSplashNodeImage(lua_State* L) {
    if (cSplashWidget::Slide* slide = cSplashWidget::SlideFromHandle(ArgHandle(L, 1))) {
        slide->images.push_back(
            {FindTexture(ArgText(L, 2)), ArgFloat(L, 3), ArgFloat(L, 4), ArgFloat(L, 5), ArgFloat(L, 6)});
    }
    return 0;
}

// --- load items ---------------------------------------------------------------------------

// One item of class T per file; 1 when the folder is none or an item was refused (no loading
// scene), so the script sees the failure.
template <class T, size_t N> int QueueFolder(lua_State* L, const char16_t* const (&exts)[N]) {
    std::vector<cPath> files;
    bool ok = FolderFiles(ArgText(L, 1), exts, files);
    // MakeLoadItem stands before && ok on purpose: with the operands swapped, the first refused
    // file would short-circuit the rest and they would not be queued. One refusal among many files
    // still gives 1, while the other files stay queued.
    for (const cPath& file : files)
        ok = MakeLoadItem<T>(file.GetFull()) != nullptr && ok;
    lua_pushnumber(L, ok ? 0 : 1);
    return 1;
}

int L_loadTextures(lua_State* L) {
    return QueueFolder<cLoadTexture>(L, kTextureExts);
}

int L_updateTextures(lua_State* L) {
    lua_pushnumber(L, UpdateTextureFolder(cPath(ArgText(L, 1))));
    return 1;
}

int L_excludeFromCompression(lua_State* L) {
    ExcludedFromCompression().push_back(ArgText(L, 1));
    lua_pushnumber(L, 0);
    return 1;
}

int L_loadSounds(lua_State* L) {
    // The folder is noted before its files are queued, and also when it turns out to be no folder,
    // in which case QueueFolder answers 1.
    NoteSampleFolder(cPath(ArgText(L, 1)).GetFull());
    return QueueFolder<cLoadSound>(L, kSoundExts);
}

int L_loadStream(lua_State* L) {
    const cPath path(ArgText(L, 1));
    cFileSystem fs;
    bool ok = true;
    // Still 0 when nothing is queued, but the track of that name will stay silent: say why.
    if (!fs.Exists(path))
        Log(eLogColor::Warning, u"loadStream", u"File %s not found", path.GetFull());
    else if (fs.IsFolder(path) || path.GetExtension() != u"ogg")
        Log(eLogColor::Warning, u"loadStream", u"%s is not an ogg file", path.GetFull());
    else
        ok = MakeLoadItem<cLoadStream>(path.GetFull()) != nullptr;
    lua_pushnumber(L, ok ? 0 : 1);
    return 1;
}

int L_loadSound(lua_State* L) {
    const cPath path(ArgText(L, 1));
    // A folder or another extension is answered with 1 and no log line, whereas loadStream logs
    // and answers 0. The extension must be exactly "ogg", so "OGG" is turned down.
    if (cFileSystem().IsFolder(path) || path.GetExtension() != u"ogg") {
        lua_pushnumber(L, 1);
        return 1;
    }
    cLoadSound* item = MakeLoadItem<cLoadSound>(path.GetFull());
    if (item)
        item->SetCount(ArgInt(L, 2));
    // A refused item (no loading scene) is a failure the script can see.
    lua_pushnumber(L, item ? 0 : 1);
    return 1;
}

// --- atlases ------------------------------------------------------------------------------

cTextureInfo* ArgAtlas(lua_State* L, int i) {
    // The address is only compared with the live set, and the cast comes after that check. A
    // handle to a released atlas, or to an extended entry, therefore gives null and is not read as
    // an atlas.
    void* p = ArgHandle(L, i);
    return cTextureInfo::IsLive(p) ? static_cast<cTextureInfo*>(p) : nullptr;
}

cTextureInfoEx* ArgAtlasEx(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    return cTextureInfoEx::IsLive(p) ? static_cast<cTextureInfoEx*>(p) : nullptr;
}

int L_createTextureInfo(lua_State* L) {
    // The script gets a bare pointer and owns nothing: the registry's shared handle keeps the
    // atlas alive after the temporary returned here is gone. Creating the same name again makes
    // the registry drop it, so the script has to use the newer handle from then on.
    PushHandle(L, CreateTextureInfo(ArgText(L, 1)).get());
    return 1;
}

int L_createTextureInfoEx(lua_State* L) {
    PushHandle(L, CreateTextureInfoEx(ArgText(L, 1)).get());
    return 1;
}

// Which arguments an area function reads after (atlas, area): a normalised or texel rectangle
// as argument 3 or the whole texture, then the grid and the speed where given.
enum class RectKind { Normalised, Texels, Whole };
// Serves every area function; the template arguments fix which Lua arguments are read. With a
// rectangle, the table is argument 3, columns 4, rows 5 and fps 6; with Whole there is no table,
// so they move down to 3, 4 and 5. What a variant doesn't read falls back to a 1 x 1 grid at 30
// fps. The answer is the new area's index, counted from 0, or -1 when the atlas is not live.
template <RectKind kind, bool grid, bool speed> int L_addNode(lua_State* L) {
    cTextureInfo* atlas = ArgAtlas(L, 1);
    if (!atlas) {
        lua_pushnumber(L, -1);
        return 1;
    }
    const int next = kind == RectKind::Whole ? 3 : 4;
    const int columns = grid ? ArgInt(L, next) : 1;
    const int rows = grid ? ArgInt(L, next + 1) : 1;
    const float fps = speed ? ArgFloat(L, next + 2) : 30.0f;
    int index = 0;
    if (kind == RectKind::Texels) {
        const auto texel = [L](const char* key) { return TruncToInt(FieldNumber(L, 3, key)); };
        index =
            atlas->AddNode(ArgText(L, 2), texel("x"), texel("y"), texel("w"), texel("h"), columns, rows, fps);
    } else {
        // Whole keeps this full rectangle, which needs no texture to be registered. Texels takes
        // the other branch because it must divide by the size of the texture.
        FrameRect rect{0, 0, 1, 1};
        if (kind == RectKind::Normalised) {
            rect = FrameRect{
                static_cast<float>(FieldNumber(L, 3, "x")), static_cast<float>(FieldNumber(L, 3, "y")),
                static_cast<float>(FieldNumber(L, 3, "w")), static_cast<float>(FieldNumber(L, 3, "h"))};
        }
        index = atlas->AddGridNode(ArgText(L, 2), rect, columns, rows, fps);
    }
    lua_pushnumber(L, index);
    return 1;
}

int L_setTextureNodeCount(lua_State* L) {
    cTextureInfo* atlas = ArgAtlas(L, 1);
    if (atlas) {
        // FindNode answers the node count for an unknown name, so this comparison is the test for
        // "found". Where a name was added twice, the first area of that name is the one changed.
        const int index = atlas->FindNode(ArgText(L, 2));
        if (index < atlas->GetNodeCount())
            atlas->SetFrameCount(index, ArgInt(L, 3)); // clamped to 0 .. kMaxFrames there
    }
    return 0;
}

int L_addTextureInfoExNodes(lua_State* L) {
    cTextureInfoEx* entry = ArgAtlasEx(L, 1);
    if (!entry) {
        lua_pushnumber(L, 1);
        return 1;
    }
    std::vector<TextureFrameEx> frames;
    // Anything but a table leaves frames empty, and SetFrames then installs an empty list in place
    // of the earlier frames; the script still gets 0.
    if (lua_type(L, 3) == LUA_TTABLE) {
        const size_t n = lua_objlen(L, 3);
        // The cap limits only the memory reserved up front, since n comes from the script. The
        // loop below reads all n elements and the vector grows past the reservation if needed.
        frames.reserve(std::min<size_t>(n, static_cast<size_t>(cTextureInfo::kMaxFrames)));
        for (size_t k = 1; k <= n; ++k) {
            lua_rawgeti(L, 3, static_cast<int>(k));
            // The element's absolute index is taken once, so it stays right while FieldNumber
            // works on the stack. The pop at the end of each pass keeps the stack level; without
            // it a long table would pile up one value per frame.
            const int t = lua_gettop(L);
            const auto f = [L, t](const char* key) { return static_cast<float>(FieldNumber(L, t, key)); };
            frames.push_back({f("dx"), f("dy"), f("u"), f("v"), f("cu"), f("cv"), f("w"), f("h")});
            lua_pop(L, 1);
        }
    }
    entry->SetFrames(ArgText(L, 2), frames, ArgFloat(L, 4));
    lua_pushnumber(L, 0);
    return 1;
}

// Script names tied to their functions. Among the area functions, f stands with normalised
// rectangles, i with texel rectangles and no letter with the whole texture; the digit is not the
// argument count, as addTextureInfoNode5f reads six. The names are what scripts call, so renaming
// one breaks them.
const Binding kFunctions[] = {
    {"setSplashBackColor", Guarded<L_setSplashBackColor>},
    {"addSplashNode", Guarded<L_addSplashNode>},
    {"addSplashNodeImage", Guarded<L_addSplashNodeImage>},
    {"loadTextures", Guarded<L_loadTextures>},
    {"updateTextures", Guarded<L_updateTextures>},
    {"excludeFromCompression", Guarded<L_excludeFromCompression>},
    {"loadSounds", Guarded<L_loadSounds>},
    {"loadStream", Guarded<L_loadStream>},
    {"loadSound", Guarded<L_loadSound>},
    {"createTextureInfo", Guarded<L_createTextureInfo>},
    {"addTextureInfoNode5f", Guarded<L_addNode<RectKind::Normalised, true, true>>},
    {"addTextureInfoNode4f", Guarded<L_addNode<RectKind::Normalised, true, false>>},
    {"addTextureInfoNode2f", Guarded<L_addNode<RectKind::Normalised, false, false>>},
    {"addTextureInfoNode4", Guarded<L_addNode<RectKind::Whole, true, true>>},
    {"addTextureInfoNode3", Guarded<L_addNode<RectKind::Whole, true, false>>},
    {"addTextureInfoNode5i", Guarded<L_addNode<RectKind::Texels, true, true>>},
    {"addTextureInfoNode4i", Guarded<L_addNode<RectKind::Texels, true, false>>},
    {"addTextureInfoNode2i", Guarded<L_addNode<RectKind::Texels, false, false>>},
    {"setTextureNodeCount", Guarded<L_setTextureNodeCount>},
    {"createTextureInfoEx", Guarded<L_createTextureInfoEx>},
    {"addTextureInfoExNodes", Guarded<L_addTextureInfoExNodes>},
};

} // namespace

// The GUI bindings go first, and if they fail none of the functions here are published. The null
// test comes before them, so nothing is registered without a state.
bool RegisterResourceFunctions() {
    lua_State* L = GetScriptState();
    if (!L || !RegisterGuiBindings())
        return false;
    Publish(L, kFunctions);
    return true;
}

bool RegisterResourceFunctions(lua_State* L) {
    if (!L || !RegisterGuiBindings(L))
        return false;
    Publish(L, kFunctions);
    return true;
}
