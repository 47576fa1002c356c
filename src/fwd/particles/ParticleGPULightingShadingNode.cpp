/*
 * Feeds a particle shading effect with the node's settings and the render manager's light record,
 * then dispatches it. Apply does this in the shading pass, with the effect chosen by GetEffect:
 * the override if there is one, otherwise the effect shared through g_lightingShadingEffect, whose
 * reference the destructor releases.
 */
#include "fwd/particles/ParticleGPULightingShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPULightingShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPULightingShadingNode", kParticleGPULightingShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_lightingShadingEffect = nullptr;
constexpr float kLightingDegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

ParticleGPULightingShadingNode::ParticleGPULightingShadingNode()
{
    // Restricts the links of this input to light nodes.
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kPrime);
    Scenegraph::DeclareParameters(*this, kParticleGPULightingShadingNodeParameters);
}

ParticleGPULightingShadingNode::~ParticleGPULightingShadingNode()
{
    ReleaseShadingEffect(m_shader, g_lightingShadingEffect);
}

int32_t ParticleGPULightingShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    // Counts the one input pushed here plus those of the base class.
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

BaseShader* ParticleGPULightingShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_lightingShadingEffect, kEffectName);
}

void ParticleGPULightingShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    const RenderManager* manager = context->GetRenderManager();
    if (!effect || !manager) return;
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    FeedParameters(effect, *this, kParticleGPULightingShadingNodeParameters);
    // This envelope's table row names no shader variable, so FeedParameters does not cover it. It
    // is set here because it also needs converting: 90 degrees becomes about 1.571 radians.
    effect->SetFloat("FACINGANGLERANGE", m_facingAngleRange.GetValue() * kLightingDegreesToRadians);
    // The record is copied byte for byte, so the C++ struct and the shader's buffer must keep the
    // same layout; a field added on one side shifts what the other reads. An effect without this
    // variable is still dispatched.
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ForwardRenderLightBuffer"))
        p->SetRawValue(&manager->GetLightBuffer(), sizeof(manager->GetLightBuffer()));
    // The spot shadow array is a standard semantic, bound at the dispatch.
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
