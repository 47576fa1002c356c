#include "fwdfx/deformers/FwdPointDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPointAttributes = "Attributes";

constexpr PropertyChoice kDisplacementModes[] = {{0, "Displace"}, {1, "Attract"}, {2, "Repel"}};
constexpr PropertyChoice kColourModes[] = {{0, "Point Colour"}, {1, "Distance"}};

using PointDeformRow = FXBase::PropertyRow<Fwd::PointDeformerNode, FwdPointDeformerNode>;

} // namespace

FwdPointDeformerNode::FwdPointDeformerNode() : FwdBaseObjectDeformerNode("Point Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::PointDeformerNode;
    using T = FwdPointDeformerNode;
    static const PointDeformRow kRows[] = {
            PointDeformRow::Of(kPointAttributes, Fwd::kPointDeformerParameters, &N::m_displacementAmount)
                    .Default("0.05"),
            PointDeformRow{kPointAttributes, "Point Displacement Mode", "0"}
                    .Copies(&N::m_displacementMode)
                    .NumberedChoices(kDisplacementModes),
            PointDeformRow{kPointAttributes, "Point Colour Mode", "0"}
                    .Copies(&N::m_colourMode)
                    .NumberedChoices(kColourModes),
            PointDeformRow::Of(kPointAttributes, Fwd::kPointDeformerParameters, &N::m_pointFalloffDistance)
                    .Default("0.5"),
            PointDeformRow::Of(kPointAttributes, Fwd::kPointDeformerParameters, &N::m_pointFalloffPower).Default("2"),
            PointDeformRow::Of(kPointAttributes, Fwd::kPointDeformerParameters, &N::m_normalDirectionWeight),
            PointDeformRow::Of(kPointAttributes, Fwd::kPointDeformerParameters, &N::m_colourBlendAmount),
            PointDeformRow{kPointAttributes, "Colour", "1,1,1,1"}
                    .Keeps(&T::m_colour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            PointDeformRow{kPointAttributes, "Find Shader", "0"}.Keeps(&T::m_findShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

FwdPointDeformerNode::~FwdPointDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdPointDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::PointDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::PointDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // Null returns the grid to its class effect.
    node.GetGrid().SetEffect(ShaderResource::GetShaderOf(m_findShader));
    std::copy(m_colour, m_colour + 4, node.m_pointColour);
}

} // namespace Tessarine::FwdFX
