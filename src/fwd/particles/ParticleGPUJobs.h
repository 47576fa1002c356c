#pragma once
// The per-frame jobs of a GPU particle system (ParticleGPUNode). The
// pre-render job owns the particle buffers and advances the simulation:
// time step and its clamps, preroll, fixed-rate updating, the update
// effect's passes, the respawn list, the emitters, displacement and
// shading. The post-render job runs the renderers' post-render work and
// draws the metrics overlay. The two lighting jobs only mark points in the
// frame's order.

#include "core/math/Matrix44.h"
#include "core/renderer/RenderDeviceListener.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/RenderJob.h"

#include <cstdint>

namespace Tessarine::Scenegraph {
class BaseRenderManager;
}

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUAffectorNode;
class ParticleGPUNode;

// Group counts of a particle pass: x groups per row, y rows; while a row
// would exceed 65,535 groups the rows double and the groups halve, rounded
// up so that every slot stays covered. DISPATCHGROUPCOUNT = x.
struct ParticleDispatchSize {
    uint32_t x = 0;
    uint32_t y = 1;
};
// For `groups` groups of 64 threads.
ParticleDispatchSize FoldDispatchGroups(uint32_t groups);
// For count particles: ceil(count / 64) groups.
ParticleDispatchSize FoldParticleDispatch(uint32_t count);

// The step delta of a frame from the time since the last step (clamped:
// forward jumps beyond 0.1 s run 0.1 s, beyond 0.2 s while paused 0;
// backward ones beyond -0.1 s run -0.1 s, beyond -0.5 s, or -0.2 s while
// paused, 0). paused: the frame delta is below 0.0001.
float ClampParticleStepDelta(float elapsed, float frameDelta);

// Fixed-rate updating of one frame.
struct ParticleFixedStep {
    float delta = 0.0f;    // the step's delta (0: shading only)
    float fraction = 0.0f; // interpolation fraction ("Interpolate")
};
// mode 0 "Lock Update Delta": a positive delta becomes exactly 1 / rate.
// mode 1 "Interpolate": the accumulator collects delta and steps by
// 1 / rate when it exceeds it.
ParticleFixedStep FixedParticleStep(int32_t mode, float rate, float delta, float& accumulator);

class ParticleGPUPreRender : public RenderJob, public Core::RenderDeviceListener {
public:
    static constexpr int32_t kDefaultPriority = 9;
    static constexpr float kPrerollStep = 0.05f;

    ParticleGPUPreRender();
    ~ParticleGPUPreRender() override;

    int32_t GetPriority() override { return m_priority; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // One simulation step (or, without time moving, the shading only).
    void Step(RenderContext* context, Scenegraph::BaseRenderManager* manager);
    // The integration pass and the respawn and emitter-index passes after
    // it. With an affector (ParticleGPUNode::GetAffectorWithUpdate) the
    // affector's pass and the integration run as one pass; false when that
    // pass could not run (then nothing was done).
    bool UpdateParticles(RenderContext* context, ParticleGPUAffectorNode* withUpdate = nullptr);
    // Publishes the respawn count and the emitters' dispatch words.
    void GenerateRespawnList(RenderContext* context);
    // Sorts the respawn list by particle index (bucket sort on the GPU).
    void MakeRespawnListDeterministic(RenderContext* context);
    // The displacement buffer back at zero, then the displacement nodes.
    void DisplaceParticles(RenderContext* context, Scenegraph::BaseRenderManager* manager);
    void UpdateShading(RenderContext* context, Scenegraph::BaseRenderManager* manager);
    // The system's own shading kernel over the shading colour; fromWhite
    // takes the colour as white without reading it (nothing wrote it since
    // its reset). False when the update effect lacks the kernel.
    bool ShadeParticles(RenderContext* context, bool fromWhite);
    void InterpolateParticles(RenderContext* context, float fraction);
    // Every direct child that pins to a particle re-reads its position.
    void UpdateChildTransforms(RenderContext* context);

    ParticleGPUBufferSet& GetBufferSet() { return m_buffers; }

    Core::Matrix44 m_currentTransform;
    Core::Matrix44 m_previousTransform;
    ParticleGPUNode* m_system = nullptr;
    BaseShader* m_updateShader = nullptr; // not owned
    float m_lastSimulatedTime = 0.0f;
    float m_localTime = 0.0f;
    uint8_t m_reset = 1;
    uint8_t m_fixedUpdate = 0;
    int32_t m_fixedUpdateMode = 0;
    float m_fixedUpdateRate = 10.0f;
    float m_fixedStepAccumulator = 0.0f;
    float m_prerollTime = 0.0f;
    float m_velocityDampening = 0.0f;
    uint8_t m_deterministic = 0;
    ParticleGPUBufferSet m_buffers;
    uint32_t m_requestedCount = 0;
    int32_t m_priority = kDefaultPriority;

private:
    // Sets the update effect's constant block for a pass.
    void SetUpdateConstants(RenderContext* context, float motionSmoothing);
    // Selects the technique and dispatches it over all particles; false
    // when the effect lacks it.
    bool DispatchOverParticles(RenderContext* context, const char* technique);
    bool DispatchOnce(RenderContext* context, const char* technique);
    // The integration's part of the affector's fused pass.
    bool IntegrateWithAffector(RenderContext* context, ParticleGPUAffectorNode* affector, bool listFirstEmitter);
    // Lists every live particle by emitter after the integration: only the
    // other emitters' particles when the integration listed the first one's.
    void ListEmitterParticles(RenderContext* context, bool firstListed);
    bool DispatchGroups(RenderContext* context, const char* technique, ParticleDispatchSize size);
    void Restart(RenderContext* context, Scenegraph::BaseRenderManager* manager);
};

class ParticleGPUPostRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 101;
    int32_t GetPriority() override { return kPriority; }
    // RenderNodesPostRender.
    void Execute(RenderContext* context, RenderManager* manager) override;
    ParticleGPUNode* m_system = nullptr;
};

// "Show Metrics": the emitters' counts drawn over the finished frame, after
// the post-render operations that draw the frame's layers (the layer
// composition, 4000) and the texture previews (5000), which would cover them.
class ParticleGPUMetricsRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 5100;
    int32_t GetPriority() override { return kPriority; }
    // DrawMetrics.
    void Execute(RenderContext* context, RenderManager* manager) override;
    ParticleGPUNode* m_system = nullptr;
};

class ParticleGPUPreLightingRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 109;
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext*, RenderManager*) override {}
    ParticleGPUNode* m_system = nullptr;
};

class ParticleGPUPostLightingRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext*, RenderManager*) override {}
    ParticleGPUNode* m_system = nullptr;
};

} // namespace Tessarine::Fwd
