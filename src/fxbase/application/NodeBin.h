#pragma once
// A saved, reusable piece of a node graph: one layer of nodes with a name,
// a category and a GUID, kept in a node-bin document outside any project.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class Layer;
class LoadContext;
class NodeBinDocument;
class ResourceManager;
class SaveContext;

class NodeBin {
public:
    explicit NodeBin(NodeBinDocument* document);
    virtual ~NodeBin();

    NodeBin(const NodeBin&) = delete;
    NodeBin& operator=(const NodeBin&) = delete;

    // Take over the caller's reference. SetLayer also gives the bin a new GUID.
    void SetLayer(Layer* layer);
    void ReplaceLayer(Layer* layer);
    Layer* GetLayer() const { return m_layer; }
    // A bin of the same document with a copy of the layer, named "<name>
    // Copy", with a new GUID.
    NodeBin* Clone() const;
    // Moves the ids held by the layer's resource properties from the source
    // manager's resources to the destination's (found or copied there).
    void RemapResourceIds(ResourceManager* source, ResourceManager* destination);

    // The NodeBin element with the layer inside; false (nothing written)
    // without a layer.
    bool Save(SaveContext* saveContext) const;
    // Reads the context's current NodeBin element of the parsed tree.
    bool Load(LoadContext* loadContext);

    NodeBinDocument* GetDocument() const { return m_document; }
    int32_t GetId() const { return m_id; }

    std::string m_name;
    std::string m_category;
    std::string m_guid;

private:
    int32_t m_id;
    Layer* m_layer = nullptr;
    NodeBinDocument* m_document;
};

} // namespace Tessarine::FXBase
