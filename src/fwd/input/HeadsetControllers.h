#pragma once
// What the headset-controller nodes share: the render device's head-mounted
// display, the pose correction that the frame's head-mounted camera asks for
// (axis locks and an offset matrix), and the heading, pitch and bank of a
// controller's rotation.

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseHMD;
}

namespace Tessarine::Scenegraph {
class RenderContext;
}

namespace Tessarine::Fwd {

// Implemented by a camera that shows the head-mounted display's view: the
// translation axes on which controller poses are taken relative to the
// average head position, and the matrix applied to them afterwards.
class HeadsetCameraCorrection {
public:
    virtual ~HeadsetCameraCorrection() = default;
    virtual void GetControllerCorrection(int32_t axisLocks[3], Core::Matrix44& offset) const = 0;
};

// The render device's head-mounted display, or null (no device, no display).
Core::BaseHMD* GetHeadset();

// The correction of the context's camera when it is a head-mounted one:
// true with its locks and offset; false with the locks cleared and the
// offset left as it is.
bool GetHeadsetCameraCorrection(const Scenegraph::RenderContext* context, int32_t axisLocks[3], Core::Matrix44& offset);

// The controller pose with the head's average position taken off the
// translation on each locked axis, then times the offset (row vectors).
Core::Matrix44 CorrectControllerPose(const Core::Matrix44& pose, const Core::BaseHMD& headset,
                                     const int32_t axisLocks[3], const Core::Matrix44& offset);

// Heading = asin(-2 (x z - w y)), pitch = atan(2 (w x + y z) / (w² - x² - y²
// + z²)), bank = atan(2 (w z + x y) / (w² + x² - y² - z²)), in radians. A
// quaternion that is not quite of unit length can put the sine past 1: it
// is clamped to -1..1. A quotient of 0 / 0 gives 0; n / 0 gives +-pi/2.
void QuaternionToHeadingPitchBank(const Core::Quaternion& q, float& heading, float& pitch, float& bank);

} // namespace Tessarine::Fwd
