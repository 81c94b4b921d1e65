#pragma once
// cRender: the one renderer over the Direct3D 8 device. Every device state the engine changes
// (viewport, transforms, vertex format, blending, alpha test, texture stages) goes through its
// cache, which sends a state only when it differs from the cached value; SetForceAllStates(true)
// sends every state regardless (for hunting caching bugs). It also makes device textures from
// image descriptions, draws triangle lists from memory and counts each frame's draws.
//
// Created by the application core before any device exists (CreateRender) and destroyed with
// it (DestroyRender). The device back end (engine/platform/Device.h) fills the device holder.
// Without a device every call is a no-op that answers null or nothing. One thread only.

#include "engine/io/Image.h"

#include <d3d8.h>
#include <d3d8_matrix.h>

#include <array>
#include <cstdint>

// Row vectors, Direct3D convention: p' = p x M, translation in the fourth row. IdentityMatrix and
// MultiplyMatrix come with the device's header (d3d8_matrix.h).
D3DMATRIX MakeTranslationMatrix(float x, float y, float z);
// Orthographic projection with clip-space z from -1 (near) to 1 (far).
D3DMATRIX MakeOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar);

// Filled by the device back end; empty (device null) while there is no device.
struct DeviceHolder {
    IDirect3DDevice8* device = nullptr; // not owned
    D3DPRESENT_PARAMETERS params{};     // a copy of the device's presentation parameters
    IDirect3DSurface8* depth = nullptr; // not owned
    bool flip = false;                  // mirror projections vertically; nothing sets it
    uint32_t clearColour = 0;           // ARGB, for frames without a focused scene
    uint32_t clearStencil = 0;
};

struct RenderViewport {
    int x = 0, y = 0, w = 0, h = 0; // pixels, from the top-left of the back buffer
    bool operator==(const RenderViewport&) const = default;
};

struct VertexFormat {
    bool position = false;
    bool normal = false;
    bool colour = false;
    int texSize = 0; // components of the one texture-coordinate set, 0 for none
    bool operator==(const VertexFormat&) const = default;
};

// What a device texture is made from (an image's description).
struct DeviceTextureDesc {
    int width = 0;
    int height = 0;
    int levels = 0; // the image's level count; used when the filter kind asks for mipmaps
    ImageFormat format;
    int filter = 0;  // 0 point; 1 linear; 2 linear, point mip filter; 3 linear, linear mip filter
    int address = 1; // 1 wrap, 3 clamp
};

// A texture on the device, owned by an oxa::cTexture. Destroying it unbinds it first when the
// renderer has it bound, so the bind cache never holds a dead texture.
class cDeviceTexture {
public:
    cDeviceTexture(const DeviceTextureDesc& desc, IDirect3DTexture8* texture);
    ~cDeviceTexture();
    cDeviceTexture(const cDeviceTexture&) = delete;
    cDeviceTexture& operator=(const cDeviceTexture&) = delete;

    int width = 0;
    int height = 0;
    int levels = 0; // levels of the Direct3D texture
    ImageFormat format;
    int filter = 0;
    int address = 1;
    IDirect3DTexture8* texture = nullptr; // owned (one reference)
};

class cRender {
public:
    static constexpr int kStages = 4;

    struct StageRecord {
        const cDeviceTexture* texture = nullptr;
        IDirect3DTexture8* bound = nullptr; // what the device has bound on the stage
        int filter = 0;
        int address = 1;
        int transformMode = -1; // -1: the engine's 2-D texture-matrix form
        DWORD colourOp = D3DTOP_MODULATE, colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_CURRENT;
        DWORD alphaOp = D3DTOP_MODULATE, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    };

    struct FrameStats {
        int vertices = 0;
        int triangles = 0;
        int drawCalls = 0;
    };

    cRender() = default;
    cRender(const cRender&) = delete;
    cRender& operator=(const cRender&) = delete;

    DeviceHolder& Holder() { return m_holder; }
    const DeviceHolder& Holder() const { return m_holder; }
    IDirect3DDevice8* Device() const { return m_holder.device; }

    // Re-establishes the device states after a device creation or reset and resets the cache;
    // installs the device's largest texture as the decoders' image size limit.
    void SetHardwareDefaults();
    // Resets the cache only (no device call).
    void SetSoftwareDefaults();

