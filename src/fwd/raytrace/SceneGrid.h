#pragma once
// The triangles of many object nodes in one uniform grid of a resolution the
// owner chooses, with each object's light-map rectangle packed into one
// atlas. GatherObjects lists the objects linked to an input (object nodes,
// or object nodes found below other linked nodes) with their render
// elements and triangle counts and packs the atlas; BuildTriangles captures
// their triangles into the grid's triangle buffer and sorts them into cells
// with the current effect's histopyramid techniques (see HistopyramidCells).

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/raytrace/HistopyramidCells.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11
namespace Tessarine::Scenegraph {
class BaseNode;
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class ObjectNode;
class RenderContext;
class RenderManager;
class TriangleOctree;

class SceneGrid {
public:
    static constexpr uint32_t kIndexCapacity = 131072;
    static constexpr uint32_t kOptimisedIndexCapacity = 786432;
    static constexpr float kMargin = 0.05f;

    struct Entry {
        ObjectNode* m_objectNode = nullptr;
        int32_t m_firstElement = 0;
        int32_t m_elementCount = 0;
        int32_t m_entryIndex = 0;
        uint32_t m_firstTriangle = 0;
        uint32_t m_triangleCount = 0;
        int32_t m_atlasX = -1;
        int32_t m_atlasY = -1;
        int32_t m_width = 1;
        int32_t m_height = 1;
        float m_u = 0, m_v = 0, m_du = 0, m_dv = 0;
    };

    SceneGrid();
    ~SceneGrid();
    SceneGrid(const SceneGrid&) = delete;
    SceneGrid& operator=(const SceneGrid&) = delete;

    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect.Get(); }

    // Clears the lists, adds every linked object node (searching the
    // children of other linked nodes), keeps the box (min xyz, max xyz) and
    // packs the atlas.
    void GatherObjects(RenderManager* manager, Scenegraph::NodeInput* input, const float box[6]);
    // The node's render elements of the manager's frame and their triangles.
    void AddObject(ObjectNode* node, RenderManager* manager);
    // An entry of the given rectangle without a node (what AddObject appends).
    void AddEntry(ObjectNode* node, int32_t width, int32_t height, int32_t firstElement, int32_t elementCount,
                  uint32_t triangles);
    // Places the entries in order into the atlas and normalises their
    // rectangles by its final size.
    void PackAtlas();

    // Captures the gathered objects' triangles (in grid space) into the
    // triangle buffer and sorts them into R^3 cells. Nothing without an
    // effect or triangles.
    void BuildTriangles(RenderContext* context, RenderManager* manager, uint32_t resolution);
    // The grid's size and the two textures for the owner's textured draw.
    void SetupTextureRasterisation(uint32_t gridSize, D3D11::Texture* front, D3D11::Texture* back);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int32_t GetAtlasWidth() const { return m_atlasWidth; }
    int32_t GetAtlasHeight() const { return m_atlasHeight; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    const Core::Matrix44& GetGridTransform() const { return m_gridTransform; }
    const Core::Matrix44& GetInverseGridTransform() const { return m_inverseGridTransform; }
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer; }
    uint32_t GetCapturedTriangleCount() const { return m_capturedTriangles; }
    const HistopyramidCells& GetCells() const { return m_cells; }

private:
    struct AtlasNode;
    void Search(Scenegraph::BaseNode* node, RenderManager* manager, int depth);

    Core::Ref<BaseShader> m_effect;
    std::vector<Entry> m_entries;
    std::vector<Scenegraph::BaseNode*> m_elementNodes; // the node of each gathered element
    uint32_t m_triangleCount = 0;
    int32_t m_atlasWidth = 0;
    int32_t m_atlasHeight = 0;
    float m_sceneBox[6] = {0, 0, 0, 0, 0, 0};
    Core::Matrix44 m_gridTransform;
    Core::Matrix44 m_inverseGridTransform;
    std::unique_ptr<TriangleOctree> m_capture;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr; // borrowed
    uint32_t m_capturedTriangles = 0;
    HistopyramidCells m_cells;
};

} // namespace Tessarine::Fwd
