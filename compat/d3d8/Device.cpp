/*
 * Implements a Direct3D 8 device on fixed-function OpenGL, with SDL supplying the window and the
 * context. Init makes the context current, builds the framebuffers and then sets the default
 * state; Reset repeats the last two steps. Render states, material and viewport are stored and
 * sent to GL at once, while transforms, textures and stage states wait for the next draw. Between
 * BeginScene and EndScene, draws funnel into Draw, which prepares arrays, matrices, stages and
 * program before calling GL. They land in m_back, either the window's own buffer (0) or an
 * offscreen one that Present copies to the window. m_state holds the lost or not-reset condition
 * that stops Present and turns draws into no-ops.
 */
#include "compat/d3d8/D3d8_local.h"

#include <EGL/egl.h>
#include <d3d8_matrix.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace d3d8compat {

namespace {

// A value outside the enumeration, such as the 0 of a zeroed state table, becomes GL_ALWAYS, so a
// bad setting lets pixels through rather than hiding them. For example D3DCMP_LESSEQUAL is 4 and
// D3DCMP_NEVER is 1, which gives GL_NEVER + 3, or GL_LEQUAL.
GLenum GlCompare(DWORD f) {
    if (f < D3DCMP_NEVER || f > D3DCMP_ALWAYS) {
        return GL_ALWAYS;
    }
    return GL_NEVER + (f - D3DCMP_NEVER); // both enumerations run in the same order
}

// Serves source and destination factors alike. A factor outside the list becomes GL_ONE, which
// leaves that side of the blend unscaled.
GLenum GlBlend(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// Subtract is source minus destination in both interfaces, so the names map straight across. Zero
// and unknown values fall back to adding.
GLenum GlBlendOp(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// Copies the colour into a plain array in the r, g, b, a order that glMaterialfv reads, and
// applies it to both faces so that lighting does not depend on the winding.
void SetColour(GLenum pname, const D3DCOLORVALUE& c) {
    const GLfloat v[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

// Gives the number of vertices or indices a draw consumes. Ten triangles take 30 as a list but 12
// as a strip or fan, since each one after the first adds a single vertex. An unknown type gives 0,
// so the index check reads nothing before Draw rejects the type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_POINTLIST:
            return primitives;
        case D3DPT_LINELIST:
            return primitives * 2;
        case D3DPT_LINESTRIP:
            return primitives + 1;
        case D3DPT_TRIANGLELIST:
            return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return primitives + 2;
        default:
            return 0;
    }
}

// The default covers triangle lists; Draw has already turned away types outside the enumeration by
// the time this is called.
GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

} // namespace

// Takes a reference on the owner, given back at the end of the destructor, and counts the device
// in the shared context. No GL work happens here, because a constructor has no result to report
// failure with; Init does that part.
Device::Device(Direct3D* owner, SDL_Window* window, const D3DPRESENT_PARAMETERS& params)
    : m_owner(owner), m_window(window), m_params(params) {
    m_owner->AddRef();
    ++Ctx().devices;
}

Device::~Device() {
    Context& c = Ctx();
    // Made current before the textures are released, so that GL work caused by the releases runs
    // in the right context. The result is kept because the framebuffers can be freed only if it
    // succeeded.
    const bool current = Current();
    for (Texture*& t : m_textures) {
        if (t) {
            t->Release();
            t = nullptr;
        }
    }
    if (current) {
        FreeFramebuffers();
        if (m_madeFullScreen) {
            SDL_SetWindowFullscreen(m_window, 0);
        }
        // The window may go after its device; leave no context current with it.
        SDL_GL_MakeCurrent(m_window, nullptr);
        // Keeps the shared record in step with the line above: no window has the context now.
        c.currentWindow = nullptr;
    }
    --c.devices;
    m_owner->Release();
}

// The count is copied to a local because m_refs no longer exists after the delete. A caller that
// gets 0 back must not touch the device again.
ULONG Device::Release() {
    const ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool Device::Current() {
    return MakeCurrent(m_window);
}

// The order matters: framebuffers need a current context, and SetDefaults needs the size and depth
// settings that ApplyParams stores.
bool Device::Init() {
    if (!Current() || !ApplyParams(m_params)) {
        return false;
    }
    SetDefaults();
    return true;
}

// Shared by Init and Reset, and needs the context current. The parameters are stored first because
// the steps below read m_params, so they stay in place even when a later step fails.
bool Device::ApplyParams(const D3DPRESENT_PARAMETERS& params) {
    m_params = params;
    if (!params.Windowed) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return false;
        }
        m_madeFullScreen = true;
        m_width = params.BackBufferWidth;
        m_height = params.BackBufferHeight;
    } else {
        // Full screen is left only if this device entered it; a window that was put there by other
        // means keeps its mode.
        if (m_madeFullScreen) {
            SDL_SetWindowFullscreen(m_window, 0);
            m_madeFullScreen = false;
        }
        // A back buffer size of 0 in a window means the drawable size, taken for each side on its
        // own. With a drawable of 800x600 and a requested size of 0x300, the result is 800x300.
        // The floor of 1 keeps a window without any area from giving an empty framebuffer.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        m_width = params.BackBufferWidth ? params.BackBufferWidth : static_cast<UINT>(std::max(w, 1));
        m_height = params.BackBufferHeight ? params.BackBufferHeight : static_cast<UINT>(std::max(h, 1));
    }
    // The old buffers must go first: MakeFramebuffers writes new names over the members, and the
    // old objects could then no longer be deleted.
    FreeFramebuffers();
    return MakeFramebuffers();
}

// True when the window's buffer can be the back buffer: one buffer, so Present leaves it as
// it is, of the back buffer's size and with its colour, alpha and depth layout.
bool Device::WindowKeepsBackBuffer() {
    if (!Ctx().windowBackBuffer) {
        return false;
    }
    // The bit-depth queries below describe the bound framebuffer, so the window's must be bound.
    // It stays bound on return; MakeFramebuffers binds its final choice later.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The starting values count as a mismatch for the buffering and colour tests, so a query that
    // writes nothing leads to the offscreen path.
    GLint doubled = 1, red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // Colour must be 8 bits a channel, and alpha must match exactly: 8 bits for A8R8G8B8 and none
    // for other formats. A window with 8 alpha bits is therefore refused for X8R8G8B8.
    if (doubled != 0 || red != 8 || green != 8 || blue != 8 ||
        alpha != (m_params.BackBufferFormat == D3DFMT_A8R8G8B8 ? 8 : 0)) {
        return false;
    }
    // Without a depth buffer asked for, one the window has is never enabled.
    if (m_params.EnableAutoDepthStencil) {
        const bool d24s8 = m_params.AutoDepthStencilFormat == D3DFMT_D24S8;
        // D24S8 needs 24 depth and 8 stencil bits; other depth formats need 16 and 0, the same
        // sizes MakeFramebuffers gives its own renderbuffer.
        if (depth != (d24s8 ? 24 : 16) || stencil != (d24s8 ? 8 : 0)) {
            return false;
        }
    }
    // The window's size can differ from its surface's (an offscreen surface keeps the size
    // it was made with), and only the surface tells.
    const EGLDisplay display = eglGetCurrentDisplay();
    // When the current context does not come from EGL, these calls return the "no display" and "no
    // surface" values, the final test fails and an offscreen back buffer is used.
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    return display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
           eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
           eglQuerySurface(display, surface, EGL_HEIGHT, &h) && static_cast<UINT>(w) == m_width &&
           static_cast<UINT>(h) == m_height;
}

namespace {

// A framebuffer with one colour renderbuffer, left bound.
void MakeColourFramebuffer(GLuint& framebuffer, GLuint& colour, GLenum format, GLsizei w, GLsizei h) {
    // The names go straight into the caller's members, so FreeFramebuffers can delete them even if
    // setup fails halfway. Completeness is left to the caller, which may still attach a depth
    // buffer.
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenRenderbuffers(1, &colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
}

} // namespace

// Picks the window's buffer or an offscreen one as m_back, and in both cases makes a second
// framebuffer of the same size for the copy of the shown frame. On failure everything made so far
// is freed again. On success m_back is left bound, which the drawing code relies on.
bool Device::MakeFramebuffers() {
    const GLsizei w = static_cast<GLsizei>(m_width), h = static_cast<GLsizei>(m_height);
    if (gl.maxTextureSize > 0 && (w > 16384 || h > 16384)) {
        return false;
    }
    // Formats without alpha get GL_RGB8, so a 16-bit R5G6B5 back buffer is also held with 8 bits a
    // channel.
    const GLenum colourFormat = m_params.BackBufferFormat == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    D3D8_CHECK_GL_ALWAYS(); // earlier errors are counted, not taken for this call's
    bool complete = true;
    if (WindowKeepsBackBuffer()) {
        // m_fbo stays 0 in this case, so FreeFramebuffers has no back buffer of its own to delete.
        m_back = 0;
    } else {
        MakeColourFramebuffer(m_fbo, m_colour, colourFormat, w, h);
        if (m_params.EnableAutoDepthStencil) {
            const bool stencil = m_params.AutoDepthStencilFormat == D3DFMT_D24S8;
            // Attaches to the framebuffer that MakeColourFramebuffer left bound, so nothing may
            // bind another one in between.
            gl.GenRenderbuffers(1, &m_depth);
            gl.BindRenderbuffer(GL_RENDERBUFFER, m_depth);
            // A packed depth and stencil format has to go on the combined attachment point, which
            // is why format and attachment are chosen by the same flag.
            gl.RenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, w,
                                   h);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER,
                                       stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                       GL_RENDERBUFFER, m_depth);
        }
        // Checked before the next call to MakeColourFramebuffer, which binds a different
        // framebuffer and would make this test look at the wrong one.
        complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        m_back = m_fbo;
    }
    MakeColourFramebuffer(m_shownFbo, m_shownColour, colourFormat, w, h);
    const bool shownComplete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_back);
    // New buffers hold no presented frame, so ReadPresented returns false until the next Present.
    m_presented = m_backIsShown = m_shownKept = false;
    // The error test catches what the completeness tests may not show, such as storage that could
    // not be allocated.
    if (!complete || !shownComplete || glGetError() != GL_NO_ERROR) {
        FreeFramebuffers();
        return false;
    }
    // A new back buffer starts black, as the platform's does.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    SetClearColour(0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (HasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
    return true;
}

