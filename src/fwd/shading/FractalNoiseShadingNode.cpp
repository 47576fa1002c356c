/*
 * Writes the shader text of a fractal noise layer and supplies the values of its variables. The
 * stored variable names tie the steps together: the declarations and the emitted call use them in
 * the text, and SetShaderParameters sets values through them. The noise type and octave count are
 * written into the text itself, so a change to either shows only once the text is generated again,
 * while the other settings can change from frame to frame.
 */
#include "fwd/shading/FractalNoiseShadingNode.h"

#include <algorithm>
#include <string>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_fractalNoiseShadingNodeListed =
        Scenegraph::ListParameterTable("FractalNoiseShadingNode", kFractalNoiseShadingNodeParameters);

} // namespace

FractalNoiseShadingNode::FractalNoiseShadingNode()
{
    Scenegraph::NameParameters(*this, kFractalNoiseShadingNodeParameters);
}

void FractalNoiseShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_thresholdName, m_threshold.GetValue());
    // Floors keep the power and the frequency positive (NaN included).
    const float power = m_rampPower.GetValue(), scale = m_noiseScale.GetValue();
    // A comparison with NaN is false, so NaN takes the floor; std::max(power, 0.0001f) would let
    // it through.
    SetFloatVariable(effect, m_powerName, power > 0.0001f ? power : 0.0001f);
    SetFloatVariable(effect, m_scaleName, scale > 0.000001f ? scale : 0.000001f);
    SetFloatVariable(effect, m_offsetName, m_offsetScale.GetValue());
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

void FractalNoiseShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    // The types declared here must agree with the setters in SetShaderParameters: a matrix for the
    // transform, a single float for the rest.
    DeclareVariable(text, counter, "FractalNoiseTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "FractalNoiseThreshold", "float", m_thresholdName);
    DeclareVariable(text, counter, "FractalNoisePowerRamp", "float", m_powerName);
    DeclareVariable(text, counter, "FractalNoiseScale", "float", m_scaleName);
    DeclareVariable(text, counter, "FractalNoiseOffsetScale", "float", m_offsetName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

uint32_t FractalNoiseShadingNode::GetOctavesInText() const
{
    // The cast comes before the clamp, so a negative count would turn into a huge one and end at
    // 16, while 0 gives 1.
    return std::clamp(static_cast<uint32_t>(m_octaves), 1u, 16u);
}

FractalNoiseShadingNode::MappingNoise FractalNoiseShadingNode::GetMappingNoise() const
{
    MappingNoise noise;
    noise.octaves = int32_t(GetOctavesInText());
    const float scale = m_noiseScale.GetValue();
    // The same floor as in SetShaderParameters, and the octaves above use the same clamp as the
    // text, so this description matches what the shader draws. Keep them in step.
    noise.scale = scale > 0.000001f ? scale : 0.000001f;
    // Filled in for every noise type, although the emitted call passes the offset scale only for
    // types 2 and 3.
    noise.animation = m_offsetScale.GetValue();
    noise.threshold = m_threshold.GetValue();
    return noise;
}

void FractalNoiseShadingNode::EmitNodeCode(std::string& text, int32_t /*stage*/)
{
    // An unknown type draws Brownian motion, the first of the list.
    static const char* const kFunctions[] = {"EvaluateFractalNoiseFbm", "EvaluateFractalNoiseTurbulence",
                                             "EvaluateFractalNoiseRidgedMf", "EvaluateFractalNoiseMarble"};
    const int32_t type = m_noiseType >= 0 && m_noiseType <= 3 ? m_noiseType : 0;
    std::string value = std::string(kFunctions[type]) + "(" + TransformedCoordinate(m_mappingType, m_transformName) +
                        ", " + m_thresholdName + ", " + m_powerName + ", " + m_scaleName + ", ";
    // The ridged and marble functions take the offset scale between the scale and the octaves; the
    // other two have no such argument. A type 0 call with 4 octaves therefore reads coordinate,
    // threshold, power, scale, 4.
    if (type >= 2) value += m_offsetName + ", ";
    // The octave count goes in as a literal number, not as a variable.
    value += std::to_string(GetOctavesInText()) + ")";
    text += ComposeStatement(value, m_amountName);
}

} // namespace Tessarine::Fwd
