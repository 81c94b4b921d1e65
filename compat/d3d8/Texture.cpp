/*
 * Keeps each texture as a system-memory copy per mip level plus one GL texture, and moves pixels
 * from the first to the second. The constructor lays out and uploads zeroed levels; after that
 * LockRect hands out the copy and UnlockRect sends the whole level through Upload. When the
 * context is unusable Upload marks the texture stale, and Refresh repeats the uploads later. DXT
 * data goes to the driver as it is, or through DecodeDxt when S3TC is absent or decoding is
 * forced. Render targets are the exception: once they own a framebuffer, locks and uploads are
 * refused.
 */
#include "compat/d3d8/D3d8_local.h"

#include <algorithm>
#include <cstring>

namespace d3d8compat {

bool IsCompressed(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5;
}

// A format added here also needs a case in LayoutOf and GlFormatOf, whose fallbacks treat an
// unlisted format as four bytes per pixel in B, G, R, A order.
bool IsSupportedTextureFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return true;
        default:
            return false;
    }
}

// Sides of 0 are raised to 1, so the tail of a mip chain still gets storage. Rows are packed
// without padding, and for DXT a row means a row of 4 x 4 blocks.
LevelLayout LayoutOf(D3DFORMAT format, UINT width, UINT height) {
    LevelLayout l;
    l.width = std::max<UINT>(width, 1);
    l.height = std::max<UINT>(height, 1);
    if (IsCompressed(format)) {
        const UINT block = format == D3DFMT_DXT1 ? 8 : 16;
        // Partly covered blocks are stored whole, hence the rounding up: a 10 x 6 DXT1 level has 3
        // blocks across and 2 down, giving a pitch of 24 and a size of 48 bytes.
        const UINT across = (l.width + 3) / 4;
        const UINT down = (l.height + 3) / 4;
        l.pitch = across * block;
        l.size = l.pitch * down;
        return l;
    }
    UINT bytes = 4;
    if (format == D3DFMT_L8) {
        bytes = 1;
    } else if (format == D3DFMT_A8L8 || format == D3DFMT_R5G6B5) {
        bytes = 2;
    }
    l.pitch = l.width * bytes;
    l.size = l.pitch * l.height;
    return l;
}

ULONG Surface::Release() {
    // The count is copied to a local because m_refs no longer exists after delete this.
    const ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = m_desc;
    return D3D_OK;
}

