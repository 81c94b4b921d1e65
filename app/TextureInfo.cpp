/*
 * Keeps the sprite atlases by name and answers sprite lookups from them. Scripts create an atlas
 * or extended entry in a registry and fill it with frames; GetSpriteInfo and GetSpriteInfoEx later
 * copy the shared frame lists into a SpriteInfo. Constructors and destructors maintain the live
 * sets against which script handles are checked. An atlas stores only rectangles and finds its
 * texture by its own name, so texel areas need that texture registered before they are added.
 */
#include "app/TextureInfo.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Never destroyed: atlases held by the registries die at process end, possibly after any
// ordinary static would. One set per class, so that a script's handle of one kind is never
// taken for the other.
template <class T> std::set<const void*>& LiveSet() {
    static auto* live = new std::set<const void*>;
    return *live;
}

// One empty list per element type, shared by new extended entries, so GetFrameCount can read m_uvs
// before any SetFrames without a null check.
template <class T> std::shared_ptr<const std::vector<T>> EmptyList() {
    static const auto empty = std::make_shared<const std::vector<T>>();
    return empty;
}

// Static because GetNode returns a reference to it. Its frame list is not null, as TextureArea
// requires.
const TextureArea& DefaultArea() {
    static const TextureArea area{u"unnamed", 30.0f,
                                  std::make_shared<const FrameList>(FrameList{{0.0f, 0.0f, 1.0f, 1.0f}})};
    return area;
}

} // namespace

cTextureInfo::cTextureInfo(cString name) : m_name(std::move(name)) {
    LiveSet<cTextureInfo>().insert(this);
}

cTextureInfo::~cTextureInfo() {
    LiveSet<cTextureInfo>().erase(this);
}

bool cTextureInfo::IsLive(const void* handle) {
    return handle && LiveSet<cTextureInfo>().count(handle) != 0;
}

// Rows are counted from the top while v grows upwards, so row 0 gets the highest v. The full
// rectangle in 4 columns and 2 rows gives frames of 0.25 x 0.5: frame 0 lies at (0, 0.5), and
// frame 5, second row and second column, at (0.25, 0).
int cTextureInfo::AddGridNode(const cString& area, const FrameRect& rect, int columns, int rows, float fps) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const float fw = rect.w / static_cast<float>(columns);
    const float fh = rect.h / static_cast<float>(rows);
    // Multiplied in 64-bit, as two large int counts would overflow. A grid of 300 x 300 asks for
    // 90000 frames and is cut to 65536: 218 full rows and 136 frames of the next. The frame size
    // still comes from the full grid, so the frames kept are where they would have been.
    const int64_t total = std::min<int64_t>(static_cast<int64_t>(columns) * rows, kMaxFrames);
    if (total < static_cast<int64_t>(columns) * rows)
        Log(eLogColor::Warning, u"cTextureInfo", u"[AddGridNode] Too many frames in area: %s", area);
    auto frames = std::make_shared<FrameList>();
    frames->reserve(static_cast<size_t>(total));
    for (int i = 0; i < rows && static_cast<int64_t>(frames->size()) < total; ++i) {
        const float y = (rect.v + rect.h) - static_cast<float>(i + 1) * fh;
        for (int j = 0; j < columns && static_cast<int64_t>(frames->size()) < total; ++j)
            frames->push_back({rect.u + static_cast<float>(j) * fw, y, fw, fh});
    }
    m_areas.push_back({area, fps, std::move(frames)});
    const int index = static_cast<int>(m_areas.size()) - 1;
    // try_emplace leaves an existing entry alone, so a repeated name keeps pointing at its first
    // area. The later one is still stored and can be reached by its index.
    m_firstByName.try_emplace(area.Text(), index);
    return index;
}

int cTextureInfo::AddNode(const cString& area, int32_t x, int32_t y, int32_t w, int32_t h, int columns,
                          int rows, float fps) {
    const TextureHandle texture = FindTexture(m_name);
    if (!texture) {
        Log(eLogColor::Warning, u"cTextureInfo", u"[AddNode] Can't find texture with this name: %s", m_name);
        // The given grid and speed are dropped here, but an area is still added, so the indices of
        // later areas don't shift.
        return AddGridNode(area, {0.0f, 0.0f, 1.0f, 1.0f}, 1, 1, 30.0f);
    }
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    if (width <= 0 || height <= 0) {
        // A texture whose upload failed has no size: zero-sized frames keep the area's indices
        // valid and draw nothing.
        Log(eLogColor::Warning, u"cTextureInfo", u"[AddNode] Texture has no size: %s", m_name);
        return AddGridNode(area, {}, columns, rows, fps);
    }
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // Texels become fractions of the texture: x 64, y 32, w 128, h 64 on a 256 x 128 texture gives
    // 0.25, 0.25, 0.5, 0.5. y counts from the bottom edge, like v.
    return AddGridNode(area,
                       {static_cast<float>(x) / W, static_cast<float>(y) / H, static_cast<float>(w) / W,
                        static_cast<float>(h) / H},
                       columns, rows, fps);
}

int cTextureInfo::FindNode(const cString& area) const {
    const auto found = m_firstByName.find(area.Text());
    // Callers must compare the answer with GetNodeCount. Passed unchecked to GetNode, a missing
    // name yields the default area.
    return found == m_firstByName.end() ? GetNodeCount() : found->second;
}

const TextureArea& cTextureInfo::GetNode(int index) const {
    if (index < 0 || index >= GetNodeCount())
        return DefaultArea();
    // The reference points into m_areas and holds only until another area is added, which may move
    // them all.
    return m_areas[static_cast<size_t>(index)];
}

