// cRender's state cache against a recording device: what reaches the device, and when.

#include "engine/render/Render.h"

#include <d3d8.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every state call as text ("RS 27 1", "TSS 0 13 3", "TEX 0 0x..."), so tests can
// compare the sequence sent.
class RecordingDevice final : public IDirect3DDevice8 {
public:
    // Emptied by Take, so a comparison covers the calls since the last one. The lists below keep
    // growing through a test.
    std::vector<std::string> calls;
    std::vector<D3DMATRIX> matrices; // every SetTransform, in order
    // Runs parallel to matrices: entry i names the slot that matrix i was sent to.
    std::vector<D3DTRANSFORMSTATETYPE> matrixKinds;
    std::vector<D3DVIEWPORT8> viewports;
    D3DMATERIAL8 material{};
    UINT lastStride = 0;
    // What both draw calls answer; a test puts a failure code here to see how cRender takes it.
    HRESULT drawResult = D3D_OK;

    // The device is a member of the fixture, so the count is a constant and Release destroys
    // nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDeviceCaps(D3DCAPS8*) override { return D3DERR_INVALIDCALL; }
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
    // Creation fails with a nulled result, so tests wrap a FakeTexture through MakeTexture
    // instead.
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8** t) override {
        *t = nullptr;
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                      IDirect3DSurface8**) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return D3DERR_NOTFOUND; }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const RECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    // The matrix is copied, so the caller's may change or die after the call. push_back may move
    // the list, so a reference to an entry must not be used after the next SetTransform.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* m) override {
        calls.push_back("TRANSFORM " + std::to_string(kind));
        matrices.push_back(*m);
        matrixKinds.push_back(kind);
        return D3D_OK;
    }
    HRESULT SetViewport(const D3DVIEWPORT8* v) override {
        calls.push_back("VIEWPORT");
        viewports.push_back(*v);
        return D3D_OK;
    }
    // Answers with the last viewport set, or zeros before the first, and leaves no entry in calls.
    HRESULT GetViewport(D3DVIEWPORT8* v) override {
        *v = viewports.empty() ? D3DVIEWPORT8{} : viewports.back();
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL8* m) override {
        calls.push_back("MATERIAL");
        material = *m;
        return D3D_OK;
    }
    // State and value are written as decimal enum values, so the expected strings below hold the
    // numbers of the Direct3D 8 headers.
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        calls.push_back("RS " + std::to_string(s) + " " + std::to_string(v));
        return D3D_OK;
    }
    // The entry tells a texture from null but not one texture from another; a test knows which it
    // was from the order of its own calls.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* t) override {
        calls.push_back("TEX " + std::to_string(stage) + (t ? " bound" : " null"));
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD v) override {
        calls.push_back("TSS " + std::to_string(stage) + " " + std::to_string(type) + " " +
                        std::to_string(v));
        return D3D_OK;
    }
    // In Direct3D 8 this call also takes a vertex format code, which is what gets recorded here.
    HRESULT SetVertexShader(DWORD fvf) override {
        calls.push_back("FVF " + std::to_string(fvf));
        return D3D_OK;
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT n, const void*, UINT stride) override {
        calls.push_back("DRAW " + std::to_string(n));
        lastStride = stride;
        return drawResult;
    }
    // The entry holds primitive count, vertex count and index format, in that order, which is not
    // the order of the parameters.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT vertices, UINT n, const void*, D3DFORMAT f,
                                   const void*, UINT stride) override {
        calls.push_back("DRAWINDEXED " + std::to_string(n) + " " + std::to_string(vertices) + " " +
                        std::to_string(f));
        lastStride = stride;
        return drawResult;
    }
};

// A texture object the recording device can be handed; never drawn.
class FakeTexture final : public IDirect3DTexture8 {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
    HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect(UINT) override { return D3DERR_INVALIDCALL; }
    // Starts with the reference the test itself holds. Release deletes nothing, since the tests
    // keep these objects on the stack.
    ULONG refs = 1;
};

