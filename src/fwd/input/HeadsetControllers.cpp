/*
 * Finds the head-mounted display, asks the frame's camera how controller poses are to be
 * corrected, applies that correction and turns a rotation into three angles. The locks and offset
 * that GetHeadsetCameraCorrection fills in are what CorrectControllerPose takes. Nothing is kept
 * between calls.
 */
#include "fwd/input/HeadsetControllers.h"

#include "core/renderer/BaseHMD.h"
#include "core/renderer/BaseRenderDevice.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The single-argument arc tangent of n / d, defined where the quotient is not.
float ArcTangentOfQuotient(float n, float d)
{
    constexpr float kHalfPi = 1.57079632679f;
    if (d != 0.0f) return std::atan(n / d);
    if (n == 0.0f) return 0.0f;
    // The sign bits are compared so that a negative zero counts: 1 / -0.0 gives -pi/2.
    return std::signbit(n) == std::signbit(d) ? kHalfPi : -kHalfPi;
}

} // namespace

Core::BaseHMD* GetHeadset()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetHMD() : nullptr;
}

bool GetHeadsetCameraCorrection(const Scenegraph::RenderContext* context, int32_t axisLocks[3], Core::Matrix44& offset)
{
    axisLocks[0] = axisLocks[1] = axisLocks[2] = 0;
    const Scenegraph::BaseCameraNode* camera = context ? context->m_camera : nullptr;
    // A null context or camera also ends up here as a null cast result, so one test covers every
    // case without a correction.
    const auto* correction = dynamic_cast<const HeadsetCameraCorrection*>(camera);
    if (!correction) return false;
    correction->GetControllerCorrection(axisLocks, offset);
    return true;
}

Core::Matrix44 CorrectControllerPose(const Core::Matrix44& pose, const Core::BaseHMD& headset,
                                     const int32_t axisLocks[3], const Core::Matrix44& offset)
{
    float head[3];
    headset.GetAverageHeadPosition(head[0], head[1], head[2]);
    Core::Matrix44 corrected = pose;
    // The head is taken off before the offset is applied, so the offset acts on the head-relative
    // position. With X locked, a pose at 1.5 and a head at 0.4 give 1.1.
    for (int axis = 0; axis < 3; ++axis)
        if (axisLocks[axis]) corrected.m[3][axis] -= head[axis];
    return corrected * offset;
}

void QuaternionToHeadingPitchBank(const Core::Quaternion& q, float& heading, float& pitch, float& bank)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // A quarter turn about Y (y = w = 0.7071, x = z = 0) gives a sine of 1 and a heading of pi/2.
    heading = std::asin(std::clamp(-2.0f * (x * z - w * y), -1.0f, 1.0f));
    pitch = ArcTangentOfQuotient(2.0f * (w * x + y * z), w * w - x * x - y * y + z * z);
    bank = ArcTangentOfQuotient(2.0f * (w * z + x * y), w * w + x * x - y * y - z * z);
}

} // namespace Tessarine::Fwd
