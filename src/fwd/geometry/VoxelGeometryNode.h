#pragma once
// Voxelises the mesh of a linked object node on the GPU: whenever the
// object's current layer or the grid size changes, the node rebuilds a
// voxel generator over that layer with a grid of size x size x depth cells;
// between changes it costs one comparison a frame. It draws nothing; the
// voxel data stays inside its generator. A grid the device cannot hold
// (see GridFits) is refused with a logged record and no generator.

#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::Fwd {

class BaseShader;
class VoxelGenerator;

class VoxelGeometryNode : public Scenegraph::Node {
public:
    // The widest grid (cells along X and Y): a slice target of 4096 x 4096
    // floats is 64 MB.
    static constexpr int32_t kMaxGridSize = 4096;
    // The most slices (cells along Z), the device's texture depth.
    static constexpr int32_t kMaxGridDepth = 2048;
    // The most cells in all, the largest grid the document offers
    // (1024 x 1024 x 1024).
    static constexpr uint64_t kMaxGridCells = 1ull << 30;

    VoxelGeometryNode();
    ~VoxelGeometryNode() override;
    VoxelGeometryNode(const VoxelGeometryNode&) = delete;
    VoxelGeometryNode& operator=(const VoxelGeometryNode&) = delete;

    // "Object", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Keeps the voxelisation current.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Whether a grid of size x size x depth cells can be made here.
    static bool GridFits(int32_t size, int32_t depth);

    const VoxelGenerator* GetVoxelGenerator() const { return m_voxelGenerator; }
    TessarineResource::ObjectLayer* GetVoxelisedLayer() const { return m_voxelisedLayer; }
    // How many generators were built.
    uint32_t GetBuildCount() const { return m_buildCount; }

    Scenegraph::NodeInput m_objectInput{"Object"};
    int32_t m_gridSize = 128;  // cells along X and along Y
    int32_t m_gridDepth = 128; // cells along Z
    BaseShader* m_shader = nullptr; // set by the document; not read here

private:
    VoxelGenerator* m_voxelGenerator = nullptr; // owned
    TessarineResource::ObjectLayer* m_voxelisedLayer = nullptr;
    int32_t m_builtSize = 0, m_builtDepth = 0; // the grid of the last build or refusal
    bool m_refused = false;                     // that grid was refused (logged)
    uint32_t m_buildCount = 0;
};

} // namespace Tessarine::Fwd
