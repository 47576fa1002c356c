#pragma once
// A ".tfxbin" file: node bins with the resources their nodes use, in the
// document's XML dialect. It has its own resource manager (belonging to no
// document) and shares the process's factory manager.

#include <cstddef>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class FactoryManager;
class LoadContext;
class NodeBin;
class ResourceManager;
class SaveContext;

class NodeBinDocument {
public:
    NodeBinDocument();
    ~NodeBinDocument();

    NodeBinDocument(const NodeBinDocument&) = delete;
    NodeBinDocument& operator=(const NodeBinDocument&) = delete;

    // Takes ownership.
    void AddBin(NodeBin* bin);
    // Without deleting it.
    void RemoveBin(NodeBin* bin);
    // Removes and deletes the bin (also one that is not listed).
    void DeleteBin(NodeBin* bin);
    void Clear();
    int32_t GetNumBins() const { return int32_t(m_bins.size()); }
    NodeBin* GetBin(int32_t index) const;

    // folder + "\" + name + "_" + a new GUID + ".tfxbin".
    void MakeFilePath(const std::string& name, const std::string& folder);
    const std::string& GetFilePath() const { return m_filePath; }

    bool Save(SaveContext* saveContext) const;
    // Reads a node-bin file's text (the streaming reader); bins read before
    // a failure stay.
    bool Load(const char* text, size_t length);
    // Reads the parsed tree the load context holds: its root must be
    // "Tessarine" with "NodeBinDocument" as first child.
    bool Load(LoadContext* loadContext);

    ResourceManager* GetResourceManager() const { return m_resourceManager; }
    FactoryManager* GetFactoryManager() const { return m_factoryManager; }

private:
    ResourceManager* m_resourceManager;
    FactoryManager* m_factoryManager = nullptr;
    std::vector<NodeBin*> m_bins;
    std::string m_filePath;
};

} // namespace Tessarine::FXBase
