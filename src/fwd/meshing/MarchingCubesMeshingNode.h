#pragma once
// The marching-cubes root: turns the distance field of its modelling tree
// into a triangle mesh on the GPU every frame and draws it like any lit
// object, into the G-buffer and into shadow maps.
//
// Each frame its pre job samples the generated distance function on a
// regular grid (unless nothing the mesh is made from changed since the last
// frame: the mesh and its field are then kept, see MeshInputsKey, with an
// information record when a field starts to stand and one when a kept
// field changes; a render that rasterizes nothing does not mesh again the
// field last meshed once it was let go) (with "Optimise Field Generation" a coarse pass first, so
// the exact function runs only near the surface; "Previous Frame Feedback"
// blends towards the last frame's field), or on a sparse octree in the
// third generation method, and hands the samples to a MarchingCubesMesher,
// which extracts and refines the mesh. The draw element's callback draws
// it; the post job frees what only the frame needed.
//
// The mesh lives in grid units (0 to 1 across the grid); the grid-to-world
// transform maps them onto the unit box (-1 to 1, plus a one-cell margin
// on every side) of the node linked to "Bounding Box", or of the root.
//
// Grid sizes are brought within 16..256 when they are used, and every
// dispatch covers the whole grid whatever its size.
//
// A Voronoi child linked to a particle system shatters the shape: one pass
// per particle slot (at most 256) meshes only that particle's cell, and
// the pieces, gathered in the capture mesher, are drawn until the node's
// local time is back below 0.05 s. Objects linked to "Morph Target Object"
// pull the mesh onto their surface. The scene-triangle capture of ray
// tracing (pass -15) copies the mesh's triangles and moves the context's
// offset past them (their count is read back). RecordBakeFrame hands the
// last rendered field's surface-net masks to a bake.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshing/MarchingCubesMesher.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class MarchingCubesMeshingJob;
class MeshingVoronoiNode;
class ObjectSDF;
class SurfaceNetBakeRecorder;
struct MaterialShadingState;
class RenderManager;

