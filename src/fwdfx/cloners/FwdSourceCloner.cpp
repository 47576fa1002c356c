#include "fwdfx/cloners/FwdSourceCloner.h"

#include "fwd/cloners/SourceClonerNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& SharedAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Node Spawn Mode", R::WIDGET_DROPDOWN, {{0, "All"}, {1, "Iterate"}, {2, "Random"}}, {}},
        {"Colour Clones", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

} // namespace

FwdSourceCloner::FwdSourceCloner(const char* typeName) : FwdBaseNode(typeName) {}

FwdSourceCloner::~FwdSourceCloner() = default;

void FwdSourceCloner::ApplyCommon(Fwd::SourceClonerNode& node) const
{
    node.m_spawnMode = m_spawnMode;
    node.m_colourClones = m_colourClones;
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
}

bool FwdSourceCloner::DescribeWith(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& table)
{
    return AnswerFromTable(request, table) || AnswerFromTable(request, SharedAnswers()) ||
           FwdBaseNode::DescribeProperty(request);
}

int32_t FwdSourceCloner::AttributeValue(const char* name)
{
    const auto* p = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, name));
    return p ? int32_t(p->GetChannelValue(0)) : 0;
}

} // namespace Tessarine::FwdFX
