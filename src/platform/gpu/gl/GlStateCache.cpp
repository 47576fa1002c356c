/*
 * Filters OpenGL binding calls: each setter compares the request with its record of the context,
 * returns if they agree, and otherwise calls GL and then updates the record. This holds only while
 * the same state is not changed behind the cache; after such a change Invalidate must run. Deleted
 * names have to be reported through the Forget methods, because GL may hand the same number out
 * again for a new object.
 */
#include "platform/gpu/gl/GlStateCache.h"

#include "platform/gpu/gl/GlFunctions.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Platform::Gpu {

namespace {
// Indexed by ShaderStage, so the order must follow that enum.
constexpr GLbitfield kStageBits[STAGE_COUNT] = {GL_VERTEX_SHADER_BIT, GL_TESS_CONTROL_SHADER_BIT,
                                                GL_TESS_EVALUATION_SHADER_BIT, GL_GEOMETRY_SHADER_BIT,
                                                GL_FRAGMENT_SHADER_BIT, GL_COMPUTE_SHADER_BIT};
} // namespace

// Names are set to ~0u rather than 0 because 0 is a real request: after this, BindVertexArray(0)
// differs from the record and reaches GL, while a record of 0 would swallow it.
void GlStateCache::Invalidate()
{
    appliedBlend = appliedDepth = appliedRaster = kUnknown;
    appliedCull = 0;
    m_drawFramebuffer = ~0u;
    m_vao = ~0u;
    for (uint32_t& p : m_stageProgram) p = ~0u;
    m_computeProgramInUse = true; // forces glUseProgram(0) before the next draw
    m_computeProgram = ~0u;
    std::fill(std::begin(m_unitTexture), std::end(m_unitTexture), ~0u);
    std::fill(std::begin(m_unitSampler), std::end(m_unitSampler), ~0u);
    for (StorageBinding& s : m_storage) s = StorageBinding{~0u, 0, 0};
    // The image keys can stay as they are: a unit matches only if its texture matches too.
    std::fill(std::begin(m_imageTexture), std::end(m_imageTexture), ~0u);
    m_indirectBuffer = ~0u;
    m_scissorTest = true;
}

// Without this, a new texture that gets the deleted one's number, say 7, would look already bound
// to its unit and the bind would be skipped.
void GlStateCache::Forget(Object kind, uint32_t name)
{
    switch (kind) {
    case Object::Texture:
        for (uint32_t& t : m_unitTexture) if (t == name) t = ~0u;
        for (uint32_t& t : m_imageTexture) if (t == name) t = ~0u;
        break;
    case Object::Buffer:
        for (StorageBinding& s : m_storage) if (s.buffer == name) s.buffer = ~0u;
        if (m_indirectBuffer == name) m_indirectBuffer = ~0u;
        break;
    case Object::Program:
        for (uint32_t& p : m_stageProgram) if (p == name) p = ~0u;
        // m_computeProgramInUse stays set, so LeaveComputeProgram still calls glUseProgram(0); a
        // deleted program remains in use until it is replaced.
        if (m_computeProgram == name) m_computeProgram = ~0u;
        break;
    }
}

void GlStateCache::ForgetDrawFramebuffer(uint32_t framebuffer)
{
    if (m_drawFramebuffer == framebuffer) m_drawFramebuffer = ~0u;
}

void GlStateCache::BindDrawFramebuffer(uint32_t framebuffer)
{
    if (framebuffer == m_drawFramebuffer) return;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    m_drawFramebuffer = framebuffer;
}

void GlStateCache::BindVertexArray(uint32_t vao)
{
    if (vao == m_vao) return;
    gl.BindVertexArray(vao);
    m_vao = vao;
}

// Only stage and program are compared, not the pipeline, so the record describes one pipeline
// object.
void GlStateCache::UseStageProgram(uint32_t pipeline, ShaderStage stage, uint32_t program)
{
    if (m_stageProgram[stage] == program) return;
    gl.UseProgramStages(pipeline, kStageBits[stage], program);
    m_stageProgram[stage] = program;
}

// A program set by glUseProgram takes precedence over the bound pipeline, so draws through the
// pipeline need this first.
void GlStateCache::LeaveComputeProgram()
{
    if (!m_computeProgramInUse) return;
    gl.UseProgram(0);
    m_computeProgramInUse = false;
    m_computeProgram = ~0u;
}

void GlStateCache::UseComputeProgram(uint32_t program)
{
    if (m_computeProgramInUse && m_computeProgram == program) return;
    gl.UseProgram(program);
    m_computeProgramInUse = true;
    m_computeProgram = program;
}

void GlStateCache::BindTextureUnit(uint32_t unit, uint32_t texture, uint32_t sampler)
{
    if (m_unitTexture[unit] != texture) {
        gl.BindTextureUnit(unit, texture);
        m_unitTexture[unit] = texture;
    }
    if (m_unitSampler[unit] != sampler) {
        gl.BindSampler(unit, sampler);
        m_unitSampler[unit] = sampler;
    }
}

void GlStateCache::BindStorage(uint32_t binding, uint32_t buffer, uint32_t offset, uint32_t size)
{
    StorageBinding& s = m_storage[binding];
    if (s.buffer == buffer && s.offset == offset && s.size == size) return;
    // Offset and size have no meaning when unbinding, and a range of size 0 is an error for a real
    // buffer.
    if (buffer) gl.BindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, buffer, offset, size);
    else gl.BindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
    s = StorageBinding{buffer, offset, size};
}

void GlStateCache::BindImage(uint32_t unit, uint32_t texture, uint32_t key, uint32_t level, bool layered,
                             uint32_t layer, uint32_t format)
{
    // Level, layers and format are not compared themselves: if level 1 of a texture came with the
    // key used for level 0, the unit would keep level 0.
    if (m_imageTexture[unit] == texture && m_imageKey[unit] == key) return;
    if (texture)
        gl.BindImageTexture(unit, texture, GLint(level), layered ? GL_TRUE : GL_FALSE, GLint(layer), GL_READ_WRITE,
                            format);
    else
        gl.BindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
    m_imageTexture[unit] = texture;
    m_imageKey[unit] = key;
}

void GlStateCache::BindDrawIndirectBuffer(uint32_t buffer)
{
    if (m_indirectBuffer == buffer) return;
    gl.BindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    m_indirectBuffer = buffer;
}

void GlStateCache::SetScissorTest(bool enabled)
{
    if (m_scissorTest == enabled) return;
    if (enabled) gl.Enable(GL_SCISSOR_TEST);
    else gl.Disable(GL_SCISSOR_TEST);
    m_scissorTest = enabled;
}

} // namespace Tessarine::Platform::Gpu
