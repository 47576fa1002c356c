// The node-type classes of this folder's family: the camera node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cameras/FwdCamera.h"
#include "fwdfx/cameras/FwdCameraFocusNode.h"
#include "fwdfx/cameras/FwdCameraMatchMove.h"
#include "fwdfx/cameras/FwdRegionCamera.h"
#include "fwdfx/cameras/FwdNCAMCamera.h"
#include "fwdfx/cameras/FwdPanoramaCamera.h"
#include "fwdfx/cameras/FwdFishEyeCamera.h"
#include "fwdfx/cameras/FwdCylindricalCamera.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterCameraTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdCamera", &CreateNodeOf<FwdCamera>},
        {"FwdOrbitCamera", &CreateNodeOf<FwdOrbitCamera>},
        {"FwdCameraFocusNode", &CreateNodeOf<FwdCameraFocusNode>},
        {"FwdCameraMatchMove", &CreateNodeOf<FwdCameraMatchMove>},
        {"FwdRegionCamera", &CreateNodeOf<FwdRegionCamera>},
        {"FwdNCAMCamera", &CreateNodeOf<FwdNCAMCamera>},
        {"FwdPanoramaCamera", &CreateNodeOf<FwdPanoramaCamera>},
        {"FwdFishEyeCamera", &CreateNodeOf<FwdFishEyeCamera>},
        {"FwdCylindricalCamera", &CreateNodeOf<FwdCylindricalCamera>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