// Also called on partly built sets and when nothing was made: zero names are skipped and all names
// are zeroed at the end, so a second call does nothing.
void Device::FreeFramebuffers() {
    if (m_fbo || m_shownFbo) {
        // Moves the binding to the window first, so that no framebuffer is deleted while it is the
        // current target.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const GLuint buffers[3] = {m_colour, m_depth, m_shownColour};
    for (GLuint b : buffers) {
        if (b) {
            gl.DeleteRenderbuffers(1, &b);
        }
    }
    if (m_fbo) {
        gl.DeleteFramebuffers(1, &m_fbo);
    }
    if (m_shownFbo) {
        gl.DeleteFramebuffers(1, &m_shownFbo);
    }
    m_fbo = m_colour = m_depth = m_shownFbo = m_shownColour = m_back = 0;
}

// The platform's initial state, also restored by Reset.
void Device::SetDefaults() {
    // Needs a current context and the final m_width and m_height. Every state not named below
    // starts at 0.
    m_rs.fill(0);
    m_rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRS_ZWRITEENABLE] = TRUE;
    m_rs[D3DRS_ALPHATESTENABLE] = FALSE;
    m_rs[D3DRS_LASTPIXEL] = TRUE;
    m_rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRS_ALPHAREF] = 0;
    m_rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    m_rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    m_rs[D3DRS_LIGHTING] = TRUE;
    m_rs[D3DRS_AMBIENT] = 0;
    m_rs[D3DRS_COLORVERTEX] = TRUE;
    m_rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    m_rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    m_rs[D3DRS_COLORWRITEENABLE] = 0xF;
    m_rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    // GL is told directly here, since SendBlending skips the call when m_glBlend already matches
    // and a new device cannot yet trust that record.
    glDisable(GL_BLEND);
    m_glBlend = false;
    // Runs after the whole table is filled because some states are sent in pairs. D3DRS_SRCBLEND
    // also sends the destination factor and D3DRS_ALPHAFUNC also sends the reference value, so
    // their partners are not in the list.
    for (DWORD s :
         {D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
          D3DRS_SRCBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAFUNC, D3DRS_ALPHABLENDENABLE,
          D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_NORMALIZENORMALS, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP}) {
        SendRenderState(s);
    }
    // SendRenderState has no case for fog or dithering, so what is set here stays in force as far
    // as render states go.
    glDisable(GL_FOG);
    glDisable(GL_DITHER);
    for (int stage = 0; stage < kMaxStages; ++stage) {
        auto& t = m_tss[stage];
        t.fill(0);
        // Stage 0 multiplies the texture colour by the incoming colour and takes alpha from the
        // texture alone; the later stages are off. Each stage reads the coordinate set with its
        // own number.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        // Drops the device's reference as well as the binding, so an application has to set its
        // textures again after Reset.
        if (m_textures[stage]) {
            m_textures[stage]->Release();
            m_textures[stage] = nullptr;
        }
        m_texMatrix[stage] = IdentityMatrix();
    }
    m_world = m_view = m_projection = IdentityMatrix();
    // No matrix is loaded here; the next draw does it in PrepareMatrices.
    m_matricesDirty = true;
    m_material = D3DMATERIAL8{};
    SendMaterial();
    // A vertex format of 0 has no position, so Draw refuses to draw until SetVertexShader has been
    // called.
    m_fvf = 0;
    m_viewport = D3DVIEWPORT8{0, 0, m_width, m_height, 0.0f, 1.0f};
    SendViewport();
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    FillDeviceCaps(caps);
    return D3D_OK;
}

