#pragma once
// The base of every asset object of a document: it remembers the importer
// that made it, its id and its sub-resources, and clones itself by importing
// again with the same settings.

#include "core/system/RefCounter.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Node;
class ResourceImporter;

// One action a resource offers the editor: its name and a flag word (bit 0
// set: enabled).
struct ResourceAction {
    std::string m_name;
    int32_t m_flags = 1;
};

class Resource : public Core::RefCounter, public TreeNode {
public:
    // Keeps the importer with one reference (null for none).
    explicit Resource(ResourceImporter* importer);
    ~Resource() override;

    virtual std::string GetTypeId() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetTypeName() const = 0;
    virtual std::string GetInfo() const { return std::string(); }
    virtual std::string GetNodeClassId() const { return std::string(); }
    virtual void ConfigureNode(Node* /*node*/) {}
    virtual bool DrawThumbnail(void* /*target*/) { return false; }
    // Kinds whose data applies to another resource (or draws a preview)
    // answer true.
    virtual bool ApplyToResource(Resource* /*resource*/) { return false; }
    // The editor's actions: appended by name, run by exact name. An action
    // that needs a path asks the file dialog in use (FileDialog::Get), so
    // the player, which installs none, never opens one.
    virtual void ListActions(std::vector<ResourceAction>& /*actions*/) {}
    virtual void RunAction(const std::string& /*name*/, void* /*ownerWindow*/) {}
    virtual void PrepareSave() {}
    virtual void GenerateMipMaps() {}
    // Offline: the importer's "Resource Offline" property (unnamed group)
    // holds a value above 0.
    virtual bool IsOffline() const;
    virtual void SetOffline(bool offline);
    virtual bool HasOfflineProperty() const;
    virtual bool IsLoaded() const { return true; }
    virtual int32_t GetCategory() const { return 0; }

    int GetTreeNodeType() const override { return TREENODE_RESOURCE; }
    void Accept(TreeNodeIterator* iterator) override;

    ResourceImporter* GetImporter() const { return m_importer; }
    Resource* GetParent() const { return m_parent; }
    void SetParent(Resource* parent) { m_parent = parent; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const std::string& GetExtraDescription() const { return m_extraDescription; }
    void SetExtraDescription(const std::string& text) { m_extraDescription = text; }
    int32_t GetUserValue() const { return m_userValue; }
    void SetUserValue(int32_t value) { m_userValue = value; }

    // Takes over the caller's reference.
    void AddSubResource(Resource* resource);
    int32_t GetNumSubResources() const { return int32_t(m_subResources.size()); }
    Resource* GetSubResource(int32_t index) const;
    // The first sub-resource with the id and its index; null and the number
    // of sub-resources when none.
    Resource* FindSubResource(int32_t id, int32_t* index = nullptr) const;
    // Releases every sub-resource and takes over the references of the new
    // list, whose parents become this resource.
    void ReplaceSubResources(const std::vector<Resource*>& resources);

    // A new resource made by a fresh importer of the same class with the same
    // settings; it takes over the id, extra description and user value.
    bool Clone(Resource** output) const;

private:
    class Property* FindOfflineProperty() const;

    ResourceImporter* m_importer;
    Resource* m_parent = nullptr;
    int32_t m_id = 0;
    std::string m_extraDescription;
    int32_t m_userValue = 0;
    std::vector<Resource*> m_subResources;
};

} // namespace Tessarine::FXBase