namespace {

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Pairs the byte layout of the system copy with a GL upload format. Compressed formats carry 0 for
// format and type, since glCompressedTexImage2D takes neither; code that calls glTexImage2D must
// not use those entries.
GlFormat GlFormatOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_L8:
            return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        case D3DFMT_A8L8: // bytes L, A
            return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        case D3DFMT_R5G6B5: // red in the top bits of the 16-bit word
            return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case D3DFMT_X8R8G8B8: // bytes B, G, R, X; the internal format drops X
            return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
        case D3DFMT_DXT1:
            return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
        case D3DFMT_DXT3:
            return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
        case D3DFMT_DXT5:
            return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
        default:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

// Whether every texel of a level reads alpha 1; formats with alpha other than 32-bit ARGB are
// taken as not opaque without looking.
bool OpaqueTexels(D3DFORMAT format, const std::vector<uint8_t>& bytes) {
    switch (format) {
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_L8:
            return true;
        case D3DFMT_A8R8G8B8:
            // Alpha is the fourth byte of each B, G, R, A texel, so the scan starts at 3 and steps
            // by 4.
            for (size_t i = 3; i < bytes.size(); i += 4) {
                if (bytes[i] != 0xff)
                    return false;
            }
            return !bytes.empty();
        default:
            return false;
    }
}

GLint GlAddress(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

} // namespace

// Construction cannot report failure, so m_name stays 0 when there is no usable context or GL
// refuses the texture. The system copies exist in either case.
Texture::Texture(UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage)
    : m_format(format), m_usage(usage),
      m_decode(IsCompressed(format) && (!gl.hasS3tc || Ctx().forceDxtDecode)) {
    UINT most = 1;
    // Counts the halvings of the longer side down to 1: 256 x 64 gives 256, 128, ... 1, which is 9
    // levels. A request for 0 levels means this full chain, and larger requests are cut to it.
    for (UINT side = std::max(width, height); side > 1; side >>= 1) {
        ++most;
    }
    const UINT count = levels == 0 ? most : std::min(levels, most);
    m_levels.resize(count);
    for (UINT i = 0; i < count; ++i) {
        // The shorter side can shift down to 0, as 64 >> 7 does for a 256 x 64 texture; LayoutOf
        // turns that into 1.
        m_levels[i].layout = LayoutOf(format, width >> i, height >> i);
        m_levels[i].bytes.assign(m_levels[i].layout.size, 0);
    }
    if (!ContextUsable()) {
        return;
    }
    glGenTextures(1, &m_name);
    if (m_name == 0) {
        return;
    }
    BindTexture(Ctx().activeUnit, m_name);
    // GL treats a mipmapped texture as incomplete unless all levels up to the maximum exist, so a
    // shortened chain has to state its last index.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count - 1));
    // GL's default minification filter wants a full mip chain; always set one explicitly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Records what GL now holds, in the order magnification, minification, wrap S, wrap T that
    // ApplySampler uses. GL_REPEAT is GL's initial wrap mode, so it needs no call.
    m_sampler = {GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT};
    D3D8_CHECK_GL_ALWAYS(); // earlier errors are counted, not taken for this upload's
    for (UINT i = 0; i < count; ++i) {
        Upload(i);
    }
    // One check covers all levels. On failure the name is dropped altogether, and with m_name at 0
    // later Upload calls do nothing.
    if (glGetError() != GL_NO_ERROR) {
        // Done before the delete, because GL may hand the same number out again for a new texture.
        ForgetTextureName(m_name);
        glDeleteTextures(1, &m_name);
        m_name = 0;
    }
}

Texture::~Texture() {
    // Without a usable context no GL call can be made, so the names are then left alone.
    if (m_framebuffer != 0 && ContextUsable()) {
        gl.DeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_name != 0 && ContextUsable()) {
        ForgetTextureName(m_name);
        glDeleteTextures(1, &m_name);
    }
}

ULONG Texture::Release() {
    const ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels.size() || !desc) {
        return D3DERR_INVALIDCALL;
    }
    const LevelLayout& l = m_levels[level].layout;
    const D3DPOOL pool = IsRenderTarget() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    *desc = D3DSURFACE_DESC{m_format, D3DRTYPE_SURFACE,    m_usage, pool,
                            l.size,   D3DMULTISAMPLE_NONE, l.width, l.height};
    return D3D_OK;
}

// Returns a pointer straight into the system copy, with the pitch of the whole level even for a
// partial rectangle. A level holds one lock at a time, and a refused call leaves its lock state
// unchanged.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // A render target's pixels live in GL alone.
    if (level >= m_levels.size() || !locked || m_levels[level].locked || IsRenderTarget()) {
        return D3DERR_INVALIDCALL;
    }
    Level& l = m_levels[level];
    size_t offset = 0;
    if (rect) {
        const bool inside = rect->left >= 0 && rect->top >= 0 && rect->left < rect->right &&
                            rect->top < rect->bottom && static_cast<UINT>(rect->right) <= l.layout.width &&
                            static_cast<UINT>(rect->bottom) <= l.layout.height;
        if (!inside) {
            return D3DERR_INVALIDCALL;
        }
        if (IsCompressed(m_format)) {
            // Blocks cannot be split, so the top-left corner must fall on a block edge. The right
            // and bottom edges play no part in the offset and are not tested for alignment.
            if ((rect->left % 4) != 0 || (rect->top % 4) != 0) {
                return D3DERR_INVALIDCALL;
            }
            const UINT block = m_format == D3DFMT_DXT1 ? 8 : 16;
            // In a 16-pixel-wide DXT5 level the pitch is 64, so left 8, top 4 gives 1 * 64 + 2 *
            // 16 = 96.
            offset = static_cast<size_t>(rect->top / 4) * l.layout.pitch +
                     static_cast<size_t>(rect->left / 4) * block;
        } else {
            // Exact division: LayoutOf made the pitch as width times bytes per pixel.
            const UINT bytes = l.layout.pitch / l.layout.width;
            offset =
                static_cast<size_t>(rect->top) * l.layout.pitch + static_cast<size_t>(rect->left) * bytes;
        }
    }
    l.locked = true;
    l.readOnly = (flags & D3DLOCK_READONLY) != 0;
    locked->Pitch = static_cast<INT>(l.layout.pitch);
    locked->pBits = l.bytes.data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= m_levels.size() || !m_levels[level].locked) {
        return D3DERR_INVALIDCALL;
    }
    Level& l = m_levels[level];
    l.locked = false;
    // A writable lock invalidates the cached opacity and resends the whole level, even if a small
    // rectangle was locked. A read-only lock does neither, so changes made under it would not
    // reach GL.
    if (!l.readOnly) {
        l.opacity = Opacity::Unknown;
        Upload(level);
    }
    return D3D_OK;
}

