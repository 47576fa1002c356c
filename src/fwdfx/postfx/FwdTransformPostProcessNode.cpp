#include "fwdfx/postfx/FwdTransformPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using TransformProperty = FXBase::PropertyRow<Fwd::TransformPostEffectNode>;

constexpr const char* kTransform = "Transform";
constexpr PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};

const TransformProperty kTransformProperties[] = {
        {kTransform, "Position X", "0", &Fwd::TransformPostEffectNode::m_positionX},
        {kTransform, "Position Y", "0", &Fwd::TransformPostEffectNode::m_positionY},
        {kTransform, "Rotation", "0", &Fwd::TransformPostEffectNode::m_rotation},
        {kTransform, "Scale X", "1", &Fwd::TransformPostEffectNode::m_scaleX},
        {kTransform, "Scale Y", "1", &Fwd::TransformPostEffectNode::m_scaleY},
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

FwdTransformPostProcessNode::~FwdTransformPostProcessNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
