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
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_edgeLengthThreshold),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_updateTessellationTime),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_subdivisionAmount),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_alphaThreshold).Default("-1"),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_lineAlpha).Default("0.05"),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_constantColourBlend),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_depthDisplaceAmount),
            Row::Of(kVoronoi2DAttributes, Fwd::kVoronoi2DNodeParameters, &N::m_opticalFlowAmount),
            Row{kVoronoi2DAttributes, "Particles To Skip", "0"}.Keeps(&T::m_particlesToSkip),
            Row{kVoronoi2DAttributes, "Colour Source", "0"}.Copies(&N::m_colourSource).NumberedChoices(kColourSources),
            Row{kVoronoi2DAttributes, "Cull Triangles By Alpha", "0"}
                    .Copies(&N::m_cullAlphaTriangles)
                    .NumberedChoices(kNoYesChoices),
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
