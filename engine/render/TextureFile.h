#pragma once
// The texture file loader: one image file (PNG, JPEG or PVR, with an optional ".alpha" mask and
// an optional ".lua" script of the same name beside it) becomes a named texture. The script is
// where a texture's atlas or a font is defined, so it runs after the texture exists.
// Results are the file layer's codes (0 success, 2 no candidate file, else the loader's).
// Main thread only.

#include "engine/base/Path.h"
#include "engine/base/String.h"

// A path without extension tries ".png", ".jpg" and ".pvr" in that order. The texture is named
// by the file title and replaces any registry entry of that name.
int LoadTextureFile(const cPath& path);
// As LoadTextureFile, but a texture already registered under name takes the new image in place,
// so every holder of it draws the new picture.
int UpdateTextureFile(const cPath& path, const cString& name);
// UpdateTextureFile for every "png", "jpg" and "pvr" file of the folder (not recursive;
// extensions compared exactly). 1 when the path is not a folder, else 0.
int UpdateTextureFolder(const cPath& folder);
