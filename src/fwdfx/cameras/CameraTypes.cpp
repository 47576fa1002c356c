// The node-type classes of this folder's family: the camera node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cameras/FwdCamera.h"
#include "fwdfx/cameras/FwdCameraFocusNode.h"
#include "fwdfx/cameras/FwdCameraMatchMove.h"
#include "fwdfx/cameras/FwdRegionCamera.h"
#include "fwdfx/cameras/FwdNCAMCamera.h"
#include "fwdfx/cameras/FwdHMDCamera.h"
#include "fwdfx/cameras/FwdMultiCamera.h"
#include "fwdfx/cameras/FwdProxyCamera.h"
#include "fwdfx/cameras/FwdStereoCamera.h"
#include "fwdfx/cameras/FwdUVCamera.h"
#include "fwdfx/cameras/FwdPanoramaCamera.h"
#include "fwdfx/cameras/FwdFishEyeCamera.h"
#include "fwdfx/cameras/FwdCylindricalCamera.h"
#include "fwdfx/cameras/FwdScreenProjectionNode.h"

namespace Tessarine::FwdFX {

// Hands the registry the camera family's class names, each with what creates a node of that class.
// A new camera type needs its header included above and a row here, as the table's templates are
// instantiated from the class itself.
BuiltClassList RegisterCameraTypes()
{
    // Rows with a literal name pair it with CreateNodeOf for a class written out in its header.
    // DeclaredClass rows stand for the types that are aliases of DeclaredNodeType, and take no
    // name here.
    static const BuiltClass kClasses[] = {
        {"FwdCamera", &CreateNodeOf<FwdCamera>},
        {"FwdOrbitCamera", &CreateNodeOf<FwdOrbitCamera>},
        DeclaredClass<FwdCameraFocusNode>(),
        DeclaredClass<FwdCameraMatchMove>(),
        DeclaredClass<FwdRegionCamera>(),
        {"FwdNCAMCamera", &CreateNodeOf<FwdNCAMCamera>},
        {"FwdMultiCamera", &CreateNodeOf<FwdMultiCamera>},
        {"FwdProxyCamera", &CreateNodeOf<FwdProxyCamera>},
        {"FwdStereoCamera", &CreateNodeOf<FwdStereoCamera>},
        {"FwdHMDCamera", &CreateNodeOf<FwdHMDCamera>},
        {"FwdUVCamera", &CreateNodeOf<FwdUVCamera>},
        {"FwdPanoramaCamera", &CreateNodeOf<FwdPanoramaCamera>},
        {"FwdFishEyeCamera", &CreateNodeOf<FwdFishEyeCamera>},
        {"FwdCylindricalCamera", &CreateNodeOf<FwdCylindricalCamera>},
        {"FwdScreenProjectionNode", &CreateNodeOf<FwdScreenProjectionNode>},
    };
    // The table has static storage, so it outlives this call and stays valid even if the list
    // refers to it.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
