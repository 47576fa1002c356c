#include "fwdfx/cameras/FwdMultiCamera.h"

#include "fxbase/effect/PropertyRows.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kWidthResolution = "Width Resolution";
const char* const kHeightResolution = "Height Resolution";
using MultiRow = FXBase::PropertyRow<Scenegraph::MultiCameraNode, FwdMultiCamera>;

} // namespace

FwdMultiCamera::FwdMultiCamera() : FwdBaseNode("Multi Camera")
{
    BindSceneNode(&m_camera);
    // Brought into range by the apply step.
    static const MultiRow kRows[] = {
            MultiRow{"Attributes", kWidthResolution, "0"}.Keeps(&FwdMultiCamera::m_widthResolution),
            MultiRow{"Attributes", kHeightResolution, "0"}.Keeps(&FwdMultiCamera::m_heightResolution),
    };
    FXBase::AddPropertyRows(*this, kRows, m_camera);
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
    camera.m_widthResolution = resolution(kWidthResolution, m_widthResolution);
    camera.m_heightResolution = resolution(kHeightResolution, m_heightResolution);
}

bool FwdMultiCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
