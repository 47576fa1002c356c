#pragma once
// "Voxel Cone Raytracer": lights the deferred samples of the layers it is
// drawn in with ambient occlusion, a diffuse bounce and glossy reflections,
// gathered by cone tracing through mip-mapped voxel volumes (the voxel
// trees).
//
// Every frame a job after the G-buffer pass voxelises the linked objects
// (pass -26 of the material effects) into two volumes of packed words
// (colour; normal with coverage), and builds from them either one
// occlusion tree (modes 0 and 1: the coverage of each voxel seen along x, y
// and z) or six directional colour trees (modes 2 to 4: the light leaving
// surfaces that face -X, +X, -Y, +Y, -Z, +Z, premultiplied by coverage,
// with the coverage as alpha). A linked point cache stands in for the
// voxelisation. The trees are borrowed from the render-target cache until
// the node's next build or release. The lighting job then marches cones
// through the trees for each deferred sample of the layer.
//
// Trees are built level by level by compute passes in flat groups of 64
// voxels, each level written in place from the level below.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
struct DeferredLayerTiles;
class PointCacheNode;
class VoxelConeRaytraceNode;

class VoxelConeGeneratorRenderJob : public RenderJob {
public:
    explicit VoxelConeGeneratorRenderJob(VoxelConeRaytraceNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 500; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    VoxelConeRaytraceNode* m_node; // the owner; cleared before it goes
};

class VoxelConeRaytraceRenderJob : public LightingRenderJob {
public:
    explicit VoxelConeRaytraceRenderJob(VoxelConeRaytraceNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 25000; }
    void EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer) override;
    void EvaluateLightingBuffer(D3D11::StructuredBuffer* output, RenderContext* context, RenderManager* manager,
                                D3D11::StructuredBuffer* points, D3D11::RawBuffer* pointCount, RenderLayer* layer,
                                int32_t mode) override;

    VoxelConeRaytraceNode* m_node; // the owner; cleared before it goes
};

class VoxelConeRaytraceNode : public Scenegraph::WithParameters<VoxelConeRaytraceNode, Scenegraph::BaseNode> {
public:
    static constexpr const char* kEffectName = "VoxelConeRaytraceShader.fx";
    static constexpr uint32_t kTreeLevels = 6;
    static constexpr uint32_t kColourTrees = 6;
    static constexpr int32_t kVoxelPass = -26;
    static constexpr float kMaxVoxelDiameter = 0.03125f;
    enum Mode : int32_t {
        kAmbientOcclusion = 0,
        kAmbientOcclusionColour = 1,
        kDiffuseBounce = 2,
        kDiffuseAndReflection = 3,
        kReflection = 4
    };

    VoxelConeRaytraceNode();
    ~VoxelConeRaytraceNode() override;
    VoxelConeRaytraceNode(const VoxelConeRaytraceNode&) = delete;
    VoxelConeRaytraceNode& operator=(const VoxelConeRaytraceNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // "Objects", "Bounding Box", "Environment Map", "Point Cache", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- the generator job
    void GenerateVoxelTrees(RenderContext* context, RenderManager* manager);
    // Voxelises the objects into two r^3 volumes; answers the normal volume
    // and puts the colour volume in `colour` (both borrowed; null on failure).
    D3D11::VolumeTexture* GenerateVoxelConeBuffer(D3D11::VolumeTexture*& colour, RenderContext* context,
                                                  RenderManager* manager, uint32_t resolution);
    D3D11::VolumeTexture* BuildOcclusionTreeFromVoxels(RenderContext* context, D3D11::VolumeTexture* normals);
    D3D11::VolumeTexture* BuildOcclusionTreeFromPointCache(RenderContext* context, PointCacheNode* cache);
    bool BuildColourTreesFromVoxels(RenderContext* context, D3D11::VolumeTexture* normals,
                                    D3D11::VolumeTexture* colours, uint32_t resolution,
                                    D3D11::VolumeTexture* out[kColourTrees]);
    bool BuildColourTreesFromPointCache(RenderContext* context, PointCacheNode* cache, uint32_t resolution,
                                        D3D11::VolumeTexture* out[kColourTrees]);

    // ---- the tracing passes of the lighting job
    void BindTraceParameters(RenderContext* context, RenderManager* manager);
    void TraceRenderLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // Kind 0: `samples` holds DeferredGBufferSample records; kind 1: PBGIPoint records.
    void TraceSampleBuffer(D3D11::StructuredBuffer* lighting, RenderContext* context, RenderManager* manager,
                           D3D11::StructuredBuffer* samples, D3D11::RawBuffer* sampleCount, RenderLayer* layer,
                           int32_t kind);
    // The prefiltered cube of the linked environment map node, else null.
    D3D11::TextureArray* GetEnvironmentCube() const;
    // All ones without "Objects" links; else bit (index mod 32) of every
    // frame element below object index 256 queued by a linked node or by a
    // node whose parent is linked.
    uint32_t BuildAffectingObjectMask(RenderManager* manager) const;

    // The box the grid spans: the padded bounds of the linked objects in the
    // world (x 1.05 + 0.1 per half extent), or the "Bounding Box" node's
    // world matrix over its -1..1 cube.
    Core::Matrix44 BuildBoxToWorld() const;
    // The ten diffuse cones in a frame whose second axis is the normal.
    static void MakeConeVectors(float (*vectors)[4]);

    // The "View Voxels" cubes of the level in view, from this frame's tree.
    void DrawDebugCubes(RenderContext* context, BaseShader* effect);

    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_shader.Get(); }
    D3D11::VolumeTexture* GetOcclusionTree() const { return m_occlusionTree; }
    D3D11::VolumeTexture* GetColourTree(uint32_t i) const { return i < kColourTrees ? m_colourTrees[i] : nullptr; }
    const Core::Matrix44& GetWorldToGrid() const { return m_worldToGrid; }
    LightingRenderJob* GetRaytraceJob() const;
    RenderJob* GetGeneratorJob() const;

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_environmentMap{"Environment Map", 1};
    Scenegraph::NodeInput m_pointCache{"Point Cache", 1};
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_pointBrightness;
    Scenegraph::Envelope m_envmapBrightness;
    Scenegraph::Envelope m_reflectionBrightness;
    Scenegraph::Envelope m_diffuseBrightness;
    Scenegraph::Envelope m_coneRadius;
    Scenegraph::Envelope m_maxRayDistance;
    Scenegraph::Envelope m_rayStartOffset;
    Scenegraph::Envelope m_distanceIntensityBoost;

