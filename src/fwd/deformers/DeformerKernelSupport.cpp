/*
 * Swaps the render context's world matrix for the lifetime of a scope object, and binds a mesh's
 * chunk buffers together with the flag that tells the kernel to use them.
 */
#include "fwd/deformers/DeformerKernelSupport.h"

#include "fwd/deformers/BaseObjectDeformerNode.h"
#include "fwd/objects/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

DeformerWorldScope::DeformerWorldScope(RenderContext* context, const Core::Matrix44& world) : m_context(context)
{
    if (!m_context) return;
    m_saved = m_context->m_world;
    m_context->m_world = world;
    // The matrices made from m_world must follow it, here and again on restore, or they would
    // still belong to the previous world.
    m_context->UpdateWorldMatrices();
}

DeformerWorldScope::~DeformerWorldScope()
{
    if (!m_context) return;
    m_context->m_world = m_saved;
    m_context->UpdateWorldMatrices();
}

bool BindChunkBuffers(BaseShader* effect, const DeformerBuffers& buffers, bool chunks)
{
    const bool use = chunks && buffers.m_chunkIndex && buffers.m_chunkCentres;
    // With just one of the two buffers present both are bound as null, so nothing from an earlier
    // mesh stays on the effect.
    OC::Bind(effect, "VERTEXCHUNKINDEXBUFFER", use ? buffers.m_chunkIndex : nullptr);
    OC::Bind(effect, "CHUNKPOSITIONBUFFER", use ? buffers.m_chunkCentres : nullptr);
    if (effect) effect->SetInt("USECHUNKS", use ? 1 : 0);
    return use;
}

} // namespace Tessarine::Fwd