    // The whole back buffer (set by cGame::OnResize; zeroed before the device goes).
    void SetFullViewport(int x, int y, int w, int h) { m_full = {x, y, w, h}; }
    const RenderViewport& GetFullViewport() const { return m_full; }
    const RenderViewport& GetCustomViewport() const { return m_custom; }
    // w or h below 1 goes back to the full viewport (once); anything else narrows it.
    void SetViewport(int x, int y, int w, int h);

    // Channels 0..1, each x 255 truncated.
    void SetClearColor(float r, float g, float b, float a);
    // kind 0 projection (clip z -1..1, sent as 0..1), 1 view, 2 world, 3 texture of the current stage.
    void SetTransform(int kind, const D3DMATRIX& m);
    D3DMATRIX GetWorldViewMatrix() const;
    // compare: a D3DCMP_ value, 0 turns the test off; reference 0..1.
    void SetAlphaTest(int compare, float reference);
    // D3DBLEND_ factors; either 0 turns blending off.
    void SetBlend(int source, int destination);
    // On the current stage; null unbinds.
    void SetTexture(const cDeviceTexture* texture);
    // Not cached.
    void SetTextureFactor(float r, float g, float b, float a);
    void SetTextureStageOps(DWORD colourOp, DWORD colourArg1, DWORD colourArg2, DWORD alphaOp,
                            DWORD alphaArg1, DWORD alphaArg2);
    void SetVertexFormat(const VertexFormat& format);
    const VertexFormat& GetVertexFormat() const { return m_format; }
    // Bytes per vertex of a format: 12 position, 12 normal, 4 colour, 4 per texture component.
    static int GetVertexStride(const VertexFormat& format);
    // Material colour of lit untextured geometry (the emissive form).
    void SetColor(float r, float g, float b, float a);

    // Null without a device, for formats the device cannot hold, or on failure.
    cDeviceTexture* CreateDeviceTexture(const DeviceTextureDesc* desc);
    // A one-level render-target texture of w x h pixels in the back buffer's format (its format
    // row the back buffer's: 32-bit with or without alpha, or 16-bit) in the default pool, filter
    // kind 1, address mode 1. Null without a device, for a size below 1, or on any failure.
    cDeviceTexture* CreateRenderTarget(int width, int height);
    // Called by ~cDeviceTexture: unbinds it wherever the cache has it bound.
    void ForgetTexture(const cDeviceTexture* texture);

    // A triangle list of triangles triangles over vertexCount vertices of the cached format;
    // indexed by 16-bit indices when indices is not null.
    void DrawPrimitives(int triangles, int vertexCount, const void* vertices, const uint16_t* indices);

    // Frame statistics: zeroed before a frame is drawn, copied to the last frame's after it.
    void BeginFrameStats() { m_frame = FrameStats{}; }
    void EndFrameStats() { m_lastFrame = m_frame; }
    const FrameStats& GetFrameStats() const { return m_frame; }
    const FrameStats& GetLastFrameStats() const { return m_lastFrame; }

    void SetForceAllStates(bool force) { m_forceAll = force; }
    bool GetForceAllStates() const { return m_forceAll; }

    const StageRecord& GetStage(int stage) const { return m_stages[stage]; }
    int GetCurrentStage() const { return m_stage; }

private:
    bool Differs(bool changed) const { return changed || m_forceAll; }
    void SendViewport(const RenderViewport& v);

    DeviceHolder m_holder;
    RenderViewport m_full;
    RenderViewport m_custom;
    D3DMATRIX m_projection = IdentityMatrix();
    D3DMATRIX m_view = IdentityMatrix();
    D3DMATRIX m_world = IdentityMatrix();
    VertexFormat m_format;
    int m_materialMode = 0;
    bool m_alphaTest = false;
    int m_alphaFunc = 0;
    int m_alphaRef = 0; // 0..255 as sent
    bool m_blend = false;
    int m_blendSource = 0;
    int m_blendDestination = 0;
    int m_blendOp = D3DBLENDOP_ADD;
    int m_stage = 0;
    std::array<StageRecord, kStages> m_stages{};
    FrameStats m_frame;
    FrameStats m_lastFrame;
    bool m_forceAll = false;
};

// The process-wide renderer. CreateRender logs "Already exist" when it exists already.
void CreateRender();
void DestroyRender();
cRender* GetRender();
