#pragma once
// Lines between neighbouring particles, forming and dissolving like a
// network as the particles move.
//
// Once a frame (the post-lighting job, first accumulation sub-frame only)
// the renderer picks the particles that take part (emitter mask, "Particle
// Use Amount", inside the affected sphere), keeps each particle's lines of
// the last update while their random life lasts and both ends are still
// the same particles, and then searches new partners whose distance lies
// strictly inside ("Min Distance Threshold", "Distance Threshold"): in the
// 27 cells around the particle in a 64 x 64 x 64 locality grid, or among
// the first 1000 active particles. Each particle owns a block of
// M = clamp("Max Lines Per Particle", 1, 16) line positions.
//
// The line list, the per-particle counts, the line counter and the active
// list are kept across frames (that is how lines persist); they go back to
// the render-target cache in ReleaseFrameResources (all but the counter)
// and at destruction (all). Drawing culls the lines per view on the GPU and
// draws hardware lines or camera-facing quads, and into shadow maps. (The
// effect's soft-depth variant, which reads the layer's depth, is not
// selected yet.)

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class ParticleDepthSorter;

class ParticleGPULineConnectionRenderNode : public Scenegraph::WithParameters<ParticleGPULineConnectionRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleLineConnectionRenderShader.fx";
    static constexpr uint32_t kGridSize = 64;
    static constexpr uint32_t kGridCells = kGridSize * kGridSize * kGridSize;
    static constexpr uint32_t kMaxLinesPerParticle = 16;
    // The line list holds at least this many lines per particle slot.
    static constexpr uint32_t kMinLineBlock = 8;
    static constexpr uint32_t kLineRecordSize = 16;

    ParticleGPULineConnectionRenderNode();
    ~ParticleGPULineConnectionRenderNode() override;

    // Returns the line list, the per-particle counts and the active list.
    void ReleaseFrameResources() override;
    // "Bounding Box", "Affected Centre Position", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Also pass -7 while "Cast Shadows" is set.
    bool WantsRenderPass(int32_t passType) override;
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void DrawPass(RenderContext* context, int32_t passType) override;
    void DrawShadowMap(RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // One update of the lines (see the file comment).
    void UpdateLineConnections(RenderContext* context, RenderManager* manager);
    // Everything the kernels and the drawing read, on the active effect.
    void BindLineConnectionParameters(RenderContext* context);

    // M: lines a particle may keep.
    uint32_t GetLinesPerParticle() const;
    // Lines the line list holds per particle slot: at least kMinLineBlock
    // and at least M (so never sized by an unclamped document value).
    uint32_t GetLineBlockSize() const;

    // Kept across frames (null before the first update).
    D3D11::StructuredBuffer* GetLineList() const { return m_lineList; }
    D3D11::StructuredBuffer* GetLineParticleCounts() const { return m_lineParticleCounts; }
    D3D11::StructuredBuffer* GetActiveParticleList() const { return m_activeParticleList; }
    D3D11::StructuredBuffer* GetLineCounter() const { return m_lineCounter; }
    ParticleDepthSorter& GetDepthSorter() { return *m_depthSorter; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1000};
    Scenegraph::NodeInput m_affectedCentre{"Affected Centre Position", 1000};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_shadowParticleSize;
    Scenegraph::Envelope m_shadowParticleAlpha;
    Scenegraph::Envelope m_blurMipLevels;
    Scenegraph::Envelope m_dofAmount;
    Scenegraph::Envelope m_scaleWithFadeAmount;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_screenSizeMin;
    Scenegraph::Envelope m_screenSizeMax;
    Scenegraph::Envelope m_randomiseDofAmount;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_particleUseAmount;
    Scenegraph::Envelope m_distanceThreshold;
    Scenegraph::Envelope m_minDistanceThreshold;
    Scenegraph::Envelope m_lineThickness;
    Scenegraph::Envelope m_lineConnectionLifetime;
    Scenegraph::Envelope m_affectedRadius;
    Scenegraph::Envelope m_maxDifference[3] = {Scenegraph::Envelope("Max X Difference", 100000.0f),
                                               Scenegraph::Envelope("Max Y Difference", 100000.0f),
                                               Scenegraph::Envelope("Max Z Difference", 100000.0f)};
    int32_t m_blendMode = 0;
    int32_t m_castShadows = 1;
    int32_t m_sortParticles = 1; // stored, not read
    int32_t m_useThickLines = 0;
    int32_t m_useLocalityGrid = 0;
    uint32_t m_maxLinesPerParticle = 16;
    // The frame time step when Render last ran.
    float m_updateTimeStep = 0.0f;
    uint32_t m_frameCounter = 0;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPULineConnectionRenderNode"; }

private:
    // Main pass (every view of the camera) and shadow map (the context's
    // view): cull the lines and draw them indirectly.
    void DrawLines(RenderContext* context, BaseShader* effect, const char* technique, bool allViews);
    bool CanDraw();
    // The search grid (returned to the cache afterwards).
    void BuildLocalityGrid(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* grid[4]);
    void ReturnKeptBuffers(bool withCounter);

    BaseShader* m_ownShader = nullptr;          // one reference on the class-wide effect
    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the white texture
    D3D11::StructuredBuffer* m_lineList = nullptr;
    D3D11::StructuredBuffer* m_activeParticleList = nullptr;
    D3D11::StructuredBuffer* m_lineParticleCounts = nullptr;
    D3D11::StructuredBuffer* m_lineCounter = nullptr;
    Core::Ref<D3D11::RawBuffer> m_activeCount;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_lineDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCallGenerator;
    Core::Ref<BaseGeometry> m_lineGeometry;
    // Its effect follows "Depth Sort Shader"; the renderer does not sort.
    std::unique_ptr<ParticleDepthSorter> m_depthSorter;
};

