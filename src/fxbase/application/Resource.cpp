/*
 * Holds a resource's importer and its sub-resources, both by reference count. The offline state is
 * not stored here but in the importer's "Resource Offline" property, so a resource without an
 * importer is never offline. Clone also depends on the importer: it makes a second one of the same
 * class, copies the settings across and lets it create the new resource.
 */
#include "fxbase/application/Resource.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

namespace Tessarine::FXBase {

namespace {
const char* const kResourceSource = "Resource\\Resource";
}

Resource::Resource(ResourceImporter* importer) : m_importer(importer)
{
    if (m_importer) m_importer->AddRef();
}

Resource::~Resource()
{
    for (Resource* sub : m_subResources) sub->Release();
    m_subResources.clear();
    if (m_importer) m_importer->Release();
    m_importer = nullptr;
}

void Resource::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kResourceSource, "iterator != 0") << "invalid iterator";
        return;
    }
    // Visits this resource alone; the sub-resources are not handed to the iterator.
    iterator->Visit(this);
}

void Resource::AddSubResource(Resource* resource)
{
    if (!resource) return;
    // Takes over the caller's reference: none is added here, yet the destructor releases one for
    // each entry.
    resource->SetParent(this);
    m_subResources.push_back(resource);
}

void Resource::ReplaceSubResources(const std::vector<Resource*>& resources)
{
    std::vector<Resource*> old;
    // The old entries are released last, so a resource found in both lists is not destroyed
    // midway. The caller hands over one reference for each resource passed, even for one that was
    // already listed.
    old.swap(m_subResources);
    for (Resource* sub : resources)
        if (sub) AddSubResource(sub);
    for (Resource* sub : old) sub->Release();
}

Resource* Resource::GetSubResource(int32_t index) const
{
    if (index < 0 || index >= GetNumSubResources()) {
        TESS_LOG(2, kResourceSource, "index < GetNumSubResources()") << "index out of bounds";
        return nullptr;
    }
    return m_subResources[size_t(index)];
}

Resource* Resource::FindSubResource(int32_t id, int32_t* index) const
{
    for (size_t i = 0; i < m_subResources.size(); ++i) {
        if (m_subResources[i]->GetId() == id) {
            if (index) *index = int32_t(i);
            return m_subResources[i];
        }
    }
    // When nothing matches, the index is the number of sub-resources, one past the last valid
    // position.
    if (index) *index = GetNumSubResources();
    return nullptr;
}

Property* Resource::FindOfflineProperty() const
{
    if (!m_importer) return nullptr;
    PropertyGroup* group = m_importer->FindGroup("");
    return group ? group->FindProperty("Resource Offline") : nullptr;
}

bool Resource::IsOffline() const
{
    const Property* p = FindOfflineProperty();
    if (!p || p->GetPropertyType() != Property::KIND_NUMBER) return false;
    return static_cast<const PropertyNumber*>(p)->GetChannelValue(0) > 0.0;
}

void Resource::SetOffline(bool offline)
{
    // Without the property the call has no effect; HasOfflineProperty tells whether it can work.
    if (Property* p = FindOfflineProperty()) p->FromText(offline ? "1" : "0");
}

bool Resource::HasOfflineProperty() const
{
    return FindOfflineProperty() != nullptr;
}

bool Resource::Clone(Resource** output) const
{
    if (!output) {
        TESS_LOG(2, kResourceSource, "false") << "invalid resource ptr";
        return false;
    }
    Document* document = Document::GetCurrentDocument();
    FactoryManager* factories = document ? document->GetFactoryManager() : nullptr;
    ResourceImporter* importer =
        (factories && m_importer) ? factories->CreateResourceImporter(m_importer->GetDescriptor().m_classId) : nullptr;
    if (!importer) {
        TESS_LOG(2, kResourceSource, "false") << "unable to create resourceImporter";
        return false;
    }
    // Both importers come from one class: groups and properties match by position.
    const int32_t numGroups = std::min(m_importer->GetNumGroups(), importer->GetNumGroups());
    for (int32_t g = 0; g < numGroups; ++g) {
        PropertyGroup* from = m_importer->GetGroup(g);
        PropertyGroup* to = importer->GetGroup(g);
        to->SetName(from->GetName());
        to->SetExpanded(from->GetExpanded());
        const int32_t numProperties = std::min(from->GetNumProperties(), to->GetNumProperties());
        for (int32_t p = 0; p < numProperties; ++p) from->GetProperty(p)->CopyToManager(importer, to->GetProperty(p));
    }
    Resource* resource = nullptr;
    if (!importer->CreateResource(&resource) || !resource) {
        // A failure the importer has already logged is not logged a second time.
        if (!importer->HasLoggedFailure()) TESS_LOG(2, kResourceSource, "false") << "unable to create resource";
        importer->Release();
        return false;
    }
    // Drops this function's reference; a resource constructed with the importer holds one of its
    // own.
    importer->Release();
    // The clone carries the same id as the original, so the id alone does not tell them apart.
    resource->SetId(m_id);
    resource->SetExtraDescription(m_extraDescription);
    resource->SetUserValue(m_userValue);
    *output = resource;
    return true;
}

} // namespace Tessarine::FXBase
