/*
 * Colours particles from one of their attributes, with an optional colour ramp, through a compute
 * effect shared by the nodes of this type. In the shading pass Apply obtains the effect, writes
 * the node's settings, facing direction and ramp into it, and dispatches over the buffer set.
 * Because the effect is shared, its parameters hold whatever the last node wrote, so Apply sets
 * them again before each dispatch.
 */
#include "fwd/particles/ParticleGPUAttributeShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUAttributeShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUAttributeShadingNode", kParticleGPUAttributeShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_attributeShadingEffect = nullptr;

} // namespace

ParticleGPUAttributeShadingNode::ParticleGPUAttributeShadingNode()
{
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    // The same table feeds the effect in Apply, so declaration and upload stay in step.
    Scenegraph::DeclareParameters(*this, kParticleGPUAttributeShadingNodeParameters);
}

ParticleGPUAttributeShadingNode::~ParticleGPUAttributeShadingNode()
{
    // Concerns only the shared effect; a replacement in m_overrideShader is not released here.
    ReleaseShadingEffect(m_shader, g_attributeShadingEffect);
}

int32_t ParticleGPUAttributeShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUAttributeShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_attributeShadingEffect, kEffectName);
}

// For a velocity channel this is that axis: channel 1 gives (0, 1, 0), which relies on the X, Y
// and Z channels being numbered 0, 1 and 2. Otherwise it is the third row of the world matrix,
// normalised so that the node's scale drops out.
void ParticleGPUAttributeShadingNode::FacingDirection(float out[3]) const
{
    if (m_inputChannel >= kVelocityX && m_inputChannel <= kVelocityZ) {
        for (int c = 0; c < 3; ++c) out[c] = c == m_inputChannel ? 1.0f : 0.0f;
        return;
    }
    for (int c = 0; c < 3; ++c) out[c] = m_worldMatrix.m[2][c];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    // A zero row stays zero instead of being divided by its length.
    if (length > 0.0f)
        for (int c = 0; c < 3; ++c) out[c] /= length;
}

void ParticleGPUAttributeShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // The inverse takes world-space positions into the node's own space.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NODETRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    // Keeps at least one octave: 0 or a negative setting becomes 1.
    effect->SetInt("NUMOCTAVES", m_numOctaves > 0 ? m_numOctaves : 1);
    effect->SetInt("INPUTCHANNEL", m_inputChannel);
    effect->SetInt("USEABSVALUE", m_useAbsValue);
    FeedParameters(effect, *this, kParticleGPUAttributeShadingNodeParameters);
    // The radius goes out under the distance node's name, which this effect does not declare.
    effect->SetFloat("DISTANCESCALE", m_radius.GetValue());
    effect->SetFloat("RADIUS", m_radius.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TARGETCOLOUR")) p->SetFloat4(m_targetColour);
    // SetFloat4 reads four values while FacingDirection fills three, so the last stays 0.
    float facing[4] = {0, 0, 0, 0};
    FacingDirection(facing);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FACINGDIRECTION")) p->SetFloat4(facing);
    D3D11::Texture* ramp = nullptr;
    Scenegraph::BaseNode* linked = m_colourRamp.GetNumLinks() > 0 ? m_colourRamp.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(ColourRampNode::kTypeId)) {
        auto* rampNode = static_cast<ColourRampNode*>(linked);
        // Comes before the texture is fetched, so that the ramp bound below reflects the update.
        static_cast<ColourRampTexture*>(rampNode)->Update();
        ramp = rampNode->GetRampTexture();
    }
    // Set even when null, so that a ramp from another node does not stay in the shared effect.
    effect->SetTexture("COLOURRAMPTEXTURE", ramp);
    effect->SetInt("USECOLOURRAMP", ramp ? 1 : 0);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
