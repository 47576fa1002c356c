#include "fwdfx/cameras/FwdMultiCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

FwdMultiCamera::FwdMultiCamera() : FwdBaseNode("Multi Camera")
{
    BindSceneNode(&m_camera);
    AddIntProperty("Attributes", "Width Resolution", "0", &m_widthResolution);
    AddIntProperty("Attributes", "Height Resolution", "0", &m_heightResolution);
    SetName("Multi Camera");
}

FwdMultiCamera::~FwdMultiCamera()
{
    BindSceneNode(nullptr);
}

void FwdMultiCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::MultiCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::MultiCameraNode>(target, m_camera);
    // Compared unsigned: a negative value counts as a very large one.
    const auto resolution = [this](const char* name, int32_t value) {
        return RecordListedSize(*this, name, value, int32_t(std::min(uint32_t(value), kMaxResolution)),
                                "within 0..8192");
    };
    camera.m_widthResolution = resolution("Width Resolution", m_widthResolution);
    camera.m_heightResolution = resolution("Height Resolution", m_heightResolution);
}

bool FwdMultiCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
