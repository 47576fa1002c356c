#pragma once
// Internal: what the context's OpenGL state holds now, so that unchanged
// bindings are not repeated. After Invalidate every slot is unknown and the
// next call of each kind reaches GL.

#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

class GlStateCache {
public:
    enum class Object { Texture, Buffer, Program };
    static constexpr uint32_t kTextureUnits = 192;
    static constexpr uint32_t kStorageBindings = 80;
    static constexpr uint32_t kImageUnits = 16;

    GlStateCache() { Invalidate(); }

    void Invalidate();
    // Forgets bindings of a GL name that is being deleted.
    void Forget(Object kind, uint32_t name);
    void ForgetDrawFramebuffer(uint32_t framebuffer);

    void BindDrawFramebuffer(uint32_t framebuffer);
    uint32_t DrawFramebuffer() const { return m_drawFramebuffer; }
    void BindVertexArray(uint32_t vao);
    // Graphics programs go through the pipeline object; the first one after
    // a compute program leaves that program first.
    void UseStageProgram(uint32_t pipeline, ShaderStage stage, uint32_t program);
    void LeaveComputeProgram();
    void UseComputeProgram(uint32_t program);
    void BindTextureUnit(uint32_t unit, uint32_t texture, uint32_t sampler);
    // A null buffer unbinds the binding point.
    void BindStorage(uint32_t binding, uint32_t buffer, uint32_t offset, uint32_t size);
    // `key` tells apart bindings of one texture (level, layers, format).
    void BindImage(uint32_t unit, uint32_t texture, uint32_t key, uint32_t level, bool layered, uint32_t layer,
                   uint32_t format);
    void BindDrawIndirectBuffer(uint32_t buffer);
    void SetScissorTest(bool enabled);

    // The state objects last applied, or kUnknown.
    static inline const void* const kUnknown = reinterpret_cast<const void*>(1);
    const void* appliedBlend = kUnknown;
    const void* appliedDepth = kUnknown;
    const void* appliedRaster = kUnknown;
    // The faces GL culls now (a CullMode; 0 unknown).
    uint32_t appliedCull = 0;
    uint32_t appliedStencilRef = ~0u;
    bool readOnlyDepthApplied = false;

private:
    struct StorageBinding { uint32_t buffer = 0, offset = 0, size = 0; };
    uint32_t m_drawFramebuffer = 0;
    uint32_t m_vao = 0;
    uint32_t m_stageProgram[STAGE_COUNT] = {};
    bool m_computeProgramInUse = false;
    uint32_t m_computeProgram = 0;
    uint32_t m_unitTexture[kTextureUnits] = {};
    uint32_t m_unitSampler[kTextureUnits] = {};
    StorageBinding m_storage[kStorageBindings];
    uint32_t m_imageTexture[kImageUnits] = {};
    uint32_t m_imageKey[kImageUnits] = {};
    uint32_t m_indirectBuffer = 0;
    bool m_scissorTest = false;
};

} // namespace Tessarine::Platform::Gpu
