/*
 * Resolves the OpenGL calls newer than GL 1.1 at run time and records what the driver offers. Load
 * fills the shared gl object through SDL, then asks the context for extensions and texture limits,
 * so a context must be current when it runs. A missing framebuffer, texture or blend call makes
 * Load return false, while missing shader calls merely clear hasPrograms.
 */
#include "compat/d3d8/GlEntry_local.h"

#include <cstring>

GlEntry gl;

namespace {

template <typename F> bool LoadOne(F& target, const char* name) {
    target = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return target != nullptr;
}

bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) {
        return false;
    }
    const size_t length = std::strlen(name);
    // A bare strstr would also accept a name that is the front part of a longer one, so a hit
    // counts when spaces or the string's ends enclose it. Testing p == all first keeps p[-1] from
    // reading before the string.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

bool GlEntry::Load() {
    bool ok = true;
    ok &= LoadOne(GenFramebuffers, "glGenFramebuffers");
    ok &= LoadOne(DeleteFramebuffers, "glDeleteFramebuffers");
    ok &= LoadOne(BindFramebuffer, "glBindFramebuffer");
    ok &= LoadOne(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    ok &= LoadOne(FramebufferTexture2D, "glFramebufferTexture2D");
    ok &= LoadOne(CheckFramebufferStatus, "glCheckFramebufferStatus");
    ok &= LoadOne(GenRenderbuffers, "glGenRenderbuffers");
    ok &= LoadOne(DeleteRenderbuffers, "glDeleteRenderbuffers");
    ok &= LoadOne(BindRenderbuffer, "glBindRenderbuffer");
    ok &= LoadOne(RenderbufferStorage, "glRenderbufferStorage");
    ok &= LoadOne(BlitFramebuffer, "glBlitFramebuffer");
    ok &= LoadOne(ActiveTexture, "glActiveTexture");
    ok &= LoadOne(ClientActiveTexture, "glClientActiveTexture");
    ok &= LoadOne(CompressedTexImage2D, "glCompressedTexImage2D");
    ok &= LoadOne(BlendEquation, "glBlendEquation");
    // Kept out of ok because programs are optional. The && chain stops at the first missing call,
    // so pointers after it stay unloaded and must not be used unless hasPrograms is true.
    hasPrograms = LoadOne(CreateShader, "glCreateShader") && LoadOne(ShaderSource, "glShaderSource") &&
                  LoadOne(CompileShader, "glCompileShader") && LoadOne(DeleteShader, "glDeleteShader") &&
                  LoadOne(CreateProgram, "glCreateProgram") && LoadOne(AttachShader, "glAttachShader") &&
                  LoadOne(LinkProgram, "glLinkProgram") && LoadOne(GetProgramiv, "glGetProgramiv") &&
                  LoadOne(DeleteProgram, "glDeleteProgram") && LoadOne(UseProgram, "glUseProgram");
    hasS3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    hasBgraColours = HasExtension("GL_EXT_vertex_array_bgra") || HasExtension("GL_ARB_vertex_array_bgra");
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    maxTextureUnits = units < 1 ? 1 : units;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureSize = size;
    return ok;
}
