#pragma once
// The volume root: samples the distance field of its modelling tree into a
// grid on the GPU every frame, shades the grid slice by slice with a light
// that travels along the grid's depth axis (absorbed by the field's
// opacity, saturate(-distance x "Distance Alpha Scale")), and draws the
// shaded grid by ray marching through its box, opaque over the box's
// footprint. The grid turns with the light linked to "Light", so the light
// always enters along one axis.
//
// The field is evaluated coarsely first (one cell per four along each
// axis); only cells whose coarse cell lies near the surface are evaluated
// in full, the others hold 100. Grids of any size are covered: dispatches
// are rounded up and the kernels check their cells.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/geometry/NoiseTextures.h"
#include "fwd/meshing/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class MeshingVolumeJob;
class RenderManager;

class MeshingVolumeNode : public MeshingBaseRootNode {
public:
    static constexpr uint32_t kPrime = 659;
    static constexpr uint32_t kTypeId = MeshingBaseRootNode::kTypeId * kPrime;
    static constexpr int32_t kPrePriority = 46000;
    static constexpr int32_t kPostPriority = 5000000;
    static constexpr uint32_t kPerlinSize = 32;
    static constexpr float kClearDistance = 100.0f;

    enum JobKind : int32_t { kPreJob = 0, kRenderJob = 1, kShadowJob = 2, kPostJob = 3 };

    MeshingVolumeNode();
    ~MeshingVolumeNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The pre job: the children's grid resources and the tree's values.
    void PrepareVolume(RenderContext* context, RenderManager* manager);
    // The render job: the field, its shading and the draw into the first
    // render layer's colour target.
    void RenderVolume(RenderContext* context, RenderManager* manager);
    // The values the techniques share.
    void SetVolumeParameters(RenderContext* context, BaseShader* shader);
    // T x R x M (row vectors): grid coordinates 0..1 to -1..1, the light's
    // rotation, the bounding node's (or the root's) world matrix.
    Core::Matrix44 GetGridToWorldTransform() const;
    // A job's priority for the sort key bias and its offset: the sum, or 0
    // when it is not positive.
    static int32_t BiasedPriority(int32_t bias, int32_t offset);
    // The coarse grid's cells along an axis of the full grid.
    static uint32_t CoarseCells(uint32_t cells) { return (cells + 3) / 4; }

    // ---- settings (the document's)
    uint32_t m_gridWidth = 256;
    uint32_t m_gridHeight = 256;
    uint32_t m_gridDepth = 256;
    float m_hemisphereColour0[4] = {1, 1, 1, 1};
    float m_hemisphereColour1[4] = {1, 1, 1, 1};
    float m_voxelColour[4] = {1, 1, 1, 1};
    int32_t m_sortKeyBias = 0;
    uint8_t m_renderToScreen = 1;
    uint8_t m_renderShadows = 1;
    uint8_t m_renderAmbientOcclusion = 1;

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_light{"Light", 1};
    Scenegraph::Envelope m_previousFrameFeedback{"Previous Frame Feedback", 0.0f};
    Scenegraph::Envelope m_shadowAbsorb{"Shadow Absorb", 0.0f};
    Scenegraph::Envelope m_ambientOcclusionDistance{"Ambient Occlusion Distance", 0.0f};
    Scenegraph::Envelope m_ambientOcclusionAmount{"Ambient Occlusion Amount", 0.0f};
    Scenegraph::Envelope m_lightingBrightness{"Lighting Brightness", 0.0f};
    Scenegraph::Envelope m_distanceAlphaScale{"Distance Alpha Scale", 0.0f};
    Scenegraph::Envelope m_visible{"Visible", 0.0f};

    // ---- state (for inspection)
    // The full-resolution distances of the last render job.
    D3D11::VolumeTexture* GetDistanceVolume() const { return m_distanceVolume; }
    D3D11::VolumeTexture* GetPerlinVolume() const { return m_perlinVolume.Get(); }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    BaseShader* GetDrawingShader() const;
    int32_t GetJobPriority(JobKind kind) const;

private:
    void CreatePerlinVolume();
    // The coarse and the full field into a new distance volume.
    bool GenerateField(RenderContext* context, BaseShader* shader);

    Core::Ref<MeshingVolumeJob> m_preRender;
    Core::Ref<MeshingVolumeJob> m_renderJob;
    Core::Ref<MeshingVolumeJob> m_shadowJob; // never queued
    Core::Ref<MeshingVolumeJob> m_postRender;
    NoiseTextures m_noiseTextures;
    Core::Ref<D3D11::VolumeTexture> m_perlinVolume;
    D3D11::VolumeTexture* m_distanceVolume = nullptr;
    Core::Matrix44 m_gridToWorld;
    float m_storedTime = 0.0f;
};

} // namespace Tessarine::Fwd
