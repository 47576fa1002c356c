#include "fwdfx/postfx/FwdObjectMotionBlur.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";

const std::vector<PropertyAnswer>& MotionBlurAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Apply To Opaque Objects Only", Request::WIDGET_CHECKBOX, {}, {}},
        {"Lock Frame Rate", Request::WIDGET_CHECKBOX, {}, {}},
        {"Limit Blur Length", Request::WIDGET_CHECKBOX, {}, {}},
        {"Depth Test Enabled", Request::WIDGET_CHECKBOX, {}, {}},
        {"Line Trace Mode", Request::WIDGET_DROPDOWN, {{0, "Line (Accurate)"}, {1, "Stepped Samples (Faster)"}}, {}},
        {"Direction Mode", Request::WIDGET_DROPDOWN, {{0, "Backwards"}, {1, "Forwards and Backwards"}}, {}},
    };
    return answers;
}

// Which switch enables a property, for the properties that have one.
const char* EnablingSwitch(const std::string& name)
{
    if (name == "Locked Frame Rate") return "Lock Frame Rate";
    if (name == "Max Blur Length") return "Limit Blur Length";
    if (name == "Line Step Size") return "Line Trace Mode";
    return nullptr;
}

} // namespace

FwdObjectMotionBlur::FwdObjectMotionBlur() : FwdBasePostProcessNode("Motion Blur", false, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmountValue);
    AddActiveProperty();
    AddFloatProperty(kAttributes, "Blur Scale", "1", &m_blurScale);
    AddIntProperty(kAttributes, "Direction Mode", "0", &m_directionMode);
    AddIntProperty(kAttributes, "Depth Test Enabled", "1", &m_depthTestEnabled);
    AddIntProperty(kAttributes, "Lock Frame Rate", "0", &m_lockFrameRate);
    AddFloatProperty(kAttributes, "Locked Frame Rate", "30", &m_lockedFrameRate);
    AddIntProperty(kAttributes, "Limit Blur Length", "0", &m_limitBlurLength);
    AddFloatProperty(kAttributes, "Max Blur Length", "0.5", &m_maxBlurLength);
    AddIntProperty(kAttributes, "Line Trace Mode", "0", &m_lineTraceMode);
    AddFloatProperty(kAttributes, "Line Step Size", "4", &m_lineStepSize);
    AddIntProperty(kAttributes, "Apply To Opaque Objects Only", "0", &m_opaqueOnly);
    AddShaderProperty();
}

FwdObjectMotionBlur::~FwdObjectMotionBlur()
{
    BindSceneNode(nullptr);
}

void FwdObjectMotionBlur::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ObjectMotionBlur& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindActive(node);
    BindEnvelope(kAttributes, "Blur Scale", 0, &node.m_blurScale);
    BindEnvelope(kAttributes, "Locked Frame Rate", 0, &node.m_lockedFrameRate);
    BindEnvelope(kAttributes, "Max Blur Length", 0, &node.m_maxBlurLength);
    BindEnvelope(kAttributes, "Line Step Size", 0, &node.m_lineStepSize);
    HandOverShader(node);
    node.m_lockFrameRate = m_lockFrameRate != 0 ? 1 : 0;
    node.m_depthTest = m_depthTestEnabled;
    node.m_directionMode = m_directionMode;
    node.m_limitBlurLength = m_limitBlurLength;
    node.m_lineTraceMode = m_lineTraceMode;
}

bool FwdObjectMotionBlur::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property)
        if (const char* control = EnablingSwitch(request.m_property->GetName())) {
            const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, control));
            request.m_enabled = number && number->GetChannelValue(0) != 0.0f;
            return true;
        }
    return AnswerFromTable(request, MotionBlurAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
