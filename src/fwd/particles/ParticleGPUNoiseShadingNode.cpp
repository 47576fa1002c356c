/*
 * Feeds the noise shading effect and dispatches it over a particle buffer set in the shading pass.
 * Apply gets the effect from GetEffect, writes the frame matrix, modes, envelope values and noise
 * textures to it, and then calls DispatchShading, so those writes have to come first. The class
 * effect is shared through one file-level pointer and given back in the destructor; an override
 * shader is used without taking a reference.
 */
#include "fwd/particles/ParticleGPUNoiseShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUNoiseShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUNoiseShadingNode", kParticleGPUNoiseShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_noiseShadingEffect = nullptr;

} // namespace

ParticleGPUNoiseShadingNode::ParticleGPUNoiseShadingNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUNoiseShadingNodeParameters);
}

ParticleGPUNoiseShadingNode::~ParticleGPUNoiseShadingNode()
{
    // m_shader is still null if GetEffect never got past the override. Unbinding comes first
    // because the pointer must not be used once its reference is released.
    if (m_shader) NoiseTextures::Unbind(m_shader);
    ReleaseShadingEffect(m_shader, g_noiseShadingEffect);
}

int32_t ParticleGPUNoiseShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_positionNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUNoiseShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_noiseShadingEffect, kEffectName);
}

void ParticleGPUNoiseShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // The inverse takes world positions into the reference frame: with the frame moved to x = 10,
    // a world x of 12 becomes 2.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POSITIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, ReferenceFrame(m_positionNode)));
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    // At least one octave goes out: 0 or -3 becomes 1, 4 stays 4.
    effect->SetInt("NUMOCTAVES", std::max(m_numOctaves, 1));
    effect->SetInt("INPUTCHANNEL", m_inputChannel);
    FeedParameters(effect, *this, kParticleGPUNoiseShadingNodeParameters);
    // The radius goes out under the distance node's name, which this effect does not declare.
    effect->SetFloat("DISTANCESCALE", m_radius.GetValue());
    effect->SetFloat("RADIUS", m_radius.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NOISECOLOUR")) p->SetFloat4(m_noiseColour);
    m_noiseTextures.Bind(effect);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