class MarchingCubesMeshingNode : public Scenegraph::WithParameters<MarchingCubesMeshingNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 557;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 5000000;
    static constexpr int32_t kLightingPriority = 25000;
    static constexpr uint32_t kMinGridSize = 16;
    static constexpr uint32_t kMaxGridSize = 256;
    static constexpr int32_t kMaxSubdivisionIterations = 4;
    // A shatter meshes at most this many Voronoi cells (one pass each).
    static constexpr uint32_t kMaxShatterCells = 256;
    // Below this local time (seconds) a shatter is made again.
    static constexpr float kReshatterTime = 0.05f;

    enum Method : int32_t { kMarchingCubes = 0, kSurfaceNets = 1, kOctreeSurfaceNets = 2 };
    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1, kLightingJob = 2 };

    MarchingCubesMeshingNode();
    ~MarchingCubesMeshingNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void RenderInstance(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void SetMeshGenerationMethod(int32_t method) { m_meshGenerationMethod = method; }
    int32_t GetMeshGenerationMethod() const { return m_meshGenerationMethod; }

    // ---- the jobs' work
    void RunPreJob(RenderContext* context, RenderManager* manager);
    void RunPostJob(RenderContext* context);
    void SetLightingShaderParameters(RenderContext* context, RenderManager* manager);

    // Samples the field and builds the mesh into the mesher (nothing on a
    // sub-frame after the first).
    void GenerateMesh(RenderContext* context, MarchingCubesMesher& mesher);
    // The sparse octree of the levels below the 16^3 level 0; null when
    // there is nothing to sample with.
    D3D11::StructuredBuffer* GenerateOctree(RenderContext* context, int32_t levels);
    // Draws the current mesh for the pass; the drawn geometry or null.
    BaseGeometry* DrawCurrentMesh(RenderContext* context, int32_t passType);
    BaseGeometry* RenderMesh(RenderContext* context, int32_t passType, MarchingCubesMesher& mesher);
    // The linked enabled material node's state, else the node's own.
    void FillMaterialState(MaterialShadingState& state, RenderContext* context);
    // Registers the drawing material with the context's render manager (the
    // scene-triangle capture of ray tracing reads it); nothing while
    // disabled.
    void RegisterMaterial(RenderContext* context);

    // ---- shatter
    // Clears the shattered flag near the node's start; the last child that
    // is a Voronoi node in its time range and linked to a particle system,
    // or null (the mesh is then generated as usual).
    MeshingVoronoiNode* UpdateShatterState(RenderContext* context);
    // Meshes each Voronoi cell of the node on its own (at most
    // kMaxShatterCells, with a record beyond) into the capture mesher, once
    // until the flag is cleared.
    void Shatter(RenderContext* context, MeshingVoronoiNode& voronoi);

    // ---- morph targets
    // Pulls the mesh onto the surface of every object linked to "Morph
    // Target Object" (its layer's distance volume).
    void ApplyMorphTargets(MarchingCubesMesher& mesher, const Core::Matrix44& gridToWorld);
    // One target: an object's cached distance volume (texel distances, rows
    // by rising y) placed by the object's world matrix.
    static void MorphOntoObject(MarchingCubesMesher& mesher, const ObjectSDF& sdf, const Core::Matrix44& objectWorld,
                                const Core::Matrix44& gridToWorld);

    // ---- bake
    // The surface-net masks of the field the last step rendered (the
    // previous-frame volume) into the recorder's next frame; nothing
    // without that volume.
    void RecordBakeFrame(SurfaceNetBakeRecorder& recorder);

    // The grid-to-world transform for the current grid size.
    Core::Matrix44 GetGridToWorldTransform() const;
    // Octree levels below level 0 for a grid width: 0 at 16 or less, else
    // the smallest n with 16 x 2^n >= width.
    static int32_t OctreeLevels(uint32_t width);
    // Cells the octree buffer holds for the levels.
    static uint64_t OctreeCapacity(int32_t levels);
    // A grid size as it is used: within 16..256.
    static uint32_t ClampGridSize(uint32_t size);
    // The band around the surface the full field evaluates exactly.
    static float DownsampleThreshold(uint32_t width, uint32_t height, uint32_t depth, bool subFrames);

    // ---- settings (the document's)
    uint32_t m_gridWidth = 256;
    uint32_t m_gridHeight = 256;
    uint32_t m_gridDepth = 256;
    int32_t m_subdivisionIterations = 0;
    int32_t m_tessellationEnabled = 0;
    int32_t m_optimiseFieldGeneration = 1;
    int32_t m_coloursEnabled = 0;
    TessarineResource::MaterialParameters m_material;
    void SetLightingShader(BaseShader* shader);
    void SetMesherShader(BaseShader* shader);
    BaseShader* GetLightingShader() const { return m_lightingShader.Get(); }
    BaseShader* GetMesherShader() const { return m_mesherShader.Get(); }

    Scenegraph::Envelope m_smoothingIterations;
    Scenegraph::Envelope m_normalSmoothing;
    Scenegraph::Envelope m_relaxIterations;
    Scenegraph::Envelope m_previousFrameFeedback;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_maxTessellationFactor;
    Scenegraph::Envelope m_maxCollapseEdgeLength;
    Scenegraph::Envelope m_collapseWeightingNoiseScale;
    Scenegraph::Envelope m_collapseEdgeIterations;

    Scenegraph::NodeInput m_renderTransform{"Render Transform", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_morphTargets{"Morph Target Object", 1000};
    Scenegraph::NodeInput m_materialInput{"Material", 1000};

    // ---- state (for inspection)
    MarchingCubesMesher& GetMainMesher() { return m_mainMesher; }
    MarchingCubesMesher& GetCaptureMesher() { return m_captureMesher; }
    D3D11::VolumeTexture* GetCurrentDistanceVolume() const { return m_currentDistance; }
    D3D11::VolumeTexture* GetPreviousDistanceVolume() const { return m_previousDistance; }
    bool IsOctreeMode() const { return m_octreeMode; }
    bool IsShattered() const { return m_shattered; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    // Fields sampled and meshed by the pre job since the node was made (a
    // frame that keeps the mesh adds none).
    uint32_t GetMeshCount() const { return m_meshCount; }
    // Frames in a row that have kept the main mesh so far.
    uint32_t GetKeptFrames() const { return m_keptFrames; }
    BaseShader* GetDrawingShader() const;

private:
    // Octree mode from the method; the mesher's method follows.
    void UpdateMethod();
    // The world matrix the mesh is drawn with.
    Core::Matrix44 DrawWorldMatrix() const;
    // A digest of everything the main mesh is made from: the tree's values
    // (the generator's digest: every property and envelope the sampling
    // reads, the nodes' transforms and time ranges), the grid and its
    // transform, the effects and the mesher's settings. 0 where more than
    // that goes in (a kind that reads textures, buffers or other nodes, a
    // blend towards the last field, deformers, morph targets, the octree,
    // motion-blur sub-frames): the field is then sampled and meshed every
    // frame. Sets the tree's values into the generated effect.
    uint64_t MeshInputsKey(RenderContext* context);
    // Smoothing, shader, subdivision and relaxation into the mesher.
    void ConfigureMesher(MarchingCubesMesher& mesher);
    // The field of this frame into a new distance and colour volume.
    bool SampleField(RenderContext* context, BaseShader* shader, D3D11::VolumeTexture*& colour);
    void ApplyMeshDeformers(RenderContext* context, MarchingCubesMesher& mesher, int32_t stage);
    // The triangles the mesher holds now, read back from the GPU (for the
    // scene-triangle capture's offset).
    uint32_t ReadTriangleCount(MarchingCubesMesher& mesher);
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);
    // What the element's draw reads: the kept mesh and the draw's settings;
    // false while the mesh is not kept.
    static bool DigestElement(void* user, const EffectRenderElement* element, RenderContext* context,
                              RenderManager* manager, uint64_t& hash);

    Core::Ref<MarchingCubesMeshingJob> m_preRender;
    Core::Ref<MarchingCubesMeshingJob> m_postRender;
    Core::Ref<MarchingCubesMeshingJob> m_lightingRender;
    Core::Ref<BaseShader> m_lightingShader;
    Core::Ref<BaseShader> m_mesherShader;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_octreeDispatchArguments;
    Core::Ref<D3D11::StructuredBuffer> m_countReadBack; // staging copy of the triangle count
    D3D11::StructuredBuffer* m_octreeBuffer = nullptr;
    D3D11::StructuredBuffer* m_levelOffsetBuffer = nullptr;
    int32_t m_meshGenerationMethod = kMarchingCubes;
    bool m_octreeMode = false;
    bool m_shattered = false;
    uint32_t m_shatterLimitRecorded = 0; // the cell count last reported as cut to kMaxShatterCells
    MarchingCubesMesher m_mainMesher;
    MarchingCubesMesher m_captureMesher;
    Core::Matrix44 m_gridToWorld;
    D3D11::VolumeTexture* m_currentDistance = nullptr;
    D3D11::VolumeTexture* m_previousDistance = nullptr;
    // What the main mesh and m_currentDistance, kept across frames, were
    // made from (MeshInputsKey); 0 when nothing is kept.
    uint64_t m_meshKey = 0;
    // The key of the last field meshed, kept when the mesh is let go.
    uint64_t m_lastMeshKey = 0;
    uint32_t m_meshCount = 0;
    // Frames in a row that kept the main mesh (a record when the run starts
    // and one when it ends with a change).
    uint32_t m_keptFrames = 0;
};

inline constexpr Scenegraph::Parameter<MarchingCubesMeshingNode> kMarchingCubesMeshingNodeParameters[] = {
        {&MarchingCubesMeshingNode::m_smoothingIterations, "Smoothing Iterations"},
        {&MarchingCubesMeshingNode::m_normalSmoothing, "Normal Smoothing", "1"},
        {&MarchingCubesMeshingNode::m_relaxIterations, "Relax Iterations"},
        {&MarchingCubesMeshingNode::m_previousFrameFeedback, "Previous Frame Feedback"},
        {&MarchingCubesMeshingNode::m_visible, "Visible", "1.0"},
        {&MarchingCubesMeshingNode::m_maxTessellationFactor, "Max Tessellation Factor", "1"},
        {&MarchingCubesMeshingNode::m_maxCollapseEdgeLength, "Max Collapse Edge Length", "1000"},
        {&MarchingCubesMeshingNode::m_collapseWeightingNoiseScale, "Collapse Weighting Noise Scale", "30"},
        {&MarchingCubesMeshingNode::m_collapseEdgeIterations, "Collapse Edge Iterations"},
        Scenegraph::ListedBlock<MarchingCubesMeshingNode, &MarchingCubesMeshingNode::m_material>(),
};
constexpr const auto& ParametersOf(const MarchingCubesMeshingNode*) { return kMarchingCubesMeshingNodeParameters; }

} // namespace Tessarine::Fwd
