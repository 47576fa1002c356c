#pragma once
// "Lightmap Baker": progressive global illumination over the first render
// layer. Every frame it finds, for each pixel of a (possibly downsampled)
// copy of the layer's G-buffer, the scene triangle the pixel shows, traces
// new light paths from those surface points through a triangle octree
// (its own, or a linked "Triangle Octree" node's) and adds them into
// accumulators that live from frame to frame; then it rewrites the layer's
// composite with the surface colour times the filtered light. Lighting is
// a path trace lit by the omni lights, or ambient occlusion. Accumulators
// are kept per downsampled pixel, per triangle or per triangle corner.

#include "core/math/Matrix44.h"
#include "fwd/raytrace/BidirectionalPathTracer.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderLayer;

class LightmapBaker : public Scenegraph::WithParameters<LightmapBaker, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 2447;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "LightmapTracer.fx";
    enum SamplingMode : int32_t { kViewportPixels = 0, kTriangleFacets = 1, kVertexColours = 2 };
    enum LightingMode : int32_t { kPathTrace = 0, kAmbientOcclusionOnly = 1 };

    class Job : public RenderJob {
    public:
        explicit Job(LightmapBaker* node) : m_node(node) {}
        int32_t GetPriority() override { return 45000; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        LightmapBaker* m_node; // the owner; cleared before it goes
    };

    LightmapBaker();
    ~LightmapBaker() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Asks the render layers for their motion buffer, which the
    // reprojection reads.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void SetShader(BaseShader* effect) { m_currentEffect = effect; }
    void SetOctreeShader(BaseShader* effect) { m_octree.SetEffect(effect); }
    BaseShader* GetEffect();
    void ExecuteJob(RenderContext* context, RenderManager* manager);

    // Accumulators the sampling mode needs: one per downsampled pixel, per
    // triangle, or per triangle corner.
    static uint32_t AccumulatorCount(int32_t samplingMode, uint32_t pixels, uint32_t triangles);
    // The ambient-occlusion rays the shaders receive (1 to 64).
    uint32_t GetAmbientOcclusionRays() const;
    // The share of last frame's pixel accumulators carried into this frame:
    // the "Temporal Reprojection Weighting" held to 0..1 (more would grow the
    // sums without bound), 0 for NaN.
    static float ReprojectionWeighting(float value);
    // Frame size after the downsample shift.
    static void DownsampledSize(uint32_t width, uint32_t height, int32_t shift, uint32_t& w, uint32_t& h);

    BidirectionalPathTracer& GetPathTracer() { return m_pathTracer; }
    TriangleOctree& GetOwnOctree() { return m_octree; }
    bool IsOctreeBuilt() const { return m_octreeBuilt; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // What the last job traced: rays (accumulators) and the size of the
    // downsampled frame.
    uint32_t GetLastAccumulatorCount() const { return m_lastAccumulators; }
    uint32_t GetLastWidth() const { return m_lastSize[0]; }
    uint32_t GetLastHeight() const { return m_lastSize[1]; }
    // Whether the last job carried the pixel accumulators over from the
    // frame before (viewport pixels only), and how many jobs in a row did.
    bool WasLastFrameReprojected() const { return m_reprojectedFrames > 0; }
    uint32_t GetReprojectedFrames() const { return m_reprojectedFrames; }

    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::NodeInput m_skybox;
    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_camera;
    Scenegraph::NodeInput m_triangleOctree;
    Scenegraph::Envelope m_envmapBrightness;
    Scenegraph::Envelope m_temporalWeighting;
    Scenegraph::Envelope m_directBlend;

    int32_t m_samplingMode = kViewportPixels;
    int32_t m_downsampleShift = 0;
    int32_t m_lightingMode = kPathTrace;
    int32_t m_ambientOcclusionRays = 8;

private:
    void ResetAccumulation();
    TriangleOctree* ChooseOctree(RenderContext* context, RenderManager* manager);
    D3D11::StructuredBuffer* GenerateEyeRays(RenderContext* context, TriangleOctree* octree, uint32_t w, uint32_t h,
                                             uint32_t triangles, D3D11::StructuredBuffer*& counter);
    void Composite(RenderContext* context, uint32_t w, uint32_t h);
    void UpdateNormalDepth(RenderContext* context, uint32_t w, uint32_t h);
    bool ReprojectHistory(RenderContext* context, TriangleOctree* octree, RenderLayer* layer, uint32_t w, uint32_t h);
    void BindDirectLightBlend(RenderContext* context, TriangleOctree* octree);

    BaseShader* m_currentEffect = nullptr;
    Core::Ref<BaseShader> m_defaultEffect;
    TriangleOctree m_octree;
    bool m_octreeBuilt = false;
    BidirectionalPathTracer m_pathTracer;
    Core::Ref<Job> m_job;
    D3D11::Texture* m_resultTarget = nullptr; // borrowed, kept across frames
    // Each downsampled pixel's flat world normal and plane distance, which
    // the composite's filter weighs its neighbours by; borrowed per frame.
    D3D11::Texture* m_normalDepth = nullptr;
    Core::Matrix44 m_lastViewProjection;
    // The omni lights and the scene ambient the composite's direct-light
    // blend adds.
    Core::Ref<D3D11::ConstantBuffer> m_lightBuffer;
    uint32_t m_reprojectedFrames = 0;
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    uint32_t m_frameCounter = 1;
    uint32_t m_lastAccumulators = 0;
    uint32_t m_lastSize[2] = {0, 0};
    int32_t m_lastSamplingMode = -1;
    bool m_badModeRecorded = false;
};

inline constexpr Scenegraph::Parameter<LightmapBaker> kLightmapBakerParameters[] = {
        {&LightmapBaker::m_envmapBrightness, "Envmap Brightness", "1"},
        {&LightmapBaker::m_temporalWeighting, "Temporal Reprojection Weighting", "1"},
        Scenegraph::Parameter<LightmapBaker>{&LightmapBaker::m_directBlend, "Direct Lighting Blend Amount"}.Feeds(
                "FAKELIGHTINGBLEND"),
};
constexpr const auto& ParametersOf(const LightmapBaker*) { return kLightmapBakerParameters; }

} // namespace Tessarine::Fwd