// Puts a fresh cRender over the recording device for each test. Setting up leaves the call log
// empty, so a test can compare its first calls without a Take. The 800 by 600 full viewport is
// what a restore goes back to.
class RenderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateRender keeps an existing object, so without this a cache filled by an earlier test
        // would carry over.
        DestroyRender();
        CreateRender();
        render = GetRender();
        render->Holder().device = &device;
        render->SetFullViewport(0, 0, 800, 600);
    }
    void TearDown() override {
        if (render) {
            // Detached first, so that DestroyRender has no device to reach; the device belongs to
            // the fixture.
            render->Holder().device = nullptr;
        }
        DestroyRender();
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(device.calls);
        return out;
    }
    // A device texture over a fake Direct3D texture (the record takes one reference).
    cDeviceTexture* MakeTexture(FakeTexture& fake, int filter, int address) {
        // This is the reference the record takes over, on top of the one the fake starts with: 2
        // while the record lives, 1 after its delete. The caller owns the returned object.
        fake.AddRef();
        DeviceTextureDesc desc;
        desc.width = desc.height = 4;
        desc.filter = filter;
        desc.address = address;
        return new cDeviceTexture(desc, &fake);
    }

    RecordingDevice device;
    cRender* render = nullptr;
};

using Calls = std::vector<std::string>;

// State 27 switches blending; 19 and 20 are the source and destination factors. The cache compares
// the three separately, so changing the source from SRCALPHA to ONE sends a single call.
TEST_F(RenderCacheTest, BlendIsSentOnceUntilItChanges) {
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Take(), (Calls{"RS 27 1", "RS 19 5", "RS 20 6"}));
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_TRUE(Take().empty());
    render->SetBlend(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Take(), (Calls{"RS 19 2"}));
    // A zero factor on either side means blending off. The second call finds it off already, so
    // one switch goes out.
    render->SetBlend(0, D3DBLEND_ONE);
    render->SetBlend(D3DBLEND_ONE, 0);
    EXPECT_EQ(Take(), (Calls{"RS 27 0"}));
    render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    // Switching off left the cached factors as they were. Source ONE is still known from before,
    // so just the switch and the new destination are sent.
    EXPECT_EQ(Take(), (Calls{"RS 27 1", "RS 20 2"}));
}

// States 15, 25 and 24 are the switch, the comparison and the reference. The reference is scaled
// by 255 and truncated: 0.5 gives 127.5, sent as 127.
TEST_F(RenderCacheTest, AlphaTestSendsTheReferenceInEightBits) {
    render->SetAlphaTest(D3DCMP_GREATER, 0.5f);
    EXPECT_EQ(Take(), (Calls{"RS 15 1", "RS 25 5", "RS 24 127"}));
    render->SetAlphaTest(D3DCMP_GREATER, 0.5f);
    EXPECT_TRUE(Take().empty());
    render->SetAlphaTest(D3DCMP_GREATER, 1.0f);
    EXPECT_EQ(Take(), (Calls{"RS 24 255"}));
    // Comparison 0 turns the test off, and the reference of 0.3 is then not sent.
    render->SetAlphaTest(0, 0.3f);
    render->SetAlphaTest(0, 0.3f);
    EXPECT_EQ(Take(), (Calls{"RS 15 0"}));
}

TEST_F(RenderCacheTest, ForcedStatesAreSentEveryTime) {
    render->SetForceAllStates(true);
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // State 171 is the blend operation, with 1 for add. It goes out under forcing; the unforced
    // blend calls in the test above do without it.
    EXPECT_EQ(Take(), (Calls{"RS 27 1", "RS 19 5", "RS 20 6", "RS 171 1", "RS 27 1", "RS 19 5", "RS 20 6",
                             "RS 171 1"}));
    // The alpha test is already off in a fresh cache, so this call goes out because of the
    // forcing.
    render->SetAlphaTest(0, 0.0f);
    EXPECT_EQ(Take(), (Calls{"RS 15 0"}));
    render->SetVertexFormat(VertexFormat{});
    EXPECT_TRUE(Take().empty()); // a record without components never reaches the device
}

