#pragma once
// The resources of one document in order, with their ids and the folder
// tree. Lookups by id fall back to the documents this one references.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class Document;
class Resource;
class ResourceFolder;
class SaveContext;

class ResourceManager {
public:
    explicit ResourceManager(Document* document);
    virtual ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    Document* GetDocument() const { return m_document; }

    // Adds a reference and appends.
    bool AddResource(Resource* resource);
    int32_t GetNumResources() const { return int32_t(m_resources.size()); }
    // Null (and a log record) for an index out of range.
    Resource* GetResource(int32_t index) const;
    // This manager's resource with the id, or null.
    Resource* FindResource(int32_t id) const;
    // By the low 16 bits, then the sub-resource of the high 16 bits; falls
    // back to the referenced documents in order.
    Resource* GetResourceById(int32_t id) const;
    // The largest id held, 0 when empty.
    int32_t GetHighestResourceId() const;
    // The new resource takes the old one's place here and in its folder.
    bool ReplaceResource(Resource* oldResource, Resource* newResource);

    // Takes ownership.
    void AddFolder(ResourceFolder* folder);
    const std::vector<ResourceFolder*>& GetFolders() const { return m_folders; }

    // The ResourceManager element of every resource, then the folders.
    bool Save(SaveContext* saveContext);
    // The ResourceManager element of the listed resources, without folders.
    bool SaveResources(SaveContext* saveContext, const std::vector<Resource*>& resources, bool writeFolders);

private:
    void WriteResource(Core::Stream& stream, Resource* resource);
    void WriteFolder(Core::Stream& stream, const ResourceFolder* folder, int32_t indent);

    Document* m_document;
    std::vector<Resource*> m_resources;
    std::vector<ResourceFolder*> m_folders;
};

} // namespace Tessarine::FXBase
