#pragma once
// The ray-traced test nodes of the post effects ("Test" group). Their
// effects come from the document: none of them has an effect of its own.
//
// - "Raytracer" (RaytracerNode): lights one object with a sphere light by
//   a 256 x 256 light-cache atlas (direct light, then bounces, each
//   blurred), then ray-traces the screen against the object's ray grid
//   and copies the result to the target bound when its job runs (pre list
//   of the pass of type 1, priority 90000). The screen trace covers the
//   viewport in whole 8 x 8 groups, rounded up: effects bound their
//   threads by the output size (RENDERTARGETWIDTH / RENDERTARGETHEIGHT, or
//   the first-hit buffer's dimensions). The per-pixel output buffer is
//   kept across frames and borrowed again when the viewport's size
//   changes.
// - "Reflection Raytracer" (ReflectionRaytracerNode): traces reflections
//   into the first render layer's colour buffer against a triangle octree
//   or a bounding-box hierarchy of one object (pre list of pass 1, 25000).
// - "SDF Ambient Occlusion" (SDFAmbientOcclusionNode): makes sure the
//   linked object's distance field exists and queues its job inside the
//   deferred pass (25000); the job draws nothing. Field sides other than
//   32, 64, 128 and 256 become 64 with a record.
// - "Single Sheet Scattering" (SingleSheetScatteringNode): holds its
//   settings and queues its job like the glass node (deferred pass, 45000);
//   the job leaves the frame untouched.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BoundingBoxHierarchy;
class ObjectSDF;
class RayGrid;
class TriangleOctree;

// Advances a ray-jitter seed by one frame; answers BASERANDOMSEED.
uint32_t AdvanceFrameSeed(uint32_t& seed);

class RaytracerNode : public BasePostProcessNode {
public:
    static constexpr int32_t kPriority = 90000;
    static constexpr int32_t kPassType = 1;
    static constexpr uint32_t kAtlasSize = 256;
    static constexpr uint32_t kCachePoints = kAtlasSize * kAtlasSize;
    static constexpr uint32_t kCachePointSize = 32;
    static constexpr uint32_t kCacheGroups = 32; // per side, of 8 x 8 points
    static constexpr uint32_t kOutputElementSize = 16;
    static constexpr uint32_t kTraceGroupSize = 8;
    static constexpr int32_t kMaxBounces = 16;
    static constexpr uint32_t kGridResolution = 32;
    static constexpr uint32_t kGridVisualisationPrimitives = 32 * 32 * 32 * 12;
    static constexpr float kMinLightRadius = 0.0001f;

    struct SphereLight {
        float position[3] = {0, 0, 0};
        float radius = 1.0f;
        float colour[4] = {1, 1, 1, 1};
    };

    RaytracerNode();
    ~RaytracerNode() override;

    // "Objects", "Lights", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Captures the linked object's layer and queues the job.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The layer's ray grid, built anew when the layer changes (null drops it).
    void CaptureLayer(TessarineResource::ObjectLayer* layer);
    // A grid built elsewhere (tests); the captured layer is forgotten.
    void SetRayGrid(std::unique_ptr<RayGrid> grid);
    RayGrid* GetRayGrid() const { return m_rayGrid.get(); }

    void SetGridEffect(BaseShader* effect) { m_gridEffect = effect; }
    BaseShader* GetGridEffect() const { return m_gridEffect; }
    // Clamped to 0..16.
    void SetBounceCount(int32_t count);
    int32_t GetBounceCount() const { return m_bounceCount; }
    // The linked light, or the default one at the origin.
    SphereLight GetSphereLight() const;
    uint32_t GetSeed() const { return m_seed; }
    // Groups of the screen trace: the viewport covered, rounded up.
    static void TraceGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY);
    D3D11::StructuredBuffer* GetOutputBuffer() const { return m_outputBuffer; }

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_lights{"Lights", 1000};

private:
    // The output buffer of width x height elements, borrowed (cleared)
    // when missing or of another size.
    bool EnsureOutputBuffer(uint32_t width, uint32_t height);
    void ReleaseOutputBuffer();

    int32_t m_bounceCount = 0;
    BaseShader* m_gridEffect = nullptr; // not owned
    TessarineResource::ObjectLayer* m_capturedLayer = nullptr;
    std::unique_ptr<RayGrid> m_rayGrid;
    Core::Ref<BaseGeometry> m_triangleGeometry;
    Core::Ref<BaseGeometry> m_gridGeometry;
    uint32_t m_seed = 1;
    D3D11::StructuredBuffer* m_outputBuffer = nullptr; // borrowed, kept across frames
};

class ReflectionRaytracerNode : public Scenegraph::WithParameters<ReflectionRaytracerNode, BasePostProcessNode> {
public:
    static constexpr int32_t kPriority = 25000;
    static constexpr int32_t kPassType = 1;
    static constexpr uint32_t kLineInstances = 262144;
    enum StructureType : int32_t { kBrickMap = 0, kVoxels = 1, kSparseOctree = 2, kBoundingVolumeHierarchy = 3 };

