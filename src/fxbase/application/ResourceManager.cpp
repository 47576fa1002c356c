#include "fxbase/application/ResourceManager.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyManagerWriter.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceFolder.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FXBase {

using namespace XmlFormat;

namespace {
const char* const kSource = "Application\\ResourceManager";

// The file name a sub-resource is written with, or empty when it is not written.
std::string SubResourceFileName(Resource* sub)
{
    if (ResourceImporter* importer = sub->GetImporter()) {
        std::vector<Property*> properties;
        importer->CollectProperties(properties);
        for (Property* p : properties) {
            if (p->GetName() == "Filename") {
                std::string text;
                p->ToText(text);
                return text;
            }
        }
        return std::string();
    }
    if (sub->GetTypeId() == kDummyResourceClassId) return sub->GetName();
    return std::string();
}
} // namespace

ResourceManager::ResourceManager(Document* document) : m_document(document) {}

ResourceManager::~ResourceManager()
{
    for (ResourceFolder* folder : m_folders) delete folder;
    m_folders.clear();
    for (Resource* resource : m_resources) resource->Release();
    m_resources.clear();
}

bool ResourceManager::AddResource(Resource* resource)
{
    if (!resource) {
        TESS_LOG(2, kSource, "resource != 0") << "invalid resource";
        return false;
    }
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

Resource* ResourceManager::GetResource(int32_t index) const
{
    if (index < 0 || index >= GetNumResources()) {
        TESS_LOG(2, "FXBase/Application/ResourceManager", "index < GetNumResources()") << "index out of bounds";
        return nullptr;
    }
    return m_resources[size_t(index)];
}

Resource* ResourceManager::FindResource(int32_t id) const
{
    for (Resource* resource : m_resources)
        if (resource->GetId() == id) return resource;
    return nullptr;
}

Resource* ResourceManager::GetResourceById(int32_t id) const
{
    const int32_t resourceId = id & 0xFFFF;
    const int32_t subId = int32_t(uint32_t(id) >> 16);
    Resource* resource = FindResource(resourceId);
    if (resource) return subId ? resource->FindSubResource(subId) : resource;
    if (m_document) {
        for (int32_t i = 0; i < m_document->GetNumReferences(); ++i) {
            ResourceManager* other = m_document->GetReference(i)->GetResourceManager();
            if (!other) continue;
            if (Resource* found = other->FindResource(resourceId))
                return subId ? found->FindSubResource(subId) : found;
        }
    }
    return nullptr;
}

int32_t ResourceManager::GetHighestResourceId() const
{
    int32_t highest = 0;
    for (Resource* resource : m_resources) highest = std::max(highest, resource->GetId());
    return highest;
}

bool ResourceManager::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    const auto it = std::find(m_resources.begin(), m_resources.end(), oldResource);
    if (!oldResource || !newResource || it == m_resources.end()) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    for (ResourceFolder* folder : m_folders) folder->ReplaceResource(oldResource, newResource);
    newResource->AddRef();
    *it = newResource;
    oldResource->Release();
    return true;
}

void ResourceManager::AddFolder(ResourceFolder* folder)
{
    if (folder) m_folders.push_back(folder);
}

bool ResourceManager::Save(SaveContext* saveContext)
{
    return SaveResources(saveContext, m_resources, true);
}

bool ResourceManager::SaveResources(SaveContext* saveContext, const std::vector<Resource*>& resources,
                                    bool writeFolders)
{
    if (!saveContext || !saveContext->GetStream()) {
        TESS_LOG(2, kSource, "false") << (saveContext ? "invalid scriptStream" : "invalid saveContext");
        return false;
    }
    Core::Stream& stream = *saveContext->GetStream();
    // The loading screens come first, so a player can show them early.
    std::vector<Resource*> ordered;
    std::vector<Resource*> rest;
    const Settings* settings = m_document ? &m_document->GetSettings() : nullptr;
    for (Resource* resource : resources) {
        const bool loadingScreen = settings && (resource->GetId() == settings->m_loadingScreenResource ||
                                                resource->GetId() == settings->m_loadingScreenResource2);
        (loadingScreen ? ordered : rest).push_back(resource);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());

    stream.Printf("\t<ResourceManager numResources=\"%d\">\n", int(ordered.size()));
    for (Resource* resource : ordered) {
        resource->PrepareSave();
        WriteResource(stream, resource);
    }
    if (writeFolders)
        for (const ResourceFolder* folder : m_folders) WriteFolder(stream, folder, 2);
    stream.Printf("\t</ResourceManager>\n");
    return true;
}

void ResourceManager::WriteResource(Core::Stream& stream, Resource* resource)
{
    ResourceImporter* importer = resource->GetImporter();
    const std::string classId = Escape(importer ? importer->GetWrittenClassId() : resource->GetTypeId());
    if (resource->GetExtraDescription().empty()) {
        stream.Printf("\t\t<Resource id=\"%d\" classId=\"%s\">\n", resource->GetId(), classId.c_str());
    } else {
        stream.Printf("\t\t<Resource id=\"%d\" classId=\"%s\" exdesc=\"%s\">\n", resource->GetId(), classId.c_str(),
                      Escape(resource->GetExtraDescription()).c_str());
    }
    if (importer) PropertyManagerWriter::Write(stream, *importer, 3, false);
    for (int32_t i = 0; i < resource->GetNumSubResources(); ++i) {
        Resource* sub = resource->GetSubResource(i);
        const std::string fileName = SubResourceFileName(sub);
        if (fileName.empty()) continue;
        stream.Printf("\t\t\t<SubResource id=\"%d\" filename=\"%s\"/>\n", sub->GetId(), Escape(fileName).c_str());
    }
    stream.Printf("\t\t</Resource>\n");
}

void ResourceManager::WriteFolder(Core::Stream& stream, const ResourceFolder* folder, int32_t indent)
{
    const std::string tabs(size_t(indent), '\t');
    if (folder->GetName().empty())
        stream.Printf("%s<Folder>\n", tabs.c_str());
    else
        stream.Printf("%s<Folder name=\"%s\">\n", tabs.c_str(), Escape(folder->GetName()).c_str());
    for (const ResourceFolder* sub : folder->GetFolders()) WriteFolder(stream, sub, indent + 1);
    for (const Resource* resource : folder->GetResources())
        stream.Printf("%s\t<FolderResource id=\"%d\"/>\n", tabs.c_str(), resource->GetId());
    stream.Printf("%s</Folder>\n", tabs.c_str());
}

} // namespace Tessarine::FXBase