using ParticleGPULineConnectionRenderNodeParameter = Scenegraph::Parameter<ParticleGPULineConnectionRenderNode>;
inline constexpr ParticleGPULineConnectionRenderNodeParameter kParticleGPULineConnectionRenderNodeParameters[] = {
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_particleSize,
                                                     "Particle Size", "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_particleAlpha,
                                                     "Particle Alpha", "1"}
                .Feeds("PARTICLEALPHA"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_shadowParticleSize,
                                                     "Shadow Particle Size", "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_shadowParticleAlpha,
                                                     "Shadow Particle Alpha", "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_blurMipLevels,
                                                     "Blur Mip Levels", "3"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_dofAmount, "Dof Amount"}
                .Feeds("DOFAMOUNT"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_scaleWithFadeAmount,
                                                     "Scale With Fade Amount", "8"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_rotationRandomness,
                                                     "Rotation Randomness"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_screenSizeMin,
                                                     "Screen Size Min"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_screenSizeMax,
                                                     "Screen Size Max", "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_randomiseDofAmount,
                                                     "Randomise Dof Amount"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_depthBias, "Depth Bias"}
                .Feeds("RENDERDEPTHBIAS"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_noiseScale, "Noise Scale",
                                                     "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_distanceThreshold,
                                                     "Distance Threshold", "0.1"}
                .Feeds("DISTANCETHRESHOLD"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_minDistanceThreshold,
                                                     "Min Distance Threshold"}
                .Feeds("MINDISTANCETHRESHOLD"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_particleUseAmount,
                                                     "Particle Use Amount", "1"}
                .Feeds("FRACTIONTOUSE")
                .Range(0.0f, 1.0f),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_lineThickness,
                                                     "Line Thickness", "1"},
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_lineConnectionLifetime,
                                                     "Line Connection Lifetime", "1"}
                .Feeds("LINECONNECTIONLIFETIME"),
        ParticleGPULineConnectionRenderNodeParameter{&ParticleGPULineConnectionRenderNode::m_affectedRadius,
                                                     "Affected Radius", "1000.0"},
        Scenegraph::ListedBlock<ParticleGPULineConnectionRenderNode, &ParticleGPULineConnectionRenderNode::m_maxDifference>(),
};
constexpr const auto& ParametersOf(const ParticleGPULineConnectionRenderNode*) { return kParticleGPULineConnectionRenderNodeParameters; }

} // namespace Tessarine::Fwd
