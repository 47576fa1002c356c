#include "fwdfx/cloners/FwdSourceCloner.h"

#include "fwd/cloners/SourceClonerNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdSourceCloner::FwdSourceCloner(const char* typeName) : FwdBaseNode(typeName) {}

FwdSourceCloner::~FwdSourceCloner() = default;

void FwdSourceCloner::ApplyShader(Fwd::SourceClonerNode& node) const
{
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
}

int32_t FwdSourceCloner::AttributeValue(const char* name)
{
    const auto* p = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, name));
    return p ? int32_t(p->GetChannelValue(0)) : 0;
}

} // namespace Tessarine::FwdFX
