/*
 * Passes a mesh deformer's settings to its effect and leaves the run itself to the base class.
 * Both mesh entry points end in RunMeshOperation and differ only in the indirect argument.
 * BindParameters fills the effect from the parameter table, the mask input and the noise textures.
 * The effect pointer is shared by the nodes of the class, so each node has to set its own values
 * again.
 */
#include "fwd/deformers/SpikeDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_spikeDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("SpikeDeformerNode", kSpikeDeformerParameters);

BaseShader* g_spikeDeformerEffect = nullptr;

} // namespace

SpikeDeformerNode::SpikeDeformerNode()
{
    Scenegraph::NameParameters(*this, kSpikeDeformerParameters);
    UseClassEffect(g_spikeDeformerEffect, kEffectName);
    SetName("Spike Deformer");
}

SpikeDeformerNode::~SpikeDeformerNode() = default;

int32_t SpikeDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The mask goes in ahead of the base's inputs and is the 1 in the returned count, so swapping
    // the two steps would shift the input indices.
    out.PushBack(&m_maskImage);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void SpikeDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void SpikeDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                           D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void SpikeDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirection);
    // In the table, only the displacement amount and the spikiness name an effect variable. The
    // three counts are sent below as one vector, and the limit after its clamp.
    FeedParameters(effect, *this, kSpikeDeformerParameters);
    const float spikes[3] = {m_numSpikesX.GetValue(), m_numSpikesY.GetValue(), m_numSpikesZ.GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NUMSPIKESXYZ")) p->SetFloat3(spikes);
    // A negative limit would make the clamp's range empty: it limits to 0.
    const float limit = m_maxDisplacement.GetValue();
    effect->SetFloat("MAXDISPLACEMENT", limit > 0.0f ? limit : 0.0f);
    // The inverse leads from world space back to the deformer's own axes.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    m_noiseTextures.Bind(effect);
}

} // namespace Tessarine::Fwd
