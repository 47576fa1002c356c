#include "fwdfx/deformers/FwdPointDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
constexpr const char* kAttributes = "Attributes";

const std::vector<PropertyAnswer>& PointAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Point Displacement Mode", Request::WIDGET_DROPDOWN, {{0, "Displace"}, {1, "Attract"}, {2, "Repel"}}, {}},
        {"Point Colour Mode", Request::WIDGET_DROPDOWN, {{0, "Point Colour"}, {1, "Distance"}}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Find Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

using DeformRow = FXBase::PropertyRow<Fwd::PointDeformerNode>;

} // namespace

FwdPointDeformerNode::FwdPointDeformerNode() : FwdBaseObjectDeformerNode("Point Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::PointDeformerNode;
    static const DeformRow kRows[] = {
            DeformRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            DeformRow{kAttributes, "Point Displacement Mode", "0"}.Copies(&N::m_displacementMode),
            DeformRow{kAttributes, "Point Colour Mode", "0"}.Copies(&N::m_colourMode),
            DeformRow{kAttributes, "Point Falloff Distance", "0.5"}.Drives(&N::m_pointFalloffDistance),
            DeformRow{kAttributes, "Point Falloff Power", "2"}.Drives(&N::m_pointFalloffPower),
            DeformRow{kAttributes, "Point Normal Direction Weight", "0"}.Drives(&N::m_normalDirectionWeight),
            DeformRow{kAttributes, "Colour Blend Amount", "1"}.Drives(&N::m_colourBlendAmount),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddResourceProperty(kAttributes, "Find Shader", "0", &m_findShader);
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

bool FwdPointDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PointAnswers()) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
