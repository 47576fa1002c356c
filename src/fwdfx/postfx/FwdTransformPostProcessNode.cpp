#include "fwdfx/postfx/FwdTransformPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using TransformProperty = FXBase::PropertyRow<Fwd::TransformPostEffectNode>;

const char* const kTransform = "Transform";

const TransformProperty kTransformProperties[] = {
        {kTransform, "Position X", "0", &Fwd::TransformPostEffectNode::m_positionX},
        {kTransform, "Position Y", "0", &Fwd::TransformPostEffectNode::m_positionY},
        {kTransform, "Rotation", "0", &Fwd::TransformPostEffectNode::m_rotation},
        {kTransform, "Scale X", "1", &Fwd::TransformPostEffectNode::m_scaleX},
        {kTransform, "Scale Y", "1", &Fwd::TransformPostEffectNode::m_scaleY},
};

const std::vector<PropertyAnswer>& TransformAnswers()
{
    static const std::vector<PropertyChoice> wrapModes = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
    static const std::vector<PropertyAnswer> table = {
            {"Wrap Mode X", R::WIDGET_DROPDOWN, wrapModes, {}},
            {"Wrap Mode Y", R::WIDGET_DROPDOWN, wrapModes, {}},
    };
    return table;
}

} // namespace

FwdTransformPostProcessNode::FwdTransformPostProcessNode() : FwdBasePostProcessNode("Transform Image", false, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kTransformProperties, m_node);
    AddIntProperty("Attributes", "Wrap Mode X", "0", &m_wrapModeX);
    AddIntProperty("Attributes", "Wrap Mode Y", "0", &m_wrapModeY);
}

FwdTransformPostProcessNode::~FwdTransformPostProcessNode() { BindSceneNode(nullptr); }

void FwdTransformPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TransformPostEffectNode& node = OwnTarget(target, m_node);
    node.m_wrapX = m_wrapModeX;
    node.m_wrapY = m_wrapModeY;
}

bool FwdTransformPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TransformAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
