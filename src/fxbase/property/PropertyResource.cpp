/*
 * Keeps a resource reference as its numeric id and looks the resource up again in the current
 * document on each applied evaluation. Setting or copying the id leaves the bound member as it was
 * until then.
 */
#include "fxbase/property/PropertyResource.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/XmlFormat.h"

#include <cstdlib>

namespace Tessarine::FXBase {

bool PropertyResource::Create(const std::string& name, const std::string& defaultText, Resource** member)
{
    SetName(name);
    SetDefaultText(defaultText);
    m_value = std::atoi(defaultText.c_str());
    m_member = member;
    return true;
}

void PropertyResource::Evaluate(float /*time*/, bool apply)
{
    if (!apply || !m_member) return;
    // Null stays the result for id 0, without a current document or manager, and for a
    // placeholder. It is written all the same, so the member does not keep the pointer of an
    // earlier evaluation.
    Resource* resource = nullptr;
    const Document* document = Document::GetCurrentDocument();
    if (m_value != 0 && document && document->GetResourceManager()) {
        resource = document->GetResourceManager()->GetResourceById(m_value);
        // The placeholder of a resource that failed to load counts as none.
        if (resource && resource->GetTypeId() == XmlFormat::kDummyResourceClassId) resource = nullptr;
    }
    *m_member = resource;
}

void PropertyResource::ToString(std::string& text) const
{
    text = std::to_string(m_value);
}

void PropertyResource::FromString(const std::string& text)
{
    m_value = std::atoi(text.c_str());
}

void PropertyResource::CopyValueInto(Property& destination, bool withDefault, bool /*withRange*/) const
{
    // The cast below relies on this check. A destination of another kind stays untouched, default
    // text included.
    if (destination.GetPropertyType() != KIND_RESOURCE) return;
    auto& resource = static_cast<PropertyResource&>(destination);
    if (withDefault) resource.SetDefaultText(GetDefaultText());
    resource.m_value = m_value;
}

} // namespace Tessarine::FXBase
