#include "fwd/deformers/DisplacementDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/geometry/NoiseTextures.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_displacementDeformerEffect = nullptr;

void DisplacementSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& matrix)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(matrix);
}

// The world matrix of the input's first link, else the fallback.
Core::Matrix44 FirstLinkWorld(const Scenegraph::NodeInput& input, const Core::Matrix44& fallback)
{
    const Scenegraph::BaseNode* linked = input.GetNumLinks() > 0 ? input.GetNode(0) : nullptr;
    return linked ? linked->m_worldMatrix : fallback;
}

} // namespace

DisplacementDeformerNode::DisplacementDeformerNode()
{
    UseClassEffect(g_displacementDeformerEffect, kEffectName);
}

DisplacementDeformerNode::~DisplacementDeformerNode() = default;

int32_t DisplacementDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_gridNode);
    out.PushBack(&m_videoProcessingNode);
    return 3 + BaseObjectDeformerNode::GetNodeInputs(out);
}

int32_t DisplacementDeformerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = BaseObjectDeformerNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_displacementAmount, &m_noiseAmount, &m_fractalNoiseAmount, &m_fractalNoiseScale,
                                    &m_fractalNoiseThreshold, &m_gridAmount, &m_textureAmount, &m_maxDisplacement})
        out.PushBack(e);
    return base + 8;
}

void DisplacementDeformerNode::SetImageTexture(D3D11::Texture* texture)
{
    m_imageTexture = Core::Ref<D3D11::Texture>::Share(texture);
}

void DisplacementDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    effect->SetFloat("DISPLACEMENTAMOUNT", m_displacementAmount.GetValue());
    effect->SetFloat("NOISEAMOUNT", m_noiseAmount.GetValue());
    effect->SetFloat("FRACTALNOISEAMOUNT", m_fractalNoiseAmount.GetValue());
    effect->SetFloat("FRACTALNOISESCALE", m_fractalNoiseScale.GetValue());
    effect->SetFloat("FRACTALNOISETHRESHOLD", m_fractalNoiseThreshold.GetValue());
    effect->SetFloat("MAXDISPLACEMENT", m_maxDisplacement.GetValue());
    DisplacementSetMatrix(effect, "DISPLACEMENTDIRECTIONTRANSFORM", Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
    DisplacementSetMatrix(effect, "GRIDTRANSFORM", FirstLinkWorld(m_gridNode, m_worldMatrix));
    effect->SetFloat("GRIDWEIGHT", m_gridAmount.GetValue());
    effect->SetFloat("GRIDSOFTNESS", kGridSoftness);
    effect->SetFloat("TEXTUREAMOUNT", m_textureAmount.GetValue());
    effect->SetTexture("DISPLACEMENTTEXTURE", FindInputTexture(context, m_videoProcessingNode));
    DisplacementSetMatrix(effect, "TEXTURETRANSFORM", FirstLinkWorld(m_imageNode, m_worldMatrix));
    // The shared lookups, taken at the first pass.
    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(effect);
}

void DisplacementDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void DisplacementDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                  D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void DisplacementDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

void DisplacementDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    Run2DOperation(context, texture);
}

void DisplacementDeformerNode::Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume)
{
    Run3DOperation(context, volume);
}

} // namespace Tessarine::Fwd
