// The node-type classes of this folder's family: the scripting node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/scripting/FwdJavascriptNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterScriptingTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdJavascriptNode", &CreateNodeOf<FwdJavascriptNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
