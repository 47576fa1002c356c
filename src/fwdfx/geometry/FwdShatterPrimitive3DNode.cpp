#include "fwdfx/geometry/FwdShatterPrimitive3DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kShatterAttributes = "Attributes";
const char* const kShatterRendering = "Rendering";
using ShatterRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& ShatterAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shape Type", ShatterRequest::WIDGET_DROPDOWN, {{0, "Sphere"}, {1, "Box"}, {4, "Lightwave Object"}}, {}},
        {"Grouping Method", ShatterRequest::WIDGET_DROPDOWN, {{0, "Cuts"}, {1, "Points"}}, {}},
    };
    return answers;
}

bool IsShatterGroup(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && (group->GetName() == kShatterAttributes || group->GetName() == kShatterRendering);
}

} // namespace

FwdShatterPrimitive3DNode::FwdShatterPrimitive3DNode() : FwdBaseNode("Shatter 3D")
{
    BindSceneNode(&m_node);
    AddIntProperty(kShatterAttributes, "Shape Type", "0", &m_shapeType);
    AddIntProperty(kShatterAttributes, "Num Cuts", "30", &m_numCuts);
    AddIntProperty(kShatterAttributes, "Num Pieces", "100", &m_numPieces);
    AddIntProperty(kShatterAttributes, "Grouping Method", "0", &m_groupingMethod);
    AddIntProperty(kShatterAttributes, "Seed", "0", &m_seed);
    AddFloatProperty(kShatterRendering, "Visible", "1", &m_visible);
    AddFloatProperty(kShatterRendering, "Thickness", "0.04", &m_thickness);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shatter 3D");
}

FwdShatterPrimitive3DNode::~FwdShatterPrimitive3DNode()
{
    BindSceneNode(nullptr);
}

void FwdShatterPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::ShatterPrimitive3DNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kShatterRendering, "Visible", 0, &node->m_visible);
    // A document value of 2 or 3 goes through unchanged (it builds nothing).
    node->m_shapeType = m_shapeType;
    node->SetNumCuts(m_numCuts);
    node->SetNumPieces(m_numPieces);
    node->SetGroupingMethod(m_groupingMethod);
    node->SetSeed(m_seed);
    node->SetThickness(m_thickness);
    ShapeMaterialTarget<Fwd::ShatterPrimitive3DNode> material(*node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdShatterPrimitive3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (IsShatterGroup(request.m_property) && AnswerFromTable(request, ShatterAnswers())) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdShatterPrimitive3DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