// Moves the device through its states by polling: minimising turns D3D_OK into lost, restoring
// turns lost into not-reset, and a successful Reset returns it to D3D_OK. m_lostByWindow marks a
// loss that came from the window, so one set through SetState does not end just because the window
// is visible.
HRESULT Device::TestCooperativeLevel() {
    // A full-screen window that was minimised has lost its surface (the usual Alt+Tab road).
    if (!m_params.Windowed && m_window) {
        const bool minimised = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
        if (minimised && m_state == D3D_OK) {
            m_state = D3DERR_DEVICELOST;
            m_lostByWindow = true;
        } else if (!minimised && m_lostByWindow && m_state == D3DERR_DEVICELOST) {
            m_state = D3DERR_DEVICENOTRESET;
            m_lostByWindow = false;
        }
    }
    return m_state;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) {
        return D3DERR_INVALIDCALL;
    }
    // A lost device cannot be reset yet; TestCooperativeLevel has to report D3DERR_DEVICENOTRESET
    // first. A device in the D3D_OK state may be reset too.
    if (m_state == D3DERR_DEVICELOST) {
        return D3DERR_DEVICELOST;
    }
    // An unknown format is accepted in a window only. It is then treated like the formats without
    // alpha.
    const bool formatOk = params->BackBufferFormat == D3DFMT_A8R8G8B8 ||
                          params->BackBufferFormat == D3DFMT_X8R8G8B8 ||
                          params->BackBufferFormat == D3DFMT_R5G6B5 ||
                          (params->Windowed && params->BackBufferFormat == D3DFMT_UNKNOWN);
    if (!formatOk || params->BackBufferCount > 1 ||
        (!params->Windowed && (params->BackBufferWidth == 0 || params->BackBufferHeight == 0))) {
        return D3DERR_INVALIDCALL;
    }
    if (!Current()) {
        return D3DERR_NOTAVAILABLE;
    }
    // An open scene ends here, even if the steps below fail, so the application must call
    // BeginScene again.
    m_inScene = false;
    if (!ApplyParams(*params)) {
        m_state = D3DERR_DEVICENOTRESET; // the platform leaves a failed reset to be tried again
        return D3DERR_NOTAVAILABLE;
    }
    // Everything the application had set is replaced, including transforms, material, viewport and
    // textures.
    SetDefaults();
    m_state = D3D_OK;
    return D3D_OK;
}

