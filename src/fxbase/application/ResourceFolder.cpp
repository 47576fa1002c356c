/*
 * Keeps a tree of folders that group resources, with one counted reference for each entry in a
 * folder's two lists. Searches, removals and replacements recurse through the sub-folders, and
 * saving nests them the same way. New folders take their ids from one counter shared by the whole
 * process.
 */
#include "fxbase/application/ResourceFolder.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
const char* const kSource = "Application\\ResourceFolder";
int32_t g_nextFolderId = 1;
} // namespace

ResourceFolder::ResourceFolder() : m_id(g_nextFolderId++) {}

ResourceFolder::~ResourceFolder()
{
    Clear();
}

void ResourceFolder::ResetIdCounter()
{
    g_nextFolderId = 1;
}

bool ResourceFolder::AddResource(Resource* resource)
{
    if (!resource) {
        TESS_LOG(2, kSource, "resource != 0") << "invalid resource";
        return false;
    }
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

void ResourceFolder::AddFolder(ResourceFolder* folder)
{
    if (!folder) return;
    folder->AddRef();
    m_folders.push_back(folder);
}

bool ResourceFolder::RemoveResource(Resource* resource)
{
    if (!resource) return false;
    // The sub-folders' results are dropped, so false can still mean that a sub-folder let go of
    // the resource.
    for (ResourceFolder* folder : m_folders) folder->RemoveResource(resource);
    const auto it = std::find(m_resources.begin(), m_resources.end(), resource);
    if (it == m_resources.end()) return false;
    m_resources.erase(it);
    // Released after the erase, so the list never holds a pointer to an object that this call may
    // have destroyed.
    resource->Release();
    return true;
}

void ResourceFolder::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    if (!oldResource || !newResource) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return;
    }
    for (ResourceFolder* folder : m_folders) folder->ReplaceResource(oldResource, newResource);
    const auto it = std::find(m_resources.begin(), m_resources.end(), oldResource);
    if (it == m_resources.end()) return;
    // The new reference is taken before the old one is dropped, so replacing a resource with
    // itself cannot bring its count to zero.
    newResource->AddRef();
    *it = newResource;
    oldResource->Release();
}

ResourceFolder* ResourceFolder::FindFolderContaining(Resource* resource)
{
    if (std::find(m_resources.begin(), m_resources.end(), resource) != m_resources.end()) return this;
    for (ResourceFolder* folder : m_folders)
        if (ResourceFolder* found = folder->FindFolderContaining(resource)) return found;
    return nullptr;
}

ResourceFolder* ResourceFolder::FindFolderById(int32_t id)
{
    if (m_id == id) return this;
    for (ResourceFolder* folder : m_folders)
        if (ResourceFolder* found = folder->FindFolderById(id)) return found;
    return nullptr;
}

ResourceFolder* ResourceFolder::Clone() const
{
    ResourceFolder* copy = new ResourceFolder();
    // The constructor has already drawn a number from the counter; it is overwritten here, so
    // cloning still uses up one id.
    copy->m_id = m_id;
    copy->m_name = m_name;
    for (Resource* resource : m_resources) copy->AddResource(resource);
    return copy;
}

bool ResourceFolder::Save(SaveContext* saveContext) const
{
    Core::Stream* stream = GetSaveStream(saveContext, kSource);
    if (!stream) return false;
    if (m_name.empty())
        stream->Printf("\t\t<Folder>\n");
    else
        stream->Printf("\t\t<Folder name=\"%s\">\n", XmlFormat::Escape(m_name).c_str());
    for (const ResourceFolder* folder : m_folders)
        if (!folder->Save(saveContext)) return false;
    // Only the ids go out here; the resources themselves are written by the manager's save, ahead
    // of the folders.
    for (const Resource* resource : m_resources) stream->Printf("\t\t<FolderResource id=\"%d\"/>\n", resource->GetId());
    stream->Printf("\t\t</Folder>\n");
    return true;
}

void ResourceFolder::Clear()
{
    for (ResourceFolder* folder : m_folders) folder->Release();
    m_folders.clear();
    for (Resource* resource : m_resources) resource->Release();
    m_resources.clear();
}

} // namespace Tessarine::FXBase
