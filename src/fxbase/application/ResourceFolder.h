#pragma once
// A named folder of the resource manager's tree: sub-folders, then
// resources (held with a reference each).

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Resource;

class ResourceFolder {
public:
    ResourceFolder() = default;
    virtual ~ResourceFolder();

    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Takes ownership.
    void AddFolder(ResourceFolder* folder);
    // Adds a reference.
    void AddResource(Resource* resource);
    // Puts the new resource in the old one's place wherever it is held.
    bool ReplaceResource(Resource* oldResource, Resource* newResource);

    const std::vector<ResourceFolder*>& GetFolders() const { return m_folders; }
    const std::vector<Resource*>& GetResources() const { return m_resources; }

private:
    std::string m_name;
    std::vector<ResourceFolder*> m_folders;
    std::vector<Resource*> m_resources;
};

} // namespace Tessarine::FXBase