    int32_t m_mode = kAmbientOcclusion;
    int32_t m_viewVoxels = 0;
    int32_t m_showMipLevel = 0;
    int32_t m_showAxis = 0;
    // Edge of the voxelisation volumes and of the trees' first level.
    uint32_t m_gridResolution = 256;
    uint32_t m_numSamples = 1;

private:
    void GiveBackTrees();
    PointCacheNode* GetLinkedPointCache() const;
    // Borrows a tree (r^3, all levels) and fills its levels: level 0 by the
    // first technique, each further level by the second from the level
    // below; false when a technique is missing (the tree stays as it is).
    bool BuildTreeLevels(RenderContext* context, D3D11::VolumeTexture* tree, const char* level0, const char* mip);
    // Dispatches over the tiles of a layer (one group per tile record).
    bool DispatchTiles(RenderContext* context, const char* technique, D3D11::RawBuffer* tileCount, uint32_t maxTiles);
    void SetTreeLevelConstants(uint32_t resolution);
    // Queues the reflecting samples of the layer by the octant of their
    // reflection ray, then marches each octant's rays through the three
    // trees facing it.
    void TraceGlossyRays(RenderContext* context, DeferredLayerTiles& tiles, uint32_t pixels);

    Core::Ref<BaseShader> m_shader;      // the document's effect, else the class effect
    Core::Ref<BaseShader> m_classShader; // this node's reference on the shared effect
    Core::Matrix44 m_worldToGrid;
    D3D11::VolumeTexture* m_occlusionTree = nullptr;                // borrowed
    D3D11::VolumeTexture* m_colourTrees[kColourTrees] = {};         // borrowed
    Core::Ref<VoxelConeGeneratorRenderJob> m_generatorJob;
    Core::Ref<VoxelConeRaytraceRenderJob> m_raytraceJob;
    Core::Ref<D3D11::Texture> m_sampleDirectionTexture;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_tileDispatchArgs;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    Core::Ref<BaseGeometry> m_debugCubeGeometry;
};

inline constexpr Scenegraph::Parameter<VoxelConeRaytraceNode> kVoxelConeRaytraceNodeParameters[] = {
        Scenegraph::Parameter<VoxelConeRaytraceNode>{&VoxelConeRaytraceNode::m_brightness, "Brightness", "1"}.Feeds(
                "BRIGHTNESS"),
        {&VoxelConeRaytraceNode::m_pointBrightness, "Point Brightness", "1"},
        Scenegraph::Parameter<VoxelConeRaytraceNode>{&VoxelConeRaytraceNode::m_envmapBrightness, "Envmap Brightness",
                                                     "1"}
                .Feeds("ENVMAPBRIGHTNESS"),
        Scenegraph::Parameter<VoxelConeRaytraceNode>{&VoxelConeRaytraceNode::m_reflectionBrightness,
                                                     "Reflection Brightness", "1"}
                .Feeds("REFLECTIONBRIGHTNESS"),
        Scenegraph::Parameter<VoxelConeRaytraceNode>{&VoxelConeRaytraceNode::m_diffuseBrightness, "Diffuse Brightness",
                                                     "1"}
                .Feeds("DIFFUSEBRIGHTNESS"),
        {&VoxelConeRaytraceNode::m_coneRadius, "Cone Radius", "0.5"},
        {&VoxelConeRaytraceNode::m_maxRayDistance, "Max Ray Distance", "1"},
        {&VoxelConeRaytraceNode::m_rayStartOffset, "Ray Start Offset", "2"},
        {&VoxelConeRaytraceNode::m_distanceIntensityBoost, "Distance Intensity Boost"},
};
constexpr const auto& ParametersOf(const VoxelConeRaytraceNode*) { return kVoxelConeRaytraceNodeParameters; }

} // namespace Tessarine::Fwd
