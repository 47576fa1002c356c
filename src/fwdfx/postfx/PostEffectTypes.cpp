// The node-type classes of this folder's family: the post-effect node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/postfx/FwdInvertPostProcess.h"
#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterPostEffectTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdInvertPostProcess", &CreateNodeOf<FwdInvertPostProcess>},
        {"FwdColourCorrectionPostProcess", &CreateNodeOf<FwdColourCorrectionPostProcess>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
