#pragma once
// Sprite atlases. A cTextureInfo describes one texture (same name) as an ordered list of named
// areas, each cut into animation frames; a cTextureInfoEx is one animation whose frames carry
// their own offsets and sizes in pixels. Texture scripts fill both registries while textures
// load (the resource-script Lua functions); the game asks for sprites through GetSpriteInfo /
// GetSpriteInfoEx, which cGarden serves.
//
// Frame rectangles are u, v, w, h in normalised texture units, origin bottom left.
//
// Ownership: a frame list is shared and never changed once an area or entry holds it (changes
// install a new list), so a SpriteInfo keeps reading the frames it was given even after a
// texture script replaced the atlas (locale change). Registries hold atlases by shared handle
// for the whole run. Main thread only.

#include "engine/base/String.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FrameRect {
    float u = 0, v = 0, w = 0, h = 0;
    bool operator==(const FrameRect&) const = default;
};
struct FrameOffset {
    float dx = 0, dy = 0; // pixels
    bool operator==(const FrameOffset&) const = default;
};
struct FrameSize {
    float w = 0, h = 0; // pixels
    bool operator==(const FrameSize&) const = default;
};
// A frame's offset and size in one record: whoever asks for the one asks for the other.
struct FrameBox {
    FrameOffset offset;
    FrameSize size;
};

using FrameList = std::vector<FrameRect>;
using FrameListHandle = std::shared_ptr<const FrameList>;

// One area of an atlas. frames is never null.
struct TextureArea {
    cString name;
    float fps = 30.0f;
    FrameListHandle frames;
    int32_t FrameCount() const { return static_cast<int32_t>(frames->size()); }
};

// The record the sprite lookups answer by value. Empty (no texture, no frames, zeros) when the
// sprite was not found. It keeps its texture and its frame, offset and size lists alive.
struct SpriteInfo {
    TextureHandle texture;
    FrameListHandle frames; // null when empty
    int32_t frameCount = 0;
    // Free for the holder (animation players keep a time and a frame here); lookups answer 0.
    float spareTime = 0;
    int32_t spareIndex = 0;
    float frameWidth = 0;  // pixels
    float frameHeight = 0; // pixels
    float fps = 0;
    std::shared_ptr<const std::vector<FrameBox>> boxes; // extended entries only

    // Frame i, or null when i is not below frameCount (negative included). Inline: objects ask
    // for their frame's bounds many times a step.
    const FrameRect* Frame(int32_t i) const { return ElementAt(frames, i); }
    const FrameBox* Box(int32_t i) const { return ElementAt(boxes, i); }
    const FrameOffset* Offset(int32_t i) const {
        const FrameBox* box = Box(i);
        return box != nullptr ? &box->offset : nullptr;
    }
    const FrameSize* Size(int32_t i) const {
        const FrameBox* box = Box(i);
        return box != nullptr ? &box->size : nullptr;
    }
    // No texture: the lookup did not find the sprite (an extended entry may still give frames).
    bool IsEmpty() const { return !texture; }

private:
    template <class T>
    const T* ElementAt(const std::shared_ptr<const std::vector<T>>& list, int32_t i) const {
        // Unsigned, a negative index is past the end too.
        if (!list || static_cast<uint32_t>(i) >= static_cast<uint32_t>(frameCount) ||
            static_cast<size_t>(i) >= list->size())
            return nullptr;
        return &(*list)[static_cast<size_t>(i)];
    }
};

class cTextureInfo {
public:
    // Most frames one area may hold; larger grids are cut to this (columns x rows could
    // otherwise ask for billions of frames).
    static constexpr int64_t kMaxFrames = 65536;

    explicit cTextureInfo(cString name);
    ~cTextureInfo();
    cTextureInfo(const cTextureInfo&) = delete;
    cTextureInfo& operator=(const cTextureInfo&) = delete;

    const cString& GetName() const { return m_name; }

