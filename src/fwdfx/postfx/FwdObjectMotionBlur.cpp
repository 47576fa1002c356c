#include "fwdfx/postfx/FwdObjectMotionBlur.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kObjectMotionBlurAttributes = "Attributes";
constexpr const char* kLockFrameRate = "Lock Frame Rate";
constexpr const char* kLockedFrameRate = "Locked Frame Rate";
constexpr const char* kLimitBlurLength = "Limit Blur Length";
constexpr const char* kMaxBlurLength = "Max Blur Length";
constexpr const char* kLineTraceMode = "Line Trace Mode";
constexpr const char* kLineStepSize = "Line Step Size";
constexpr int32_t kObjectMotionBlurCheckBox = Request::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChoice kDirectionModes[] = {{0, "Backwards"}, {1, "Forwards and Backwards"}};
constexpr FXBase::PropertyChoice kLineTraceModes[] = {{0, "Line (Accurate)"}, {1, "Stepped Samples (Faster)"}};

// Which switch enables a property, for the properties that have one.
const char* EnablingSwitch(const std::string& name)
{
    if (name == kLockedFrameRate) return kLockFrameRate;
    if (name == kMaxBlurLength) return kLimitBlurLength;
    if (name == kLineStepSize) return kLineTraceMode;
    return nullptr;
}

} // namespace

FwdObjectMotionBlur::FwdObjectMotionBlur() : FwdBasePostProcessNode("Motion Blur", false, false)
{
    BindSceneNode(&m_node);
    using N = Fwd::ObjectMotionBlur;
    using T = FwdObjectMotionBlur;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kObjectMotionBlurAttributes, "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row{kObjectMotionBlurAttributes, "Active", "1"}.Drives(&N::m_active),
            Row::Of(kObjectMotionBlurAttributes, Fwd::kObjectMotionBlurParameters, &N::m_blurScale),
            Row{kObjectMotionBlurAttributes, "Direction Mode", "0"}
                    .Copies(&N::m_directionMode)
                    .NumberedChoices(kDirectionModes),
            Row{kObjectMotionBlurAttributes, "Depth Test Enabled", "1"}
                    .Copies(&N::m_depthTest)
                    .Widget(kObjectMotionBlurCheckBox),
            Row{kObjectMotionBlurAttributes, kLockFrameRate, "0"}
                    .Keeps(&T::m_lockFrameRate)
                    .Widget(kObjectMotionBlurCheckBox),
            Row::Of(kObjectMotionBlurAttributes, Fwd::kObjectMotionBlurParameters, &N::m_lockedFrameRate),
            Row{kObjectMotionBlurAttributes, kLimitBlurLength, "0"}
                    .Copies(&N::m_limitBlurLength)
                    .Widget(kObjectMotionBlurCheckBox),
            Row::Of(kObjectMotionBlurAttributes, Fwd::kObjectMotionBlurParameters, &N::m_maxBlurLength).Default("0.5"),
            Row{kObjectMotionBlurAttributes, kLineTraceMode, "0"}
                    .Copies(&N::m_lineTraceMode)
                    .NumberedChoices(kLineTraceModes),
            Row::Of(kObjectMotionBlurAttributes, Fwd::kObjectMotionBlurParameters, &N::m_lineStepSize).Default("4"),
            Row{kObjectMotionBlurAttributes, "Apply To Opaque Objects Only", "0"}
                    .Kind(FXBase::kRowInt)
                    .Widget(kObjectMotionBlurCheckBox),
            Row{kObjectMotionBlurAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdObjectMotionBlur::~FwdObjectMotionBlur()
{
    BindSceneNode(nullptr);
}

void FwdObjectMotionBlur::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ObjectMotionBlur& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_lockFrameRate = m_lockFrameRate != 0 ? 1 : 0;
}

bool FwdObjectMotionBlur::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property)
        if (const char* control = EnablingSwitch(request.m_property->GetName())) {
            const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kObjectMotionBlurAttributes, control));
            request.m_enabled = number && number->GetChannelValue(0) != 0.0f;
            return true;
        }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
