#include "fwd/deformers/SineDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_sineDeformerEffect = nullptr;

} // namespace

SineDeformerNode::SineDeformerNode()
{
    UseClassEffect(g_sineDeformerEffect, kEffectName);
}

SineDeformerNode::~SineDeformerNode() = default;

int32_t SineDeformerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = BaseObjectDeformerNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e :
         {&m_displacementAmount, &m_noiseAmount, &m_maxDisplacement, &m_sineScaleMajorAxis, &m_sineScaleMinorAxis})
        out.PushBack(e);
    return base + 5;
}

void SineDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    effect->SetFloat("DISPLACEMENTAMOUNT", m_displacementAmount.GetValue());
    effect->SetFloat("NOISEAMOUNT", m_noiseAmount.GetValue());
    effect->SetFloat("MAXDISPLACEMENT", m_maxDisplacement.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
    effect->SetFloat("SINESCALEMAJORAXIS", m_sineScaleMajorAxis.GetValue());
    effect->SetFloat("SINESCALEMINORAXIS", m_sineScaleMinorAxis.GetValue());
}

void SineDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void SineDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                          D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void SineDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

void SineDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    Run2DOperation(context, texture);
}

void SineDeformerNode::Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume)
{
    Run3DOperation(context, volume);
}

} // namespace Tessarine::Fwd
