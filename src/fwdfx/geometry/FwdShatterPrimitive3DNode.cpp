/*
 * Passes the kept shatter settings and the embedded material group's envelopes to the run-time
 * node on each apply. Questions about properties go to the group first and then to the base class,
 * while changes are told to both.
 */
#include "fwdfx/geometry/FwdShatterPrimitive3DNode.h"

#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdShatterPrimitive3DNode::FwdShatterPrimitive3DNode() { m_material.AddProperties(this, "Material", nullptr, nullptr); }

void FwdShatterPrimitive3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ShatterPrimitive3DNode& node = FXBase::ApplyTargetOf<Fwd::ShatterPrimitive3DNode>(target, m_node);
    // These run on every apply, changed or not, so they rely on the setters to skip equal values.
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
    // A request the group answers never reaches the base class.
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdShatterPrimitive3DNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
