#include "fwdfx/postfx/FwdVoronoi2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoronoi2DAttributes = "Attributes";
constexpr FXBase::PropertyChoice kColourSources[] = {{0, "Source Points"}, {1, "Video Texture"}};

} // namespace

FwdVoronoi2DNode::FwdVoronoi2DNode() : FwdBaseNode("Voronoi 2D")
{
    SetName("Voronoi 2D");
    BindSceneNode(&m_node);
    using N = Fwd::Voronoi2DNode;
    using T = FwdVoronoi2DNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
        Row{kVoronoi2DAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
        Row{kVoronoi2DAttributes, "Render Shader", "0"}.Keeps(&T::m_renderShader).Accepts(kShaderResourceTypes),
        Row{kVoronoi2DAttributes, "Edge Length Threshold", "1000"}.Drives(&N::m_edgeLengthThreshold),
        Row{kVoronoi2DAttributes, "Update Tessellation Time", "0"}.Drives(&N::m_updateTessellationTime),
        Row{kVoronoi2DAttributes, "Subdivision Amount", "0"}.Drives(&N::m_subdivisionAmount),
        Row{kVoronoi2DAttributes, "Alpha Threshold", "-1"}.Drives(&N::m_alphaThreshold),
        Row{kVoronoi2DAttributes, "Line Alpha", "0.05"}.Drives(&N::m_lineAlpha),
        Row{kVoronoi2DAttributes, "Constant Colour Blend", "0"}.Drives(&N::m_constantColourBlend),
        Row{kVoronoi2DAttributes, "Depth Displace Amount", "0.1"}.Drives(&N::m_depthDisplaceAmount),
        Row{kVoronoi2DAttributes, "Optical Flow Amount", "1"}.Drives(&N::m_opticalFlowAmount),
        Row{kVoronoi2DAttributes, "Particles To Skip", "0"}.Keeps(&T::m_particlesToSkip),
        Row{kVoronoi2DAttributes, "Colour Source", "0"}.Copies(&N::m_colourSource).NumberedChoices(kColourSources),
        Row{kVoronoi2DAttributes, "Cull Triangles By Alpha", "0"}.Copies(&N::m_cullAlphaTriangles).NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdVoronoi2DNode::~FwdVoronoi2DNode()
{
    BindSceneNode(nullptr);
}

void FwdVoronoi2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Voronoi2DNode& node = FXBase::ApplyTargetOf<Fwd::Voronoi2DNode>(target, m_node);
    node.SetGeneratorEffectOverride(ShaderResource::GetShaderOf(m_shader));
    node.SetRenderEffectOverride(ShaderResource::GetShaderOf(m_renderShader));
    node.m_particlesToSkip = std::max(m_particlesToSkip, 0);
}

} // namespace Tessarine::FwdFX
