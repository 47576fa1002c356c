// The node-type classes of this folder's family: the image node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/images/FwdDebugTextNode.h"
#include "fwdfx/images/FwdDropShadowImageNode.h"
#include "fwdfx/images/FwdImage2DNode.h"
#include "fwdfx/images/FwdImagePlaneNode.h"
#include "fwdfx/images/FwdProjectImageNode.h"

namespace Tessarine::FwdFX {

// Gives the registry the image node types as pairs of class name and creating function, with the
// debug text node supplying its own entry through DeclaredClass. The table is static, so its
// entries outlive the call that returns the list.
BuiltClassList RegisterImageTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdImagePlaneNode", &CreateNodeOf<FwdImagePlaneNode>},
        {"FwdImage2DNode", &CreateNodeOf<FwdImage2DNode>},
        DeclaredClass<FwdDebugTextNode>(),
        {"FwdDropShadowImageNode", &CreateNodeOf<FwdDropShadowImageNode>},
        {"FwdProjectImageNode", &CreateNodeOf<FwdProjectImageNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
