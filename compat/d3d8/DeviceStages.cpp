// The texture stages as GL_COMBINE texture environment, and the one program that stands in for
// fixed function where a first stage is its texture alone.
#include "compat/d3d8/D3d8_local.h"

#include <algorithm>

namespace d3d8compat {

namespace {

// A D3DTA_ argument as a GL_COMBINE source and operand.
void StageArgument(DWORD arg, bool alpha, GLenum& source, GLenum& operand) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_CURRENT:
            source = GL_PREVIOUS;
            break;
        case D3DTA_TEXTURE:
            source = GL_TEXTURE;
            break;
        case D3DTA_TFACTOR:
            source = GL_CONSTANT;
            break;
        default: // diffuse; specular is not emulated and reads as diffuse
            source = GL_PRIMARY_COLOR;
            break;
    }
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE)) {
        operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else {
        operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    }
}

// The stage's texture times what the stages before it made (the diffuse colour on the first).
bool TextureTimesCurrent(int unit, DWORD op, DWORD arg1, DWORD arg2) {
    const auto previous = [unit](DWORD arg) {
        return arg == D3DTA_CURRENT || (unit == 0 && arg == D3DTA_DIFFUSE);
    };
    return op == D3DTOP_MODULATE &&
           ((arg1 == D3DTA_TEXTURE && previous(arg2)) || (arg2 == D3DTA_TEXTURE && previous(arg1)));
}

