// The OpenGL entry points the GL backend uses, loaded by name once a context is current. Only the
// files of gpu/gl/ include this (and the GL headers' types and constants with it).
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace gpu::gl {

// Every entry point the backend calls; a context that lacks one is not used.
#define SKARROW_GL_REQUIRED(X)                                                                               \
    X(PFNGLGETSTRINGPROC, glGetString)                                                                       \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                                                     \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                                   \
    X(PFNGLGETFLOATVPROC, glGetFloatv)                                                                       \
    X(PFNGLGETERRORPROC, glGetError)                                                                         \
    X(PFNGLENABLEPROC, glEnable)                                                                             \
    X(PFNGLDISABLEPROC, glDisable)                                                                           \
    X(PFNGLFLUSHPROC, glFlush)                                                                               \
    X(PFNGLFINISHPROC, glFinish)                                                                             \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                     \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                     \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                               \
    X(PFNGLGETBUFFERSUBDATAPROC, glGetBufferSubData)                                                         \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                                             \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                                                   \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                                             \
    X(PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData)                                                       \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                     \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                   \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                                                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                           \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                                                           \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName)                                       \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                                                   \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                                                 \
    X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv)                                           \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                       \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                                   \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                             \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                                   \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                               \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                     \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                                               \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                 \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)                                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                               \
    X(PFNGLTEXPARAMETERIVPROC, glTexParameteriv)                                                             \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                                   \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                                   \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                             \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                                   \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                                       \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                                                       \
    X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                           \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                         \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                   \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                         \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                             \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                                                   \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                                                     \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                           \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)                                                       \
    X(PFNGLVIEWPORTPROC, glViewport)                                                                         \
    X(PFNGLDEPTHRANGEPROC, glDepthRange)                                                                     \
    X(PFNGLSCISSORPROC, glScissor)                                                                           \
    X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)                                                               \
    X(PFNGLCLEARBUFFERFIPROC, glClearBufferfi)                                                               \
    X(PFNGLCLEARBUFFERIVPROC, glClearBufferiv)                                                               \
    X(PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv)                                                             \
    X(PFNGLCOLORMASKPROC, glColorMask)                                                                       \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                                       \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                                                   \
    X(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate)                                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                       \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                                               \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                                                     \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                                       \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                   \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                       \
    X(PFNGLCULLFACEPROC, glCullFace)                                                                         \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                                       \
    X(PFNGLPOLYGONMODEPROC, glPolygonMode)                                                                   \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                                     \
    X(PFNGLCLIPCONTROLPROC, glClipControl)

// Entry points that may be missing (the device works without them): the reset status, the
// format query, and the uniform reflection queries tests compare the shader-record builder with.
#define SKARROW_GL_OPTIONAL(X)                                                                               \
    X(PFNGLGETGRAPHICSRESETSTATUSPROC, glGetGraphicsResetStatus)                                             \
    X(PFNGLGETINTERNALFORMATIVPROC, glGetInternalformativ)                                                   \
    X(PFNGLGETUNIFORMINDICESPROC, glGetUniformIndices)                                                       \
    X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)

#define SKARROW_GL_DECLARE(type, name) extern type name;
SKARROW_GL_REQUIRED(SKARROW_GL_DECLARE)
SKARROW_GL_OPTIONAL(SKARROW_GL_DECLARE)
#undef SKARROW_GL_DECLARE

using GetProcFunction = void* (*)(const char* name);
// Loads every entry point through getProc -> false with the first missing name in *missing.
bool Api_Load(GetProcFunction getProc, std::string* missing);

} // namespace gpu::gl
