#pragma once
// The property names and widget several camera types of this folder share,
// defined once: the folder's sources compile in shared batches, where two
// file-local copies of one name break the build whenever the batch borders
// move.

#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX::CameraNames {

inline constexpr const char* kAttributes = "Attributes";
inline constexpr const char* kLockAspectRatio = "Lock Aspect Ratio";
inline constexpr const char* kAspectRatio = "Aspect Ratio";
inline constexpr const char* kCubeFaceResolution = "Cube Face Resolution";
inline constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

} // namespace Tessarine::FwdFX::CameraNames
