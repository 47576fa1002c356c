#pragma once
// Stochastic cell renderer: instead of drawing the particles of its system
// one by one, it keeps a cloud of tiny particles of its own in a fixed grid
// of cells spanning a box in the scene ("Bounding Box", its cube -1..1).
// Every frame (post-lighting job) the cloud is born where the source
// density is high (or at random live particles of the system), carried by
// the velocity field and faded by "Decay Rate"; the occupied cells are
// shaded into 8 x 8 tiles and sorted far to near. Pass 1 draws one point
// per occupied cell, expanded into four view-aligned slices.
//
// The particle state (eight resources borrowed from the render-target
// cache) lives from one frame to the next. It goes back to the cache when
// the renderer releases its frame resources (out of range, disabled), when
// the grid size changes and when the renderer is destroyed. The particle
// buffer keeps within the storage-buffer size a shader can bind on this
// platform (logged once when that is fewer words than asked).
//
// "Source Field" links to field nodes lend their density as the birth
// source and add their velocity; "Velocity Field" links add the velocity
// of field, flow-field and FLIP nodes, and let field and particle
// affectors paint theirs.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class BitmapText;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;

class ParticleGPUStochasticRenderNode
    : public Scenegraph::WithParameters<ParticleGPUStochasticRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleStochasticRenderShader.fx";
    // Words of the particle data buffer and tiles along each side of the
    // tile atlas (8 x 8 texels each).
    static constexpr uint32_t kParticleWords = 62914560;
    static constexpr uint32_t kTilesPerSide = 1024;
    static constexpr uint32_t kDepthBuckets = 262144;
    static constexpr uint32_t kCellPoints = 2097152;
    // Active (or spawn) cells handled by one group of the update and spawn
    // kernels: keeps every indirect dispatch below 65,536 groups.
    static constexpr uint32_t kCellsPerGroup = 32;
    static constexpr int32_t kMinGridSize = 64;
    static constexpr int32_t kMaxGridSize = 256;

    ParticleGPUStochasticRenderNode();
    // What the effect takes of "Volumetric Alpha": a 64th of it.
    static float VolumetricAlphaOf(float alpha);
    ~ParticleGPUStochasticRenderNode() override;

    // "Bounding Box", "Source Field", "Velocity Field", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // One simulation step.
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    // Pass 1: the occupied cells as slices.
    void DrawPass(RenderContext* context, int32_t passType) override;
    // Returns the particle state to the cache; the cloud starts again.
    void ReleaseFrameResources() override;

    // The grid transform into the context's world matrix and every
    // parameter of the step and the draw into the active effect.
    void BindRenderParameters(RenderContext* context);
    // This frame's velocity field: the previous one decayed by 0.9, plus
    // what the "Velocity Field" links add (field and flow-field velocity
    // volumes, field affectors, the FLIP grid, particle affectors) and the
    // velocity of the "Source Field" link whose density becomes the source.
    void BuildVelocityField(RenderContext* context);
    // Adds (s, s, s, w) times the source volume into the target volume.
    void AddVelocityVolume(RenderContext* context, D3D11::VolumeTexture* source, D3D11::VolumeTexture* target,
                           float velocityScale, float fourthScale);

    // Light scattered by the cloud towards the camera, added to the target
    // being drawn: froxels over a quarter of the view, 128 slices reaching
    // 6 units in front of the camera, gathered along each pixel's ray.
    void RenderVolumetricLighting(RenderContext* context);

    // Each size is kept in 64..256.
    void SetGridSize(int32_t width, int32_t height, int32_t depth);
    static int32_t ClampGridSize(int32_t size);
    void GetGridSize(uint32_t size[3]) const;
    // A smaller particle data buffer and tile atlas (tests, small scenes);
    // the defaults are kParticleWords and kTilesPerSide. Drops the state.
    void SetStateLimits(uint32_t particleWords, uint32_t tilesPerSide);
    // A density volume births come from when no linked "Source Field" offers
    // one this frame, not owned; null: none. The source of the last step is
    // GetSourceVolume.
    void SetSourceVolume(D3D11::VolumeTexture* volume) { m_givenSourceVolume = m_sourceVolume = volume; }
    D3D11::VolumeTexture* GetSourceVolume() const { return m_sourceVolume; }
    // The view axis code of a view direction in unit space: bits 1-2 the
    // dominant axis (0 x, 1 y, 2 z), bit 0 set when it points along +axis.
    static uint32_t ViewAxisCode(const float direction[3]);
    // The seed of a step at time t (seconds).
    static uint32_t SpawnSeed(uint32_t a);
    // Life lost per step: dt x 255 x rate, truncated, in 0..255.
    static uint32_t ParticleDecayOf(float deltaTime, float decayRate);

    // The counters of the last step when show-metrics is set (read back):
    // allocated slots, active cells, particles in active cells, spawn cells.
    const uint32_t* GetLastCounters() const { return m_lastCounters; }
    double GetSimulatedTime() const { return m_simulatedTime; }
    bool HasParticleState() const { return m_cellOffsetCount != nullptr && m_particleData != nullptr; }
    // This frame's velocity field (null before the first step).
    D3D11::VolumeTexture* GetVelocityVolume() const { return m_velocity; }
    D3D11::VolumeTexture* GetCellCountVolume() const { return m_cellCount; }
    D3D11::VolumeTexture* GetCellOffsetCountVolume() const { return m_cellOffsetCount; }
    D3D11::StructuredBuffer* GetParticleData() const { return m_particleData; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1000};
    Scenegraph::NodeInput m_sourceField{"Source Field", 1000};
    Scenegraph::NodeInput m_velocityField{"Velocity Field", 1000};
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_shadowAlpha;
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_decayRate;
    Scenegraph::Envelope m_falseColourBlend;
    Scenegraph::Envelope m_verticalAlphaFalloff;
    Scenegraph::Envelope m_volumetricFalloff;
    Scenegraph::Envelope m_volumetricBrightness;
    Scenegraph::Envelope m_volumetricAlpha;
    int32_t m_emitFromParticles = 0;
    int32_t m_showMetrics = 1;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUStochasticRenderNode"; }

