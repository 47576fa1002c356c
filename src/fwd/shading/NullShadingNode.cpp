/*
 * Writes a shader expression for the node's transformed coordinate, with a swizzle or a remap
 * chosen by the mask, and sets its matrix and blend amount on the effect. The mask is baked into
 * the generated text, so a new mask shows only after the code is generated again.
 */
#include "fwd/shading/NullShadingNode.h"

namespace Tessarine::Fwd {

namespace {

// The suffix after the transformed coordinate for each mask below the
// normalised one; unknown masks repeat x.
const char* const kSuffixes[] = {"xyzw", "xxxx", "yyyy", "zzzz", "wwww",
                                 "xyzw * float4(0.5f,0.5f,0.5f,0) + float4(0.5f,0.5f,0.5f,1.0f)"};

} // namespace

void NullShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

std::string NullShadingNode::ValueExpression() const
{
    const std::string coordinate = TransformedCoordinate(m_mappingType, m_transformName);
    // Halving and adding 0.5 moves a unit vector's components from -1..1 into 0..1: -1 becomes 0,
    // 0 becomes 0.5 and 1 stays 1.
    if (m_swizzleMask == kNormalisedBiased) return "float4(normalize(" + coordinate + ".xyz) * 0.5f + 0.5f, 1.0f)";
    // The mask doubles as the index into kSuffixes, so it is checked first: a mask of 9 would read
    // past the six entries and takes "xxxx" instead.
    const bool known = m_swizzleMask >= kXYZW && m_swizzleMask <= kBiased;
    return coordinate + "." + kSuffixes[known ? m_swizzleMask : kXXXX];
}

void NullShadingNode::EmitNodeCode(std::string& text, int32_t)
{
    text += ComposeStatement(ValueExpression(), m_amountName);
}

void NullShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    DeclareVariable(text, counter, "NullTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

} // namespace Tessarine::Fwd
