/*
 * Keeps the layer's list of OpenGL names once and expands it twice, so that a pointer cannot be
 * declared without also being looked up. Here the list becomes the members of a table with one
 * shared instance, gl; in Load it becomes a lookup and a null check per name. Load has to run
 * before the first call through the table, as the members start out null.
 */
#pragma once
// Internal: the OpenGL entry points the layer calls, loaded from the current
// context (eglGetProcAddress or SDL_GL_GetProcAddress). Calls read gl.Name(...).
// Never include this from a public header.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace Tessarine::Platform::Gpu {

class GlContext;

// To call another OpenGL function, add its name here without the gl prefix; declaration and
// loading follow from that. Each line but the last ends in a backslash, and a line comment inside
// the list would swallow the names after it, since lines are joined before comments are removed.
// The order matters only for which missing name Load logs first. A name entered twice does not
// compile, as its member would be declared twice.
#define TESS_GL_FUNCTIONS(X) \
    X(BeginQuery) \
    X(BindBuffer) \
    X(BindBufferBase) \
    X(BindBufferRange) \
    X(BindFramebuffer) \
    X(BindImageTexture) \
    X(BindProgramPipeline) \
    X(BindSampler) \
    X(BindTextureUnit) \
    X(BindVertexArray) \
    X(BlendColor) \
    X(BlendEquationSeparate) \
    X(BlendEquationSeparatei) \
    X(BlendFunc) \
    X(BlendFuncSeparate) \
    X(BlendFuncSeparatei) \
    X(BlitNamedFramebuffer) \
    X(CheckNamedFramebufferStatus) \
    X(ClearNamedBufferSubData) \
    X(ClearNamedFramebufferfi) \
    X(ClearNamedFramebufferfv) \
    X(ClearNamedFramebufferiv) \
    X(ClearNamedFramebufferuiv) \
    X(ClearTexSubImage) \
    X(ClientWaitSync) \
    X(ClipControl) \
    X(ColorMask) \
    X(ColorMaski) \
    X(CompressedTextureSubImage2D) \
    X(CompressedTextureSubImage3D) \
    X(CopyImageSubData) \
    X(CopyNamedBufferSubData) \
    X(CreateBuffers) \
    X(CreateFramebuffers) \
    X(CreateProgramPipelines) \
    X(CreateQueries) \
    X(CreateSamplers) \
    X(CreateShaderProgramv) \
    X(CreateTextures) \
    X(CreateVertexArrays) \
    X(CullFace) \
    X(DebugMessageCallback) \
    X(DebugMessageControl) \
    X(DeleteBuffers) \
    X(DeleteFramebuffers) \
    X(DeleteProgram) \
    X(DeleteProgramPipelines) \
    X(DeleteQueries) \
    X(DeleteSamplers) \
    X(DeleteSync) \
    X(DeleteTextures) \
    X(DeleteVertexArrays) \
    X(DepthFunc) \
    X(DepthMask) \
    X(DepthRangeIndexed) \
    X(Disable) \
    X(Disablei) \
    X(DispatchCompute) \
    X(DispatchComputeIndirect) \
    X(DrawArrays) \
    X(DrawArraysIndirect) \
    X(DrawArraysInstancedBaseInstance) \
    X(DrawElementsBaseVertex) \
    X(DrawElementsIndirect) \
    X(DrawElementsInstancedBaseVertexBaseInstance) \
    X(Enable) \
    X(EnableVertexArrayAttrib) \
    X(Enablei) \
    X(EndQuery) \
    X(FenceSync) \
    X(Finish) \
    X(Flush) \
    X(FrontFace) \
    X(GenTextures) \
    X(GenerateTextureMipmap) \
    X(GetCompressedTextureSubImage) \
    X(GetError) \
    X(GetBooleani_v) \
    X(GetBooleanv) \
    X(GetGraphicsResetStatus) \
    X(GetInteger64v) \
    X(GetIntegeri_v) \
    X(GetIntegerv) \
    X(GetNamedFramebufferAttachmentParameteriv) \
    X(GetNamedBufferSubData) \
    X(GetProgramInfoLog) \
    X(GetProgramResourceIndex) \
    X(GetProgramiv) \
    X(GetQueryObjectui64v) \
    X(GetQueryObjectuiv) \
    X(GetSamplerParameterfv) \
    X(GetSamplerParameteriv) \
    X(GetString) \
    X(GetTextureLevelParameteriv) \
    X(GetTextureParameterfv) \
    X(GetTextureParameteriv) \
    X(GetTextureSubImage) \
    X(GetUniformBlockIndex) \
    X(GetUniformLocation) \
    X(GetVertexAttribiv) \
    X(IsEnabled) \
    X(IsEnabledi) \
    X(IsTexture) \
    X(MapNamedBufferRange) \
    X(MemoryBarrier) \
    X(NamedBufferData) \
    X(NamedBufferStorage) \
    X(NamedBufferSubData) \
    X(NamedFramebufferDrawBuffer) \
    X(NamedFramebufferDrawBuffers) \
    X(NamedFramebufferParameteri) \
    X(NamedFramebufferReadBuffer) \
    X(NamedFramebufferTexture) \
    X(NamedFramebufferTextureLayer) \
    X(PatchParameteri) \
    X(PixelStorei) \
    X(PolygonMode) \
    X(PolygonOffset) \
    X(ProgramUniform1i) \
    X(ProgramUniform4fv) \
    X(QueryCounter) \
    X(SampleMaski) \
    X(SamplerParameterf) \
    X(SamplerParameterfv) \
    X(SamplerParameteri) \
    X(ScissorIndexed) \
    X(ShaderStorageBlockBinding) \
    X(StencilFuncSeparate) \
    X(StencilMask) \
    X(StencilMaskSeparate) \
    X(StencilOpSeparate) \
    X(TextureBufferRange) \
    X(TextureParameteri) \
    X(TextureParameteriv) \
    X(TextureStorage1D) \
    X(TextureStorage2D) \
    X(TextureStorage2DMultisample) \
    X(TextureStorage3D) \
    X(TextureStorage3DMultisample) \
    X(TextureSubImage1D) \
    X(TextureSubImage2D) \
    X(TextureSubImage3D) \
    X(TextureView) \
    X(UniformBlockBinding) \
    X(UnmapNamedBuffer) \
    X(UseProgram) \
    X(UseProgramStages) \
    X(VertexArrayAttribBinding) \
    X(VertexArrayAttribFormat) \
    X(VertexArrayAttribIFormat) \
    X(VertexArrayBindingDivisor) \
    X(VertexArrayElementBuffer) \
    X(VertexArrayVertexBuffer) \
    X(Viewport) \
    X(ViewportIndexedf)

struct GlFunctions {
// Takes the pointer's type from the header's prototype, which is why GL_GLEXT_PROTOTYPES is
// defined above the include. decltype does not evaluate its operand, so this needs no gl function
// to link against. For Flush the line gives a member Flush that points to a function with no
// parameters and no result.
#define TESS_GL_DECLARE(name) decltype(&::gl##name) name = nullptr;
    TESS_GL_FUNCTIONS(TESS_GL_DECLARE)
#undef TESS_GL_DECLARE

    // Loads every entry point; false (with a log line naming the first
    // missing one) when the context lacks any.
    bool Load(GlContext& context);
};

// Load writes the pointers without a lock, so it must finish before another thread calls through
// them; the program workers use this same table on their own contexts.
extern GlFunctions gl;

} // namespace Tessarine::Platform::Gpu