// Scans a level when its opacity is unknown and caches the answer until the next writable unlock.
// One translucent level makes the whole texture translucent, because minified drawing may sample
// any of them.
bool Texture::IsOpaque() const {
    if (IsRenderTarget()) {
        return m_format != D3DFMT_A8R8G8B8; // whatever was drawn, only alpha can let through
    }
    for (const Level& l : m_levels) {
        if (l.opacity == Opacity::Unknown)
            l.opacity = OpaqueTexels(m_format, l.bytes) ? Opacity::Opaque : Opacity::Translucent;
        if (l.opacity != Opacity::Opaque)
            return false;
    }
    return !m_levels.empty();
}

// Sends one level's system copy to GL and leaves the texture bound on the active unit.
void Texture::Upload(UINT level) {
    if (m_name == 0 || m_framebuffer != 0) { // a render target's pixels are drawn, not uploaded
        return;
    }
    if (!ContextUsable()) {
        // The flag covers the whole texture, so the level that missed its upload need not be
        // remembered.
        m_stale = true;
        return;
    }
    BindTexture(Ctx().activeUnit, m_name);
    const Level& l = m_levels[level];
    const GLint index = static_cast<GLint>(level);
    const GLsizei w = static_cast<GLsizei>(l.layout.width);
    const GLsizei h = static_cast<GLsizei>(l.layout.height);
    // A level's size never changes: once it has its storage, later uploads of uncompressed
    // pixels only replace them, so the driver keeps its storage instead of allocating anew (a
    // texture whose content is replaced on every level load would fragment the heap).
    const bool stored = l.stored;
    // The old value was copied first because l refers to this same level; reading l.stored below
    // would take the first upload for a replacement of storage that does not exist yet.
    m_levels[level].stored = true;
    if (m_decode) {
        std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
        DecodeDxt(m_format, l.layout.width, l.layout.height, l.bytes.data(), bgra.data());
        if (stored)
            glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        else
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    } else if (IsCompressed(m_format)) {
        // Respecifies the level on each upload; the stored flag matters for the two uncompressed
        // paths.
        gl.CompressedTexImage2D(GL_TEXTURE_2D, index, static_cast<GLenum>(GlFormatOf(m_format).internal), w,
                                h, 0, static_cast<GLsizei>(l.layout.size), l.bytes.data());
    } else {
        const GlFormat f = GlFormatOf(m_format);
        if (stored)
            glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, w, h, f.format, f.type, l.bytes.data());
        else
            glTexImage2D(GL_TEXTURE_2D, index, f.internal, w, h, 0, f.format, f.type, l.bytes.data());
    }
}

void Texture::Refresh() {
    if (!m_stale) {
        return;
    }
    // Cleared before the loop, so that Upload can set it again if the context is still unusable.
    m_stale = false;
    for (UINT i = 0; i < m_levels.size(); ++i) {
        Upload(i);
    }
}

