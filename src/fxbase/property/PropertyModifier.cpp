/*
 * Implements a number modifier that is itself a property manager, so its settings are ordinary
 * properties that can be walked, evaluated, copied, saved and loaded like others. Modify evaluates
 * those settings at the context's local time and hands the value back, and Prepare does the same
 * once at time zero. A 32-bit mask says which channels the modifier applies to; Modify does not
 * test it, so the caller has to ask HasChannel first. Clone and Load both start from the class id,
 * which must match a type known to the factory manager.
 */
#include "fxbase/property/PropertyModifier.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FXBase {

static const char* const kPropertySource = "Property\\PropertyModifier";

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
    Property* property = request.m_property;
    if (!property) return false;
    // Requests common to property managers are answered first; the switch below sees just those
    // that were left open.
    if (DescribeCommonRequest(request)) return true;
    const bool number = property->GetPropertyType() == Property::KIND_NUMBER;
    switch (request.m_code) {
    case PropertyRequest::REQUEST_ANIMATABLE:
        request.m_animatable = number;
        return true;
    case PropertyRequest::REQUEST_DRAG_STEP:
        if (!number) return false;
        // The cast relies on the kind test above. An integer property steps by 1 and a float
        // property by 0.1.
        request.m_dragStep = static_cast<PropertyNumber*>(property)->IsInt() ? 1.0f : 0.1f;
        return true;
    default:
        return false;
    }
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
    // The range test must come before the shift, because shifting a 32-bit value by a negative
    // count or by 32 and more is undefined. A mask of 5 holds channels 0 and 2.
    return channel >= 0 && channel < 32 && ((m_channelMask >> channel) & 1u) != 0;
}

void PropertyModifier::ToggleChannel(int32_t channel)
{
    if (channel >= 0 && channel < 32) m_channelMask ^= 1u << channel;
}

PropertyModifier* PropertyModifier::Clone() const
{
    FactoryManager* factories = FactoryManager::GetInstance();
    // The caller owns the clone. It has no owner manager until AddModifier sets one.
    PropertyModifier* clone = factories ? factories->CreatePropertyModifier(m_classId) : nullptr;
    if (!clone) {
        TESS_LOG(2, kPropertySource, "false") << "unable to create propertyModifier: " << m_name;
        return nullptr;
    }
    clone->m_expanded = m_expanded;
    clone->m_channelMask = m_channelMask;
    for (int32_t i = 0; i < GetNumGroups(); ++i)
        GetGroup(i)->CopyToManager(const_cast<PropertyModifier*>(this), clone);
    return clone;
}

bool PropertyModifier::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kPropertySource);
    if (!stream) return false;
    // The mask is written as a signed number, so a mask with all 32 channels set appears as -1.
    stream->Printf("\t\t\t\t\t\t\t<PropertyModifier classId=\"%s\" expanded=\"%d\" channels=\"%d\">\n",
                   XmlFormat::Escape(m_classId).c_str(), int(m_expanded), int32_t(m_channelMask));
    if (!const_cast<PropertyModifier*>(this)->PropertyManager::Save(context)) return false;
    stream->Printf("\t\t\t\t\t\t\t</PropertyModifier>\n");
    return true;
}

bool PropertyModifier::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kPropertySource);
    if (!element) return false;
    int32_t expanded = 0;
    // The mask is read as text and parsed with 64 bits, so that both -1 and 4294967295 give the
    // full mask.
    std::string channels;
    if (!LoadContext::GetIntAttribute(element, "expanded", expanded) ||
        !LoadContext::GetAttribute(element, "channels", channels)) {
        TESS_LOG(2, kPropertySource, "false") << "invalid propertyModifier node";
        return false;
    }
    m_expanded = expanded != 0;
    // The 32 low bits of the number, whatever its sign.
    m_channelMask = uint32_t(std::strtoll(channels.c_str(), nullptr, 10));
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kPropertySource, "false") << "invalid childNode";
            return false;
        }
        // Other child elements are skipped, and an element without a manager child still loads
        // successfully.
        if (!LoadContext::IsNamed(child, "PropertyManager") && !LoadContext::IsNamed(child, "PMAN")) continue;
        context->SetCurrentNode(child);
        const bool loaded = PropertyManager::Load(context);
        // The current node is put back before the result is tested, so a failed load also leaves
        // the context on this modifier's element.
        context->SetCurrentNode(element);
        if (!loaded) {
            TESS_LOG(2, kPropertySource, "false") << "invalid propertyManager node";
            return false;
        }
    }
    return true;
}

} // namespace Tessarine::FXBase
