#pragma once
// The Cinema 4D bridge's document: reads a whole .c4d file through the
// Cinema 4D file library with the bridge's host classes, walks the object
// tree once and keeps a self-contained copy of what the engine needs (the
// node tree, the converted meshes and one record per material). Nothing of
// the library outlives Load.

#include "c4d/Mesh.h"
#include "c4d/Nodes.h"
#include "c4d/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core
{
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::c4dfile
{
class BaseObject;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

class C4DFile
{
public:
    C4DFile();
    ~C4DFile();
    C4DFile(const C4DFile&) = delete;
    C4DFile& operator=(const C4DFile&) = delete;

    // Reads the whole stream. False when it is not a scene or cannot be
    // read, with the reason (the container's error code and where) in
    // GetRefusal for the caller's one record; the tree is then empty. An
    // empty valid document loads. Loads run one at a time.
    bool Load(Core::Stream& stream);
    bool LoadFromMemory(const void* data, int64_t size);
    const std::string& GetRefusal() const { return m_refusal; }

    // The first node whose link name is exactly the text, or null.
    BaseNode* FindByLinkName(const std::string& linkName) const;
    BaseNode* FindNodeByUniqueId(const std::string& uniqueId) const { return FindByLinkName(uniqueId); }

    void AddMesh(std::unique_ptr<Mesh> mesh);
    MaterialRecord* AddMaterial(std::unique_ptr<MaterialRecord> record);

    // The document itself: its children are the top-level objects.
    NullNode& GetRoot() { return m_root; }
    const NullNode& GetRoot() const { return m_root; }
    // Every node in creation order (pre-order of the object tree).
    const std::vector<std::unique_ptr<BaseNode>>& GetNodes() const { return m_nodes; }
    const std::vector<std::unique_ptr<Mesh>>& GetMeshes() const { return m_meshes; }
    const std::vector<std::unique_ptr<MaterialRecord>>& GetMaterials() const { return m_materials; }

    // The document's frame rate and its start and end times in seconds (0
    // when it has none).
    int32_t GetFramesPerSecond() const { return m_fps; }
    double GetStartTime() const { return m_startTime; }
    double GetEndTime() const { return m_endTime; }

    // The scene whose Load is running on this thread's behalf, else null.
    static C4DFile* GetLoadingScene();

private:
    std::string m_refusal;
    void BuildNodes(c4dfile::BaseObject* object, BaseNode* parent);
    void LogTree(const BaseNode* node, int32_t depth) const;

    std::vector<std::unique_ptr<Mesh>> m_meshes;
    std::vector<std::unique_ptr<MaterialRecord>> m_materials;
    std::vector<std::unique_ptr<BaseNode>> m_nodes;
    NullNode m_root;
    int32_t m_fps = 0;
    double m_startTime = 0.0;
    double m_endTime = 0.0;
};

// The importer's other name for the bridge document.
using Scene = C4DFile;

} // namespace Tessarine::TessarineC4D
