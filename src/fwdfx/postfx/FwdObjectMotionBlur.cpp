/*
 * Answers enabled requests for properties that depend on a switch, by looking up that switch and
 * reading its value; the rest is left to the base class.
 */
#include "fwdfx/postfx/FwdObjectMotionBlur.h"

#include "fxbase/application/PropertyRequest.h"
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

// Which switch enables a property, for the properties that have one.
const char* EnablingSwitch(const std::string& name)
{
    // The match is by exact name, so renaming a property without changing these constants sends
    // its request to the base instead.
    if (name == kLockedFrameRate) return kLockFrameRate;
    if (name == kMaxBlurLength) return kLimitBlurLength;
    if (name == kLineStepSize) return kLineTraceMode;
    return nullptr;
}

} // namespace

bool FwdObjectMotionBlur::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property)
        if (const char* control = EnablingSwitch(request.m_property->GetName())) {
            const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kObjectMotionBlurAttributes, control));
            // Any non-zero value counts as on, which also suits the drop-down: "Line Trace Mode"
            // at 1, "Stepped Samples (Faster)", enables "Line Step Size", and 0 disables it. A
            // control that is missing or not numeric disables the property.
            request.m_enabled = number && number->GetChannelValue(0) != 0.0f;
            return true;
        }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
