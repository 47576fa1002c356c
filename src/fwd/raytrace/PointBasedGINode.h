#pragma once
// "Point Based GI": one bounce of diffuse light for a deferred layer,
// gathered from the lit points of a point cache (PointCacheNode, with
// "Apply Lighting", which also builds the cells and their hierarchy).
//
// Each frame, after the layer's lights (post job of the G-buffer pass,
// priority 25,000), a sparse set of the layer's pixels become samples: one
// per 8 x 8 tile, its place cycling over four places, plus every even pixel
// on a crease. Each sample renders the cache's hierarchy into an M x M
// micro-buffer (M = "Tile Size" within [8, 64]) seen from its surface,
// refining near cells down to points; the weighted sum of what it sees is
// the light arriving there. The results of this frame, those of the four
// frames before (by position) and last frame's result image (along the
// motion) are spread over every sample slot of the layer and added to its
// lighting. See PointBasedGIShader.fx.
//
// Across frames the node keeps the result and plane images and the sample
// records of the last four frames; ReleaseFrameResources gives them back.
//
// Debug views: with "Show Debug", the point cache's points ("Debug Render
// Level" 0, coloured by their light + 0.3) or the cells of hierarchy level
// L - 1 (level L >= 1) in the scene; with a "Debug Sample Node", one more
// sample at that node's position looking along its z axis, whose
// micro-buffer is shown as an inset toward the upper right (each texel the
// light of the point it holds, green where it holds none).

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class DeferredTilePass;
class PointCacheNode;
class RenderManager;

class PointBasedGIRenderLayer : public RenderLayer {};

class PointBasedGINode : public Scenegraph::WithParameters<PointBasedGINode, Scenegraph::BaseNode> {
public:
    static constexpr const char* kEffectName = "PointBasedGIShader.fx";
    static constexpr int32_t kGBufferPass = -5;
    static constexpr uint32_t kMaxSamplesPerPass = 16384;
    static constexpr uint32_t kPassesPerFrame = 8;
    static constexpr uint32_t kSamplesPerRow = 128;
    static constexpr uint32_t kHistoryFrames = 4;
    // The coarsest hierarchy level rendered whole.
    static constexpr uint32_t kTopLevel = 5;
    // 140 degrees.
    static constexpr float kFieldOfView = 2.443461f;
    static constexpr uint32_t kSampleTransformBytes = 64;
    static constexpr uint32_t kSampleInfoBytes = 8;
    static constexpr uint32_t kSampleDataBytes = 48;
    static constexpr uint32_t kRefineCellBytes = 8;
    // The refine lists: at most as many entries as one dispatch of 64
    // threads a group reaches, and 1024 per sample of a pass. A cell that
    // finds its list full is splatted whole instead.
    static constexpr uint32_t kMaxRefineCells = 65535u * 64u;
    static constexpr uint32_t kRefineCellsPerSample = 1024;

    class Job : public RenderJob {
    public:
        explicit Job(PointBasedGINode* node) : m_node(node) {}
        int32_t GetPriority() override { return 25000; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        PointBasedGINode* m_node; // the owner; cleared before it goes
    };