// Shows the whole back buffer in the device's own window; the rectangles, window and region
// arguments are ignored. Both the lost and the not-reset state are reported as D3DERR_DEVICELOST.
[[gnu::hot]] HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
    if (m_state != D3D_OK) {
        return D3DERR_DEVICELOST;
    }
    if (!Current() || !BackBufferMade()) {
        return D3DERR_INVALIDCALL;
    }
    if (m_back != 0) {
        const GLint w = static_cast<GLint>(m_width), h = static_cast<GLint>(m_height);
        // Copies the offscreen buffer over the whole drawable area, stretching if the sizes
        // differ. At equal sizes GL_NEAREST copies pixels exactly, while 640x480 shown at 1280x960
        // is filtered. Blits obey the scissor test, so it must be off here; Clear turns it off
        // after each use.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_back);
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(m_window, &ww, &wh);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT,
                           (ww == w && wh == h) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(m_window);
    if (m_back != 0) {
        // Puts both the read and the draw binding back on the back buffer, since the next draw
        // does not bind it again.
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_back);
    } else {
        // A single-buffered window's swap flushes nothing: every frame's draws would stay queued
        // in the driver (the software rasteriser holds them all in memory, gigabytes over the
        // slides) until something else flushed them.
        glFlush();
    }
    D3D8_CHECK_GL_ALWAYS();
    // The back buffer still holds exactly the frame just shown, so ReadPresented can read it
    // directly. A copy kept from an earlier frame is now out of date.
    m_presented = m_backIsShown = true;
    m_shownKept = false;
    return D3D_OK;
}

// Copies the presented frame aside, and so must run while the back buffer still holds it, before
// the first draw or clear of the next frame. Both buffers have the same size, so the copy is pixel
// for pixel. It ends with m_back bound again.
void Device::KeepShownFrame() {
    const GLint w = static_cast<GLint>(m_width), h = static_cast<GLint>(m_height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_back);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shownFbo);
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_back);
    m_shownKept = true;
}

// The caller's pointer is cleared before the other checks, so failures on the path below leave it
// null. Render targets have their own rules and branch off first; what remains must be in the
// managed pool with no usage flags.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (usage == D3DUSAGE_RENDERTARGET) {
        return CreateRenderTarget(width, height, levels, format, pool, texture);
    }
    const UINT limit = MaxTextureSide();
    if (width == 0 || height == 0 || width > limit || height > limit || pool != D3DPOOL_MANAGED ||
        usage != 0 || !IsSupportedTextureFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    if (!Current()) {
        return D3DERR_NOTAVAILABLE;
    }
    Texture* made = new (std::nothrow) Texture(width, height, levels, format, usage);
    if (!made) {
        return E_OUTOFMEMORY;
    }
    // A texture that could not be set up is given up through Release, since it is reference
    // counted. The caller sees a lack of video memory and keeps a null pointer.
    if (!made->Valid()) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = made;
    return D3D_OK;
}

// Builds a surface from a description alone. This function issues no GL calls, so it needs no
// current context and works on a lost device as well.
HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (width == 0 || height == 0 || multiSample != D3DMULTISAMPLE_NONE ||
        (format != D3DFMT_D16 && format != D3DFMT_D16_LOCKABLE && format != D3DFMT_D24S8)) {
        return D3DERR_INVALIDCALL;
    }
    // Bytes per pixel for the reported size: 640x480 in D24S8 gives 640 * 480 * 4 = 1228800, and
    // half of that in a 16-bit format.
    const UINT bytes = format == D3DFMT_D24S8 ? 4 : 2;
    Surface* made = new (std::nothrow)
        Surface(D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                width * height * bytes, D3DMULTISAMPLE_NONE, width, height});
    if (!made) {
        return E_OUTOFMEMORY;
    }
    *surface = made;
    return D3D_OK;
}

// Each call creates a fresh surface that describes the automatic depth buffer, so two calls return
// different pointers. The renderbuffer in m_depth is not handed out.
HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (!m_params.EnableAutoDepthStencil) {
        return D3DERR_NOTFOUND;
    }
    return CreateDepthStencilSurface(m_width, m_height, m_params.AutoDepthStencilFormat, D3DMULTISAMPLE_NONE,
                                     surface);
}

