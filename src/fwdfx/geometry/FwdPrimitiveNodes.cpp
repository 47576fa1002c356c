#include "fwdfx/geometry/FwdPrimitiveNodes.h"

#include "fwd/video/VideoProcessingBaseNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kRendering = "Rendering";
using Request = FXBase::PropertyRequest;

// Which shape types show a property on the page; absent: every type.
struct Shown {
    const char* m_name;
    std::vector<int32_t> m_types;
};
const Shown kShown[] = {
    {"Radius", {0, 3, 7, 8}}, {"Inner Radius", {8}}, {"Size X", {1, 2}},          {"Size Y", {1, 2, 3}},
    {"Size Z", {1}},          {"Line Array Radial", {5}},
};

const char* const kNotAnimatable[] = {"Radius",         "Inner Radius",   "Size X", "Size Y", "Size Z",
                                      "Subdivisions X", "Subdivisions Y", "Axis",   "Line Thickness"};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shape Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Sphere"}, {1, "Box"}, {2, "Plane"}, {3, "Cylinder"}, {4, "Line"}, {5, "Line Array"},
          {6, "Curved Plane"}, {7, "Circle"}, {8, "Ring"}},
         {}},
        {"Axis", Request::WIDGET_DROPDOWN, {{0, "X"}, {1, "Y"}, {2, "Z"}}, {}},
        {"Line Array Radial", Request::WIDGET_CHECKBOX, {}, {}},
        {"Solid", Request::WIDGET_CHECKBOX, {}, {}},
        {"Tessellation Enabled", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& Answers2D()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shape Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Circle"}, {2, "Box"}, {5, "Line"}, {1, "Ring"}, {4, "Box With Hole"}, {3, "Rounded Box"},
          {6, "Chevron"}},
         {}},
        {"Solid", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

bool IsOwnGroup(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && (group->GetName() == kAttributes || group->GetName() == kRendering);
}

} // namespace

FwdPrimitive3DNode::FwdPrimitive3DNode() : FwdBaseNode("Shape 3D")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Shape Type", "0", &m_shapeType);
    AddFloatProperty(kAttributes, "Radius", "1", &m_radius);
    AddFloatProperty(kAttributes, "Inner Radius", "0.5", &m_innerRadius);
    AddFloatProperty(kAttributes, "Size X", "1", &m_size[0]);
    AddFloatProperty(kAttributes, "Size Y", "1", &m_size[1]);
    AddFloatProperty(kAttributes, "Size Z", "1", &m_size[2]);
    AddIntProperty(kAttributes, "Subdivisions X", "20", &m_subdivisions[0]);
    AddIntProperty(kAttributes, "Subdivisions Y", "20", &m_subdivisions[1]);
    AddIntProperty(kAttributes, "Axis", "1", &m_axis);
    AddFloatProperty(kAttributes, "Line Thickness", "0.1", &m_lineThickness);
    AddIntProperty(kAttributes, "Line Array Radial", "0", &m_lineArrayRadial);
    AddFloatProperty(kAttributes, "Normal Smoothing Angle", "89", &m_normalSmoothingAngle);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    AddIntProperty(kRendering, "Solid", "0", &m_solid);
    AddIntProperty(kRendering, "Tessellation Enabled", "0", &m_tessellationEnabled);
    AddFloatProperty(kRendering, "Max Tessellation Factor", "1", &m_maxTessellationFactor);
    AddFloatProperty(kRendering, "Subdivision Near Distance", "0", &m_subdivisionNearDistance);
    AddFloatProperty(kRendering, "Subdivision Distance", "15", &m_subdivisionDistance);
    AddFloatProperty(kRendering, "Reveal", "1", &m_reveal);
    AddFloatProperty(kRendering, "Reveal Back", "0", &m_revealBack);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shape 3D");
}

FwdPrimitive3DNode::~FwdPrimitive3DNode()
{
    BindSceneNode(nullptr);
}

void FwdPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::Primitive3DNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    node->m_primitiveType = m_shapeType;
    node->m_subdivisionsX = m_subdivisions[0];
    node->m_subdivisionsY = m_subdivisions[1];
    node->m_axis = m_axis;
    node->m_lineThickness = m_lineThickness;
    node->m_radius = m_radius;
    node->m_innerRadius = m_innerRadius;
    node->m_sizeX = m_size[0];
    node->m_sizeY = m_size[1];
    node->m_sizeZ = m_size[2];
    node->m_lineArrayRadial = m_lineArrayRadial;
    LineMaterialTarget lines(node->m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    BindEnvelope(kRendering, "Subdivision Distance", 0, &node->m_subdivisionDistance);
    BindEnvelope(kRendering, "Subdivision Near Distance", 0, &node->m_subdivisionNearDistance);
    BindEnvelope(kRendering, "Max Tessellation Factor", 0, &node->m_maxTessellationFactor);
    BindEnvelope(kAttributes, "Normal Smoothing Angle", 0, &node->m_normalSmoothingAngle);
    BindEnvelope(kRendering, "Reveal", 0, &node->m_reveal);
    BindEnvelope(kRendering, "Reveal Back", 0, &node->m_revealBack);
    node->m_tessellationEnabled = m_tessellationEnabled;
    ShapeMaterialTarget<Fwd::Primitive3DNode> material(*node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (property && IsOwnGroup(property)) {
        const std::string& name = property->GetName();
        if (AnswerFromTable(request, Answers())) return true;
        if (request.m_code == Request::REQUEST_ANIMATABLE) {
            for (const char* fixed : kNotAnimatable)
                if (name == fixed) {
                    request.m_animatable = false;
                    return true;
                }
        }
        if (request.m_code == Request::REQUEST_VISIBLE) {
            for (const Shown& shown : kShown)
                if (name == shown.m_name) {
                    const auto* type =
                        dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Shape Type"));
                    const int32_t current = type ? int32_t(type->GetChannelValue(0)) : m_shapeType;
                    request.m_visible = std::find(shown.m_types.begin(), shown.m_types.end(), current) !=
                                        shown.m_types.end();
                    return true;
                }
        }
    }
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdPrimitive3DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

bool FwdPrimitive3DNode::CanConnectFrom(FXBase::Node* other)
{
    if (other) {
        const Scenegraph::BaseNode* sceneNode = FXBase::SceneNodeOf(other->GetSceneNode());
        if (sceneNode && sceneNode->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId)) return false;
    }
    return FwdBaseNode::CanConnectFrom(other);
}

// ---- "Shape 2D"

FwdPrimitive2DNode::FwdPrimitive2DNode() : FwdBaseNode("Shape 2D")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Shape Type", "0", &m_shapeType);
    AddFloatProperty(kAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kAttributes, "Outer Radius", "1", &m_outerRadius);
    AddFloatProperty(kAttributes, "Softness", "0", &m_softness);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    AddIntProperty(kRendering, "Solid", "0", &m_solid);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shape 2D");
}

FwdPrimitive2DNode::~FwdPrimitive2DNode()
{
    BindSceneNode(nullptr);
}

void FwdPrimitive2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::Primitive2DNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    node->m_primitiveType = m_shapeType;
    BindEnvelope(kAttributes, "Inner Radius", 0, &node->m_innerRadius);
    BindEnvelope(kAttributes, "Outer Radius", 0, &node->m_outerRadius);
    BindEnvelope(kAttributes, "Softness", 0, &node->m_softness);
    ShapeMaterialTarget<Fwd::Primitive2DNode> material(*node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (IsOwnGroup(request.m_property) && AnswerFromTable(request, Answers2D())) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdPrimitive2DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
