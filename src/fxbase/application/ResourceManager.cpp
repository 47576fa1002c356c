/*
 * Holds a document's resources and top-level folders by counted reference, finds them by id, and
 * saves and loads them as XML. Loading asks the document's factory for an importer per Resource
 * element, lets it read its settings and make the resource, then adds the result under its shifted
 * id or maps that id to a resource already present. Copying from another document goes the same
 * way, through importer and AddCopy. Lookups return pointers without adding a reference, so a
 * caller that keeps one must take its own.
 */
#include "fxbase/application/ResourceManager.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/DummyResourceImporter.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceFolder.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>
#include <set>
#include <strings.h>

namespace Tessarine::FXBase {

using namespace XmlFormat;

namespace {
const char* const kResourceManagerSource = "Application\\ResourceManager";

bool SameNoCase(const std::string& a, const std::string& b)
{
    // Different lengths are settled before any text is compared; strcasecmp then ignores letter
    // case.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file name a sub-resource is written with, or empty when it is not written.
std::string SubResourceFileName(Resource* sub)
{
    if (ResourceImporter* importer = sub->GetImporter()) return importer->GetFilenameProperty();
    // The type id guards the cast: only a resource that reports this id is treated as a
    // DummyResource.
    if (sub->GetTypeId() == kDummyResourceClassId) return static_cast<DummyResource*>(sub)->GetFileName();
    return std::string();
}

// Writes one Resource element: the id and class, the importer's settings, then one line for each
// sub-resource that has a file name. The context must have a stream, which SaveResources checks
// before calling.
void WriteResource(SaveContext* context, Resource* resource)
{
    Core::Stream& stream = *context->GetStream();
    ResourceImporter* importer = resource->GetImporter();
    // The descriptor's class GUID: a placeholder keeps the one it stands in for.
    const std::string classId = Escape(importer ? importer->GetDescriptor().m_classId : resource->GetTypeId());
    if (resource->GetExtraDescription().empty()) {
        stream.Printf("\t\t<Resource id=\"%d\" classId=\"%s\">\n", resource->GetId(), classId.c_str());
    } else {
        stream.Printf("\t\t<Resource id=\"%d\" classId=\"%s\" exdesc=\"%s\">\n", resource->GetId(), classId.c_str(),
                      Escape(resource->GetExtraDescription()).c_str());
    }
    if (importer) {
        importer->EvaluateProperties(0.0f, 0.0f);
        // The qualified name calls the property manager's own Save directly, even if the
        // importer's class overrides it.
        importer->PropertyManager::Save(context);
    }
    for (int32_t i = 0; i < resource->GetNumSubResources(); ++i) {
        Resource* sub = resource->GetSubResource(i);
        const std::string fileName = SubResourceFileName(sub);
        // A sub-resource without a file name gets no entry.
        if (fileName.empty()) continue;
        stream.Printf("\t\t\t<SubResource id=\"%d\" filename=\"%s\" />\n", sub->GetId(), Escape(fileName).c_str());
    }
    stream.Printf("\t\t</Resource>\n");
}
} // namespace

ResourceManager::ResourceManager(Document* document) : m_document(document) {}

ResourceManager::~ResourceManager()
{
    Clear();
}

bool ResourceManager::AddResource(Resource* resource)
{
    if (!resource) {
        TESS_LOG(2, kResourceManagerSource, "resource != 0") << "invalid resource";
        return false;
    }
    if (!IsValidResourceId(resource->GetId())) {
        TESS_LOG(2, kResourceManagerSource, "id > 0 && id <= 0xffff") << "invalid resource id " << resource->GetId();
        return false;
    }
    // The list takes its own reference and the caller keeps the one it had. Duplicate ids are not
    // refused here; FindResource returns the first match, so callers choose a free id or look the
    // id up beforehand.
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

Resource* ResourceManager::GetResource(int32_t index) const
{
    if (index < 0 || index >= GetNumResources()) {
        TESS_LOG(2, kResourceManagerSource, "index < GetNumResources()") << "index out of bounds";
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

// Resolves a combined id, first in this manager and then in the referenced documents. For example
// 0x00020005 splits into resource 5 and sub-resource 2, while plain 5 has a sub id of 0 and names
// the resource itself.
Resource* ResourceManager::GetResourceById(int32_t combinedId) const
{
    const int32_t resourceId = combinedId & 0xFFFF;
    // The shift is done unsigned, so a combined id with its top bit set does not spread the sign
    // into the sub id.
    const int32_t subId = int32_t((uint32_t(combinedId) >> 16) & 0xFFFF);
    // A resource found here settles the search: when it lacks the requested sub-resource the
    // answer is null, and the references are not tried.
    if (Resource* resource = FindResource(resourceId)) return subId ? resource->FindSubResource(subId) : resource;
    if (m_document) {
        for (int32_t i = 0; i < m_document->GetNumReferences(); ++i) {
            Document* reference = m_document->GetReference(i);
            ResourceManager* other = reference ? reference->GetResourceManager() : nullptr;
            if (!other) continue;
            // FindResource looks only in that manager's own list, so references of references are
            // not followed and documents that refer to each other cannot cause endless recursion.
            if (Resource* found = other->FindResource(resourceId)) return found;
        }
    }
    return nullptr;
}

// Returns the lowest id from 1 upwards that is not in use: with 1, 2 and 4 taken it gives 3. No
// upper limit is applied here; AddResource checks the range.
int32_t ResourceManager::GetFreeResourceId() const
{
    std::set<int32_t> used;
    for (Resource* resource : m_resources) used.insert(resource->GetId());
    int32_t id = 1;
    while (used.count(id)) ++id;
    return id;
}

int32_t ResourceManager::GetMaxResourceId() const
{
    // An empty manager gives 0, which is not a valid resource id.
    int32_t highest = 0;
    for (Resource* resource : m_resources) highest = std::max(highest, resource->GetId());
    return highest;
}

// Takes the resource out of the folders and the list. The folders release their own references,
// but the list's reference is not released: it passes to the caller, which must release it or use
// RemoveAndReleaseResource.
bool ResourceManager::RemoveResource(Resource* resource)
{
    for (ResourceFolder* folder : m_folders) folder->RemoveResource(resource);
    const auto it = std::find(m_resources.begin(), m_resources.end(), resource);
    if (!resource || it == m_resources.end()) return false;
    m_resources.erase(it);
    return true;
}

bool ResourceManager::RemoveAndReleaseResource(Resource* resource)
{
    if (!RemoveResource(resource)) return false;
    resource->Release();
    return true;
}

// Puts the new resource in the old one's place in the list, so the saving order holds. In the
// folder that held the old one, the new one goes to the end.
bool ResourceManager::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    if (!oldResource || !newResource) {
        TESS_LOG(2, kResourceManagerSource, "false") << "invalid param";
        return false;
    }
    const auto it = std::find(m_resources.begin(), m_resources.end(), oldResource);
    if (it == m_resources.end()) return false;
    // Taken before anything is released, so passing the same resource twice does not destroy it.
    newResource->AddRef();
    *it = newResource;
    if (ResourceFolder* folder = FindFolderContaining(oldResource)) {
        folder->RemoveResource(oldResource);
        folder->AddResource(newResource);
    }
    // The list's old reference goes last, because the folder calls above still use the old pointer
    // and the folder has already given up its own.
    oldResource->Release();
    return true;
}

bool ResourceManager::RemoveUnusedResources()
{
    Document* document = Document::GetCurrentDocument();
    // Gathered first and removed afterwards, because removal erases from the list this loop is
    // walking.
    std::vector<Resource*> unused;
    for (Resource* resource : m_resources) {
        int32_t count = 0;
        if (document) {
            // A separate pass over the document is made for the resource and for each of its
            // sub-resources, so the cost grows with their number times the document's size.
            ResourceRefIterator own(resource->GetId());
            document->Accept(&own);
            count = own.GetCount();
            for (int32_t i = 0; i < resource->GetNumSubResources(); ++i) {
                const int32_t subId = resource->GetSubResource(i)->GetId();
                // References to a sub-resource carry the combined id, so each one is counted
                // separately: sub-resource 2 of resource 5 is looked up as 0x00020005. A single
                // use of a sub-resource keeps the whole resource.
                ResourceRefIterator sub(int32_t(uint32_t(subId) << 16) | resource->GetId());
                document->Accept(&sub);
                count += sub.GetCount();
            }
        }
        if (count == 0) unused.push_back(resource);
    }
    for (Resource* resource : unused) RemoveAndReleaseResource(resource);
    return true;
}

void ResourceManager::Clear()
{
    // Folders and list hold separate references, so a resource goes away only after both have let
    // go, unless someone else still holds it.
    for (ResourceFolder* folder : m_folders) folder->Release();
    m_folders.clear();
    for (Resource* resource : m_resources) resource->Release();
    m_resources.clear();
    // The counter is shared by the whole process, so folders made from now on, in any manager, are
    // numbered from 1 again.
    ResourceFolder::ResetIdCounter();
}

void ResourceManager::GetFiles(std::vector<std::string>& files) const
{
    for (Resource* resource : m_resources) {
        ResourceImporter* importer = resource->GetImporter();
        // A resource without an importer has no files to name; it is logged and the rest are still
        // listed.
        if (!importer) {
            TESS_LOG(2, kResourceManagerSource, "resImp != 0") << "invalid resourceImporter";
            continue;
        }
        importer->GetFiles(files);
    }
}

void ResourceManager::CountResourcesByClass(std::map<std::string, int32_t>& counts) const
{
    // Counts are added to what the map already holds, so pass an empty map for plain totals.
    // Resources without an importer are left out.
    for (Resource* resource : m_resources)
        if (ResourceImporter* importer = resource->GetImporter()) ++counts[importer->GetDescriptor().m_classId];
}

void ResourceManager::GenerateMipMaps()
{
    for (Resource* resource : m_resources) resource->GenerateMipMaps();
}

void ResourceManager::AddFolder(ResourceFolder* folder)
{
    if (!folder) return;
    folder->AddRef();
    m_folders.push_back(folder);
}

// As with RemoveResource, the list's reference passes to the caller. Only top-level folders are
// searched, so a nested folder gives false.
bool ResourceManager::RemoveFolder(ResourceFolder* folder)
{
    const auto it = std::find(m_folders.begin(), m_folders.end(), folder);
    if (!folder || it == m_folders.end()) return false;
    m_folders.erase(it);
    return true;
}

bool ResourceManager::RemoveAndReleaseFolder(ResourceFolder* folder)
{
    if (!RemoveFolder(folder)) return false;
    folder->Release();
    return true;
}

ResourceFolder* ResourceManager::FindFolderContaining(Resource* resource) const
{
    for (ResourceFolder* folder : m_folders)
        if (ResourceFolder* found = folder->FindFolderContaining(resource)) return found;
    return nullptr;
}

ResourceFolder* ResourceManager::FindFolderById(int32_t id) const
{
    for (ResourceFolder* folder : m_folders)
        if (ResourceFolder* found = folder->FindFolderById(id)) return found;
    return nullptr;
}

bool ResourceManager::Save(SaveContext* saveContext)
{
    return SaveResources(saveContext, m_resources, true);
}

// Writes the given resources as one ResourceManager element. The list may be a selection rather
// than the manager's own, and writeFolders decides whether the folder tree follows it.
bool ResourceManager::SaveResources(SaveContext* saveContext, const std::vector<Resource*>& resources,
                                    bool writeFolders)
{
    Core::Stream* stream = GetSaveStream(saveContext, kResourceManagerSource);
    if (!stream) return false;
    // The loading screens come first, so that a player can show them early.
    // Without a document (a node bin) nothing is moved.
    const Document* document = m_document ? m_document : Document::GetCurrentDocument();
    const Settings* settings = document ? &document->GetSettings() : nullptr;
    std::vector<Resource*> ordered;
    std::vector<Resource*> rest;
    for (Resource* resource : resources) {
        // Null entries are dropped before counting, so numResources matches the elements that are
        // written.
        if (!resource) continue;
        const bool loadingScreen = settings && (resource->GetId() == settings->m_loadingScreenResource ||
                                                resource->GetId() == settings->m_loadingScreenResource2);
        (loadingScreen ? ordered : rest).push_back(resource);
    }
    // Only the written order changes, and within both groups the list order is kept: ids 1, 2, 7
    // with loading screen 7 come out as 7, 1, 2.
    ordered.insert(ordered.end(), rest.begin(), rest.end());

    stream->Printf("\t<ResourceManager numResources=\"%d\">\n", int(ordered.size()));
    for (Resource* resource : ordered) {
        // Called just before writing, so whatever the resource updates in its importer's settings
        // is included in the output.
        resource->PrepareSave();
        WriteResource(saveContext, resource);
    }
    if (writeFolders)
        for (const ResourceFolder* folder : m_folders) folder->Save(saveContext);
    stream->Printf("\t</ResourceManager>\n");
    return true;
}

// Makes two passes over the Resource elements: the first counts them for the progress value, the
// second creates them. A malformed element ends the load with false, while a resource that cannot
// be made is logged and skipped, so true does not mean that every resource is present.
bool ResourceManager::Load(LoadContext* loadContext)
{
    if (!loadContext) {
        TESS_LOG(2, kResourceManagerSource, "loadContext != 0") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = loadContext->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kResourceManagerSource, "xmlNode != 0") << "invalid xmlNode";
        return false;
    }
    Document* document = Document::GetCurrentDocument();
    if (!document) {
        TESS_LOG(2, kResourceManagerSource, "fxDocument != 0") << "invalid fxDocument";
        return false;
    }
    const int32_t offset = loadContext->GetResourceIdBase();
    const int32_t numChildren = LoadContext::GetNumChildren(element);

    int32_t total = 0;
    for (int32_t i = 0; i < numChildren; ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kResourceManagerSource, "childNode != 0") << "invalid childNode";
            return false;
        }
        // Other children, such as the Folder elements that saving adds, are passed over here.
        if (!LoadContext::IsNamed(child, "Resource")) continue;
        int32_t id = 0;
        if (!LoadContext::GetIntAttribute(child, "id", id)) {
            TESS_LOG(2, kResourceManagerSource, "false") << "invalid resource";
            return false;
        }
        if (!GetResourceById(id + offset)) ++total;
    }

