/*
 * Connects the 3D and 2D shape nodes to their property rows, material groups and, for 3D, line
 * settings. Most rows feed the run-time node directly; the 3D shape type is kept on the document
 * side and written during the apply step, ahead of the line and material envelopes. Questions
 * about a property try the node's own rows first, then the embedded groups, then the base. For 3D
 * shapes the tables at the top also decide which rows can be animated and which are shown for the
 * current shape type.
 */
#include "fwdfx/geometry/FwdPrimitiveNodes.h"

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

// The rows and the lookup tables below are matched by these texts, so both use the same constants.
// A row spelled differently would miss its rule.
constexpr const char* kPrimitiveAttributes = "Attributes";
constexpr const char* kShapeType = "Shape Type";
constexpr const char* kRadius = "Radius";
constexpr const char* kInnerRadius = "Inner Radius";
constexpr const char* kSizeX = "Size X";
constexpr const char* kSizeY = "Size Y";
constexpr const char* kSizeZ = "Size Z";
constexpr const char* kSubdivisionsX = "Subdivisions X";
constexpr const char* kSubdivisionsY = "Subdivisions Y";
constexpr const char* kAxis = "Axis";
constexpr const char* kPrimitiveLineThickness = "Line Thickness";
constexpr const char* kLineArrayRadial = "Line Array Radial";
constexpr const char* kVisible = "Visible";
constexpr const char* kSolid = "Solid";
using PrimitiveRequest = FXBase::PropertyRequest;
constexpr int32_t kPrimitiveCheckBox = PrimitiveRequest::WIDGET_CHECKBOX;

// Which shape types show a property on the page; absent: every type.
struct Shown {
    const char* m_name;
    std::vector<int32_t> m_types;
};
// The numbers are those of kShapeTypes3D: "Radius" shows for Sphere (0), Cylinder (3), Circle (7)
// and Ring (8). Line (4) and Curved Plane (6) are in no list, so all six properties test as hidden
// for them. A new shape type needs its number added wherever it uses one of these.
const Shown kShown[] = {
        {kRadius, {0, 3, 7, 8}}, {kInnerRadius, {8}}, {kSizeX, {1, 2}},
        {kSizeY, {1, 2, 3}},     {kSizeZ, {1}},       {kLineArrayRadial, {5}},
};

// Rows left out, such as "Normal Smoothing Angle", get their answer from the groups or the base.
const char* const kNotAnimatable[] = {
        kRadius, kInnerRadius, kSizeX, kSizeY, kSizeZ, kSubdivisionsX, kSubdivisionsY, kAxis, kPrimitiveLineThickness};

constexpr FXBase::PropertyChoice kShapeTypes3D[] = {{0, "Sphere"},       {1, "Box"},    {2, "Plane"},
                                                    {3, "Cylinder"},     {4, "Line"},   {5, "Line Array"},
                                                    {6, "Curved Plane"}, {7, "Circle"}, {8, "Ring"}};
constexpr FXBase::PropertyChoice kPrimitiveAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
// The list order is not the number order: "Box" stands second but is stored as 2, and "Ring" is 1.
// The numbers also differ from the 3D ones, where 0 is "Sphere", so kShown does not fit these
// shapes.
constexpr FXBase::PropertyChoice kShapeTypes2D[] = {
        {0, "Circle"}, {2, "Box"}, {5, "Line"}, {1, "Ring"}, {4, "Box With Hole"}, {3, "Rounded Box"}, {6, "Chevron"}};
using Shape3DRow = FwdPrimitive3DNode::Row;
using Shape2DRow = FwdPrimitive2DNode::Row;

// Tells the node's own rows from those of the embedded groups, which may carry the same names.
// Only the direct parent group counts; a null property or one without a group gives false.
bool IsOwnGroup(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && (group->GetName() == kPrimitiveAttributes || group->GetName() == GeometryNames::kRendering);
}

} // namespace

// The solid switch is kept in the documents but reaches no run-time node.
const Shape3DRow FwdPrimitive3DNode::kRows[] = {
        Row{kPrimitiveAttributes, kShapeType, "0"}
                .Keeps(&V::m_shapeType)
                .NumberedChoices(kShapeTypes3D),
        Row{kPrimitiveAttributes, kRadius, "1"}.Copies(&N::m_radius),
        Row{kPrimitiveAttributes, kInnerRadius, "0.5"}.Copies(&N::m_innerRadius),
        Row{kPrimitiveAttributes, kSizeX, "1"}.Copies(&N::m_sizeX),
        Row{kPrimitiveAttributes, kSizeY, "1"}.Copies(&N::m_sizeY),
        Row{kPrimitiveAttributes, kSizeZ, "1"}.Copies(&N::m_sizeZ),
        Row{kPrimitiveAttributes, kSubdivisionsX, "20"}.Copies(&N::m_subdivisionsX),
        Row{kPrimitiveAttributes, kSubdivisionsY, "20"}.Copies(&N::m_subdivisionsY),
        Row{kPrimitiveAttributes, kAxis, "1"}.Copies(&N::m_axis).NumberedChoices(kPrimitiveAxes),
        Row{kPrimitiveAttributes, kPrimitiveLineThickness, "0.1"}.Copies(&N::m_lineThickness),
        Row{kPrimitiveAttributes, kLineArrayRadial, "0"}.Copies(&N::m_lineArrayRadial).Widget(kPrimitiveCheckBox),
        Row{kPrimitiveAttributes, "Normal Smoothing Angle", "89"}.Drives(&N::m_normalSmoothingAngle),
        Row{GeometryNames::kRendering, kVisible, "1"}.Drives(&N::m_visible),
        Row{GeometryNames::kRendering, kSolid, "0"}.Kind(FXBase::kRowInt).Widget(kPrimitiveCheckBox),
        Row{GeometryNames::kRendering, "Tessellation Enabled", "0"}
                .Copies(&N::m_tessellationEnabled)
                .Widget(kPrimitiveCheckBox),
        Row{GeometryNames::kRendering, "Max Tessellation Factor", "1"}.Drives(&N::m_maxTessellationFactor),
        Row{GeometryNames::kRendering, "Subdivision Near Distance", "0"}.Drives(&N::m_subdivisionNearDistance),
        Row{GeometryNames::kRendering, "Subdivision Distance", "15"}.Drives(&N::m_subdivisionDistance),
        Row{GeometryNames::kRendering, "Reveal", "1"}.Drives(&N::m_reveal),
        Row{GeometryNames::kRendering, "Reveal Back", "0"}.Drives(&N::m_revealBack),
};

