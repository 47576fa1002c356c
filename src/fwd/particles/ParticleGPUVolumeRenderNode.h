#pragma once
// Volume renderer: the particles as a lit, fogged medium. Once a frame
// (post-lighting job) the live particles are binned into a cubic voxel
// grid fixed to the "Bounding Box" node (its cube -1..1), the grid is
// walked in slabs of eight voxel slices whose density is lit by the first
// "Light Node" (white without one) and shadowed along the light's z axis,
// and each slab is composited into an off-screen target as view-aligned
// slices. The render element lays that target over the layer in pass 1.
//
// The output target stays borrowed from one build to the next; it goes
// back to the render-target cache at the next build, when the renderer
// releases its frame resources and when it is destroyed.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;

class ParticleGPUVolumeRenderNode
    : public Scenegraph::WithParameters<ParticleGPUVolumeRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleVolumeRenderShader.fx";
    static constexpr uint32_t kTileSize = 8;
    static constexpr uint32_t kDefaultResolution = 512;
    static constexpr int32_t kMaxSampleCount = 24;

    ParticleGPUVolumeRenderNode();
    // What the effect takes of "Fog Range": its inverse, the range at least 0.0001.
    static float FogDistanceScaleOf(float range);
    ~ParticleGPUVolumeRenderNode() override;

    // "Light Node", "Bounding Box", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Every pass.
    bool WantsRenderPass(int32_t) override { return true; }
    // Disabled: nothing. Otherwise the active effect (own when none), the
    // buffer pointer cleared, the motion scale from the frame's step; with
    // an effect, both jobs into pass 1 (every call) and one element.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    // Pass 1: the output target over the first layer's colour target.
    void DrawPass(RenderContext* context, int32_t passType) override;
    void ReleaseFrameResources() override;

    // Bins, lights and composites the particles into the output target.
    void BuildVolume(RenderContext* context);
    void BindVolumeParameters(RenderContext* context);
    // 256, 512 or 1024: any other value takes the nearest of them.
    void SetResolution(int32_t resolution);
    static uint32_t ClampResolution(int32_t resolution);
    uint32_t GetResolution() const { return m_gridResolution; }
    // The slicing axis (0 x, 1 y, 2 z) for a view direction in grid space:
    // the largest component, ties to the later axis.
    static int32_t SliceAxisOf(const float direction[3]);
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }
    float GetMotionScale() const { return m_motionScale; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_lightNode{"Light Node", 1000};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_shadowAlpha;
    Scenegraph::Envelope m_sizeRandomisation{"", 0.0f};
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_motionBlurAmount;
    Scenegraph::Envelope m_voxelSize;
    float m_particleColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_absorptionColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_fogNearDistance;
    Scenegraph::Envelope m_fogRange;
    int32_t m_castShadows = 1;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPUVolumeRenderNode"; }

private:
    void ReturnOutputTarget();

    BaseShader* m_ownShader = nullptr; // one reference on the class effect
    uint32_t m_gridResolution = kDefaultResolution;
    uint32_t m_tileSize = 16;
    int32_t m_pointParticles = 1;
    int32_t m_rotationFollowsDirection = 1;
    D3D11::RenderTarget* m_outputTarget = nullptr; // borrowed
    Core::Ref<BaseGeometry> m_sliceGeometry;
    Core::Ref<BaseGeometry> m_copyGeometry;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    float m_motionScale = 30.0f;
};

using ParticleGPUVolumeRenderNodeParameter = Scenegraph::Parameter<ParticleGPUVolumeRenderNode>;
inline constexpr ParticleGPUVolumeRenderNodeParameter kParticleGPUVolumeRenderNodeParameters[] = {
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_particleSize, "Particle Size", "1"}.Feeds(
                "PARTICLESIZE"),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_rotationRandomness, "Rotation Randomness"}
                .Feeds("ROTATIONRANDOMNESS"),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_motionBlurAmount, "Motion Blur Amount"},
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_voxelSize, "Voxel Size", "0.02"}
                .Feeds("VOXELSIZE")
                .AtLeast(0.0001f),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_particleAlpha, "Particle Alpha", "1"}
                .Feeds("PARTICLEALPHA"),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_shadowAlpha, "Shadow Alpha", "1"}.Feeds(
                "SHADOWALPHA"),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_fogNearDistance, "Fog Near Distance", "10"}
                .Feeds("PARTICLEFOGNEAR"),
        ParticleGPUVolumeRenderNodeParameter{&ParticleGPUVolumeRenderNode::m_fogRange, "Fog Range", "100"}
                .Feeds("PARTICLEFOGDISTANCESCALE")
                .Shaped(&ParticleGPUVolumeRenderNode::FogDistanceScaleOf),
        Scenegraph::Inherited<ParticleGPUVolumeRenderNode>(&ParticleGPUVolumeRenderNode::m_luminanceRandomness,
                                                           "LUMINANCERANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUVolumeRenderNode*)
{
    return kParticleGPUVolumeRenderNodeParameters;
}

} // namespace Tessarine::Fwd