    bool ok = true;
    int32_t handled = 0;
    for (int32_t i = 0; i < numChildren; ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kResourceManagerSource, "childNode != 0") << "invalid childNode";
            ok = false;
            break;
        }
        if (!LoadContext::IsNamed(child, "Resource")) continue;
        // The importer's Load reads from the context's current element, so it has to point at this
        // resource.
        loadContext->SetCurrentNode(child);
        int32_t id = 0;
        std::string classId, extraDescription;
        if (!LoadContext::GetIntAttribute(child, "id", id) || !LoadContext::GetAttribute(child, "classId", classId)) {
            TESS_LOG(2, kResourceManagerSource, "false") << "invalid resource";
            ok = false;
            break;
        }
        const bool hasExtraDescription = LoadContext::GetAttribute(child, "exdesc", extraDescription);
        // Summed in 64 bits, so a huge stored id cannot wrap round into the valid range. With a
        // base of 1000, stored id 12 becomes 1012.
        const int64_t wide = int64_t(id) + offset;
        if (wide < kMinResourceId || wide > kMaxResourceId) {
            TESS_LOG(2, kResourceManagerSource, "id > 0 && id <= 0xffff") << "invalid resource id " << wide;
            continue;
        }
        const int32_t target = int32_t(wide);
        // When loading into a target scene, only the resources named in the filter are made. The
        // filter is asked with the shifted id.
        if (loadContext->GetTargetScene() && !loadContext->IsResourceInFilter(target)) continue;
        // This also searches the referenced documents, so a resource they already supply is not
        // loaded again. A repeated id in the same element is skipped here as well, and the first
        // one stays.
        if (GetResourceById(target)) continue;

