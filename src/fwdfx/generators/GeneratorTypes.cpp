// The node-type classes of this folder's family: the image-generator node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/generators/FwdClearGeneratorNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterGeneratorTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdClearGeneratorNode", &CreateNodeOf<FwdClearGeneratorNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
