/*
 * Builds the property list of the transform effect from one static table and ties the embedded
 * run-time node to the document node for its lifetime. The rows hold member pointers, not
 * addresses, so one table serves every instance, with m_node passed in beside it.
 */
#include "fwdfx/postfx/FwdTransformPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using TransformProperty = FXBase::PropertyRow<Fwd::TransformPostEffectNode>;

constexpr const char* kTransform = "Transform";
constexpr PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};

// The first five rows draw on the node's own parameter table, selected by member pointer. The wrap
// modes are plain numbers copied into the run-time node, so both axes start at 0, "Clamp".
const TransformProperty kTransformProperties[] = {
        TransformProperty::Of(kTransform, Fwd::kTransformPostEffectNodeParameters,
                              &Fwd::TransformPostEffectNode::m_positionX),
        TransformProperty::Of(kTransform, Fwd::kTransformPostEffectNodeParameters,
                              &Fwd::TransformPostEffectNode::m_positionY),
        TransformProperty::Of(kTransform, Fwd::kTransformPostEffectNodeParameters,
                              &Fwd::TransformPostEffectNode::m_rotation),
        TransformProperty::Of(kTransform, Fwd::kTransformPostEffectNodeParameters,
                              &Fwd::TransformPostEffectNode::m_scaleX),
        TransformProperty::Of(kTransform, Fwd::kTransformPostEffectNodeParameters,
                              &Fwd::TransformPostEffectNode::m_scaleY),
        TransformProperty{"Attributes", "Wrap Mode X", "0"}
                .Copies(&Fwd::TransformPostEffectNode::m_wrapX)
                .NumberedChoices(kWrapModes),
        TransformProperty{"Attributes", "Wrap Mode Y", "0"}
                .Copies(&Fwd::TransformPostEffectNode::m_wrapY)
                .NumberedChoices(kWrapModes),
};

} // namespace

FwdTransformPostProcessNode::FwdTransformPostProcessNode() : FwdBasePostProcessNode("Transform Image", false, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kTransformProperties, m_node);
}

// The base is destroyed after this body, so the binding is dropped while m_node still exists.
FwdTransformPostProcessNode::~FwdTransformPostProcessNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
