#include "fwdfx/video/FwdVideoTransformNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kTransform = "Transform";

const FXBase::PropertyRow<Fwd::VideoTransformNode> kTransformEnvelopes[] = {
    {kTransform, "Position X", "0", &Fwd::VideoTransformNode::m_positionX},
    {kTransform, "Position Y", "0", &Fwd::VideoTransformNode::m_positionY},
    {kTransform, "Rotation", "0", &Fwd::VideoTransformNode::m_rotation},
    {kTransform, "Scale X", "1", &Fwd::VideoTransformNode::m_scaleX},
    {kTransform, "Scale Y", "1", &Fwd::VideoTransformNode::m_scaleY},
};

const std::vector<PropertyAnswer>& TransformAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> wrapModes = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Wrap Mode X", Request::WIDGET_DROPDOWN, wrapModes, {}},
        {"Wrap Mode Y", Request::WIDGET_DROPDOWN, wrapModes, {}},
    };
    return answers;
}

} // namespace

FwdVideoTransformNode::FwdVideoTransformNode() : FwdVideoFilterNode("Video Transform")
{
    FXBase::AddPropertyRows(*this, kTransformEnvelopes, m_node);
    AddIntProperty(kAttributes, "Wrap Mode X", "0", &m_wrapModeX);
    AddIntProperty(kAttributes, "Wrap Mode Y", "0", &m_wrapModeY);
}

void FwdVideoTransformNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoTransformNode& node = ApplyTarget(target);
    node.m_wrapModeX = m_wrapModeX;
    node.m_wrapModeY = m_wrapModeY;
    node.m_needsProcessing = 1;
}

bool FwdVideoTransformNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_property && request.m_code == FXBase::PropertyRequest::REQUEST_ANGLE &&
        request.m_property->GetName() == "Rotation") {
        request.m_angle = true;
        return true;
    }
    return AnswerFromTable(request, TransformAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