TEST_F(RenderCacheTest, ViewportNarrowsAndRestoresTheFullOneOnce) {
    render->SetViewport(0, 0, 0, 0); // nothing narrowed yet
    EXPECT_TRUE(Take().empty());
    // The size exceeds the full 800 by 600 and still goes through as given, without clamping.
    render->SetViewport(240, 0, 1440, 1080);
    ASSERT_EQ(Take(), (Calls{"VIEWPORT"}));
    EXPECT_EQ(device.viewports.back().X, 240u);
    EXPECT_EQ(device.viewports.back().Width, 1440u);
    EXPECT_EQ(device.viewports.back().MaxZ, 1.0f);
    render->SetViewport(0, 0, 0, 0);
    ASSERT_EQ(Take(), (Calls{"VIEWPORT"}));
    EXPECT_EQ(device.viewports.back().X, 0u);
    EXPECT_EQ(device.viewports.back().Width, 800u);
    EXPECT_EQ(device.viewports.back().Height, 600u);
    EXPECT_EQ(render->GetCustomViewport(), RenderViewport{});
    // A zero height makes this no narrowing either, whatever the width.
    render->SetViewport(0, 0, 5, 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(RenderCacheTest, TextureBindsOnlyOnChangeAndSamplerStateFollowsTheTexture) {
    FakeTexture fa, fb;
    cDeviceTexture* a = MakeTexture(fa, 1, D3DTADDRESS_WRAP);
    cDeviceTexture* b = MakeTexture(fb, 1, D3DTADDRESS_WRAP);
    render->SetTexture(a);
    // Types 16, 17 and 18 are the magnification, minification and mip filters; filter 1 gives
    // linear, linear, none. No address call follows because the fresh cache already stands at
    // wrap.
    EXPECT_EQ(Take(), (Calls{"TEX 0 bound", "TSS 0 16 2", "TSS 0 17 2", "TSS 0 18 0"}));
    render->SetTexture(a);
    EXPECT_TRUE(Take().empty());

    // The address mode is compared only when the texture changes.
    a->address = D3DTADDRESS_CLAMP;
    render->SetTexture(a);
    EXPECT_TRUE(Take().empty());
    render->SetTexture(b);
    // b asks for the filter and address modes the cache already holds, so the bind is enough.
    EXPECT_EQ(Take(), (Calls{"TEX 0 bound"}));
    render->SetTexture(a);
    // Now the clamp set above takes effect. Types 13, 14 and 25 are the u, v and w address modes,
    // sent as a group.
    EXPECT_EQ(Take(), (Calls{"TEX 0 bound", "TSS 0 13 3", "TSS 0 14 3", "TSS 0 25 3"}));

    // b is not bound here, so the change waits for the next SetTexture. The filters then go out as
    // a group: magnification and minification are repeated at 2 although only the mip filter
    // differs. The address returns to wrap because b still asks for it.
    b->filter = 3;
    render->SetTexture(b);
    EXPECT_EQ(Take(), (Calls{"TEX 0 bound", "TSS 0 16 2", "TSS 0 17 2", "TSS 0 18 2", "TSS 0 13 1",
                             "TSS 0 14 1", "TSS 0 25 1"}));
    render->SetTexture(nullptr);
    render->SetTexture(nullptr);
    EXPECT_EQ(Take(), (Calls{"TEX 0 null"}));

    // A device texture that dies while bound is unbound first, so the cache never compares
    // against a dead texture (a new one could take its address).
    render->SetTexture(a);
    Take();
    delete a;
    EXPECT_EQ(Take(), (Calls{"TEX 0 null"}));
    EXPECT_EQ(render->GetStage(0).bound, nullptr);
    EXPECT_EQ(fa.refs, 1u);
    // b is not bound at this point, so its end needs no unbind.
    delete b;
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(fb.refs, 1u);
}

TEST_F(RenderCacheTest, StageOpsAreSentAsAGroupOfSix) {
    render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
                               D3DTA_CURRENT);
    EXPECT_TRUE(Take().empty()); // the defaults
    // One differing argument, here the second colour argument, resends the six operation and
    // argument states of stage 0 together.
    render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE,
                               D3DTA_CURRENT);
    EXPECT_EQ(Take(), (Calls{"TSS 0 1 4", "TSS 0 2 2", "TSS 0 3 3", "TSS 0 4 4", "TSS 0 5 2", "TSS 0 6 1"}));
    render->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE,
                               D3DTA_CURRENT);
    EXPECT_TRUE(Take().empty());
    render->SetTextureFactor(1.0f, 0.5f, 0.0f, 1.0f);
    render->SetTextureFactor(1.0f, 0.5f, 0.0f, 1.0f); // not cached
    // State 60 is the texture factor, packed as alpha, red, green, blue. 0.5 becomes 127, so the
    // value is 0xFFFF7F00 in decimal.
    EXPECT_EQ(Take(), (Calls{"RS 60 4294934272", "RS 60 4294934272"}));
}

