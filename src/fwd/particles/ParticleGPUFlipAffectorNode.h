#pragma once
// FLIP fluid affector: turns the particles of a GPU particle system into a
// grid fluid. Each update the affected particles splat their velocities
// into a grid over the unit box [-1, 1]^3 of the affector (or of a linked
// "Bounds Transform"), the fields solver projects the grid to a
// divergence-free field and adds vorticity confinement, and the particles
// take back the solved velocity ("PIC") or the change the solver made
// ("FLIP"). A 2D solver on one plane of the box is offered, and a surface
// tension pass that pulls particles towards the smoothed centre of their
// neighbourhood. Runs after integration (stage 2).
//
// The grids live for one frame: the solved 3D velocity volume is held from
// the update until ReleaseFrameResources, for other nodes to read.

#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EditorObjectRenderer;

class ParticleGPUFlipAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUFlipAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr uint32_t kFlipPrime = 1861;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPUAffectorNode::kTypeId, kFlipPrime);
    static constexpr const char* kEffectName = "ParticleFLIPAffectorShader.fx";
    enum SolverMode : int32_t { kPic = 0, kFlip = 1 };
    enum TimeStepMode : int32_t { kRunning = 0, kFixed = 1, kAdaptive = 2 };
    // The largest 3D grid, and the 2D plane's size range.
    static constexpr uint32_t kMaxWidth3D = 512, kMaxHeight3D = 512, kMaxDepth3D = 256;
    static constexpr uint32_t kMaxSize2D = 2048;
    // The fixed solver rate's grid step.
    static constexpr float kFixedGridStep = 1.0f / 30.0f;

    ParticleGPUFlipAffectorNode();
    ~ParticleGPUFlipAffectorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Bounds Transform", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyToEmittedParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool RunsInStage(int32_t stage) override { return stage == 0 || stage == 2; }

    // The requested grid size (clamped when a step uses it).
    void SetGridSize(uint32_t width, uint32_t height, uint32_t depth);
    // The steps an update of the given length runs, and each one's length
    // before "Simulation Speed".
    void GetSteps(float frameStep, int32_t& count, float& length);

    // The current shader, else the class's own (null when it cannot be made).
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_boundsTransform{"Bounds Transform", 1};
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_depthSpread;
    Scenegraph::Envelope m_diffuseAmount;
    Scenegraph::Envelope m_surfaceTension;
    Scenegraph::Envelope m_updateFrameRate;
    Scenegraph::Envelope m_blendWeight;
    Scenegraph::Envelope m_incomingVelocityScale;

    // Borrowed from the render-target cache for the frame.
    D3D11::RenderTarget* m_velocity2D = nullptr;
    D3D11::VolumeTexture* m_velocity3D = nullptr;
    D3D11::VolumeTexture* m_smoothedPosition = nullptr;
    BaseGeometry* m_pointGeometry = nullptr; // one point per particle slot
    Fluid2DSolver m_solver2D;
    Fluid3DSolver m_solver3D;
    bool m_use3DSolver = true;
    bool m_visualiseSolver = false;
    bool m_fixedSolverRate = false;
    float m_timeSinceGridUpdate = 0.0f;
    int32_t m_axis2D = 2; // 0 YZ, 1 XZ, 2 XY
    int32_t m_solverMode = kPic;
    int32_t m_timeStepMode = kRunning;
    int32_t m_numSteps = 1;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;
    uint32_t m_gridWidth = 256, m_gridHeight = 256, m_gridDepth = 256;

private:
    void Step3D(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect, bool surfaceTension);
    void Step2D(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect);
    void SmoothPositions(RenderContext* context, BaseShader* effect, D3D11::VolumeTexture* positions);
    void DrawPoints(RenderContext* context, BaseShader* effect, uint32_t count);

    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    Core::Ref<EditorObjectRenderer> m_boxRenderer; // made on first draw
};

using ParticleGPUFlipAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUFlipAffectorNode>;
inline constexpr ParticleGPUFlipAffectorNodeParameter kParticleGPUFlipAffectorNodeParameters[] = {
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_velocityScale, "Velocity Scale", "1.0"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_simulationSpeed, "Simulation Speed", "1"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_depthSpread, "Depth Spread", "1"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_diffuseAmount, "Diffuse Amount", "1"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_surfaceTension, "Surface Tension"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_updateFrameRate, "Update Frame Rate",
                                             "60"},
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_blendWeight, "Blend Weight", "1"}.Feeds(
                "AFFECTORBLENDWEIGHT"),
        ParticleGPUFlipAffectorNodeParameter{&ParticleGPUFlipAffectorNode::m_incomingVelocityScale,
                                             "Incoming Velocity Scale", "1.0"}
                .Feeds("INCOMINGVELOCITYSCALE"),
};
constexpr const auto& ParametersOf(const ParticleGPUFlipAffectorNode*)
{
    return kParticleGPUFlipAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
