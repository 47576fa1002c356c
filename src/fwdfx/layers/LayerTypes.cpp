// The node-type classes of this folder's family: the layer node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/layers/FwdLayerPrecompNode.h"
#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/layers/FwdOverlayLayerNode.h"
#include "fwdfx/layers/FwdRegion2DNode.h"
#include "fwdfx/layers/FwdRenderLayerNode.h"
#include "fwdfx/layers/FwdRenderToSurfacesNode.h"
#include "fwdfx/layers/FwdRenderToTextureNode.h"

namespace Tessarine::FwdFX {

// Pairs each layer class name with the function that creates its node. A new layer type needs its
// header above and an entry in this table.
BuiltClassList RegisterLayerTypes()
{
    // Built on the first call and kept until the program ends, so the entries outlive the call
    // that returns them.
    static const BuiltClass kClasses[] = {
        {"FwdNodeHierarchy", &CreateNodeOf<FwdNodeHierarchy>},
        {"FwdLayerPrecompNode", &CreateNodeOf<FwdLayerPrecompNode>},
        {"FwdRenderLayerNode", &CreateNodeOf<FwdRenderLayerNode>},
        {"FwdRenderToTextureNode", &CreateNodeOf<FwdRenderToTextureNode>},
        DeclaredClass<FwdOverlayLayerNode>(),
        {"FwdRenderToSurfacesNode", &CreateNodeOf<FwdRenderToSurfacesNode>},
        {"FwdRegion2DNode", &CreateNodeOf<FwdRegion2DNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
