/*
 * Keeps one list of OpenGL functions as a macro that applies another macro to each entry, so that
 * the table's members and the code that loads them come from the same names and cannot drift
 * apart. Api holds one pointer per entry, null until Load has set it, and the renderer calls GL
 * through these pointers. A further function needs one line in the list: its name without the gl
 * prefix, then the upper-case form used in its PFNGL...PROC type. The context whose functions were
 * loaded must be current when they are called.
 */
#pragma once

// The OpenGL 3.3 core functions the renderer uses, loaded at run time from the context's driver.
// Types and constants come from the system's <GL/glcorearb.h>; no prototypes are declared.

#include <GL/glcorearb.h>

#include <string>

namespace engine::gl {

// Resolves a GL function by name for the current context (the window passes SDL_GL_GetProcAddress).
using ProcLoader = void* (*)(const char* name);

// Name, upper-case name (for the PFNGL...PROC type).
#define MC_GL_FUNCTIONS(X)                            \
  X(ActiveTexture, ACTIVETEXTURE)                     \
  X(AttachShader, ATTACHSHADER)                       \
  X(BindBuffer, BINDBUFFER)                           \
  X(BindFramebuffer, BINDFRAMEBUFFER)                 \
  X(BindTexture, BINDTEXTURE)                         \
  X(BindVertexArray, BINDVERTEXARRAY)                 \
  X(BlendFuncSeparate, BLENDFUNCSEPARATE)             \
  X(BufferData, BUFFERDATA)                           \
  X(BufferSubData, BUFFERSUBDATA)                     \
  X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS)   \
  X(Clear, CLEAR)                                     \
  X(ClearColor, CLEARCOLOR)                           \
  X(ClearDepth, CLEARDEPTH)                           \
  X(ColorMask, COLORMASK)                             \
  X(CompileShader, COMPILESHADER)                     \
  X(CreateProgram, CREATEPROGRAM)                     \
  X(CreateShader, CREATESHADER)                       \
  X(CullFace, CULLFACE)                               \
  X(DeleteBuffers, DELETEBUFFERS)                     \
  X(DeleteFramebuffers, DELETEFRAMEBUFFERS)           \
  X(DeleteProgram, DELETEPROGRAM)                     \
  X(DeleteShader, DELETESHADER)                       \
  X(DeleteTextures, DELETETEXTURES)                   \
  X(DeleteVertexArrays, DELETEVERTEXARRAYS)           \
  X(DepthFunc, DEPTHFUNC)                             \
  X(DepthMask, DEPTHMASK)                             \
  X(Disable, DISABLE)                                 \
  X(DrawArrays, DRAWARRAYS)                           \
  X(DrawArraysInstanced, DRAWARRAYSINSTANCED)         \
  X(DrawBuffer, DRAWBUFFER)                           \
  X(DrawElements, DRAWELEMENTS)                       \
  X(DrawElementsInstanced, DRAWELEMENTSINSTANCED)     \
  X(Enable, ENABLE)                                   \
  X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY) \
  X(Finish, FINISH)                                   \
  X(Flush, FLUSH)                                     \
  X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D)       \
  X(FrontFace, FRONTFACE)                             \
  X(GenBuffers, GENBUFFERS)                           \
  X(GenFramebuffers, GENFRAMEBUFFERS)                 \
  X(GenTextures, GENTEXTURES)                         \
  X(GenVertexArrays, GENVERTEXARRAYS)                 \
  X(GenerateMipmap, GENERATEMIPMAP)                   \
  X(GetError, GETERROR)                               \
  X(GetIntegerv, GETINTEGERV)                         \
  X(GetProgramInfoLog, GETPROGRAMINFOLOG)             \
  X(GetProgramiv, GETPROGRAMIV)                       \
  X(GetShaderInfoLog, GETSHADERINFOLOG)               \
  X(GetShaderiv, GETSHADERIV)                         \
  X(GetString, GETSTRING)                             \
  X(GetUniformLocation, GETUNIFORMLOCATION)           \
  X(LinkProgram, LINKPROGRAM)                         \
  X(PixelStorei, PIXELSTOREI)                         \
  X(PolygonOffset, POLYGONOFFSET)                     \
  X(ReadBuffer, READBUFFER)                           \
  X(ReadPixels, READPIXELS)                           \
  X(Scissor, SCISSOR)                                 \
  X(ShaderSource, SHADERSOURCE)                       \
  X(TexImage2D, TEXIMAGE2D)                           \
  X(TexParameterfv, TEXPARAMETERFV)                   \
  X(TexParameteri, TEXPARAMETERI)                     \
  X(Uniform1f, UNIFORM1F)                             \
  X(Uniform1i, UNIFORM1I)                             \
  X(Uniform2f, UNIFORM2F)                             \
  X(Uniform3f, UNIFORM3F)                             \
  X(Uniform4f, UNIFORM4F)                             \
  X(UniformMatrix4fv, UNIFORMMATRIX4FV)               \
  X(UseProgram, USEPROGRAM)                           \
  X(VertexAttribDivisor, VERTEXATTRIBDIVISOR)         \
  X(VertexAttribPointer, VERTEXATTRIBPOINTER)         \
  X(Viewport, VIEWPORT)

// The function table of one GL context: `api.Clear(GL_COLOR_BUFFER_BIT)`.
struct Api {
// Declares one member per list entry: X(Clear, CLEAR) becomes "PFNGLCLEARPROC Clear = nullptr;".
// The null start value lets other code recognise an unloaded table: GlRenderer's destructor tests
// DeleteBuffers before it deletes anything, and Describe tests GetString. The macro is undefined
// right after its use so that it does not reach the files that include this header.
#define MC_GL_MEMBER(name, upper) PFNGL##upper##PROC name = nullptr;
  // Load goes through the same list in the same order. When it fails on a fresh table, the members
  // before the missing name are set and those from that name on are null: without
  // glBlendFuncSeparate, BindVertexArray is set and BufferData is not.
  MC_GL_FUNCTIONS(MC_GL_MEMBER)
#undef MC_GL_MEMBER

  // Loads every function; false with the first missing name in error.
  bool Load(ProcLoader loader, std::string* error);
  // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." of the loaded context.
  std::string Describe() const;
};

}  // namespace engine::gl
