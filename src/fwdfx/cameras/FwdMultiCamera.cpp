/*
 * Completes the camera's apply step: the base applies first, then both cell sizes are capped and
 * written to the node that ApplyTargetOf returns.
 */
#include "fwdfx/cameras/FwdMultiCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdMultiCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::MultiCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::MultiCameraNode>(target, m_node);
    // Compared unsigned: a negative value counts as a very large one.
    const auto resolution = [this](const char* name, int32_t value) {
        // With the cap at 8192, 0 stays 0, 9000 becomes 8192, and -1 reads as 4294967295 and also
        // becomes 8192.
        return RecordListedSize(*this, name, value, int32_t(std::min(uint32_t(value), kMaxResolution)),
                                "within 0..8192");
    };
    camera.m_widthResolution = resolution(kWidthResolution, m_widthResolution);
    camera.m_heightResolution = resolution(kHeightResolution, m_heightResolution);
}

} // namespace Tessarine::FwdFX