        FactoryManager* factories = document->GetFactoryManager();
        ResourceImporter* importer = factories ? factories->CreateResourceImporter(classId) : nullptr;
        if (!importer) {
            TESS_LOG(2, kResourceManagerSource, "false") << "unable to create resourceImporter: " << classId;
            continue;
        }
        if (!importer->Load(loadContext)) {
            TESS_LOG(2, kResourceManagerSource, "false") << "unable to load resourceImporter";
            importer->Release();
            continue;
        }
        // Counted before creation, so a resource that fails still moves the progress on. The third
        // of four reports 2 / 4 = 0.5.
        const int32_t before = handled++;
        Resource* resource = nullptr;
        if (!importer->CreateResource(&resource) || !resource) {
            // An importer that said why (its file and the reader's reason) is not repeated.
            if (!importer->HasLoggedFailure())
                TESS_LOG(2, kResourceManagerSource, "false") << "unable to create resource";
            importer->Release();
            continue;
        }
        // The resource holds its own reference on the importer, so the one from the factory is
        // given back here.
        importer->Release();
        resource->SetId(target);
        if (hasExtraDescription) resource->SetExtraDescription(extraDescription);

        bool added = false;
        Resource* existing = nullptr;
        const std::string name = resource->GetName();
        // With remapping on, a resource with the same name and type as one already in the list is
        // not added a second time. Unnamed resources are left out of the matching, since an empty
        // name identifies nothing.
        if ((loadContext->GetFlags() & LoadContext::FLAG_REMAP_RESOURCES) && !name.empty()) {
            for (Resource* candidate : m_resources) {
                if (SameNoCase(candidate->GetName(), name) && SameNoCase(candidate->GetTypeId(), resource->GetTypeId())) {
                    existing = candidate;
                    break;
                }
            }
        }
        // If the new resource would be 1012 and its twin is 7, the context records 1012 to 7, so
        // that properties read later through ResolveResourceId can find the existing one.
        if (existing) loadContext->AddResourceIdMapping(target, existing->GetId());
        else added = AddResource(resource);
        if (added && !loadContext->GetQuiet() && !loadContext->GetTargetScene() && document->GetResourceCallback())
            document->GetResourceCallback()->OnLoadingProgress(resource, total > 0 ? float(before) / float(total)
                                                                                   : 0.0f);
        // An added resource lives on through the list's reference. A remapped one was not added,
        // so its creation reference ends here.
        resource->Release();
    }
    // Reached after a break as well, so the caller gets its context back on the same element.
    loadContext->SetCurrentNode(element);
    return ok;
}