    PointBasedGINode();
    ~PointBasedGINode() override;
    PointBasedGINode(const PointBasedGINode&) = delete;
    PointBasedGINode& operator=(const PointBasedGINode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Gives back the result and plane images and the sample history; the
    // frame counter starts again.
    void ReleaseFrameResources() override;
    // "Point Cache", "Objects", "Bounding Box", "Debug Sample Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void ExecuteJob(RenderContext* context, RenderManager* manager);
    // The frame's work on the current layer (else the manager's first).
    void EvaluateIndirectLighting(RenderContext* context, RenderManager* manager);
    // Renders the samples [offset, offset + per pass) into the micro-buffers;
    // with refineCounts, each level's refined cells go into the pass's row.
    void EvaluateSamples(D3D11::Texture* microBuffers, RenderContext* context, D3D11::StructuredBuffer* transforms,
                         D3D11::RawBuffer* sampleCount, uint32_t edge, uint32_t offset,
                         D3D11::RawBuffer* refineCounts = nullptr);
    // Replaces the texture by its dilated copy (the old one goes back).
    void DilateSamples(D3D11::Texture*& microBuffers, RenderContext* context, uint32_t edge);
    // Each sample's result into its record and the result image.
    void ReduceSamples(D3D11::Texture* microBuffers, RenderContext* context, uint32_t edge,
                       D3D11::StructuredBuffer* info, D3D11::Texture* result, uint32_t offset);

    // The micro-buffer edge of a tile size: within [8, 64].
    static uint32_t MicroBufferEdge(int32_t tileSize);
    // Left-handed perspective of 140 degrees, near 0.0001, far 1.1 x distance.
    static Core::Matrix44 RasteriserProjection(float maxDistance);
    // The most samples a layer of w x h pixels makes in a frame: one per 8 x 8
    // tile plus every even pixel.
    static uint32_t SampleBound(uint32_t width, uint32_t height);
    // The point cache: the last "Point Cache" link that is one, else null.
    PointCacheNode* GetPointCache() const;
    // The "Debug Sample Node" when linked and enabled, else null.
    Scenegraph::BaseNode* GetDebugSampleNode() const;
    // The debug node's sample rendered into a micro-buffer of its own, held
    // as the debug raster texture (the one held before goes back).
    void EvaluateDebugSample(RenderContext* context);
    // The last micro-buffer: the debug sample's, else the frame's last pass.
    D3D11::Texture* GetDebugRasterTexture() const { return m_debugRasterTexture; }

    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffectInUse() const { return m_effect ? m_effect : m_classShader.Get(); }
    D3D11::Texture* GetResultTexture() const { return m_resultTexture; }
    D3D11::Texture* GetPlaneTexture() const { return m_planeTexture; }
    // Sample records and their counts of frame `age` (0 the last one).
    D3D11::StructuredBuffer* GetSampleData(uint32_t age) const { return age < kHistoryFrames ? m_sampleData[age] : nullptr; }
    D3D11::RawBuffer* GetSampleCount(uint32_t age) const { return age < kHistoryFrames ? m_sampleCount[age] : nullptr; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // With m_countRefinedCells set, the cells each level of each
    // micro-buffer pass refined in the last frame: kPassesPerFrame rows of
    // kTopLevel + 1 words, the coarsest level first (null until then).
    D3D11::RawBuffer* GetRefineCounts() const { return m_refineCounts.Get(); }

    Scenegraph::NodeInput m_pointCache;
    ObjectNodeInput m_objects;
    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::NodeInput m_debugSampleNode;
    Scenegraph::Envelope m_emissiveSurfaceIntensityScale;
    Scenegraph::Envelope m_indirectIlluminationScale;
    Scenegraph::Envelope m_directIlluminationScale;
    Scenegraph::Envelope m_maxSampleDistance;
    Scenegraph::Envelope m_pointDensity;
    int32_t m_tileSize = 32;
    int32_t m_debugRenderLevel = 0;
    bool m_showDebug = false;
    bool m_countRefinedCells = false; // for measuring: see GetRefineCounts

private:
    enum DebugView { kPointView, kOctreeView, kRasterView };
    void AddDebugView(RenderContext* context, RenderManager* manager, DebugView view);
    void DrawDebugView(RenderContext* context, BaseShader* effect, const BaseGeometry* geometry);
    void GiveBackHistory();
    bool RunIndirect(RenderContext* context, const char* technique, D3D11::DrawIndirectArgumentBuffer* arguments);
    // Runs a pass over the samples of a micro-buffer pass: one group per
    // sample the pass holds, counted on the GPU (the pass's constants set).
    bool RunOverPassSamples(RenderContext* context, const char* technique);
    // The dispatch arguments (and their generator), made on first use.
    D3D11::DrawIndirectArgumentBuffer* Arguments();

    Core::Ref<Job> m_job;
    BaseShader* m_effect = nullptr;       // the "Shader" property's; not owned
    Core::Ref<BaseShader> m_classShader;  // "PointBasedGIShader", shared by the nodes
    D3D11::Texture* m_resultTexture = nullptr; // borrowed, kept across frames
    D3D11::Texture* m_planeTexture = nullptr;  // borrowed, kept across frames
    D3D11::StructuredBuffer* m_sampleData[kHistoryFrames] = {}; // borrowed, newest first
    D3D11::RawBuffer* m_sampleCount[kHistoryFrames] = {};       // borrowed
    uint32_t m_frameCounter = 0;
    Core::Ref<D3D11::GenerateDrawCall> m_generator;
    D3D11::DrawIndirectArgumentBuffer* m_tileArguments = nullptr; // owned, made on first use
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::RawBuffer> m_refineCounts; // owned, made when counting
    D3D11::Texture* m_debugRasterTexture = nullptr; // borrowed, kept for the raster view
    // The debug views' geometry (no vertex streams: counts and topology) and
    // the point view's draw arguments, made on first use.
    Core::Ref<BaseGeometry> m_pointGeometry, m_octreeGeometry, m_rasterGeometry;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    PointBasedGIRenderLayer m_layer;
};

inline constexpr Scenegraph::Parameter<PointBasedGINode> kPointBasedGINodeParameters[] = {
        {&PointBasedGINode::m_maxSampleDistance, "Max Sample Distance", "1"},
        {&PointBasedGINode::m_pointDensity, "Point Density", "1"},
        {&PointBasedGINode::m_emissiveSurfaceIntensityScale, "Emissive Surface Intensity Scale", "1"},
        Scenegraph::Parameter<PointBasedGINode>{&PointBasedGINode::m_directIlluminationScale,
                                                "Direct Illumination Scale", "1"}
                .Feeds("DIRECTILLUMINATIONSCALE"),
        Scenegraph::Parameter<PointBasedGINode>{&PointBasedGINode::m_indirectIlluminationScale,
                                                "Indirect Illumination Scale", "1"}
                .Feeds("INDIRECTILLUMINATIONSCALE"),
};
constexpr const auto& ParametersOf(const PointBasedGINode*) { return kPointBasedGINodeParameters; }

} // namespace Tessarine::Fwd