[[gnu::hot]] HRESULT Device::BeginScene() {
    if (m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    Context& ctx = Ctx();
    // Scenes can be thinned out: with drawOneIn at 3, the scenes counted 0, 3 and 6 are drawn and
    // the others refused. drawNext forces one scene through and is used up by it; the counter
    // moves on either way.
    if (ctx.drawOneIn > 1) {
        const bool drawn = ctx.drawNext || ctx.drawCount % ctx.drawOneIn == 0;
        ++ctx.drawCount;
        ctx.drawNext = false;
        if (!drawn) {
            // The refusal looks like a lost device to the application, but m_state is unchanged.
            // m_inScene stays false, so draws made anyway return D3DERR_INVALIDCALL.
            return D3DERR_DEVICELOST;
        }
    }
    m_inScene = true;
    return D3D_OK;
}

[[gnu::hot]] HRESULT Device::EndScene() {
    if (!m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

[[gnu::hot]] HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                                   DWORD) {
    // A count without rectangles is an error, and so is any flag bit beyond the three known ones.
    if ((count > 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !HasDepth()) {
        return D3DERR_INVALIDCALL;
    }
    if (!Current()) {
        return D3DERR_INVALIDCALL;
    }
    // Clears write through whatever masks the render states set; those are put back after.
    const bool colourMasked = (flags & D3DCLEAR_TARGET) && (m_rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF;
    const bool depthMasked = (flags & D3DCLEAR_ZBUFFER) && !m_rs[D3DRS_ZWRITEENABLE];
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        SetClearColour(colour);
        if (colourMasked) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        if (depthMasked) {
            glDepthMask(GL_TRUE);
        }
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_TARGET) {
        // Has to come before glClear, while the back buffer still holds its old contents. A clear
        // of depth or stencil alone leaves the colours as they are and does not need it.
        BackBufferChanging();
    }
    // The platform clears inside the viewport only (and inside each rectangle given).
    const LONG vl = static_cast<LONG>(m_viewport.X), vt = static_cast<LONG>(m_viewport.Y);
    const LONG vr = vl + static_cast<LONG>(m_viewport.Width), vb = vt + static_cast<LONG>(m_viewport.Height);
    const DWORD pieces = count > 0 ? count : 1;
    for (DWORD i = 0; i < pieces; ++i) {
        // Each piece starts as the viewport and is cut down to the rectangle. With a 640x480
        // viewport at the origin, a rectangle from -10 to 100 across clears columns 0 to 99.
        LONG l = vl, t = vt, r = vr, b = vb;
        if (count > 0) {
            l = std::max(l, rects[i].left);
            t = std::max(t, rects[i].top);
            r = std::min(r, rects[i].right);
            b = std::min(b, rects[i].bottom);
        }
        // An empty overlap is skipped; a negative width or height would be a GL error in
        // glScissor.
        if (l >= r || t >= b) {
            continue;
        }
        // Nothing else scissors; a clear of the whole buffer needs none and is the driver's fastest.
        const bool whole =
            l <= 0 && t <= 0 && r >= static_cast<LONG>(m_width) && b >= static_cast<LONG>(m_height);
        if (!whole) {
            glEnable(GL_SCISSOR_TEST);
            // GL measures the box from the bottom edge. In a buffer 480 high, rows 20 to 99 (t =
            // 20, b = 100) become y = 380 with a height of 80.
            glScissor(l, static_cast<GLint>(m_height) - b, r - l, b - t);
        }
        glClear(mask);
        if (!whole) {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    // SendRenderState reads the mask back from m_rs, which was not altered, so the application's
    // own setting returns.
    if (colourMasked) {
        SendRenderState(D3DRS_COLORWRITEENABLE);
    }
    if (depthMasked) {
        SendRenderState(D3DRS_ZWRITEENABLE);
    }
    return D3D_OK;
}

// Stores the matrix without touching GL. Products are formed once in PrepareMatrices at the next
// draw, however many transforms were set in between.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) {
        return D3DERR_INVALIDCALL;
    }
    if (state == D3DTS_WORLD) {
        m_world = *matrix;
    } else if (state == D3DTS_VIEW) {
        m_view = *matrix;
    } else if (state == D3DTS_PROJECTION) {
        m_projection = *matrix;
    } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        m_texMatrix[state - D3DTS_TEXTURE0] = *matrix;
    } else {
        return D3DERR_INVALIDCALL;
    }
    m_matricesDirty = true;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
    // The sums are made in 64 bits because X = 0xFFFFFFFF with a width of 2 would wrap to 1 and
    // pass. Refusing zero sizes also protects PrepareMatrices, which divides by them.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        static_cast<uint64_t>(viewport->X) + viewport->Width > m_width ||
        static_cast<uint64_t>(viewport->Y) + viewport->Height > m_height || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) {
        return D3DERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    m_matricesDirty = true; // the half-pixel shift depends on the viewport size
    if (Current()) {
        SendViewport();
    }
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
    if (!viewport) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_viewport;
    return D3D_OK;
}

void Device::SendViewport() {
    // The platform counts Y from the top, GL from the bottom.
    const GLint y = static_cast<GLint>(m_height) - static_cast<GLint>(m_viewport.Y + m_viewport.Height);
    glViewport(static_cast<GLint>(m_viewport.X), y, static_cast<GLsizei>(m_viewport.Width),
               static_cast<GLsizei>(m_viewport.Height));
    glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    m_material = *material;
    if (Current()) {
        SendMaterial();
    }
    return D3D_OK;
}

void Device::SendMaterial() {
    // While colour tracking is on, GL ignores glMaterial calls for the tracked diffuse colour, so
    // it is turned off first. PrepareArrays turns it on again for draws that need it.
    glDisable(GL_COLOR_MATERIAL);
    SetColour(GL_DIFFUSE, m_material.Diffuse);
    SetColour(GL_AMBIENT, m_material.Ambient);
    SetColour(GL_SPECULAR, m_material.Specular);
    SetColour(GL_EMISSION, m_material.Emissive);
    // GL raises an error for a shininess outside 0 to 128 and would keep the old value.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m_material.Power, 0.0f, 128.0f));
}

// States without a GL counterpart are accepted and stored too, so the call succeeds for any number
// within the table.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= kRenderStateCount) {
        return D3DERR_INVALIDCALL;
    }
    m_rs[state] = value;
    if (Current()) {
        SendRenderState(state);
    }
    return D3D_OK;
}

