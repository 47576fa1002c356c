#include "fwd/particles/ParticleGPUNoiseShadingNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_noiseShadingEffect = nullptr;

} // namespace

ParticleGPUNoiseShadingNode::ParticleGPUNoiseShadingNode()
{
    for (Scenegraph::Envelope* e : {&m_blendAmount, &m_radius, &m_innerRadius, &m_falloffPower, &m_noiseScale,
                                    &m_lacunarity, &m_gain, &m_animationRate, &m_intensityScale})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUNoiseShadingNode::~ParticleGPUNoiseShadingNode()
{
    if (m_shader) NoiseTextures::Unbind(m_shader);
    ReleaseShadingEffect(m_shader, g_noiseShadingEffect);
}

int32_t ParticleGPUNoiseShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_positionNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

int32_t ParticleGPUNoiseShadingNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_blendAmount, &m_radius, &m_innerRadius, &m_falloffPower, &m_noiseScale,
                                    &m_lacunarity, &m_gain, &m_animationRate, &m_intensityScale})
        out.PushBack(e);
    return base + 9;
}

BaseShader* ParticleGPUNoiseShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_noiseShadingEffect, "ParticleNoiseShadingShader.fx");
}

void ParticleGPUNoiseShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POSITIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, ReferenceFrame(m_positionNode)));
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    effect->SetInt("NUMOCTAVES", std::max(m_numOctaves, 1));
    effect->SetInt("INPUTCHANNEL", m_inputChannel);
    effect->SetFloat("INTENSITYSCALE", m_intensityScale.GetValue());
    effect->SetFloat("COLOURBLENDAMOUNT", m_blendAmount.GetValue());
    effect->SetFloat("DISTANCESCALE", m_radius.GetValue());
    effect->SetFloat("INNERRADIUS", m_innerRadius.GetValue());
    effect->SetFloat("RADIUS", m_radius.GetValue());
    effect->SetFloat("FALLOFFPOWER", m_falloffPower.GetValue());
    effect->SetFloat("NOISESCALE", m_noiseScale.GetValue());
    effect->SetFloat("LACUNARITY", m_lacunarity.GetValue());
    effect->SetFloat("GAIN", m_gain.GetValue());
    effect->SetFloat("ANIMATIONRATE", m_animationRate.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NOISECOLOUR")) p->SetFloat4(m_noiseColour);
    m_noiseTextures.Bind(effect);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
