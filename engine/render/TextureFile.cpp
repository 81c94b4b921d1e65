/*
 * Turns image files into named textures in three stages: decode, register, run the companion
 * script. Both loaders start with DecodeTextureFile, which reports the file it settled on; the
 * script path, and in LoadTextureFile the texture name, derive from that file and not from the
 * path passed in. A non-zero decode result ends the load before the registry or a script is
 * touched.
 */
#include "engine/render/TextureFile.h"

#include "engine/base/Log.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Image.h"
#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include <memory>

namespace {

cPath WithExtension(const cPath& path, const char16_t* extension) {
    return cPath(
        cPath::Make(path.GetDrive(), path.GetArchive(), path.GetFolder(), path.GetName(), extension));
}

// Steps shared by both loaders: find the file, decode it, merge the mask. 0 when image is ready.
int DecodeTextureFile(const cPath& path, cPath& file, cImage& image) {
    cFileSystem fs;
    file = path;
    if (path.GetExtension().IsEmpty()) {
        // Emptied so that an empty full path after the loop means no candidate was found.
        file = cPath();
        for (const char16_t* ext : {u"png", u"jpg", u"pvr"}) {
            const cPath candidate = WithExtension(path, ext);
            if (fs.Exists(candidate)) {
                file = candidate;
                break;
            }
        }
        if (file.GetFull().IsEmpty()) {
            LogOnce(eLogColor::Warning, u"cTexture", path.GetFull(),
                    u"No png, jpg or pvr file for texture %s", path.GetFull());
            return 2;
        }
    }
    const int result = cDataManager::LoadImage(&image, file);
    if (result != 0)
        return result;
    // The extension is swapped, not appended: hero.png looks for hero.alpha. If the mask fails to
    // load, the image stays as decoded and the result is still 0.
    const cPath mask = WithExtension(file, u"alpha");
    if (fs.Exists(mask)) {
        cImage alpha;
        if (cDataManager::LoadImage(&alpha, mask) == 0)
            cImage::MergeAlpha(alpha, image);
    }
    return 0;
}

void RunTextureScript(const cPath& file, const char16_t* loader) {
    const cPath script = WithExtension(file, u"lua");
    if (cFileSystem().Exists(script))
        luafile(script, loader);
}

} // namespace

int LoadTextureFile(const cPath& path) {
    cPath file;
    auto image = std::make_unique<cImage>();
    const int result = DecodeTextureFile(path, file, *image);
    if (result != 0)
        return result;
    CreateNamedTexture(file.GetName(), std::move(image));
    RunTextureScript(file, u"LoadTextureFile");
    return 0;
}

int UpdateTextureFile(const cPath& path, const cString& name) {
    cPath file;
    auto image = std::make_unique<cImage>();
    const int result = DecodeTextureFile(path, file, *image);
    if (result != 0)
        return result;
    auto found = GetTextureRegistry().find(name);
    // A null registry entry counts as absent, so the texture is created anew.
    if (found != GetTextureRegistry().end() && found->second)
        found->second->ReplaceImage(std::move(image));
    else
        CreateNamedTexture(name, std::move(image));
    RunTextureScript(file, u"UpdateTextureFile");
    return 0;
}

int UpdateTextureFolder(const cPath& folder) {
    cFileSystem fs;
    if (!fs.IsFolder(folder))
        return 1;
    // Collect first: a texture script may itself enumerate folders.
    std::vector<cPath> files;
    for (cPath entry = fs.FindFirst(folder); !entry.GetFull().IsEmpty(); entry = fs.FindNext()) {
        if (fs.FoundIsFolder())
            continue;
        const cString& ext = entry.GetExtension();
        if (ext == u"png" || ext == u"jpg" || ext == u"pvr")
            files.push_back(entry);
    }
    // Results are dropped, so one unreadable file does not stop the rest. If hero.jpg and hero.png
    // both decode, the one enumerated later supplies the final image, as both update the texture
    // hero.
    for (const cPath& file : files)
        UpdateTextureFile(file, file.GetName());
    return 0;
}