TEST_F(RenderCacheTest, VertexFormatBuildsTheFvfAndItsStride) {
    // The fields are position, normal, colour and the number of texture coordinate components.
    const VertexFormat twoD{true, false, true, 2};
    render->SetVertexFormat(twoD);
    EXPECT_EQ(Take(), (Calls{"FVF " + std::to_string(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)}));
    render->SetVertexFormat(twoD);
    EXPECT_TRUE(Take().empty());
    // An empty format sends nothing, so the device keeps the one it was given before.
    render->SetVertexFormat(VertexFormat{});
    EXPECT_TRUE(Take().empty());
    render->SetVertexFormat(VertexFormat{true, true, false, 3});
    EXPECT_EQ(Take(), (Calls{"FVF " + std::to_string(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 |
                                                     D3DFVF_TEXCOORDSIZE3(0))}));
    // An odd size is sent as 2, and the stride must agree with what is sent.
    render->SetVertexFormat(VertexFormat{true, false, false, 7});
    EXPECT_EQ(Take(), (Calls{"FVF " + std::to_string(D3DFVF_XYZ | D3DFVF_TEX1)}));

    struct Case {
        VertexFormat f;
        int stride;
    };
    // Position and normal take 12 bytes apiece, colour 4, and texture coordinates 4 per component:
    // 12 + 12 + 4 + 16 = 44. The odd size 7 counts as 2, giving 12 + 8 = 20.
    for (const Case& c : {Case{twoD, 24}, Case{{true, true, true, 4}, 44}, Case{{true, false, false, 0}, 12},
                          Case{{true, false, false, 7}, 20}, Case{{}, 0}}) {
        EXPECT_EQ(cRender::GetVertexStride(c.f), c.stride);
    }
}

