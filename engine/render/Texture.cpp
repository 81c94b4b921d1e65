#include "engine/render/Texture.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every live texture, in creation order. Deliberately never destroyed: textures held by
// static handles may die after any other static object.
std::vector<oxa::cTexture*>& LiveTextures() {
    static auto* live = new std::vector<oxa::cTexture*>();
    return *live;
}

bool IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Rows of a level as the device lays them out (rows of 4 x 4 blocks for DXT).
int RowsOf(const ImageFormat& format, int height) {
    const int h = std::max(height, 1);
    return format.compressed ? std::max((h + 3) / 4, 1) : h;
}

// Copies bytes between a level of `size` bytes in `rows` contiguous rows and a locked surface
// with its own pitch; never more than either side holds.
void CopyRows(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch, size_t rowBytes, int rows) {
    if (dstPitch == rowBytes && srcPitch == rowBytes) {
        std::memcpy(dst, src, rowBytes * static_cast<size_t>(rows));
        return;
    }
    for (int r = 0; r < rows; ++r) {
        std::memcpy(dst + r * dstPitch, src + r * srcPitch, rowBytes);
    }
}

// A 24-bit image would be copied 3 bytes a pixel into a 4-byte surface: give it 32 bits with an
// opaque alpha first, on every level.
std::unique_ptr<cImage> ExpandedTo32(const cImage& image) {
    auto out =
        std::make_unique<cImage>(image.GetLevelCount(), kImageRgba32, image.GetWidth(), image.GetHeight());
    for (int level = 0; level < out->GetLevelCount() && level < image.GetLevelCount(); ++level) {
        const uint8_t* src = image.GetLevel(level);
        uint8_t* dst = out->GetLevel(level);
        const size_t pixels = std::min(image.GetLevelSize(level) / 3, out->GetLevelSize(level) / 4);
        for (size_t p = 0; p < pixels; ++p) {
            dst[p * 4 + 0] = src[p * 3 + 0];
            dst[p * 4 + 1] = src[p * 3 + 1];
            dst[p * 4 + 2] = src[p * 3 + 2];
            dst[p * 4 + 3] = 255;
        }
    }
    return out;
}

} // namespace

namespace oxa {

cTexture::cTexture(const cString& name, const cImage& image) : cTexture(name, image.Clone()) {}

cTexture::cTexture(const cString& name, std::unique_ptr<cImage> image)
    : m_name(name), m_pending(std::move(image)) {
    LiveTextures().push_back(this);
    OnCreateContext();
}

cTexture::~cTexture() {
    auto& live = LiveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool cTexture::OnCreateContext() {
    if (m_device) {
        Log(eLogColor::Warning, u"cTexture", u"OnCreateContext '%s'. Device texture already exist.", m_name);
        return false;
    }
    if (!m_pending) {
        return true;
    }
    cRender* render = GetRender();
    if (!render || !render->Device()) {
        return false; // the image waits for a device (CreateAllDeviceTextures)
    }
    if (m_pending->GetFormatId() == kImageRgb24) {
        m_pending = ExpandedTo32(*m_pending);
    }
    const int width = std::max(m_pending->GetWidth(), 1);
    const int height = std::max(m_pending->GetHeight(), 1);
    if (!IsPowerOfTwo(width)) {
        Log(eLogColor::Warning, u"cTexture", u"OnCreateContext '%s'. NPOT texture width", m_name);
    }
    if (!IsPowerOfTwo(height)) {
        Log(eLogColor::Warning, u"cTexture", u"OnCreateContext '%s'. NPOT texture height", m_name);
    }
    DeviceTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.levels = m_pending->GetLevelCount();
    desc.format = m_pending->GetFormat();
    desc.filter = m_pending->GetLevelCount() > 1 ? 2 : 1;
    desc.address = m_address;
    m_device.reset(render->CreateDeviceTexture(&desc));
    if (m_device) {
        UploadPending();
    } else {
        Log(eLogColor::Warning, u"cTexture", u"OnCreateContext '%s'. Can't create texture", m_name);
    }
    m_pending.reset();
    return true;
}

void cTexture::UploadPending() {
    const int levels = std::min(m_device->levels, m_pending->GetLevelCount());
    for (int level = 0; level < levels; ++level) {
        D3DLOCKED_RECT locked{};
        D3DSURFACE_DESC surface{};
        const UINT index = static_cast<UINT>(level);
        if (FAILED(m_device->texture->GetLevelDesc(index, &surface)) ||
            FAILED(m_device->texture->LockRect(index, &locked, nullptr, 0))) {
            continue;
        }
        const int rows = RowsOf(m_device->format, static_cast<int>(surface.Height));
        const size_t bytes = std::min<size_t>(m_pending->GetLevelSize(level), surface.Size);
        const size_t rowBytes = bytes / static_cast<size_t>(rows);
        CopyRows(static_cast<uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch),
                 m_pending->GetLevel(level), m_pending->GetLevelSize(level) / static_cast<size_t>(rows),
                 rowBytes, rows);
        m_device->texture->UnlockRect(index);
    }
}

void cTexture::OnDeleteContext() {
    if (!m_device) {
        Log(eLogColor::Warning, u"cTexture", u"OnDeleteContext '%s'. Device texture not found.", m_name);
        return;
    }
    auto image =
        std::make_unique<cImage>(m_device->levels, m_device->format.id, m_device->width, m_device->height);
    for (int level = 0; level < image->GetLevelCount() && level < m_device->levels; ++level) {
        D3DLOCKED_RECT locked{};
        D3DSURFACE_DESC surface{};
        const UINT index = static_cast<UINT>(level);
        if (FAILED(m_device->texture->GetLevelDesc(index, &surface)) ||
            FAILED(m_device->texture->LockRect(index, &locked, nullptr, D3DLOCK_READONLY))) {
            continue;
        }
        const int rows = RowsOf(m_device->format, static_cast<int>(surface.Height));
        const size_t bytes = std::min<size_t>(image->GetLevelSize(level), surface.Size);
        const size_t rowBytes = bytes / static_cast<size_t>(rows);
        CopyRows(image->GetLevel(level), image->GetLevelSize(level) / static_cast<size_t>(rows),
                 static_cast<const uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch), rowBytes,
                 rows);
        m_device->texture->UnlockRect(index);
    }
    m_pending = std::move(image);
    m_device.reset();
}