    ReflectionRaytracerNode();
    ~ReflectionRaytracerNode() override;

    // "Bounding Box", "Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    void SetOctreeEffect(BaseShader* effect);
    // The hierarchy of the layer, built anew when the layer changes.
    void CaptureLayer(TessarineResource::ObjectLayer* layer);
    // A hierarchy built elsewhere (tests); the layer becomes the captured one.
    void SetHierarchy(std::unique_ptr<BoundingBoxHierarchy> hierarchy, TessarineResource::ObjectLayer* layer);
    // The trace technique of a structure type; null outside 0..3.
    static const char* TraceTechnique(int32_t structureType);
    // ENVMAPBRIGHTNESS: the envelope with an environment texture, else 0.
    float GetEnvmapBrightness() const;
    uint32_t GetSeed() const { return m_seed; }
    TriangleOctree& GetOctree() { return *m_octree; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1000};
    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::Envelope m_envmapBrightness;
    D3D11::Texture* m_environmentTexture = nullptr; // not owned
    int32_t m_structureType = kBrickMap;

private:
    std::unique_ptr<TriangleOctree> m_octree;
    TessarineResource::ObjectLayer* m_capturedLayer = nullptr;
    std::unique_ptr<BoundingBoxHierarchy> m_hierarchy;
    uint32_t m_seed = 1;
    Core::Ref<BaseGeometry> m_boxLines;
};

using ReflectionRaytracerNodeParameter = Scenegraph::Parameter<ReflectionRaytracerNode>;
inline constexpr ReflectionRaytracerNodeParameter kReflectionRaytracerNodeParameters[] = {
        {&ReflectionRaytracerNode::m_envmapBrightness, "Envmap Brightness", "1.0"},
};
constexpr const auto& ParametersOf(const ReflectionRaytracerNode*) { return kReflectionRaytracerNodeParameters; }

class SDFAmbientOcclusionNode : public BasePostProcessNode {
public:
    static constexpr int32_t kPriority = 25000;
    static constexpr int32_t kMaxRays = 256;
    static constexpr int32_t kDefaultFieldSize = 64;

    SDFAmbientOcclusionNode();
    ~SDFAmbientOcclusionNode() override;

    // "Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the job in the deferred pass while the object has a field.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The occlusion pass is not part of the node: nothing is drawn.
    void ApplyPostProcess(RenderContext*, RenderManager*) override {}

    // The linked object's distance field (made when missing) and its world
    // matrix; null without an object node with a layer.
    ObjectSDF* GetObjectSDF(Core::Matrix44& objectMatrix);
    // A field side from a document: 32, 64, 128 or 256, else 64 (recorded).
    static int32_t FieldSide(int32_t requested, const char* name);
    void SetFieldSize(int32_t width, int32_t height, int32_t depth);
    // Clamped to 0..256.
    void SetRayCount(int32_t rays);

    Scenegraph::NodeInput m_objects{"Objects", 1000};
    int32_t m_rayCount = 0;
    int32_t m_fieldWidth = kDefaultFieldSize;
    int32_t m_fieldHeight = kDefaultFieldSize;
    int32_t m_fieldDepth = kDefaultFieldSize;
    Core::Matrix44 m_objectMatrix;
};

class SingleSheetScatteringNode : public Scenegraph::WithParameters<SingleSheetScatteringNode, BasePostProcessNode> {
public:
    static constexpr int32_t kPriority = 45000;

    SingleSheetScatteringNode();
    ~SingleSheetScatteringNode() override;

    // "Bounding Box", "Skybox", "Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the job on the post list of the deferred pass.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The scattering is not defined: the frame stays as it is.
    void ApplyPostProcess(RenderContext*, RenderManager*) override {}
    // The octree's buffers go back; the built flag is cleared.
    void ReleaseFrameResources() override;

    void SetOctreeEffect(BaseShader* effect);
    bool IsOctreeBuilt() const { return m_octreeBuilt; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_skybox{"Skybox", 1};
    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::Envelope m_envmapBrightness, m_absorbtion, m_photonBrightness;
    D3D11::Texture* m_environmentTexture = nullptr; // not owned
    int32_t m_dynamicScene = 1;

private:
    std::unique_ptr<TriangleOctree> m_octree;
    bool m_octreeBuilt = false;
};

using SingleSheetScatteringNodeParameter = Scenegraph::Parameter<SingleSheetScatteringNode>;
inline constexpr SingleSheetScatteringNodeParameter kSingleSheetScatteringNodeParameters[] = {
        {&SingleSheetScatteringNode::m_envmapBrightness, "Envmap Brightness", "1.0"},
        {&SingleSheetScatteringNode::m_absorbtion, "Absorbtion", "0.7"},
        {&SingleSheetScatteringNode::m_photonBrightness, "Photon Brightness", "1.0"},
};
constexpr const auto& ParametersOf(const SingleSheetScatteringNode*) { return kSingleSheetScatteringNodeParameters; }

} // namespace Tessarine::Fwd
