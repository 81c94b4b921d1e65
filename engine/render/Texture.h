#pragma once
// oxa::cTexture: a named image on the graphics device that survives the loss of the device and
// the re-creation of the main window. While a device exists it holds a device texture; when the
// device goes (DeleteAllDeviceTextures) it copies the device levels back into a system-memory
// image, and when a device comes (CreateAllDeviceTextures) it uploads that image again. At any
// moment it holds its content either on the device or as the pending image (or neither, after a
// failed upload: it then draws untextured, like an empty handle).
//
// Textures are shared handles kept by name (file name without folder and extension) in one
// process-wide registry. Every live texture, also one replaced in the registry but still held
// elsewhere, takes part in Create/DeleteAllDeviceTextures. One thread only.

#include "engine/base/String.h"
#include "engine/io/Image.h"
#include "engine/render/Render.h"

#include <map>
#include <memory>

namespace oxa {

class cTexture {
public:
    // Keeps a deep copy of image as the pending image, address mode wrap, then OnCreateContext.
    cTexture(const cString& name, const cImage& image);
    // The same with an image it takes over, which spares the copy (image is not null).
    cTexture(const cString& name, std::unique_ptr<cImage> image);
    ~cTexture();
    cTexture(const cTexture&) = delete;
    cTexture& operator=(const cTexture&) = delete;

    // Uploads the pending image. Without a device the image stays pending (false); a texture
    // that already has a device texture answers false with a warning.
    bool OnCreateContext();
    // Saves the device texture into a pending image and releases it.
    void OnDeleteContext();
    // OnDeleteContext, the pending image replaced by a copy of image, OnCreateContext; the
    // device texture's old content is not read back, since it is replaced. A device texture of
    // the image's size, levels and format is kept and takes the new levels.
    void ReplaceImage(const cImage& image);
    // The same with an image it takes over (not null), which spares the copy.
    void ReplaceImage(std::unique_ptr<cImage> image);

    // The device texture's size, else the pending image's (0 counted as 1); no content: 0.
    int GetWidth() const;
    int GetHeight() const;

    const cString& GetName() const { return m_name; }
    // Null while the content is pending or lost; bind it with cRender::SetTexture.
    const cDeviceTexture* GetDeviceTexture() const { return m_device.get(); }
    const cImage* GetPendingImage() const { return m_pending.get(); }
    int GetAddressMode() const { return m_address; }
    // 1 wrap, 3 clamp; also on the device texture (takes effect when it is next bound).
    void SetAddressMode(int mode);

private:
    // Copies the pending image's levels into the device texture (both exist).
    void UploadPending();

    cString m_name;
    std::unique_ptr<cDeviceTexture> m_device;
    std::unique_ptr<cImage> m_pending;
    int m_address = 1;
};

} // namespace oxa

using TextureHandle = std::shared_ptr<oxa::cTexture>;
using TextureRegistry = std::map<cString, TextureHandle>;

// The process-wide registry. registry[name] is the lookup: an unknown name adds an empty handle.
TextureRegistry& GetTextureRegistry();
// GetTextureRegistry()[name]; a name without a texture is reported once per run (an empty
// name never). Probe with GetTextureRegistry().find where a missing texture is no fault.
TextureHandle FindTexture(const cString& name);
// A new texture under name; an older texture of that name leaves the registry (handles held to
// it keep it alive and drawing).
TextureHandle CreateNamedTexture(const cString& name, const cImage& image);
// The same, taking the image over (a freshly decoded file's, say) instead of copying it.
TextureHandle CreateNamedTexture(const cString& name, std::unique_ptr<cImage> image);
// OnCreateContext / OnDeleteContext for every live texture: after the device is created, and
// before it is released.
void CreateAllDeviceTextures();
void DeleteAllDeviceTextures();
// Address mode clamp on the texture and its device texture. An empty handle: nothing.
void SetTextureClamp(const TextureHandle& texture);