TEST_F(RenderCacheTest, DrawPrimitivesCountsAndRefusesEmptyDraws) {
    render->SetVertexFormat(VertexFormat{true, false, true, 2});
    Take();
    // The largest draw below reads six vertices of 24 bytes, which is exactly these 36 floats.
    const float data[36] = {};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    render->BeginFrameStats();
    // Kind 0, a count of 0 and missing vertices are turned away before anything is sent or
    // counted.
    render->DrawPrimitives(0, 6, data, nullptr);
    render->DrawPrimitives(2, 0, data, nullptr);
    render->DrawPrimitives(2, 6, nullptr, nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(render->GetFrameStats().drawCalls, 0);

    render->DrawPrimitives(2, 6, data, nullptr);
    render->DrawPrimitives(2, 4, data, idx);
    // Kind 2 makes two triangles from six plain vertices. In the indexed draw 4 is the vertex
    // count, and its two triangles use the six entries of idx; 101 is the 16-bit index format.
    EXPECT_EQ(Take(), (Calls{"DRAW 2", "DRAWINDEXED 2 4 101"}));
    EXPECT_EQ(device.lastStride, 24u);
    device.drawResult = D3DERR_INVALIDCALL; // a failure is logged and still counted
    render->DrawPrimitives(1, 3, data, nullptr);
    // The failed draw is in the totals: 6 + 4 + 3 vertices and 2 + 2 + 1 triangles.
    EXPECT_EQ(render->GetFrameStats().vertices, 13);
    EXPECT_EQ(render->GetFrameStats().triangles, 5);
    EXPECT_EQ(render->GetFrameStats().drawCalls, 3);
    render->EndFrameStats();
    // After this the finished frame's numbers are found in the last-frame record, while the new
    // frame counts from zero.
    render->BeginFrameStats();
    EXPECT_EQ(render->GetFrameStats().drawCalls, 0);
    EXPECT_EQ(render->GetLastFrameStats().drawCalls, 3);
}

TEST_F(RenderCacheTest, ProjectionGoesToDepthZeroToOneAndTextureMatrixTakesThe2DForm) {
    const D3DMATRIX ortho = MakeOrthoMatrix(0, 1024, 0, 768, -128, 128);
    EXPECT_FLOAT_EQ(ortho._11, 2.0f / 1024);
    EXPECT_FLOAT_EQ(ortho._22, 2.0f / 768);
    EXPECT_FLOAT_EQ(ortho._33, -2.0f / 256);
    EXPECT_FLOAT_EQ(ortho._41, -1.0f);
    EXPECT_FLOAT_EQ(ortho._42, -1.0f);
    EXPECT_FLOAT_EQ(ortho._43, 0.0f);
    // MakeOrthoMatrix gives clip depth from -1 to 1, while Direct3D wants 0 to 1. For slot 0
    // SetTransform halves the depth and shifts it by a half, so _33 goes from -2/256 to -1/256 and
    // _43 from 0 to 0.5.
    render->SetTransform(0, ortho);
    ASSERT_EQ(device.matrixKinds.back(), D3DTS_PROJECTION);
    const D3DMATRIX& sent = device.matrices.back();
    // The near plane (eye z = -near = 128) must reach depth 0, the far plane (eye z = -128) 1.
    EXPECT_FLOAT_EQ(128 * sent._33 + sent._43, 0.0f);
    EXPECT_FLOAT_EQ(-128 * sent._33 + sent._43, 1.0f);
    EXPECT_FLOAT_EQ(sent._22, ortho._22);

    // The flip turns the picture upside down by negating the y scale and the y offset.
    render->Holder().flip = true;
    render->SetTransform(0, ortho);
    EXPECT_FLOAT_EQ(device.matrices.back()._22, -ortho._22);
    EXPECT_FLOAT_EQ(device.matrices.back()._42, -ortho._42);

    D3DMATRIX m = IdentityMatrix();
    m._41 = 0.25f; // translation
    m._42 = 0.75f;
    // Two-component texture coordinates meet the matrix as (u, v, 1), so an offset has to stand in
    // the third row. For slot 3 SetTransform therefore moves it there from the fourth.
    render->SetTransform(3, m);
    ASSERT_EQ(device.matrixKinds.back(), D3DTS_TEXTURE0);
    EXPECT_FLOAT_EQ(device.matrices.back()._31, 0.25f);
    EXPECT_FLOAT_EQ(device.matrices.back()._32, 0.75f);

    render->SetTransform(1, MakeTranslationMatrix(-0.5f, 0.5f, 0));
    render->SetTransform(2, MakeTranslationMatrix(10, 0, 0));
    // Two translations simply add up, -0.5 + 10 = 9.5, so this check holds for either order of
    // multiplication.
    const D3DMATRIX wv = render->GetWorldViewMatrix();
    EXPECT_FLOAT_EQ(wv._41, 9.5f);
    EXPECT_FLOAT_EQ(wv._42, 0.5f);
}

TEST_F(RenderCacheTest, HardwareDefaultsSetTheDeviceAndResetTheCache) {
    render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    render->Holder().params.EnableAutoDepthStencil = TRUE;
    // Drops the blend calls, so that the next comparison shows what SetHardwareDefaults sends.
    Take();
    render->SetHardwareDefaults();
    // In order: cull mode, depth test off, depth comparison, the alpha operation of stage 0,
    // two-component texture transforms on stages 0 to 3, and the texture matrix of stage 0.
    EXPECT_EQ(Take(), (Calls{"RS 22 2", "RS 7 0", "RS 23 2", "TSS 0 4 4", "TSS 0 24 2", "TSS 1 24 2",
                             "TSS 2 24 2", "TSS 3 24 2", "TRANSFORM 16"}));
    // v' = 1 - v for a 2-D coordinate (u, v, 1).
    const D3DMATRIX& t = device.matrices.back();
    // Checked with u = 0.3 and v = 0.2: v comes out as 1 - 0.2 = 0.8, and u is unchanged.
    EXPECT_FLOAT_EQ(0.3f * t._12 + 0.2f * t._22 + t._32, 0.8f);
    EXPECT_FLOAT_EQ(0.3f * t._11 + 0.2f * t._21 + t._31, 0.3f);
    // The cache starts over: blending is off in it, so the next change is sent again.
    render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    EXPECT_EQ(Take(), (Calls{"RS 27 1", "RS 19 2", "RS 20 2"}));

    // The colour goes into the emissive part of the material and alpha into the diffuse part,
    // whose red stays 0.
    render->SetColor(0.5f, 0.25f, 1.0f, 0.75f);
    EXPECT_FLOAT_EQ(device.material.Emissive.g, 0.25f);
    EXPECT_FLOAT_EQ(device.material.Diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(device.material.Diffuse.a, 0.75f);
    render->SetClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    // Packed as alpha, red, green, blue with truncation: 0.5 * 255 gives 127, which is 0x7F.
    EXPECT_EQ(render->Holder().clearColour, 0xFFFF7F00u);
}

TEST_F(RenderCacheTest, WithoutADeviceNothingIsSentAndCreateRenderKeepsTheFirst) {
    render->Holder().device = nullptr;
    render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    render->SetViewport(1, 1, 5, 5);
    render->SetTexture(nullptr);
    DeviceTextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = GetImageFormat(kImageRgba32);
    EXPECT_EQ(render->CreateDeviceTexture(&desc), nullptr);
    EXPECT_TRUE(Take().empty());
    // A second call leaves the existing object in place, which is why SetUp destroys before it
    // creates.
    CreateRender();
    EXPECT_EQ(GetRender(), render);
}

} // namespace
