#include "fxbase/property/PropertyModifier.h"

#include "fxbase/application/UpdateContext.h"

namespace Tessarine::FXBase {

PropertyModifier::PropertyModifier()
{
    SetOwnerModifier(this);
}

PropertyModifier::~PropertyModifier() = default;

void PropertyModifier::Accept(TreeNodeIterator* iterator)
{
    PropertyManager::Accept(iterator);
    if (iterator) iterator->Visit(this);
}

bool PropertyModifier::DescribeProperty(PropertyRequest& request)
{
    return PropertyManager::DescribeProperty(request);
}

int PropertyModifier::OnPropertyChanged(Property* /*property*/)
{
    return 0;
}

bool PropertyModifier::Prepare()
{
    EvaluateProperties(0.0f, 0.0f);
    return true;
}

float PropertyModifier::Modify(UpdateContext& context, float value)
{
    EvaluateProperties(float(context.m_localTime), 0.0f);
    return value;
}

void PropertyModifier::SetDescriptor(const PropertyModifierDescriptor& descriptor)
{
    m_classId = descriptor.m_classId;
    m_name = descriptor.m_name;
    m_group = descriptor.m_group;
    m_description = descriptor.m_description;
}

bool PropertyModifier::HasChannel(int32_t channel) const
{
    return channel >= 0 && channel < 32 && (m_channelMask >> channel) & 1u;
}

void PropertyModifier::ToggleChannel(int32_t channel)
{
    if (channel >= 0 && channel < 32) m_channelMask ^= 1u << channel;
}

PropertyModifier* PropertyModifier::Clone() const
{
    return nullptr;
}

bool PropertyModifier::Save(SaveContext* /*context*/) const
{
    return false;
}

bool PropertyModifier::Load(LoadContext* /*context*/)
{
    return false;
}

} // namespace Tessarine::FXBase
