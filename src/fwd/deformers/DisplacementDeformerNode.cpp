/*
 * Feeds the displacement effect and sends meshes, particles, 2D textures and volumes through the
 * base class's run operations. The Deform methods add no work of their own; what sets this
 * deformer apart is in BindParameters, which writes the envelopes, the placement matrices, the
 * displacement texture and the noise lookups. The instances share one effect pointer, while the
 * noise textures belong to the instance.
 */
#include "fwd/deformers/DisplacementDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Kept for its initialiser: the table is listed during static initialisation, before any node is
// constructed by later code, and the bool itself is not read.
[[maybe_unused]] const bool g_displacementDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("DisplacementDeformerNode", kDisplacementDeformerParameters);

BaseShader* g_displacementDeformerEffect = nullptr;

void DisplacementSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& matrix)
{
    // A semantic the effect does not declare is skipped.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(matrix);
}

// The world matrix of the input's first link, else the fallback.
Core::Matrix44 FirstLinkWorld(const Scenegraph::NodeInput& input, const Core::Matrix44& fallback)
{
    // The link count is tested before GetNode(0), and a null node also leads to the fallback.
    const Scenegraph::BaseNode* linked = input.GetNumLinks() > 0 ? input.GetNode(0) : nullptr;
    return linked ? linked->m_worldMatrix : fallback;
}

} // namespace

DisplacementDeformerNode::DisplacementDeformerNode()
{
    Scenegraph::NameParameters(*this, kDisplacementDeformerParameters);
    UseClassEffect(g_displacementDeformerEffect, kEffectName);
}

// Defined here because unique_ptr needs the complete NoiseTextures type to delete it, and the
// header just forward-declares it.
DisplacementDeformerNode::~DisplacementDeformerNode() = default;

int32_t DisplacementDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_gridNode);
    out.PushBack(&m_videoProcessingNode);
    // The 3 stands for the inputs pushed above and must change with them: a base result of 2 gives
    // 5.
    return 3 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void DisplacementDeformerNode::SetImageTexture(D3D11::Texture* texture)
{
    m_imageTexture = Core::Ref<D3D11::Texture>::Share(texture);
}

void DisplacementDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    FeedParameters(effect, *this, kDisplacementDeformerParameters);
    // The inverse world matrix takes world space into the deformer's own space, so the direction
    // follows the node when it is moved or turned.
    DisplacementSetMatrix(effect, "DISPLACEMENTDIRECTIONTRANSFORM", Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
    // With no grid node linked, the pattern is placed by the deformer's own world matrix.
    DisplacementSetMatrix(effect, "GRIDTRANSFORM", FirstLinkWorld(m_gridNode, m_worldMatrix));
    effect->SetFloat("GRIDSOFTNESS", kGridSoftness);
    effect->SetTexture("DISPLACEMENTTEXTURE", FindInputTexture(context, m_videoProcessingNode));
    // The image node gives just the placement here; the texture itself comes from the video
    // processing input bound above.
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
