#include "fwd/shading/GridShadingNode.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_gridShadingNodeListed =
        Scenegraph::ListParameterTable("GridShadingNode", kGridShadingNodeParameters);

} // namespace

namespace {
constexpr const char* kSource = "GridShadingNode.cpp";
}

GridShadingNode::GridShadingNode() { Scenegraph::NameParameters(*this, kGridShadingNodeParameters); }

void GridShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_widthName, m_lineWidth.GetValue());
    SetFloatVariable(effect, m_contrastName, m_contrast.GetValue());
    SetFloatVariable(effect, m_hardnessName, m_hardness.GetValue());
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

void GridShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    DeclareVariable(text, counter, "GridTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "GridWidth", "float", m_widthName);
    DeclareVariable(text, counter, "GridContrast", "float", m_contrastName);
    DeclareVariable(text, counter, "GridHardness", "float", m_hardnessName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

void GridShadingNode::EmitNodeCode(std::string& text, int32_t stage)
{
    // The lines' edges take screen-space rates, which only pixel code has:
    // elsewhere the statement would keep the whole material from compiling.
    if (stage != kPixelStage) {
        TESS_LOG(1, kSource, "") << "Grid shading node at shader stage " << stage
                                 << ": a grid draws at the pixel stage only; its statement is left out.";
        return;
    }
    // A texture coordinate has two axes, so a third lattice axis is dropped.
    const char* function = "EvaluateGrid3";
    if (m_mappingType == kTextureCoordinate)
        function = m_dimension == 1 ? "EvaluateGrid1" : "EvaluateGrid2";
    else if (m_dimension == 0 || m_dimension == 1)
        function = "EvaluateGrid1";
    else if (m_dimension == 2)
        function = "EvaluateGrid2";
    text += ComposeStatement(std::string(function) + "(" + TransformedCoordinate(m_mappingType, m_transformName) +
                                 ", " + m_widthName + ", " + m_contrastName + ", " + m_hardnessName + ")",
                             m_amountName);
}

} // namespace Tessarine::Fwd
