#pragma once
// The resources of one document in order, with their ids and the folder
// tree. A reference to a resource is a combined id: the low 16 bits the
// resource id (1 to 65535), the high 16 bits one of its sub-resources (0 for
// the resource itself); 0 means no resource. Lookups by id fall back to the
// documents this one references.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Document;
class LoadContext;
class Resource;
class ResourceFolder;
class SaveContext;

class ResourceManager {
public:
    static constexpr int32_t kMinResourceId = 1;
    static constexpr int32_t kMaxResourceId = 0xFFFF;
    // Whether a resource id fits the low half of a combined id.
    static bool IsValidResourceId(int32_t id) { return id >= kMinResourceId && id <= kMaxResourceId; }

    // A node bin's manager belongs to no document (null).
    explicit ResourceManager(Document* document);
    virtual ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    Document* GetDocument() const { return m_document; }

    // Adds a reference and appends. A null resource, or one whose id lies
    // outside 1 to 65535, is refused with a log record.
    bool AddResource(Resource* resource);
    int32_t GetNumResources() const { return int32_t(m_resources.size()); }
    // Null (and a log record) for an index out of range.
    Resource* GetResource(int32_t index) const;
    // This manager's own resource with the id, or null.
    Resource* FindResource(int32_t id) const;
    // The resource of a combined id: by the low 16 bits, then the
    // sub-resource of the high 16 bits; falls back to the referenced
    // documents (there without the sub-resource part).
    Resource* GetResourceById(int32_t combinedId) const;
    // The smallest id from 1 upward that no resource here holds.
    int32_t GetFreeResourceId() const;
    // The largest id held, 0 when empty.
    int32_t GetMaxResourceId() const;

    // Out of every folder (released there) and out of the list, without
    // releasing the manager's reference; true when it was listed.
    bool RemoveResource(Resource* resource);
    bool RemoveAndReleaseResource(Resource* resource);
    // The new resource takes the old one's place in the list; the folder
    // that held the old one lists the new one at its end.
    bool ReplaceResource(Resource* oldResource, Resource* newResource);
    // Drops the resources that no property of the current document refers
    // to (directly or through a sub-resource).
    bool RemoveUnusedResources();
    // Releases every folder and resource; folder ids restart at 1.
    void Clear();
    void GetFiles(std::vector<std::string>& files) const;
    void CountResourcesByClass(std::map<std::string, int32_t>& counts) const;
    void GenerateMipMaps();

    // Folders: the manager holds a reference on each top-level folder.
    void AddFolder(ResourceFolder* folder);
    bool RemoveFolder(ResourceFolder* folder);
    bool RemoveAndReleaseFolder(ResourceFolder* folder);
    ResourceFolder* FindFolderContaining(Resource* resource) const;
    ResourceFolder* FindFolderById(int32_t id) const;
    const std::vector<ResourceFolder*>& GetFolders() const { return m_folders; }

    // The ResourceManager element of every resource, then the folders.
    bool Save(SaveContext* saveContext);
    // The ResourceManager element of the listed resources (the loading
    // screens first), with or without the folders.
    bool SaveResources(SaveContext* saveContext, const std::vector<Resource*>& resources, bool writeFolders);
    // Reads the context's current ResourceManager element of the parsed
    // tree into this manager.
    bool Load(LoadContext* loadContext);

    // The destination's resource named like the source, else a copy made by
    // a fresh importer of the source's class (a free id, added here).
    Resource* FindOrCopyResource(Resource* source);
    // The same, but the copy is a placeholder carrying the source importer's
    // class and properties.
    Resource* FindOrCopyAsPlaceholder(Resource* source);

private:
    Resource* AddCopy(Resource* source, class ResourceImporter* importer);

    Document* m_document;
    std::vector<Resource*> m_resources;
    std::vector<ResourceFolder*> m_folders;
};

} // namespace Tessarine::FXBase