// Takes the value from m_rs rather than from its caller, which lets SetDefaults and Clear resend a
// stored state. The caller must have made the context current.
void Device::SendRenderState(DWORD state) {
    const DWORD v = m_rs[state];
    switch (state) {
        case D3DRS_ZENABLE:
            // A depth buffer the window has but the device was not given stays unused.
            (v && HasDepth()) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            break;
        case D3DRS_FILLMODE:
            glPolygonMode(GL_FRONT_AND_BACK,
                          v == D3DFILL_POINT ? GL_POINT : (v == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL));
            break;
        case D3DRS_SHADEMODE:
            glShadeModel(v == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
            break;
        case D3DRS_ZWRITEENABLE:
            glDepthMask(v ? GL_TRUE : GL_FALSE);
            break;
        case D3DRS_ZFUNC:
            glDepthFunc(GlCompare(v));
            break;
        case D3DRS_ALPHATESTENABLE:
            v ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
            break;
        case D3DRS_ALPHAREF:
        case D3DRS_ALPHAFUNC:
            // r / 255 is exactly what GL makes of an 8-bit alpha r, so equal alphas compare
            // equal whether the driver tests in floats or in 8 bits.
            glAlphaFunc(GlCompare(m_rs[D3DRS_ALPHAFUNC]),
                        static_cast<float>(m_rs[D3DRS_ALPHAREF] & 0xff) / 255.0f);
            break;
        case D3DRS_ALPHABLENDENABLE:
            // Goes through SendBlending to keep m_glBlend true to GL. Draw decides again for each
            // draw and may leave blending off.
            SendBlending(v != FALSE);
            break;
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
            // GL takes both factors in one call, so a change to either sends the stored pair.
            glBlendFunc(GlBlend(m_rs[D3DRS_SRCBLEND]), GlBlend(m_rs[D3DRS_DESTBLEND]));
            break;
        case D3DRS_BLENDOP:
            gl.BlendEquation(GlBlendOp(v));
            break;
        case D3DRS_CULLMODE:
            // Both interfaces judge the winding as seen on the image, so the mapping is direct.
            if (v == D3DCULL_NONE) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                // With counterclockwise as the front, culling counterclockwise faces means culling
                // GL_FRONT, and clockwise ones GL_BACK.
                glFrontFace(GL_CCW);
                glCullFace(v == D3DCULL_CCW ? GL_FRONT : GL_BACK);
            }
            break;
        case D3DRS_LIGHTING:
            v ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            break;
        case D3DRS_AMBIENT: {
            // Reorders a packed ARGB colour into r, g, b, a floats: 0xFF204080 becomes 32/255,
            // 64/255, 128/255 and 1.
            const GLfloat a[4] = {((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                                  (v & 0xff) / 255.0f, ((v >> 24) & 0xff) / 255.0f};
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
            break;
        }
        case D3DRS_NORMALIZENORMALS:
            v ? glEnable(GL_NORMALIZE) : glDisable(GL_NORMALIZE);
            break;
        case D3DRS_COLORWRITEENABLE:
            // Bits 0 to 3 stand for red, green, blue and alpha; a value of 7 writes colour but
            // leaves alpha untouched.
            glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0);
            break;
        default:
            break; // kept for draw time (texture factor, colour sources) or not emulated
    }
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kMaxStages) {
        return D3DERR_INVALIDCALL;
    }
    Texture* t = nullptr;
    if (texture) {
        // The draw code works on Texture members, so an interface pointer that is some other class
        // is refused and the old binding stays.
        t = dynamic_cast<Texture*>(texture);
        if (!t) {
            return D3DERR_INVALIDCALL;
        }
        // The new reference is taken before the old one is dropped. Setting the texture that is
        // already bound could otherwise bring its count to zero and destroy it.
        t->AddRef();
    }
    if (m_textures[stage]) {
        m_textures[stage]->Release();
    }
    m_textures[stage] = t;
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kMaxStages || type >= kStageStateCount) {
        return D3DERR_INVALIDCALL;
    }
    m_tss[stage][type] = value;
    if (type == D3DTSS_TEXTURETRANSFORMFLAGS) {
        m_matricesDirty = true;
    }
    return D3D_OK;
}

// The handle is taken as a vertex format code and stored unchecked; Draw rejects it if the
// position type is not plain XYZ.
HRESULT Device::SetVertexShader(DWORD handle) {
    m_fvf = handle;
    m_matricesDirty = true; // the texture matrices depend on the coordinate sizes
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride) {
    return Draw(type, primitiveCount, VertexCountOf(type, primitiveCount), nullptr, D3DFMT_UNKNOWN, vertices,
                stride);
}

// Checks the indices here and leaves the remaining argument checks to Draw.
HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                       UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
    if (!indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    // Every index must lie inside minIndex .. minIndex + vertexCount - 1; checked here because
    // GL would read outside the caller's vertices otherwise.
    const UINT indexCount = VertexCountOf(type, primitiveCount);
    // With minIndex 10 and vertexCount 4 the end is 14, so indices 10 to 13 pass and 14 is
    // refused. The sum is made in 64 bits so that it cannot wrap below minIndex.
    const uint64_t end = static_cast<uint64_t>(minIndex) + vertexCount;
    for (UINT i = 0; i < indexCount; ++i) {
        const uint32_t index = indexFormat == D3DFMT_INDEX16 ? static_cast<const uint16_t*>(indices)[i]
                                                             : static_cast<const uint32_t*>(indices)[i];
        if (index < minIndex || index >= end) {
            return D3DERR_INVALIDCALL;
        }
    }
    // Draw is given the end of the range instead of vertexCount: indices count from the start of
    // the vertex data, so a colour conversion has to cover the vertices before minIndex as well.
    return Draw(type, primitiveCount, static_cast<UINT>(end), indices, indexFormat, vertices, stride);
}

