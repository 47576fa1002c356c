#include "fxbase/application/ResourceFolder.h"

#include "fxbase/application/Resource.h"

namespace Tessarine::FXBase {

ResourceFolder::~ResourceFolder()
{
    for (ResourceFolder* folder : m_folders) delete folder;
    for (Resource* resource : m_resources) resource->Release();
}

void ResourceFolder::AddFolder(ResourceFolder* folder)
{
    if (folder) m_folders.push_back(folder);
}

void ResourceFolder::AddResource(Resource* resource)
{
    if (!resource) return;
    resource->AddRef();
    m_resources.push_back(resource);
}

bool ResourceFolder::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    bool replaced = false;
    for (Resource*& resource : m_resources) {
        if (resource == oldResource) {
            newResource->AddRef();
            oldResource->Release();
            resource = newResource;
            replaced = true;
        }
    }
    for (ResourceFolder* folder : m_folders) replaced |= folder->ReplaceResource(oldResource, newResource);
    return replaced;
}

} // namespace Tessarine::FXBase
