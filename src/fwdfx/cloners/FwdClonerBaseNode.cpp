/*
 * Gives a cloner node the shared cloning colour and its display name as node name; a null name
 * becomes an empty string.
 */
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FwdFX {

FwdClonerBaseNode::FwdClonerBaseNode(const char* displayName) : FwdBaseNode(displayName)
{
    SetColour(kClonerColour);
    SetName(displayName ? displayName : "");
}

FwdClonerBaseNode::~FwdClonerBaseNode() = default;

} // namespace Tessarine::FwdFX