    // Appends an area of columns x rows frames (each below 1 counts as 1) over the rectangle,
    // read row by row from the top, left to right. Answers the new area's index.
    int AddGridNode(const cString& area, const FrameRect& rect, int columns, int rows, float fps);
    // As AddGridNode with a rectangle in texels of the texture registered under the atlas's
    // name. No such texture: a warning and one whole-texture frame at 30 fps. A texture without
    // size (failed upload): a warning and frames of size 0, which draw nothing.
    int AddNode(const cString& area, int32_t x, int32_t y, int32_t w, int32_t h, int columns, int rows,
                float fps);
    // The first area with exactly that name, or GetNodeCount() when there is none.
    int FindNode(const cString& area) const;
    // The area at index, or the shared default area "unnamed" (30 fps, frame 0, 0, 1, 1) when
    // index is out of range.
    const TextureArea& GetNode(int index) const;
    int GetNodeCount() const { return static_cast<int>(m_areas.size()); }
    // Cuts the area's frames to count or appends (0, 0, 0, 0) frames up to count; a negative
    // count counts as 0. Out of range: nothing. Holders of the old list keep it unchanged.
    void SetFrameCount(int index, int count);

    // Whether handle points at a cTextureInfo that still lives: scripts hold atlases as bare
    // pointers, and a later createTextureInfo of the same name releases the one they hold.
    static bool IsLive(const void* handle);

private:
    cString m_name;
    std::vector<TextureArea> m_areas;
    // The first area of each name: a lookup costs the same whatever the count a script gave.
    std::unordered_map<std::u16string, int> m_firstByName;
};

// One frame of an extended entry as texture scripts give it.
struct TextureFrameEx {
    float dx = 0, dy = 0, u = 0, v = 0, cu = 0, cv = 0, w = 0, h = 0;
};

class cTextureInfoEx {
public:
    explicit cTextureInfoEx(cString name);
    ~cTextureInfoEx();
    cTextureInfoEx(const cTextureInfoEx&) = delete;
    cTextureInfoEx& operator=(const cTextureInfoEx&) = delete;

    // Takes the texture registered under texture (none for an unknown name), one UV rectangle,
    // offset and size per frame, and fps. Answers the frame count.
    int SetFrames(const cString& texture, const std::vector<TextureFrameEx>& frames, float fps);

    const cString& GetName() const { return m_name; }
    const TextureHandle& GetTexture() const { return m_texture; }
    float GetFps() const { return m_fps; }
    int GetFrameCount() const { return static_cast<int>(m_uvs->size()); }
    const FrameListHandle& GetUVs() const { return m_uvs; }
    const std::shared_ptr<const std::vector<FrameBox>>& GetBoxes() const { return m_boxes; }

    // As cTextureInfo::IsLive.
    static bool IsLive(const void* handle);

private:
    cString m_name;
    TextureHandle m_texture;
    float m_fps = 0;
    FrameListHandle m_uvs;
    std::shared_ptr<const std::vector<FrameBox>> m_boxes;
};

using TextureInfoHandle = std::shared_ptr<cTextureInfo>;
using TextureInfoExHandle = std::shared_ptr<cTextureInfoEx>;
using TextureInfoRegistry = std::map<cString, TextureInfoHandle>;
using TextureInfoExRegistry = std::map<cString, TextureInfoExHandle>;

// The process-wide registries; registry[name] is the lookup (an unknown name adds an empty handle).
TextureInfoRegistry& GetTextureInfoRegistry();
TextureInfoExRegistry& GetTextureInfoExRegistry();
// A new empty atlas / extended entry under name; the old one of that name is released.
TextureInfoHandle CreateTextureInfo(const cString& name);
TextureInfoExHandle CreateTextureInfoEx(const cString& name);

// The sprite lookups that cGarden serves under the same names. Both names empty: an empty
// record, no message. Not found: an empty record and, once per texture and area in the run, the
// warning "Sprite in texture %s with area %s not found" (sender "cGarden::GetSpriteInfo").
SpriteInfo GetSpriteInfo(const cString& texture, const cString& area);
// Empty name: empty, no message. The entry's texture, UVs, offsets, sizes, fps and the first
// frame's size; no texture afterwards: "SpriteEx with area %s not found", once per name in the
// run (an entry without texture still gives its frames).
SpriteInfo GetSpriteInfoEx(const cString& name);
// Areas of the atlas under texture, 0 when there is none.
int GetSpriteCount(const cString& texture);
// Name of the atlas's area at index ("unnamed" out of range), empty when there is no atlas.
cString GetSpriteName(const cString& texture, int index);
