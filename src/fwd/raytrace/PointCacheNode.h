#pragma once
// "Point Cache": turns the surfaces of the linked objects into a cloud of
// small surface elements inside a box, on the GPU, once a frame. Each point
// (PBGIPoint, 16 bytes) carries its position in the box's grid space
// [-1, 1]^3 (16-bit fixed point), its colour, its world normal (10:10:10),
// its material and object index. With "Apply Lighting" the deferred
// renderer lights every point, and the points are sorted by grid cell with a
// hierarchy of aggregated points over the cells (see PointCacheShader.fx).
//
// Consumers (the sky light, point-based global illumination, the light
// propagation root, voxel cone tracing) read the buffers of the last job
// during their own jobs later in the frame:
//   point buffer       the points, sorted by cell, then the aggregated ones
//   point count buffer word 0 the number of points (at most the capacity),
//                      word 1 the next free record after the aggregated ones
//   light result       four half floats per record (red | green << 16,
//                      blue | alpha << 16); null without lighting
//   cell offset/count  per grid cell (first point, number of points)
//   hierarchy volume   per cell and level the aggregated record, 0 empty
// All of them null before the first job and after ReleaseFrameResources.
// Holders that hand over buffers made elsewhere use SetBuffers.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/meshing/PointCacheSource.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/raytrace/SkyLightSources.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class StructuredBuffer;
class ShaderTechnique;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderManager;

// The sky light's view of a point cache: the count as a structured buffer.
// A base of its own so that the cache's raw count getter keeps its name.
class PointCacheSurfacePoints : public SurfacePointSource {
public:
    D3D11::StructuredBuffer* GetPointBuffer() override { return m_surfacePoints.Get(); }
    D3D11::StructuredBuffer* GetPointCountBuffer() override { return m_surfaceCount.Get(); }
    const Core::Matrix44& GetGridToWorld() override { return m_surfaceGridToWorld; }

protected:
    Core::Ref<D3D11::StructuredBuffer> m_surfacePoints;
    Core::Ref<D3D11::StructuredBuffer> m_surfaceCount;
    Core::Matrix44 m_surfaceGridToWorld;
};

class PointCacheRenderLayer : public RenderLayer {};

