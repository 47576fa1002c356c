#include "fwdfx/geometry/FwdShatterPrimitive3DNode.h"

#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kShatterPrimitive3DAttributes = "Attributes";
constexpr FXBase::PropertyChoice kShapeTypes[] = {{0, "Sphere"}, {1, "Box"}, {4, "Lightwave Object"}};
constexpr FXBase::PropertyChoice kGroupingMethods[] = {{0, "Cuts"}, {1, "Points"}};
using ShatterRow = FXBase::PropertyRow<Fwd::ShatterPrimitive3DNode, FwdShatterPrimitive3DNode>;

} // namespace

FwdShatterPrimitive3DNode::FwdShatterPrimitive3DNode() : FwdBaseNode("Shatter 3D")
{
    BindSceneNode(&m_node);
    using N = Fwd::ShatterPrimitive3DNode;
    using T = FwdShatterPrimitive3DNode;
    // A document's shape type of 2 or 3 goes through unchanged (it builds
    // nothing); the counts, seed and thickness go through the node's setters.
    static const ShatterRow kRows[] = {
            ShatterRow{kShatterPrimitive3DAttributes, "Shape Type", "0"}
                    .Copies(&N::m_shapeType)
                    .NumberedChoices(kShapeTypes),
            ShatterRow{kShatterPrimitive3DAttributes, "Num Cuts", "30"}.Keeps(&T::m_numCuts),
            ShatterRow{kShatterPrimitive3DAttributes, "Num Pieces", "100"}.Keeps(&T::m_numPieces),
            ShatterRow{kShatterPrimitive3DAttributes, "Grouping Method", "0"}
                    .Keeps(&T::m_groupingMethod)
                    .NumberedChoices(kGroupingMethods),
            ShatterRow{kShatterPrimitive3DAttributes, "Seed", "0"}.Keeps(&T::m_seed),
            ShatterRow::Of(GeometryNames::kRendering, Fwd::kShatterPrimitive3DNodeParameters, &N::m_visible)
                    .Default("1"),
            ShatterRow{GeometryNames::kRendering, "Thickness", "0.04"}.Keeps(&T::m_thickness),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Shatter 3D");
}

FwdShatterPrimitive3DNode::~FwdShatterPrimitive3DNode() { BindSceneNode(nullptr); }

void FwdShatterPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ShatterPrimitive3DNode& node = FXBase::ApplyTargetOf<Fwd::ShatterPrimitive3DNode>(target, m_node);
    node.SetNumCuts(m_numCuts);
    node.SetNumPieces(m_numPieces);
    node.SetGroupingMethod(m_groupingMethod);
    node.SetSeed(m_seed);
    node.SetThickness(m_thickness);
    ShapeMaterialTarget<Fwd::ShatterPrimitive3DNode> material(node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdShatterPrimitive3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdShatterPrimitive3DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
