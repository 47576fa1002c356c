// The node-type classes of this folder's family: the input and output
// device node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/input/FwdOSCOutputNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterInputTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdOSCOutputNode", &CreateNodeOf<FwdOSCOutputNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