// Makes a resource from an importer that already has its settings and adds it under a free id. It
// takes over the caller's importer reference, on failure too, so the importer must not be released
// again. The source supplies only the extra description.
Resource* ResourceManager::AddCopy(Resource* source, ResourceImporter* importer)
{
    Resource* resource = nullptr;
    if (!importer->CreateResource(&resource) || !resource) {
        if (!importer->HasLoggedFailure()) TESS_LOG(1, kResourceManagerSource, "false") << "unable to create resource";
        importer->Release();
        return nullptr;
    }
    importer->Release();
    resource->SetId(GetFreeResourceId());
    resource->SetExtraDescription(source->GetExtraDescription());
    const bool added = AddResource(resource);
    resource->Release();
    // The returned pointer is kept alive by the list's reference alone. If adding failed, the
    // release above may have destroyed the resource, so null is returned instead.
    return added ? resource : nullptr;
}

Resource* ResourceManager::FindOrCopyResource(Resource* source)
{
    Document* document = Document::GetCurrentDocument();
    if (!document) {
        TESS_LOG(2, kResourceManagerSource, "fxDocument != 0") << "invalid fxDocument";
        return nullptr;
    }
    if (!source) return nullptr;
    const std::string name = source->GetName();
    // The name alone decides, compared exactly and without regard to type. The match is returned
    // without a new reference.
    for (Resource* resource : m_resources)
        if (resource->GetName() == name) return resource;
    ResourceImporter* from = source->GetImporter();
    FactoryManager* factories = document->GetFactoryManager();
    ResourceImporter* importer =
        (from && factories) ? factories->CreateResourceImporter(from->GetDescriptor().m_classId) : nullptr;
    // Without a source importer or a factory for its class there is nothing to copy from;
    // FindOrCopyAsPlaceholder does not need the factory.
    if (!importer) return nullptr;
    // Groups are paired by position and only as far as both importers have them.
    const int32_t numGroups = std::min(from->GetNumGroups(), importer->GetNumGroups());
    for (int32_t g = 0; g < numGroups; ++g) {
        PropertyGroup* to = importer->GetGroup(g);
        PropertyGroup* group = from->GetGroup(g);
        // Same class: the properties match by name.
        for (int32_t p = 0; p < group->GetNumProperties(); ++p) {
            Property* property = group->GetProperty(p);
            // A property that the new importer lacks is skipped, and one that the source lacks
            // keeps its default.
            if (Property* target = to->FindProperty(property->GetName())) property->CopyToManager(importer, target);
        }
    }
    return AddCopy(source, importer);
}

Resource* ResourceManager::FindOrCopyAsPlaceholder(Resource* source)
{
    Document* document = Document::GetCurrentDocument();
    if (!document) {
        TESS_LOG(2, kResourceManagerSource, "fxDocument != 0") << "invalid fxDocument";
        return nullptr;
    }
    if (!source) return nullptr;
    const std::string name = source->GetName();
    for (Resource* resource : m_resources)
        if (resource->GetName() == name) return resource;
    // No factory is asked, so this works for a class that has no registered importer. AddCopy
    // takes over the reference made here.
    DummyResourceImporter* importer = new DummyResourceImporter();
    // A source without an importer still gets a placeholder, with the importer's initial settings.
    if (ResourceImporter* from = source->GetImporter()) importer->CopyFrom(*from);
    return AddCopy(source, importer);
}

} // namespace Tessarine::FXBase