// Changes whichever texture is bound on the active unit, so this texture must be bound there
// first. Otherwise another texture is altered and m_sampler no longer matches GL.
void Texture::ApplySampler(DWORD magFilter, DWORD minFilter, DWORD mipFilter, DWORD addressU,
                           DWORD addressV) {
    // Comparing with >= lets anisotropic filtering count as linear.
    const bool magLinear = magFilter >= D3DTEXF_LINEAR;
    const bool minLinear = minFilter >= D3DTEXF_LINEAR;
    GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
    // GL folds the filter within a level and the one between levels into one value: linear
    // minification with point mips becomes GL_LINEAR_MIPMAP_NEAREST. With no mip filter the plain
    // value stays, and GL samples the base level alone.
    if (mipFilter == D3DTEXF_POINT) {
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else if (mipFilter >= D3DTEXF_LINEAR) {
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    const std::array<GLint, 4> wanted{magLinear ? GL_LINEAR : GL_NEAREST, min, GlAddress(addressU),
                                      GlAddress(addressV)};
    static constexpr GLenum names[4] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S,
                                        GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 4; ++i) {
        if (m_sampler[i] != wanted[i]) {
            glTexParameteri(GL_TEXTURE_2D, names[i], wanted[i]);
            m_sampler[i] = wanted[i];
        }
    }
}

// ---- DXT decoding, for drivers without S3TC ----

namespace {

// Widens to 8 bits by repeating the top bits at the bottom, so that full intensity stays full: 31
// becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Output order is B, G, R.
void Colour565(uint16_t c, int out[3]) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = (b << 3) | (b >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (r << 3) | (r >> 2);
}

// One block's 16 colours as B, G, R, A; opaque black-or-transparent as DXT1's 3-colour mode says.
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4]) {
    const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    int p[4][4] = {};
    Colour565(c0, p[0]);
    Colour565(c1, p[1]);
    p[0][3] = p[1][3] = p[2][3] = p[3][3] = 255;
    // The order of the two endpoints selects the mode in DXT1. The colour half of DXT3 and DXT5
    // uses four colours whatever the order.
    const bool four = !dxt1 || c0 > c1;
    for (int k = 0; k < 3; ++k) {
        if (four) {
            // Integer thirds: endpoints 255 and 0 give 170 and 85.
            p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
            p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
        } else {
            p[2][k] = (p[0][k] + p[1][k]) / 2;
            p[3][k] = 0;
        }
    }
    if (!four) {
        p[3][3] = 0;
    }
    const uint32_t bits = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
                          (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        // Two bits per texel, lowest bits first, running left to right and then down.
        const int index = (bits >> (2 * i)) & 3;
        for (int k = 0; k < 4; ++k) {
            out[i][k] = static_cast<uint8_t>(p[index][k]);
        }
    }
}

// Builds eight alpha values from two endpoints. With 255 and 0, entry 2 is 6 * 255 / 7 = 218 and
// entry 7 is 36. If the first is not the larger, equality included, four values are interpolated
// and the last two are fixed at 0 and 255.
void DecodeAlphaDxt5(const uint8_t* block, uint8_t alpha[16]) {
    int a[8];
    a[0] = block[0];
    a[1] = block[1];
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) {
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        }
        a[6] = 0;
        a[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits and straddle byte borders, so the six bytes are joined
    // before they are split.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        alpha[i] = static_cast<uint8_t>(a[(bits >> (3 * i)) & 7]);
    }
}

} // namespace

// Writes tightly packed B, G, R, A rows, so bgra must hold width * height * 4 bytes and blocks
// must hold the size LayoutOf gives.
void DecodeDxt(D3DFORMAT format, UINT width, UINT height, const uint8_t* blocks, uint8_t* bgra) {
    const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const UINT across = (width + 3) / 4;
    const UINT down = (height + 3) / 4;
    for (UINT by = 0; by < down; ++by) {
        for (UINT bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + (static_cast<size_t>(by) * across + bx) * blockBytes;
            uint8_t texels[16][4];
            if (format == D3DFMT_DXT1) {
                DecodeColourBlock(block, true, texels);
            } else {
                // DXT3 and DXT5 blocks hold 8 bytes of alpha, then 8 of colour; the alpha replaces
                // the 255 the colour decoder wrote.
                DecodeColourBlock(block + 8, false, texels);
                uint8_t alpha[16];
                if (format == D3DFMT_DXT3) {
                    for (int i = 0; i < 16; ++i) {
                        // The low nibble comes first, and times 17 spreads 0..15 over 0..255: 8
                        // becomes 136.
                        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
                        alpha[i] = static_cast<uint8_t>(nibble * 17);
                    }
                } else {
                    DecodeAlphaDxt5(block, alpha);
                }
                for (int i = 0; i < 16; ++i) {
                    texels[i][3] = alpha[i];
                }
            }
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x = 0; x < 4; ++x) {
                    const UINT px = bx * 4 + x, py = by * 4 + y;
                    // Drops the padding of edge blocks. A 2 x 2 level still has one full block, of
                    // which 4 texels are kept; the others would land in wrong rows or past the
                    // buffer.
                    if (px < width && py < height) {
                        std::memcpy(bgra + (static_cast<size_t>(py) * width + px) * 4, texels[y * 4 + x], 4);
                    }
                }
            }
        }
    }
}

} // namespace d3d8compat
