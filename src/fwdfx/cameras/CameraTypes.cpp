// The node-type classes of this folder's family: the camera node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cameras/FwdCamera.h"
#include "fwdfx/cameras/FwdCameraFocusNode.h"
#include "fwdfx/cameras/FwdPanoramaCamera.h"
#include "fwdfx/cameras/FwdFishEyeCamera.h"
#include "fwdfx/cameras/FwdCylindricalCamera.h"
#include "fwdfx/cameras/FwdScreenProjectionNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterCameraTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdCamera", &CreateNodeOf<FwdCamera>},
        {"FwdOrbitCamera", &CreateNodeOf<FwdOrbitCamera>},
        {"FwdCameraFocusNode", &CreateNodeOf<FwdCameraFocusNode>},
        {"FwdPanoramaCamera", &CreateNodeOf<FwdPanoramaCamera>},
        {"FwdFishEyeCamera", &CreateNodeOf<FwdFishEyeCamera>},
        {"FwdCylindricalCamera", &CreateNodeOf<FwdCylindricalCamera>},
        {"FwdScreenProjectionNode", &CreateNodeOf<FwdScreenProjectionNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