// Its table's envelopes only: the cache's grid is its "Bounding Box" node's,
// so none of Node's transform envelopes is listed.
class PointCacheNode : public Scenegraph::WithParameters<PointCacheNode, Scenegraph::Node, Scenegraph::BaseNode>,
                       public PointCacheSurfacePoints,
                       public PointCacheSource {
public:
    static constexpr uint32_t kPrime = 2311;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kMaxPoints = 8388608;
    static constexpr uint32_t kMinGridResolution = 16;
    static constexpr uint32_t kMaxGridResolution = 256;
    static constexpr int32_t kGBufferPass = -5;
    static constexpr int32_t kGeneratePointsPass = -24;
    // The capture target's edge and the viewport's limits.
    static constexpr uint32_t kCaptureSize = 2048;
    static constexpr uint32_t kMinViewport = 4;
    // Levels of the hierarchy at the largest grid (256 cells down to 1).
    static constexpr uint32_t kMaxHierarchyLevels = 9;

    class Job : public RenderJob {
    public:
        explicit Job(PointCacheNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 400; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        PointCacheNode* m_node; // the owner; cleared before it goes
    };

    PointCacheNode();
    ~PointCacheNode() override;
    PointCacheNode(const PointCacheNode&) = delete;
    PointCacheNode& operator=(const PointCacheNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- the job's steps
    void ExecuteJob(RenderContext* context, RenderManager* manager);
    void GeneratePoints(RenderContext* context, RenderManager* manager);
    // The appended points (one reference for the caller), or null when no
    // linked object was drawn.
    D3D11::StructuredBuffer* CaptureSurfacePoints(RenderContext* context, RenderManager* manager);
    void LightPoints(RenderContext* context, RenderManager* manager);
    // Sorts the points by grid cell (the cell offset/count volume).
    void SortPointsIntoCells(RenderContext* context);
    // The hierarchy of aggregated points over the lit cells.
    void BuildHierarchy(RenderContext* context);
    // Entries the cell list keeps for a level of a grid, when level 0
    // holds at most levelZero cells (no more than the points).
    static uint32_t CellListCapacity(uint32_t gridResolution, uint32_t levelZero, uint32_t level);

    // The viewport edge a density gives: density x 512 within [4, 2048].
    static uint32_t ViewportSize(float density);
    // The grid resolution in use: the member within [16, 256].
    uint32_t GetGridResolution() const;
    // Levels of the hierarchy volume: down to a single cell.
    static uint32_t HierarchyLevels(uint32_t gridResolution);

    // ---- what consumers read
    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer.Get(); }
    D3D11::RawBuffer* GetPointCountBuffer() const { return m_pointCountBuffer.Get(); }
    D3D11::StructuredBuffer* GetLightResultBuffer() const { return m_lightResultBuffer.Get(); }
    // A hierarchy texture handed over by a holder (SetHierarchyTexture).
    D3D11::Texture* GetHierarchyTexture() const { return m_hierarchyTexture; }
    D3D11::VolumeTexture* GetHierarchyVolume() const { return m_hierarchyVolume; }
    D3D11::VolumeTexture* GetCellOffsetCountTexture() const { return m_cellOffsetCount; }
    // Grid space to world space, and back.
    const Core::Matrix44& GetTransform() const { return m_transform; }
    // Its points, their count and lit colours, the hierarchy and the transform.
    void DescribePointCache(PointCacheView& view) const override;
    const Core::Matrix44& GetWorldToGrid() const { return m_worldToGrid; }
    BaseShader* GetEffect() const { return m_effect; }

    // One reference on each buffer; null clears. The texture is not owned.
    void SetBuffers(D3D11::StructuredBuffer* points, D3D11::RawBuffer* count, D3D11::StructuredBuffer* lightResults);
    void SetHierarchyTexture(D3D11::Texture* texture) { m_hierarchyTexture = texture; }
    void SetTransform(const Core::Matrix44& transform);
    // The document's effect in place of the shared one (null: shared).
    void SetEffect(BaseShader* effect) { m_effect = effect; }

    ObjectNodeInput m_objects;
    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::Envelope m_pointDensity;
    uint32_t m_gridResolution = kMaxGridResolution;
    // Records the point buffer holds; the count is bounded by it.
    uint32_t m_capacity = kMaxPoints;
    int32_t m_debugRenderLevel = 0;
    bool m_showDebug = false;
    bool m_applyLighting = false;

private:
    // The job's buffers back to the cache; the cell store stays.
    void ReleaseJobBuffers();
    // The cell volumes and lists of the grid in use: the kept ones when they
    // fit, else fresh ones cleared whole. False when the cache has none.
    bool PrepareCellStore(uint32_t gridResolution, uint32_t levelZero);
    void ReleaseCellStore();
    // Zeroes the cells the last job listed and empties the lists.
    void ClearListedCells(BaseShader* e, RenderContext* context);
    // A technique over a level's list, one thread per listed cell.
    bool RunOverList(BaseShader* e, RenderContext* context, const char* technique, uint32_t level);
    void BindOutputs();
    void AddDebugView(RenderContext* context, RenderManager* manager);

public:
    // A debug view's element: drawn in world space, never culled, through
    // the technique in pass 1; the caller sets its draw callback.
    static EffectRenderElement* AddDebugViewElement(RenderContext* context, RenderManager* manager,
                                                    BaseGeometry* geometry, BaseShader* effect,
                                                    D3D11::ShaderTechnique* technique);

private:
    void DrawDebugView(RenderContext* context, BaseShader* effect, bool points);

    Core::Ref<Job> m_job;
    Core::Ref<D3D11::StructuredBuffer> m_pointBuffer;
    Core::Ref<D3D11::RawBuffer> m_pointCountBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_lightResultBuffer;
    D3D11::Texture* m_hierarchyTexture = nullptr;
    D3D11::VolumeTexture* m_hierarchyVolume = nullptr; // the store's, when built this job
    D3D11::VolumeTexture* m_cellOffsetCount = nullptr; // the store's, when sorted this job
    // The cell store, borrowed and kept from job to job: each job clears only
    // the cells the last one listed.
    D3D11::VolumeTexture* m_cellCounts = nullptr;
    D3D11::VolumeTexture* m_cellRuns = nullptr;
    D3D11::VolumeTexture* m_hierarchyCells = nullptr;
    D3D11::StructuredBuffer* m_cellList = nullptr;       // every level's run of cells
    D3D11::StructuredBuffer* m_cellListCounts = nullptr; // cells listed per level
    uint32_t m_storeResolution = 0;
    uint32_t m_storeLevelZero = 0;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_listArguments[kMaxHierarchyLevels];
    Core::Matrix44 m_transform;
    Core::Matrix44 m_worldToGrid;
    float m_reportedDensity = -1.0f;       // the out-of-range density last reported
    BaseShader* m_effect = nullptr;       // the "Shader" property's; not owned
    BaseShader* m_sharedEffect = nullptr; // "PointCacheShader", one reference while held
    Core::Ref<D3D11::GenerateDrawCall> m_generator;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<BaseGeometry> m_pointGeometry;
    Core::Ref<BaseGeometry> m_octreeGeometry;
    PointCacheRenderLayer m_layer;
};
static_assert(PointCacheNode::kTypeId == kPointCacheNodeTypeId);

inline constexpr Scenegraph::Parameter<PointCacheNode> kPointCacheNodeParameters[] = {
        {&PointCacheNode::m_pointDensity, "Point Density", "1"},
};
constexpr const auto& ParametersOf(const PointCacheNode*) { return kPointCacheNodeParameters; }

} // namespace Tessarine::Fwd
