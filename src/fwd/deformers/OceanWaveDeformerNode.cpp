/*
 * Makes meshes, particles and images heave by binding an ocean surface, advanced anew for each
 * operation, to the deformer's effect. Both mesh entry points meet in DeformVertices; particles
 * and images go straight to the base's operations. Each path sets m_useAnimationTime before it
 * starts its operation, because BindParameters reads the flag to choose the clock. The flag keeps
 * its value between calls, so a new entry point must set it too.
 */
#include "fwd/deformers/OceanWaveDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_oceanWaveDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("OceanWaveDeformerNode", kOceanWaveDeformerParameters);

BaseShader* g_oceanWaveDeformerEffect = nullptr;

} // namespace

OceanWaveDeformerNode::OceanWaveDeformerNode()
{
    Scenegraph::NameParameters(*this, kOceanWaveDeformerParameters);
    UseClassEffect(g_oceanWaveDeformerEffect, kEffectName);
}

OceanWaveDeformerNode::~OceanWaveDeformerNode() = default;

// With an Animation Rate of 0.5, a particle or image operation at context time 4 shows the sea at
// 2; a mesh takes the node's own clock and does not apply the rate here.
void OceanWaveDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    // The sea at the operation's time (the operation's scope puts the
    // context's time back).
    context->m_time = m_useAnimationTime ? float(GetAnimationTime()) : context->m_time * m_animationRate.GetValue();
    // Must precede the texture bindings below, since an update may replace the textures; a failed
    // one leaves the previous pair in use.
    m_spectrum.Update(context);
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirection);
    FeedParameters(effect, *this, kOceanWaveDeformerParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    effect->SetTexture("DISPLACEMENTTEXTURE", m_spectrum.GetDisplacementTexture());
    effect->SetTexture("CHOPPYTEXTURE", m_spectrum.GetChoppyTexture());
    BindCommonParameters(context, effect);
}

void OceanWaveDeformerNode::DeformVertices(RenderContext* context, const DeformerBuffers& buffers,
                                           D3D11::DrawIndirectArgumentBuffer* indirect)
{
    // The sea moves whole vertices: chunks are not used.
    DeformerBuffers vertices = buffers;
    // Cleared in the copy only, so the caller's buffers keep their chunks.
    vertices.m_chunkIndex = nullptr;
    vertices.m_chunkCentres = nullptr;
    m_useAnimationTime = true;
    RunMeshOperation(context, vertices, indirect);
}

void OceanWaveDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    DeformVertices(context, buffers, nullptr);
}

void OceanWaveDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    DeformVertices(context, buffers, indirect);
}

void OceanWaveDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    m_useAnimationTime = false;
    RunParticleOperation(context, buffers);
}

void OceanWaveDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    m_useAnimationTime = false;
    Run2DOperation(context, texture);
}

} // namespace Tessarine::Fwd
