/*
 * Gives the source cloner types their shared colour, hands a shader resource's effect to a
 * run-time cloner, and reads integer attributes from the property itself.
 */
#include "fwdfx/cloners/FwdSourceCloner.h"

#include "fwd/cloners/SourceClonerNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdSourceCloner::FwdSourceCloner(const char* typeName) : FwdBaseNode(typeName)
{
    // The cloning colour, as every type of the group has in the node editor.
    SetColour(FwdClonerBaseNode::kClonerColour);
}

FwdSourceCloner::~FwdSourceCloner() = default;

void FwdSourceCloner::ApplyShader(Fwd::SourceClonerNode& node, FXBase::Resource* shader)
{
    node.SetShaderOverride(ShaderResource::GetShaderOf(shader));
}

int32_t FwdSourceCloner::AttributeValue(const char* name)
{
    // The cast also gives null for a property of another type, which then reads 0 like a missing
    // one.
    const auto* p = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, name));
    // Any fraction is dropped, so 2.9 reads as 2.
    return p ? int32_t(p->GetChannelValue(0)) : 0;
}

} // namespace Tessarine::FwdFX