// Common end of both draw calls. Bad arguments are reported even on a lost device, because they
// are checked before the state is.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* indices,
                     D3DFORMAT indexFormat, const void* vertices, UINT stride) {
    if (!m_inScene || !vertices || primitiveCount == 0 || type < D3DPT_POINTLIST ||
        type > D3DPT_TRIANGLEFAN || (m_fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) {
        return D3DERR_INVALIDCALL;
    }
    if (m_state != D3D_OK) {
        return D3D_OK; // the platform drops the draws of a lost device silently
    }
    if (!Current()) {
        return D3DERR_INVALIDCALL;
    }
    // Comes before BackBufferChanging so that a stride too small for the vertex format is refused
    // while the back buffer is still untouched.
    if (!PrepareArrays(static_cast<const uint8_t*>(vertices), stride, vertexCount)) {
        return D3DERR_INVALIDCALL;
    }
    BackBufferChanging();
    PrepareMatrices();
    PrepareStages();
    PrepareProgram();
    // Decided anew for each draw because the answer depends on the bound texture and its stage
    // states as well as on the render states.
    SendBlending(m_rs[D3DRS_ALPHABLENDENABLE] && !BlendKeepsSource());
    const UINT count = VertexCountOf(type, primitiveCount);
    if (indices) {
        glDrawElements(GlPrimitive(type), static_cast<GLsizei>(count),
                       indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
    } else {
        glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
    }
    D3D8_CHECK_GL();
    return D3D_OK;
}

bool Device::PrepareArrays(const uint8_t* vertices, UINT stride, UINT vertexCount) {
    // Offsets follow the fixed order of the format: position, normal, point size, diffuse,
    // specular, then texture coordinates. For XYZ, diffuse and one set of two floats, diffuse is
    // at 12, the coordinates at 16 and the vertex ends at 24.
    UINT offset = 12;
    const UINT normal = (m_fvf & D3DFVF_NORMAL) ? offset : 0;
    offset += (m_fvf & D3DFVF_NORMAL) ? 12 : 0;
    offset += (m_fvf & D3DFVF_PSIZE) ? 4 : 0;
    const UINT diffuse = offset;
    offset += (m_fvf & D3DFVF_DIFFUSE) ? 4 : 0;
    offset += (m_fvf & D3DFVF_SPECULAR) ? 4 : 0;
    const int sets = TexcoordSets(m_fvf);
    UINT texOffsets[8] = {};
    for (int s = 0; s < sets; ++s) {
        texOffsets[s] = offset;
        offset += 4 * static_cast<UINT>(TexcoordSize(m_fvf, s));
    }
    // A larger stride is fine and just leaves padding; a smaller one would make neighbouring
    // vertices overlap.
    if (stride < offset) {
        return false;
    }
    const GLsizei gs = static_cast<GLsizei>(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps pointers into the caller's memory and reads them when the draw is issued, so they
    // are set anew for every draw.
    glVertexPointer(3, GL_FLOAT, gs, vertices);
    if (m_fvf & D3DFVF_NORMAL) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, gs, vertices + normal);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        // With the array off, one current normal serves every vertex. A zero normal makes the
        // diffuse term of each light zero instead of reusing a normal from before.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    // Ends up true only for unlit geometry whose vertex colours are all 0xFFFFFFFF or absent. The
    // scan stops at the first other colour, and memcpy is used because the caller's stride need
    // not keep the colours aligned.
    m_diffuseWhite = !m_rs[D3DRS_LIGHTING];
    if (m_fvf & D3DFVF_DIFFUSE) {
        for (UINT i = 0; i < vertexCount && m_diffuseWhite; ++i) {
            uint32_t c;
            std::memcpy(&c, vertices + static_cast<size_t>(i) * stride + diffuse, 4);
            m_diffuseWhite = c == 0xFFFFFFFFu;
        }
        glEnableClientState(GL_COLOR_ARRAY);
        if (gl.hasBgraColours && !Ctx().forceColourConversion) {
            // D3DCOLOR is ARGB in a little-endian word: bytes B, G, R, A.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, gs, vertices + diffuse);
        } else {
            // The converted colours live in a member because GL reads them after this function has
            // returned. Bytes 30 20 10 FF (hexadecimal) in memory, the colour 0xFF102030, become
            // 10 20 30 FF. The pointer is taken after the resize, which may move the storage.
            m_colours.resize(static_cast<size_t>(vertexCount) * 4);
            for (UINT i = 0; i < vertexCount; ++i) {
                const uint8_t* c = vertices + static_cast<size_t>(i) * stride + diffuse;
                uint8_t* out = &m_colours[static_cast<size_t>(i) * 4];
                out[0] = c[2];
                out[1] = c[1];
                out[2] = c[0];
                out[3] = c[3];
            }
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colours.data());
        }
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4ub(255, 255, 255, 255); // the platform's diffuse without a colour component
    }
    // Lit geometry takes its diffuse from the vertex colour when the platform would.
    const bool colourMaterial = m_rs[D3DRS_LIGHTING] && m_rs[D3DRS_COLORVERTEX] && (m_fvf & D3DFVF_DIFFUSE) &&
                                m_rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    if (colourMaterial) {
        // The tracked property is chosen before tracking is enabled; GL's default also tracks
        // ambient, and enabling first would overwrite the ambient material with the current
        // colour.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
        // Tracking in an earlier draw leaves the last vertex colour in the diffuse material, so
        // the real one is sent again.
        SetColour(GL_DIFFUSE, m_material.Diffuse);
    }
    int arrays = 0;
    for (int unit = 0; unit < std::min(gl.maxTextureUnits, kMaxStages); ++unit) {
        // The low half of the value is the coordinate set; the high half holds flags and is masked
        // off.
        const int set = static_cast<int>(m_tss[unit][D3DTSS_TEXCOORDINDEX] & 0xffff);
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        if (set < sets) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(TexcoordSize(m_fvf, set), GL_FLOAT, gs, vertices + texOffsets[set]);
            arrays = unit + 1;
        } else if (unit < m_texcoordArrays) {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    m_texcoordArrays = arrays;
    gl.ClientActiveTexture(GL_TEXTURE0);
    return true;
}

void Device::PrepareMatrices() {
    if (!m_matricesDirty) {
        return;
    }
    m_matricesDirty = false;
    // The platform puts pixel centres on whole coordinates, GL half a pixel further on: shift
    // clip space by half a pixel right and down so that the same vertices cover the same pixels.
    D3DMATRIX shift = IdentityMatrix();
    // Clip space is 2 units wide across the viewport, so half a pixel is 1 / Width: 0.00125 for
    // 800 pixels. The term sits in the fourth row, where it is multiplied by w, so the shift is
    // still half a pixel after the perspective divide.
    shift._41 = 1.0f / static_cast<float>(m_viewport.Width);
    shift._42 = -1.0f / static_cast<float>(m_viewport.Height);
    const D3DMATRIX projection = MultiplyMatrix(m_projection, shift);
    const D3DMATRIX modelView = MultiplyMatrix(m_world, m_view);
    // A last column of (0, 0, 0, 1) in both keeps w at 1 exactly, whatever the products round to.
    const auto affine = [](const D3DMATRIX& m) {
        return m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f;
    };
    m_affine = affine(projection) && affine(modelView);
    // Row-vector row-major arrays are GL's column-vector column-major arrays: load unchanged.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
    glMatrixMode(GL_TEXTURE);
    const int sets = TexcoordSets(m_fvf);
    for (int unit = 0; unit < std::min(gl.maxTextureUnits, kMaxStages); ++unit) {
        SelectUnit(unit);
        const DWORD flags = m_tss[unit][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xff;
        if (flags == D3DTTFF_DISABLE) {
            glLoadIdentity();
            continue;
        }
        const int set = static_cast<int>(m_tss[unit][D3DTSS_TEXCOORDINDEX] & 0xffff);
        // A unit whose coordinate set is not in the vertex format is treated as having two
        // coordinates.
        const int size = set < sets ? TexcoordSize(m_fvf, set) : 2;
        D3DMATRIX m = m_texMatrix[unit];
        if (size == 2) {
            // The platform extends (u, v) to (u, v, 1, 0), GL to (u, v, 0, 1): the third row
            // carries the translation here.
            D3DMATRIX g{};
            // An offset stored in _31 and _32, where the platform expects it for two coordinates,
            // moves to _41 and _42. The third row of g stays zero, as GL supplies 0 for that
            // coordinate.
            for (int j = 0; j < 4; ++j) {
                g.m[0][j] = m.m[0][j];
                g.m[1][j] = m.m[1][j];
                g.m[3][j] = m.m[2][j];
            }
            m = g;
        }
        if (flags == D3DTTFF_COUNT2 || flags == D3DTTFF_COUNT1) {
            // Only the first outputs are used, never divided: keep q at 1.
            m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
            m.m[3][3] = 1.0f;
        }
        glLoadMatrixf(&m.m[0][0]);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Skips the GL call when nothing changes, since Draw comes here every time. This works only while
// m_glBlend matches GL, so other code that switches GL_BLEND must update it too, as SetDefaults
// does.
void Device::SendBlending(bool on) {
    if (on == m_glBlend)
        return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    m_glBlend = on;
}

// With a source alpha of 1 the blend is S * 1 + D * 0 = S, so leaving it out changes no pixel. A
// wrong false costs just speed, while a wrong true would alter the image, so every condition has
// to hold. Border addressing is excluded because the border colour may have a lower alpha.
bool Device::BlendKeepsSource() const {
    // Source over with a source alpha of exactly 1 gives the source: an opaque texture alone,
    // sampled without a border, drawn white. Software drivers spare every pixel a read and a
    // product without the blend (the background alone covers the screen).
    const Texture* texture = m_textures[0];
    const auto& t = m_tss[0];
    return m_stageIsTexture && texture != nullptr && m_rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
           m_rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && m_rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD &&
           t[D3DTSS_ADDRESSU] != D3DTADDRESS_BORDER && t[D3DTSS_ADDRESSV] != D3DTADDRESS_BORDER &&
           texture->IsOpaque();
}

// Forces one of the three device states and refuses other codes. Clearing m_lostByWindow means a
// loss set here is not ended when the window is restored.
bool Device::SetState(HRESULT state) {
    if (state != D3D_OK && state != D3DERR_DEVICELOST && state != D3DERR_DEVICENOTRESET) {
        return false;
    }
    m_state = state;
    m_lostByWindow = false;
    return true;
}

bool Device::ReadPresented(std::vector<unsigned char>& bgra, UINT& width, UINT& height) {
    if (!m_presented || !Current()) {
        return false;
    }
    // Raised before the test below, so the wish to read frames is recorded even when this call
    // returns false. The output arguments are untouched in that case.
    m_keepShown = true;
    if (!m_backIsShown && !m_shownKept) {
        return false; // drawn over before any frame was read
    }
    width = m_width;
    height = m_height;
    // Rows of four-byte pixels are always a multiple of 4 bytes, so GL's default row alignment
    // adds no padding and the rows lie back to back.
    const size_t row = static_cast<size_t>(m_width) * 4;
    std::vector<unsigned char> upward(row * m_height);
    // The back buffer is read as long as it still holds the shown frame; after that the copy made
    // by KeepShownFrame takes its place.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_backIsShown ? m_back : m_shownFbo);
    glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA,
                 GL_UNSIGNED_BYTE, upward.data());
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_back);
    bgra.resize(upward.size());
    // GL returns the bottom row first, and the result starts at the top: with a height of 3,
    // output row 0 comes from row 2 of the read.
    for (UINT y = 0; y < m_height; ++y) {
        std::memcpy(&bgra[y * row], &upward[(m_height - 1 - y) * row], row);
    }
    return true;
}

} // namespace d3d8compat
