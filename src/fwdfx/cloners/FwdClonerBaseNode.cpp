#include "fwdfx/cloners/FwdClonerBaseNode.h"

#include "fxbase/application/PropertyRequest.h"

#include <utility>

namespace Tessarine::FwdFX {

FwdClonerBaseNode::FwdClonerBaseNode(const char* displayName) : FwdBaseNode(displayName)
{
    SetColour(kClonerColour);
    SetName(displayName ? displayName : "");
}

FwdClonerBaseNode::~FwdClonerBaseNode() = default;

const std::vector<PropertyChoice>& FwdClonerBaseNode::SpawnModeChoices()
{
    static const std::vector<PropertyChoice> choices = {{0, "All"}, {1, "Iterate"}, {2, "Random"}};
    return choices;
}

void FwdClonerBaseNode::AddSpawnModeProperty(const char* group, const char* defaultText, int32_t* member)
{
    AddIntProperty(group, "Node Spawn Mode", defaultText, member);
    AddPropertyAnswer({"Node Spawn Mode", FXBase::PropertyRequest::WIDGET_DROPDOWN, SpawnModeChoices(), {}});
}

void FwdClonerBaseNode::AddCheckboxProperty(const char* group, const char* name, const char* defaultText,
                                            int32_t* member)
{
    AddIntProperty(group, name, defaultText, member);
    AddPropertyAnswer({name, FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}});
}

void FwdClonerBaseNode::AddPropertyAnswer(PropertyAnswer answer)
{
    m_answers.push_back(std::move(answer));
}

bool FwdClonerBaseNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, m_answers)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
