#include "fwd/shading/NoiseShadingNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_noiseShadingNodeListed =
        Scenegraph::ListParameterTable("NoiseShadingNode", kNoiseShadingNodeParameters);

} // namespace

NoiseShadingNode::NoiseShadingNode() { Scenegraph::NameParameters(*this, kNoiseShadingNodeParameters); }

void NoiseShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_amountValueName, m_amount.GetValue());
    SetFloatVariable(effect, m_intensityName, m_intensity.GetValue());
    // Hundreds of cells per unit; the shader divides by the scale. A NaN
    // scale is not greater than the floor either.
    const float scale = m_noiseScale.GetValue() * 100.0f;
    SetFloatVariable(effect, m_scaleName, scale > 0.000001f ? scale : 0.000001f);
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

void NoiseShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    DeclareVariable(text, counter, "NoiseTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "NoiseAmount", "float", m_amountValueName);
    DeclareVariable(text, counter, "NoiseIntensity", "float", m_intensityName);
    DeclareVariable(text, counter, "NoiseScale", "float", m_scaleName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

void NoiseShadingNode::EmitNodeCode(std::string& text, int32_t /*stage*/)
{
    text += ComposeStatement("EvaluateNoiseFunc(" + TransformedCoordinate(m_mappingType, m_transformName) + ", " +
                                 m_amountValueName + ", " + m_intensityName + ", " + m_scaleName + ")",
                             m_amountName);
}

} // namespace Tessarine::Fwd
