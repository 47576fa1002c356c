/*
 * Turns a gradient node into shader text and keeps that text's variables supplied.
 * EmitNodeDeclarations has to run first, since it fills in the variable names that EmitNodeCode
 * writes into its call and that SetShaderParameters later uses to set the current values. After a
 * new generation the names may differ, so values are set under the stored names and not under
 * fixed ones.
 */
#include "fwd/shading/GradientShadingNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_gradientShadingNodeListed =
        Scenegraph::ListParameterTable("GradientShadingNode", kGradientShadingNodeParameters);

} // namespace

GradientShadingNode::GradientShadingNode() { Scenegraph::NameParameters(*this, kGradientShadingNodeParameters); }

void GradientShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_minName, m_minPosition.GetValue());
    SetFloatVariable(effect, m_maxName, m_maxPosition.GetValue());
    SetFloatVariable(effect, m_powerName, m_power.GetValue());
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

void GradientShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    DeclareVariable(text, counter, "GradientTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "GradientMinPos", "float", m_minName);
    DeclareVariable(text, counter, "GradientMaxPos", "float", m_maxName);
    DeclareVariable(text, counter, "GradientPower", "float", m_powerName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

void GradientShadingNode::EmitNodeCode(std::string& text, int32_t /*stage*/)
{
    // An axis other than 1 or 2 falls back to x, so a stray number still gives a valid component;
    // with 2 the coordinate's text ends in ".z".
    const char* axis = m_axis == 1 ? "y" : m_axis == 2 ? "z" : "x";
    text += ComposeStatement("EvaluateGradientFunc(" + TransformedCoordinate(m_mappingType, m_transformName) + "." +
                                 axis + ", " + m_minName + ", " + m_maxName + ", " + m_powerName + ")",
                             m_amountName);
}

} // namespace Tessarine::Fwd