// One channel (colour or alpha) of a texture stage as GL_COMBINE state of the active unit.
void SendCombine(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum sources[3] = {alpha ? GLenum(GL_SOURCE0_ALPHA) : GLenum(GL_SOURCE0_RGB),
                               alpha ? GLenum(GL_SOURCE1_ALPHA) : GLenum(GL_SOURCE1_RGB),
                               alpha ? GLenum(GL_SOURCE2_ALPHA) : GLenum(GL_SOURCE2_RGB)};
    const GLenum operands[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                                alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                                alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
    GLenum mode = GL_MODULATE;
    float scale = 1.0f;
    DWORD args[3] = {arg1, arg2, D3DTA_CURRENT};
    switch (op) {
        case D3DTOP_DISABLE: // alpha disabled under an enabled colour: pass the current alpha on
            mode = GL_REPLACE;
            args[0] = D3DTA_CURRENT;
            break;
        case D3DTOP_SELECTARG1:
            mode = GL_REPLACE;
            break;
        case D3DTOP_SELECTARG2:
            mode = GL_REPLACE;
            args[0] = arg2;
            break;
        case D3DTOP_MODULATE2X:
            scale = 2.0f;
            break;
        case D3DTOP_MODULATE4X:
            scale = 4.0f;
            break;
        case D3DTOP_ADD:
        case D3DTOP_ADDSMOOTH:
            mode = GL_ADD;
            break;
        case D3DTOP_ADDSIGNED:
            mode = GL_ADD_SIGNED;
            break;
        case D3DTOP_ADDSIGNED2X:
            mode = GL_ADD_SIGNED;
            scale = 2.0f;
            break;
        case D3DTOP_SUBTRACT:
            mode = GL_SUBTRACT;
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
            mode = GL_INTERPOLATE;
            args[2] = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM:
            mode = GL_INTERPOLATE;
            args[2] = D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE;
            break;
        case D3DTOP_BLENDFACTORALPHA:
            mode = GL_INTERPOLATE;
            args[2] = D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE;
            break;
        case D3DTOP_BLENDCURRENTALPHA:
            mode = GL_INTERPOLATE;
            args[2] = D3DTA_CURRENT | D3DTA_ALPHAREPLICATE;
            break;
        default:
            break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
    for (int i = 0; i < 3; ++i) {
        GLenum source = GL_PREVIOUS, operand = GL_SRC_COLOR;
        StageArgument(args[i], alpha, source, operand);
        glTexEnvi(GL_TEXTURE_ENV, sources[i], static_cast<GLint>(source));
        glTexEnvi(GL_TEXTURE_ENV, operands[i], static_cast<GLint>(operand));
    }
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// The first stage as its texture alone, which fixed function draws with GL_REPLACE, for geometry
// whose w is 1 at every vertex: interpolating without perspective then gives the same values,
// and the driver does it for less per pixel. ftransform keeps the fixed-function positions.
constexpr const char* kTextureVertexShader = R"(#version 130
noperspective out vec2 coordinate;
void main() {
    gl_Position = ftransform();
    coordinate = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
)";
constexpr const char* kTextureFragmentShader = R"(#version 130
uniform sampler2D picture;
noperspective in vec2 coordinate;
void main() {
    gl_FragColor = texture(picture, coordinate);
}
)";

GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    return shader;
}

// 0 when the driver has no programs or refuses this one (no GLSL 1.30, say).
GLuint MakeTextureProgram() {
    if (!gl.hasPrograms) {
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kTextureVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kTextureFragmentShader);
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    gl.DeleteShader(vertex); // freed with the program
    gl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

void Device::PrepareStages() {
    Context& c = Ctx();
    const int units = std::min(gl.maxTextureUnits, kMaxStages);
    m_stageIsTexture = false;
    int active = 0;
    while (active < units && m_tss[active][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        ++active;
    }
    const DWORD f = m_rs[D3DRS_TEXTUREFACTOR];
    const GLfloat factor[4] = {((f >> 16) & 0xff) / 255.0f, ((f >> 8) & 0xff) / 255.0f, (f & 0xff) / 255.0f,
                               ((f >> 24) & 0xff) / 255.0f};
    for (int unit = 0; unit < active; ++unit) {
        const auto& t = m_tss[unit];
        Texture* texture = m_textures[unit];
        BindTexture(unit, texture ? texture->Name() : c.white);
        glEnable(GL_TEXTURE_2D);
        if (texture) {
            texture->Refresh();
            BindTexture(unit, texture->Name());
            texture->ApplySampler(t[D3DTSS_MAGFILTER], t[D3DTSS_MINFILTER], t[D3DTSS_MIPFILTER],
                                  t[D3DTSS_ADDRESSU], t[D3DTSS_ADDRESSV]);
        }
        // The driver draws its own modulate faster than the same product as a combiner. All the
        // formats have colour, and a missing alpha reads 1, so the two agree.
        if (TextureTimesCurrent(unit, t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]) &&
            TextureTimesCurrent(unit, t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2])) {
            // Times opaque white is the texture itself, for every texture format (1.0 is exact in
            // the driver's arithmetic), and replacing spares every pixel a product.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                      unit == 0 && m_diffuseWhite ? GL_REPLACE : GL_MODULATE);
            m_stageIsTexture = unit == 0 && m_diffuseWhite && active == 1;
            continue;
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombine(false, t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]);
        SendCombine(true, t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    }
    for (int unit = active; unit < std::max(m_enabledUnits, active); ++unit) {
        SelectUnit(unit);
        glDisable(GL_TEXTURE_2D);
    }
    m_enabledUnits = active;
    SelectUnit(0);
}

void Device::PrepareProgram() {
    Context& c = Ctx();
    GLuint wanted = 0;
    if (m_stageIsTexture && m_affine && !c.forceFixedFunction) {
        // Two coordinates, and a texture matrix that keeps q at 1 (PrepareMatrices): fixed
        // function's s / q is then s.
        const auto& t = m_tss[0];
        const DWORD flags = t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xff;
        const int set = static_cast<int>(t[D3DTSS_TEXCOORDINDEX] & 0xffff);
        const int sets = TexcoordSets(m_fvf);
        if (set < sets && TexcoordSize(m_fvf, set) == 2 &&
            (flags == D3DTTFF_DISABLE || flags == D3DTTFF_COUNT1 || flags == D3DTTFF_COUNT2)) {
            if (!c.programTried) {
                c.textureProgram = MakeTextureProgram();
                c.programTried = true;
            }
            wanted = c.textureProgram;
        }
    }
    if (c.program != wanted) {
        gl.UseProgram(wanted);
        c.program = wanted;
    }
}

} // namespace d3d8compat