private:
    void ReturnState();
    void Simulate(RenderContext* context);
    // The particle buffer's words, kept within what a shader can bind here
    // (logged once when that is fewer than asked).
    uint32_t BindableParticleWords();

    BaseShader* m_ownShader = nullptr; // one reference on the class effect
    D3D11::BitmapText* m_metricsText = nullptr; // one reference on the class text
    Core::Ref<BaseGeometry> m_quadGeometry;
    Core::Ref<BaseGeometry> m_cellPointGeometry;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_tileDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_updateDispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_spawnDispatchArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_argumentGenerator;
    uint32_t m_gridSize[3] = {128, 128, 128};
    uint32_t m_stateSize[3] = {0, 0, 0}; // the grid the state is laid out for
    uint32_t m_particleWords = kParticleWords;
    uint32_t m_tilesPerSide = kTilesPerSide;
    // The particle state, borrowed.
    D3D11::VolumeTexture* m_cellOffsetCount = nullptr;
    D3D11::VolumeTexture* m_cellCount = nullptr;
    D3D11::VolumeTexture* m_filledWeight = nullptr;
    D3D11::VolumeTexture* m_shadow = nullptr;
    D3D11::VolumeTexture* m_velocity = nullptr;
    D3D11::StructuredBuffer* m_particleData = nullptr;
    D3D11::StructuredBuffer* m_activeCells = nullptr;
    D3D11::Texture* m_tiles = nullptr;
    D3D11::VolumeTexture* m_sourceVolume = nullptr;      // this step's, not owned
    D3D11::VolumeTexture* m_givenSourceVolume = nullptr; // SetSourceVolume's, not owned
    double m_simulatedTime = 0.0;
    bool m_loggedWordLimit = false;
    uint32_t m_lastCounters[4] = {0, 0, 0, 0};
};

using ParticleGPUStochasticRenderNodeParameter = Scenegraph::Parameter<ParticleGPUStochasticRenderNode>;
inline constexpr ParticleGPUStochasticRenderNodeParameter kParticleGPUStochasticRenderNodeParameters[] = {
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_emissionRate, "Emission Rate", "100"},
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_alpha, "Alpha", "1"}.Feeds(
                "ALPHASCALE"),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_shadowAlpha, "Shadow Alpha", "1"}.Feeds(
                "SHADOWAMOUNT"),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_decayRate, "Decay Rate", "1"},
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_falseColourBlend,
                                                 "False Colour Blend", "0.1"}
                .Feeds("FALSECOLOURBLEND"),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_volumetricFalloff,
                                                 "Volumetric Falloff", "2"}
                .Feeds("VOLUMETRICFALLOFF"),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_volumetricBrightness,
                                                 "Volumetric Brightness", "1"}
                .Feeds("VOLUMETRICBRIGHTNESS"),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_volumetricAlpha,
                                                 "Volumetric Alpha", "2.5"}
                .Feeds("VOLUMETRICALPHA")
                .Shaped(&ParticleGPUStochasticRenderNode::VolumetricAlphaOf),
        ParticleGPUStochasticRenderNodeParameter{&ParticleGPUStochasticRenderNode::m_verticalAlphaFalloff,
                                                 "Vertical Alpha Falloff"}
                .Feeds("VERTICALALPHAFALLOFF"),
};
constexpr const auto& ParametersOf(const ParticleGPUStochasticRenderNode*)
{
    return kParticleGPUStochasticRenderNodeParameters;
}

} // namespace Tessarine::Fwd
