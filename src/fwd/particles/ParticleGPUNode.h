#pragma once
// One GPU particle system. All particle state lives in GPU buffers held by
// the system's pre-render job (ParticleGPUBufferSet); the node holds the
// system's animatable settings, the lists of the particle nodes placed below
// it (emitters, affectors, event, shading and displacement nodes, renderers)
// and the jobs the render manager runs each frame:
//   pre-render (priority 9)     steps the simulation (ParticleGPUJobs.h);
//   pre-lighting (109)          marks a point in the frame, does nothing;
//   post-render (101)           the renderers' post-render work;
//   post-lighting (25,000)      marks a point in the frame, does nothing;
//   metrics (5100)              while "Show Metrics" is on, the emitters'
//                               counts over the composed frame.
// Emitters and the other particle nodes never own particle memory: they are
// handed the buffer set and bind its buffers by semantic.

#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {
class BitmapText;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleCacheRecorder;
class ParticleGPUAffectorNode;
class ParticleUpdateBinding;
class ParticleGPUBufferSet;
class ParticleGPUPostLightingRender;
class ParticleGPUMetricsRender;
class ParticleGPUPostRender;
class ParticleGPUPreLightingRender;
class ParticleGPUPreRender;
class RenderContext;
class RenderManager;

class ParticleGPUNode : public Scenegraph::WithParameters<ParticleGPUNode, Scenegraph::Node>,
                        public ParticleSystemSource {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kSystem;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kMaxMetricEmitters = 256;
    static constexpr uint32_t kMetricHistory = 32;
    static constexpr uint32_t kReadbackRing = 4;
    // Passes of RunAffectorPass.
    enum AffectorPass : int32_t { kPassEmitted = 0, kPassBeforeUpdate = 1, kPassAfterUpdate = 2, kPassCollision = 3 };
    enum FixedUpdateMode : int32_t { kLockUpdateDelta = 0, kInterpolate = 1 };
    // ResetIfTimeJumped restarts outside (-30 s, 50 s).
    static constexpr double kMaxBackwardJump = -30.0;
    static constexpr double kMaxForwardJump = 50.0;

    ParticleGPUNode();
    ~ParticleGPUNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The base behaviour, then CollectNodes from the node itself.
    void Initialise(Scenegraph::BaseNode* parent) override;
    // Renders the children's hierarchies except post-process nodes, with the
    // node on the context's node stack.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // Queues the frame's jobs (nothing while disabled or before
    // SetParticleCount).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Makes the jobs when missing, releases the simulation and the gathered
    // nodes' frame resources, and restarts with count particles.
    void SetParticleCount(uint32_t count);
    void ResetSimulation();
    // ResetSimulation without raising the restart flag.
    void ReleaseSimulationBuffers();
    // ResetSimulation when time moved from the last render time by less
    // than -30 s or more than 50 s.
    void ResetIfTimeJumped(double time);
    // Hands the buffer set to the cache recorder; false without jobs.
    bool CaptureCacheFrame(ParticleCacheRecorder* recorder);

    // Empties the six lists and walks the hierarchy below the node again.
    void CollectNodes();

    // ---- list runners (run by the jobs of the frame)
    void RunEmitters(RenderContext* context, Scenegraph::BaseRenderManager* manager, ParticleGPUBufferSet* buffers);
    void RunAffectorPass(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                         ParticleGPUBufferSet* buffers, int32_t passType);
    // The affector that can run together with the integration this step:
    // the step's only active affector, acting before the integration alone
    // and able to (CanApplyWithUpdate), with no post pass, no emitter acting
    // in an affector pass and no active event node. Null otherwise.
    ParticleGPUAffectorNode* GetAffectorWithUpdate(RenderContext* context, const Scenegraph::BaseRenderManager* manager);
    // Runs that affector's pass together with the integration, at the
    // affector's local time; false when it could not run.
    bool ApplyAffectorWithUpdate(RenderContext* context, ParticleGPUBufferSet* buffers, ParticleGPUAffectorNode* affector,
                                 const ParticleUpdateBinding& binding);
    void RunShadingNodes(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                         ParticleGPUBufferSet* buffers, int32_t phase);
    // True when an enabled shading node in range acts in the pass.
    bool ShadingActsInPass(const RenderContext* context, const Scenegraph::BaseRenderManager* manager,
                           int32_t phase) const;
    // True when some node was given the buffers (and may have written the
    // displacements).
    bool RunDisplacementNodes(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                              ParticleGPUBufferSet* buffers);
    void RenderNodesPreRender(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                              ParticleGPUBufferSet* buffers);
    void RenderNodesPostRender(RenderContext* context, Scenegraph::BaseRenderManager* manager);
    void ReadBackEmitterCounts(ParticleGPUBufferSet* buffers);
    void DrawMetrics(RenderContext* context);

    // ---- access
    ParticleGPUPreRender* GetPreRenderJob() const { return m_preRender; }
    ParticleGPUPostRender* GetPostRenderJob() const { return m_postRender; }
    ParticleGPUMetricsRender* GetMetricsJob() const { return m_metricsRender; }
    ParticleGPUPreLightingRender* GetPreLightingJob() const { return m_preLighting; }
    ParticleGPUPostLightingRender* GetPostLightingJob() const { return m_postLighting; }
    // The pre-render job's buffer set; null before SetParticleCount.
    ParticleGPUBufferSet* GetBufferSet() const;
    ParticleGPUBufferSet* GetParticleBuffers() const override { return GetBufferSet(); }
    BaseShader* GetUpdateShader() const { return m_updateShader; }
    // A replacement update effect (the root's "Shader" resource); null
    // returns to the default one. Not owned.
    void SetUpdateShader(BaseShader* shader) { m_updateShader = shader; }
    // The shared "ParticleUpdateShader" effect this node holds a reference
    // on (taken when the first frame renders); null before.
    BaseShader* GetDefaultUpdateShader() const { return m_defaultUpdateShader; }
    double GetLastRenderTime() const { return m_lastRenderTime; }
    // How many systems, through point affectors' sources, must step before
    // this one in a frame (0 without such sources; bounded, so a loop of
    // sources ends). The pre-render job runs that many places later, so an
    // affector reads its source's particles of the same frame.
    int32_t SourceStepDepth(int32_t depth) const;
    static constexpr int32_t kMaxSourceStepDepth = 8;

    const DynamicArray<Scenegraph::BaseNode*>& GetEmitters() const { return m_emitters; }
    const DynamicArray<Scenegraph::BaseNode*>& GetAffectors() const { return m_affectors; }
    const DynamicArray<Scenegraph::BaseNode*>& GetEventNodes() const { return m_eventNodes; }
    const DynamicArray<Scenegraph::BaseNode*>& GetShadingNodes() const { return m_shadingNodes; }
    const DynamicArray<Scenegraph::BaseNode*>& GetDisplacementNodes() const { return m_displacementNodes; }
    const DynamicArray<Scenegraph::BaseNode*>& GetRenderNodes() const { return m_renderNodes; }

    Scenegraph::Envelope m_prerollTime;
    Scenegraph::Envelope m_emissionUpdateActive;
    Scenegraph::Envelope m_physicsVelocityDampening;
    Scenegraph::Envelope m_fixedUpdateRate;
    Scenegraph::Envelope m_shadingSmoothing;
    Scenegraph::Envelope m_motionSmoothing;
    Scenegraph::Envelope m_terminalVelocity;
    Scenegraph::Envelope m_masterSizeScale;
    Scenegraph::Envelope m_masterAlphaScale;
    Scenegraph::Envelope m_masterBrightnessScale;
    Scenegraph::Envelope m_masterUpdateEnabled;

    uint8_t m_sortEmitters = 0;
    uint8_t m_fixedUpdateEnabled = 0;
    uint8_t m_showMetrics = 0;
    uint8_t m_deterministic = 0;
    int32_t m_fixedUpdateMode = kLockUpdateDelta;

    // Metrics of the emitters (ReadBackEmitterCounts, DrawMetrics).
    struct EmitterMetrics {
        std::string m_name;
        uint32_t m_requested = 0;
        uint32_t m_active = 0;
        uint32_t m_average = 0;
        uint32_t m_history[kMetricHistory] = {};
    };
    std::array<EmitterMetrics, kMaxMetricEmitters> m_metrics;
    std::array<Core::Ref<D3D11::StructuredBuffer>, kReadbackRing> m_readbackBuffers;
    uint32_t m_readbackFrameCounter = 0;
    uint32_t m_readbackSampleCounter = 0;
    uint32_t m_metricLineCount = 0;

private:
    void CollectNodes(Scenegraph::BaseNode* node, Scenegraph::BaseNode* parent, Scenegraph::BaseNode* nearestEmitter,
                      Scenegraph::BaseNode* nearestEvent);
    // The gathered emitters, affectors, shading and render nodes and their
    // descendants of those kinds return their per-frame resources.
    void ReleaseCollectedFrameResources();
    // Calls the node with the context's local time set to the node's own.
    template <class Call>
    void AtLocalTime(RenderContext* context, Scenegraph::BaseNode* node, Call call);
    bool IsNodeActive(const RenderContext* context, const Scenegraph::BaseRenderManager* manager,
                      const Scenegraph::BaseNode* node) const;

    BaseShader* m_updateShader = nullptr; // not owned
    ParticleGPUPreRender* m_preRender = nullptr;
    ParticleGPUPostRender* m_postRender = nullptr;
    ParticleGPUMetricsRender* m_metricsRender = nullptr;
    ParticleGPUPreLightingRender* m_preLighting = nullptr;
    ParticleGPUPostLightingRender* m_postLighting = nullptr;
    double m_lastRenderTime = 0.0;

    DynamicArray<Scenegraph::BaseNode*> m_emitters;
    DynamicArray<Scenegraph::BaseNode*> m_affectors;
    DynamicArray<Scenegraph::BaseNode*> m_eventNodes;
    DynamicArray<Scenegraph::BaseNode*> m_shadingNodes;
    DynamicArray<Scenegraph::BaseNode*> m_displacementNodes;
    DynamicArray<Scenegraph::BaseNode*> m_renderNodes;

    BaseShader* m_defaultUpdateShader = nullptr; // one reference on the shared effect
    bool m_holdsOverlayText = false;
    static D3D11::BitmapText* m_overlayText;
    static int32_t m_overlayTextReferences;
};
static_assert(ParticleGPUNode::kTypeId == kParticleSystemTypeId);

using ParticleGPUNodeParameter = Scenegraph::Parameter<ParticleGPUNode>;
inline constexpr ParticleGPUNodeParameter kParticleGPUNodeParameters[] = {
        ParticleGPUNodeParameter{&ParticleGPUNode::m_prerollTime, "Preroll Time"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_emissionUpdateActive, "Emission Update Active", "1"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_physicsVelocityDampening, "Physics Velocity Dampening"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_fixedUpdateRate, "Fixed Update Rate", "10"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_shadingSmoothing, "Shading Smoothing"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_motionSmoothing, "Motion Smoothing", "0.4"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_terminalVelocity, "Terminal Velocity", "100000"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_masterSizeScale, "Master Size Scale", "1"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_masterAlphaScale, "Master Alpha Scale", "1"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_masterBrightnessScale, "Master Brightness Scale", "1"},
        ParticleGPUNodeParameter{&ParticleGPUNode::m_masterUpdateEnabled, "Master Update Enabled", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUNode*) { return kParticleGPUNodeParameters; }

} // namespace Tessarine::Fwd
