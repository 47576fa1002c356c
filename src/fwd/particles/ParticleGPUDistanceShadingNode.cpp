/*
 * Shades particles by their distance within a reference frame, using one compute dispatch. Apply
 * hands the effect the inverse of that frame, the modes and the colour, then leaves the shared
 * bindings and the dispatch to DispatchShading. The effect is shared between nodes, so these
 * values are set on each call.
 */
#include "fwd/particles/ParticleGPUDistanceShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUDistanceShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUDistanceShadingNode", kParticleGPUDistanceShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_distanceShadingEffect = nullptr;

} // namespace

ParticleGPUDistanceShadingNode::ParticleGPUDistanceShadingNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUDistanceShadingNodeParameters);
}

ParticleGPUDistanceShadingNode::~ParticleGPUDistanceShadingNode()
{
    ReleaseShadingEffect(m_shader, g_distanceShadingEffect);
}

int32_t ParticleGPUDistanceShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_positionNode);
    // The 1 stands for the position input pushed above; the base adds its own inputs and their
    // count.
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

// An override is returned as it is and takes no reference on the shared effect.
BaseShader* ParticleGPUDistanceShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_distanceShadingEffect, kEffectName);
}

// Variables must be set before DispatchShading, which runs the effect with whatever it holds at
// that moment.
void ParticleGPUDistanceShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // The inverse carries positions into the frame's own space: for a frame moved to x = 5, a
    // point at x = 8 becomes x = 3.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POSITIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, ReferenceFrame(m_positionNode)));
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    effect->SetInt("DISTANCEMODE", m_distanceMode);
    effect->SetInt("INVERTDISTANCE", m_invertDistance);
    FeedParameters(effect, *this, kParticleGPUDistanceShadingNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISTANCECOLOUR")) p->SetFloat4(m_distanceColour);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
