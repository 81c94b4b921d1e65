#pragma once
// The one entry to OpenGL inside compat/d3d8: OpenGL 2.1 compatibility profile (fixed
// function, client-side arrays, and one optional program where the driver has GLSL 1.30), GL 1.1
// calls straight from the library, everything newer through pointers loaded from the context
// once it exists. Nothing else includes GL.

// windows.h first: both it and the GL headers define APIENTRY, GL only when it is not yet.
#include <windows.h>

#include <SDL.h>
#include <SDL_opengl.h>

// GL 1.2 and 1.3 calls, typed here because the system headers declare them unevenly.
typedef void(GLAPIENTRY* GlActiveTextureFn)(GLenum unit);
typedef void(GLAPIENTRY* GlCompressedTexImage2DFn)(GLenum target, GLint level, GLenum internalFormat,
                                                   GLsizei width, GLsizei height, GLint border, GLsizei size,
                                                   const void* data);
typedef void(GLAPIENTRY* GlBlendEquationFn)(GLenum mode);

struct GlEntry {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    GlActiveTextureFn ActiveTexture = nullptr;
    GlActiveTextureFn ClientActiveTexture = nullptr;
    GlCompressedTexImage2DFn CompressedTexImage2D = nullptr;
    GlBlendEquationFn BlendEquation = nullptr;
    // Shader programs (GL 2.0; the one program the stand-in has needs GLSL 1.30). Optional: with
    // any of them missing, or the program refused, every draw is fixed function.
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;

    bool hasS3tc = false;
    bool hasBgraColours = false;
    bool hasPrograms = false;
    int maxTextureUnits = 1;
    int maxTextureSize = 0;

    // Loads the pointers from the current context; false when one of them is missing.
    bool Load();
};

// Valid once a device has made the context.
extern GlEntry gl;