void cTextureInfo::SetFrameCount(int index, int count) {
    if (index < 0 || index >= GetNodeCount())
        return;
    TextureArea& a = m_areas[static_cast<size_t>(index)];
    // Works on a copy and then swaps it in, because a SpriteInfo may share the old list. Resizing
    // in place would change frames under a running animation.
    auto frames = std::make_shared<FrameList>(*a.frames);
    frames->resize(static_cast<size_t>(std::clamp<int64_t>(count, 0, kMaxFrames)));
    a.frames = std::move(frames);
}

cTextureInfoEx::cTextureInfoEx(cString name)
    : m_name(std::move(name)), m_uvs(EmptyList<FrameRect>()), m_boxes(EmptyList<FrameBox>()) {
    LiveSet<cTextureInfoEx>().insert(this);
}

cTextureInfoEx::~cTextureInfoEx() {
    LiveSet<cTextureInfoEx>().erase(this);
}

bool cTextureInfoEx::IsLive(const void* handle) {
    return handle && LiveSet<cTextureInfoEx>().count(handle) != 0;
}

int cTextureInfoEx::SetFrames(const cString& texture, const std::vector<TextureFrameEx>& frames, float fps) {
    m_texture = FindTexture(texture);
    auto uvs = std::make_shared<FrameList>();
    // The two lists run in parallel: index i in both is the same frame. They are built in full
    // before either is installed, so an entry always holds lists of equal length.
    auto boxes = std::make_shared<std::vector<FrameBox>>();
    uvs->reserve(frames.size());
    boxes->reserve(frames.size());
    for (const TextureFrameEx& f : frames) {
        uvs->push_back({f.u, f.v, f.cu, f.cv});
        boxes->push_back({{f.dx, f.dy}, {f.w, f.h}});
    }
    m_uvs = std::move(uvs);
    m_boxes = std::move(boxes);
    m_fps = fps;
    return GetFrameCount();
}

TextureInfoRegistry& GetTextureInfoRegistry() {
    static TextureInfoRegistry registry;
    return registry;
}

TextureInfoExRegistry& GetTextureInfoExRegistry() {
    static TextureInfoExRegistry registry;
    return registry;
}

TextureInfoHandle CreateTextureInfo(const cString& name) {
    // The reference into the map lets one lookup both find and replace the entry. Assigning drops
    // the registry's share of the old atlas, which dies, and leaves the live set, once no other
    // handle holds it.
    TextureInfoHandle& slot = GetTextureInfoRegistry()[name];
    slot = std::make_shared<cTextureInfo>(name);
    return slot;
}

TextureInfoExHandle CreateTextureInfoEx(const cString& name) {
    TextureInfoExHandle& slot = GetTextureInfoExRegistry()[name];
    slot = std::make_shared<cTextureInfoEx>(name);
    return slot;
}

SpriteInfo GetSpriteInfo(const cString& texture, const cString& area) {
    SpriteInfo info;
    if (texture.IsEmpty() && area.IsEmpty())
        return info;
    // Looked up before the registry, so a name without a texture doesn't add an empty registry
    // entry through operator[].
    const TextureHandle tex = FindTexture(texture);
    if (tex) {
        const TextureInfoHandle atlas = GetTextureInfoRegistry()[texture];
        if (atlas) {
            const int index = atlas->FindNode(area);
            if (index < atlas->GetNodeCount()) {
                const TextureArea& a = atlas->GetNode(index);
                info.texture = tex;
                info.frames = a.frames;
                info.frameCount = a.FrameCount();
                info.fps = a.fps;
                // An area cut to no frames has no frame size.
                if (const FrameRect* first = info.Frame(0)) {
                    // Frame rectangles are fractions, so pixels need the texture's size: a frame
                    // of width 0.25 on a 256 texel wide texture is 64 pixels wide. Only the first
                    // frame is measured, which suits grid areas since their frames are equal in
                    // size.
                    info.frameWidth = first->w * static_cast<float>(tex->GetWidth());
                    info.frameHeight = first->h * static_cast<float>(tex->GetHeight());
                }
                return info;
            }
        }
    }
    // Holders ask again on every change of animation: once per texture and area is enough.
    LogOnce(eLogColor::Warning, u"cGarden::GetSpriteInfo", texture + u"\n" + area,
            u"Sprite in texture %s with area %s not found", texture, area);
    return info;
}

SpriteInfo GetSpriteInfoEx(const cString& name) {
    SpriteInfo info;
    if (name.IsEmpty())
        return info;
    if (const TextureInfoExHandle entry = GetTextureInfoExRegistry()[name]) {
        info.texture = entry->GetTexture();
        info.frames = entry->GetUVs();
        info.frameCount = entry->GetFrameCount();
        info.boxes = entry->GetBoxes();
        info.fps = entry->GetFps();
        // Extended frames carry their size in pixels, so nothing is multiplied by the texture's
        // size here. Frame sizes may differ; frameWidth and frameHeight describe the first one
        // only. Size checks against frameCount, which is why that is set earlier.
        if (const FrameSize* first = info.Size(0)) {
            info.frameWidth = first->w;
            info.frameHeight = first->h;
        }
    }
    if (!info.texture)
        LogOnce(eLogColor::Warning, u"cGarden::GetSpriteInfoEx", name, u"SpriteEx with area %s not found",
                name);
    return info;
}

int GetSpriteCount(const cString& texture) {
    const TextureInfoHandle atlas = GetTextureInfoRegistry()[texture];
    return atlas ? atlas->GetNodeCount() : 0;
}

cString GetSpriteName(const cString& texture, int index) {
    const TextureInfoHandle atlas = GetTextureInfoRegistry()[texture];
    // An atlas with an index out of range gives "unnamed", so a loop over the names should stop at
    // GetSpriteCount instead of waiting for an empty one.
    return atlas ? atlas->GetNode(index).name : cString();
}
