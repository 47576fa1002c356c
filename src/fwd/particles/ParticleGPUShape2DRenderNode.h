#pragma once
// 2D shape particles: every particle is a flat, anti-aliased shape (box,
// circle, rounded box, triangle, chevron, box with a hole, ring, triangle
// with a hole) on a camera-facing quad, with a "Softness"-wide edge ramp.
// Shapes ignore the depth buffer and blend with one of eight blend modes.
// Size can follow the particle's alpha and grow over the particle's or
// the emitter's time; rotation has a fixed and a random part. Drawn in
// depth order when sorting, else every particle slot (dead and masked
// slots drop out with zero alpha).

#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

TESS_PARTICLE_RENDER_JOBS(Shape2D);

class ParticleGPUShape2DRenderNode
    : public Scenegraph::WithParameters<ParticleGPUShape2DRenderNode, ParticleGPUScreenRenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleShape2DRenderShader.fx";
    static constexpr uint32_t kOwnPrime = 1879;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPURenderNode::kTypeId, kOwnPrime);
    static constexpr int32_t kShapeCount = 8;
    enum Shape : int32_t {
        kBox = 0,
        kCircle,
        kRoundedBox,
        kTriangle,
        kChevron,
        kHoleBox,
        kRing,
        kHoleTriangle,
    };
    static constexpr int32_t kLightBlendMode = 7;

    ParticleGPUShape2DRenderNode();
    ~ParticleGPUShape2DRenderNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The scene graph's own children walk.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void ExecutePostRender(RenderContext* context, RenderManager* manager) override;
    // Only pass 1 draws.
    void DrawPass(RenderContext* context, int32_t passType) override;

    void SetShaderParameters(RenderContext* context);
    // The technique of a shape type; null outside 0 to 7 (nothing drawn).
    static const char* GetShapeTechnique(int32_t shapeType);

    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleXScale;
    Scenegraph::Envelope m_particleYScale;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_scaleOverTime;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_rotation;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_softness;
    Scenegraph::Envelope m_innerRadius;
    // Written every frame by the node type; no run-time step reads them.
    float m_scaleCoefficients[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    int32_t m_sortParticles = 1;
    int32_t m_blendMode = 0;
    int32_t m_shapeType = kBox;
    int32_t m_rotationFollowsDirection = 0;
    int32_t m_scaleAlphaMode = 0;
    int32_t m_scaleOverTimeMode = 0;
    ParticleDepthSorter m_sorter;

    const ParticleActiveIndexCapture& GetCapture() const { return m_capture; }

protected:
    const char* GetLogSource() const override { return "ParticleGPUShape2DRenderNode"; }

private:
    ParticleActiveIndexCapture m_capture;
};

using ParticleGPUShape2DRenderNodeParameter = Scenegraph::Parameter<ParticleGPUShape2DRenderNode>;
inline constexpr ParticleGPUShape2DRenderNodeParameter kParticleGPUShape2DRenderNodeParameters[] = {
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_particleSize, "Particle Size", "1"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_particleXScale, "Particle X Scale", "1"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_particleYScale, "Particle Y Scale", "1"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_particleAlpha, "Particle Alpha", "1"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_visible, "Visible", "1"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_scaleOverTime, "Scale Over Time"}.Feeds(
                "SCALEWITHFADEAMOUNT"),
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_rotation, "Rotation"}.Feeds(
                "POINTROTATION"),
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_rotationRandomness,
                                              "Rotation Randomness"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_sizeRandomness, "Size Randomness"},
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_softness, "Softness"}.Feeds("SOFTNESS"),
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_innerRadius, "Inner Radius", "0.1"}.Feeds(
                "INNERRADIUS"),
        ParticleGPUShape2DRenderNodeParameter{&ParticleGPUShape2DRenderNode::m_depthBias, "Depth Bias"},
};
constexpr const auto& ParametersOf(const ParticleGPUShape2DRenderNode*)
{
    return kParticleGPUShape2DRenderNodeParameters;
}

} // namespace Tessarine::Fwd