FwdPrimitive3DNode::FwdPrimitive3DNode()
{
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Primitive3DNode& node = FXBase::ApplyTargetOf<Fwd::Primitive3DNode>(target, m_node);
    // The row merely keeps the shape type, so it reaches the node through this line. The 2D node
    // needs no such step, since its row copies the value into m_primitiveType.
    node.m_primitiveType = m_shapeType;
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    // Takes the whole node, unlike the line target above, which gets just the line material.
    ShapeMaterialTarget<Fwd::Primitive3DNode> material(node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    FXBase::Property* property = request.m_property;
    // A null property skips the name lookups and goes straight to the groups and the base.
    if (property && IsOwnGroup(property)) {
        const std::string& name = property->GetName();
        // Whatever the rows answer themselves is final; the two tables are consulted only when
        // this returns false.
        if (FXBase::DescribePropertyRows(*this, request)) return true;
        if (request.m_code == PrimitiveRequest::REQUEST_ANIMATABLE) {
            for (const char* fixed : kNotAnimatable)
                if (name == fixed) {
                    request.m_animatable = false;
                    return true;
                }
        }
        if (request.m_code == PrimitiveRequest::REQUEST_VISIBLE) {
            for (const Shown& shown : kShown)
                if (name == shown.m_name) {
                    // The type is read from the document's property, with m_shapeType as the
                    // fallback when that property is not found or is not a number. With type 3,
                    // "Size Y" is shown because its list is 1, 2, 3, while "Size X" with 1, 2 is
                    // hidden.
                    const auto* type =
                            dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kPrimitiveAttributes, kShapeType));
                    const int32_t current = type ? int32_t(type->GetChannelValue(0)) : m_shapeType;
                    request.m_visible =
                            std::find(shown.m_types.begin(), shown.m_types.end(), current) != shown.m_types.end();
                    // A hidden result also counts as answered, so neither the groups nor the base
                    // can overrule it.
                    return true;
                }
        }
    }
    // The short circuit keeps the line group from being asked once the material group has
    // answered.
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdPrimitive3DNode::OnPropertyChanged(FXBase::Property* property)
{
    // The material group hears of the change before the base does, and its result is not passed
    // on.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

// Refuses links from video processing nodes, whatever the base would say. A null node, or one
// without a scene node, is left to the base to decide.
bool FwdPrimitive3DNode::CanConnectFrom(FXBase::Node* other)
{
    if (other) {
        const Scenegraph::BaseNode* sceneNode = FXBase::SceneNodeOf(other->GetSceneNode());
        if (sceneNode && sceneNode->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId)) return false;
    }
    return FwdBaseNode::CanConnectFrom(other);
}

// ---- "Shape 2D"

// The solid switch is kept in the documents but reaches no run-time node.
const Shape2DRow FwdPrimitive2DNode::kRows[] = {
        Row{kPrimitiveAttributes, kShapeType, "0"}.Copies(&N::m_primitiveType).NumberedChoices(kShapeTypes2D),
        Row::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_innerRadius),
        Row::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_outerRadius),
        Row::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_softness),
        Row::Of(GeometryNames::kRendering, Fwd::kPrimitive2DNodeParameters, &N::m_visible),
        Row{GeometryNames::kRendering, kSolid, "0"}.Kind(FXBase::kRowInt).Widget(kPrimitiveCheckBox),
};

FwdPrimitive2DNode::FwdPrimitive2DNode() { m_material.AddProperties(this, "Material", nullptr, nullptr); }

void FwdPrimitive2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The target refers to the node chosen by the apply, so the envelopes land there and not
    // necessarily in m_node.
    ShapeMaterialTarget<Fwd::Primitive2DNode> material(FXBase::ApplyTargetOf<Fwd::Primitive2DNode>(target, m_node));
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // IsOwnGroup accepts null, so the property needs no check of its own. Unlike the 3D node, no
    // shape type hides a row here.
    if (IsOwnGroup(request.m_property) && FXBase::DescribePropertyRows(*this, request)) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdPrimitive2DNode::OnPropertyChanged(FXBase::Property* property)
{
    // Same order as in the 3D node: the group first, then the base, whose result is returned.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
