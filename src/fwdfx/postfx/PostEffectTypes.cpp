// The node-type classes of this folder's family: the post-effect node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/postfx/FwdInvertPostProcess.h"
#include "fwdfx/postfx/FwdGradient2DNode.h"
#include "fwdfx/postfx/FwdTiltShift.h"
#include "fwdfx/postfx/FwdDepthOfField.h"
#include "fwdfx/postfx/FwdBokehDepthOfField.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterPostEffectTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdInvertPostProcess", &CreateNodeOf<FwdInvertPostProcess>},
        {"FwdGradient2DNode", &CreateNodeOf<FwdGradient2DNode>},
        {"FwdTiltShift", &CreateNodeOf<FwdTiltShift>},
        {"FwdDepthOfField", &CreateNodeOf<FwdDepthOfField>},
        {"FwdBokehDepthOfField", &CreateNodeOf<FwdBokehDepthOfField>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
