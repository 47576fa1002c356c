#pragma once
// A named folder of the resource manager's tree. Folders only organise: the
// resources they list are also in the manager's list. Each folder holds a
// reference on its resources and sub-folders. The id is for the editor's
// run time only and is never saved.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Resource;
class SaveContext;

class ResourceFolder : public Core::RefCounter {
public:
    // Takes the next id of the process-wide counter.
    ResourceFolder();
    ~ResourceFolder() override;

    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // The counter restarts at 1 whenever a resource manager is cleared.
    static void ResetIdCounter();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int32_t GetId() const { return m_id; }

    // Both take a reference.
    bool AddResource(Resource* resource);
    void AddFolder(ResourceFolder* folder);
    // Sub-folders first (recursively), then the first entry of this
    // folder's own list, released; true only when this folder held it.
    bool RemoveResource(Resource* resource);
    // Sub-folders first, then this folder's first entry equal to old.
    void ReplaceResource(Resource* oldResource, Resource* newResource);
    // This folder when its own list holds the resource, else the first
    // sub-folder that does (depth-first); null when none.
    ResourceFolder* FindFolderContaining(Resource* resource);
    ResourceFolder* FindFolderById(int32_t id);
    // Same name, id and resources; no sub-folders. One reference for the
    // caller.
    ResourceFolder* Clone() const;
    // The Folder element, sub-folders nested inside.
    bool Save(SaveContext* saveContext) const;
    // Releases every sub-folder and resource.
    void Clear();

    const std::vector<ResourceFolder*>& GetFolders() const { return m_folders; }
    const std::vector<Resource*>& GetResources() const { return m_resources; }

private:
    std::string m_name;
    std::vector<Resource*> m_resources;
    std::vector<ResourceFolder*> m_folders;
    int32_t m_id;
};

} // namespace Tessarine::FXBase
