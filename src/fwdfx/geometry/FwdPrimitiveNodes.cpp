#include "fwdfx/geometry/FwdPrimitiveNodes.h"

#include "fwd/video/VideoProcessingBaseNode.h"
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
const Shown kShown[] = {
        {kRadius, {0, 3, 7, 8}}, {kInnerRadius, {8}}, {kSizeX, {1, 2}},
        {kSizeY, {1, 2, 3}},     {kSizeZ, {1}},       {kLineArrayRadial, {5}},
};

const char* const kNotAnimatable[] = {
        kRadius, kInnerRadius, kSizeX, kSizeY, kSizeZ, kSubdivisionsX, kSubdivisionsY, kAxis, kPrimitiveLineThickness};

constexpr FXBase::PropertyChoice kShapeTypes3D[] = {{0, "Sphere"},       {1, "Box"},    {2, "Plane"},
                                                    {3, "Cylinder"},     {4, "Line"},   {5, "Line Array"},
                                                    {6, "Curved Plane"}, {7, "Circle"}, {8, "Ring"}};
constexpr FXBase::PropertyChoice kPrimitiveAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
constexpr FXBase::PropertyChoice kShapeTypes2D[] = {
        {0, "Circle"}, {2, "Box"}, {5, "Line"}, {1, "Ring"}, {4, "Box With Hole"}, {3, "Rounded Box"}, {6, "Chevron"}};
using Shape3DRow = FXBase::PropertyRow<Fwd::Primitive3DNode, FwdPrimitive3DNode>;
using Shape2DRow = FXBase::PropertyRow<Fwd::Primitive2DNode>;

bool IsOwnGroup(const FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && (group->GetName() == kPrimitiveAttributes || group->GetName() == GeometryNames::kRendering);
}

} // namespace

FwdPrimitive3DNode::FwdPrimitive3DNode() : FwdBaseNode("Shape 3D")
{
    BindSceneNode(&m_node);
    using N = Fwd::Primitive3DNode;
    using R = Shape3DRow;
    // The solid switch is kept in the documents but reaches no run-time node.
    static const R kRows[] = {
            R{kPrimitiveAttributes, kShapeType, "0"}
                    .Keeps(&FwdPrimitive3DNode::m_shapeType)
                    .NumberedChoices(kShapeTypes3D),
            R{kPrimitiveAttributes, kRadius, "1"}.Copies(&N::m_radius),
            R{kPrimitiveAttributes, kInnerRadius, "0.5"}.Copies(&N::m_innerRadius),
            R{kPrimitiveAttributes, kSizeX, "1"}.Copies(&N::m_sizeX),
            R{kPrimitiveAttributes, kSizeY, "1"}.Copies(&N::m_sizeY),
            R{kPrimitiveAttributes, kSizeZ, "1"}.Copies(&N::m_sizeZ),
            R{kPrimitiveAttributes, kSubdivisionsX, "20"}.Copies(&N::m_subdivisionsX),
            R{kPrimitiveAttributes, kSubdivisionsY, "20"}.Copies(&N::m_subdivisionsY),
            R{kPrimitiveAttributes, kAxis, "1"}.Copies(&N::m_axis).NumberedChoices(kPrimitiveAxes),
            R{kPrimitiveAttributes, kPrimitiveLineThickness, "0.1"}.Copies(&N::m_lineThickness),
            R{kPrimitiveAttributes, kLineArrayRadial, "0"}.Copies(&N::m_lineArrayRadial).Widget(kPrimitiveCheckBox),
            R{kPrimitiveAttributes, "Normal Smoothing Angle", "89"}.Drives(&N::m_normalSmoothingAngle),
            R{GeometryNames::kRendering, kVisible, "1"}.Drives(&N::m_visible),
            R{GeometryNames::kRendering, kSolid, "0"}.Kind(FXBase::kRowInt).Widget(kPrimitiveCheckBox),
            R{GeometryNames::kRendering, "Tessellation Enabled", "0"}
                    .Copies(&N::m_tessellationEnabled)
                    .Widget(kPrimitiveCheckBox),
            R{GeometryNames::kRendering, "Max Tessellation Factor", "1"}.Drives(&N::m_maxTessellationFactor),
            R{GeometryNames::kRendering, "Subdivision Near Distance", "0"}.Drives(&N::m_subdivisionNearDistance),
            R{GeometryNames::kRendering, "Subdivision Distance", "15"}.Drives(&N::m_subdivisionDistance),
            R{GeometryNames::kRendering, "Reveal", "1"}.Drives(&N::m_reveal),
            R{GeometryNames::kRendering, "Reveal Back", "0"}.Drives(&N::m_revealBack),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shape 3D");
}

FwdPrimitive3DNode::~FwdPrimitive3DNode() { BindSceneNode(nullptr); }

void FwdPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Primitive3DNode& node = FXBase::ApplyTargetOf<Fwd::Primitive3DNode>(target, m_node);
    node.m_primitiveType = m_shapeType;
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    ShapeMaterialTarget<Fwd::Primitive3DNode> material(node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (property && IsOwnGroup(property)) {
        const std::string& name = property->GetName();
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
                    const auto* type =
                            dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kPrimitiveAttributes, kShapeType));
                    const int32_t current = type ? int32_t(type->GetChannelValue(0)) : m_shapeType;
                    request.m_visible =
                            std::find(shown.m_types.begin(), shown.m_types.end(), current) != shown.m_types.end();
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
    using N = Fwd::Primitive2DNode;
    // The solid switch is kept in the documents but reaches no run-time node.
    static const Shape2DRow kRows[] = {
            Shape2DRow{kPrimitiveAttributes, kShapeType, "0"}
                    .Copies(&N::m_primitiveType)
                    .NumberedChoices(kShapeTypes2D),
            Shape2DRow::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_innerRadius),
            Shape2DRow::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_outerRadius).Default("1"),
            Shape2DRow::Of(kPrimitiveAttributes, Fwd::kPrimitive2DNodeParameters, &N::m_softness),
            Shape2DRow::Of(GeometryNames::kRendering, Fwd::kPrimitive2DNodeParameters, &N::m_visible).Default("1"),
            Shape2DRow{GeometryNames::kRendering, kSolid, "0"}.Kind(FXBase::kRowInt).Widget(kPrimitiveCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shape 2D");
}

FwdPrimitive2DNode::~FwdPrimitive2DNode() { BindSceneNode(nullptr); }

void FwdPrimitive2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ShapeMaterialTarget<Fwd::Primitive2DNode> material(FXBase::ApplyTargetOf<Fwd::Primitive2DNode>(target, m_node));
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdPrimitive2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (IsOwnGroup(request.m_property) && FXBase::DescribePropertyRows(*this, request)) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdPrimitive2DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
