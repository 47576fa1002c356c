// The node-type classes of this folder's family: the post-effect node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/postfx/FwdInvertPostProcess.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterPostEffectTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdInvertPostProcess", &CreateNodeOf<FwdInvertPostProcess>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