void cTexture::ReplaceImage(const cImage& image) {
    ReplaceImage(image.Clone());
}

void cTexture::ReplaceImage(std::unique_ptr<cImage> image) {
    if (!m_device) {
        OnDeleteContext(); // says that there is nothing to save
        m_pending = std::move(image);
        OnCreateContext();
        return;
    }
    // The device texture's content is replaced either way, so it is not read back first. One of
    // the same shape takes the new levels in place: a level's background is replaced on every
    // load, and fresh device storage each time would fragment the heap over a long session.
    m_pending = std::move(image);
    if (m_pending->GetFormatId() == kImageRgb24) {
        m_pending = ExpandedTo32(*m_pending);
    }
    const bool sameShape = m_device->width == std::max(m_pending->GetWidth(), 1) &&
                           m_device->height == std::max(m_pending->GetHeight(), 1) &&
                           m_device->levels == m_pending->GetLevelCount() &&
                           m_device->format.id == m_pending->GetFormatId();
    if (!sameShape) {
        m_device.reset();
        OnCreateContext();
        return;
    }
    UploadPending();
    m_pending.reset();
}

int cTexture::GetWidth() const {
    if (m_device) {
        return m_device->width;
    }
    if (m_pending) {
        return std::max(m_pending->GetWidth(), 1);
    }
    return 0;
}

int cTexture::GetHeight() const {
    if (m_device) {
        return m_device->height;
    }
    if (m_pending) {
        return std::max(m_pending->GetHeight(), 1);
    }
    return 0;
}

void cTexture::SetAddressMode(int mode) {
    m_address = mode;
    if (m_device) {
        m_device->address = mode;
    }
}

} // namespace oxa

TextureRegistry& GetTextureRegistry() {
    static TextureRegistry registry;
    return registry;
}

TextureHandle FindTexture(const cString& name) {
    TextureHandle& found = GetTextureRegistry()[name];
    // Whoever asks draws untextured from here on; the file behind the name was never loaded (or
    // failed, and said so then).
    if (!found && !name.IsEmpty()) {
        LogOnce(eLogColor::Warning, u"cTexture", name, u"FindTexture '%s'. Texture not loaded.", name);
    }
    return found;
}

TextureHandle CreateNamedTexture(const cString& name, const cImage& image) {
    return CreateNamedTexture(name, image.Clone());
}

TextureHandle CreateNamedTexture(const cString& name, std::unique_ptr<cImage> image) {
    auto texture = std::make_shared<oxa::cTexture>(name, std::move(image));
    GetTextureRegistry()[name] = texture;
    return texture;
}

void CreateAllDeviceTextures() {
    // A copy: an upload must not see the list change under it.
    const std::vector<oxa::cTexture*> live = LiveTextures();
    for (oxa::cTexture* t : live) {
        t->OnCreateContext();
    }
}

void DeleteAllDeviceTextures() {
    const std::vector<oxa::cTexture*> live = LiveTextures();
    for (oxa::cTexture* t : live) {
        t->OnDeleteContext();
    }
}

void SetTextureClamp(const TextureHandle& texture) {
    if (texture) {
        texture->SetAddressMode(D3DTADDRESS_CLAMP);
    }
}
