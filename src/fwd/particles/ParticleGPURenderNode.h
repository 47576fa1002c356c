#pragma once
// The base of every GPU particle renderer. A renderer owns no particles: it
// sits below a GPU particle system (ParticleGPUNode), is gathered by it,
// and each frame receives the system's buffer set after the simulation
// (SetParticleBuffers, then SetParticleBuffersLate). It turns the buffers
// into dispatches and draws with its own effect, in up to three jobs and in
// the passes its render element accepts:
//
//   Render (scene traversal)   clears the buffer pointer, queues the jobs
//                              once per frame and one render element per
//                              call (per view, per instance);
//   pre-render job             ExecutePreRender, priority m_preRenderPriority
//                              (109 under a system), in the post list of
//                              pass -5, else a pre-render operation;
//   post-lighting job (102)    ExecutePostLighting, pre list of pass 1;
//   post-render job (5000000)  ExecutePostRender, post list of pass 1;
//   render element             DrawPass for every pass WantsRenderPass takes;
//   system post-render job     OnParticlePostRender.
//
// The emitter mask: bit n for emitter index n (the low byte of a particle's
// m_materialIndex) of the emitters linked to "Rendered Emitters" and of the
// emitter the renderer sits under; all ones when no bit is set. Effects get
// it as RENDEREDEMITTERMASK0 / RENDEREDEMITTERMASK1, or (the line effect)
// as the one word RENDEREDEMITTERMASK tested modulo 32.
//
// A concrete renderer:
//   - gives its class-wide effect through GetOwnShader (shared by every
//     instance by reference count, see ProcessShared.h) and its log source
//     through GetLogSource;
//   - makes its jobs in its constructor with SetJobs (ParticleGPURenderJob
//     subclasses named after it, e.g. ParticleGPUSortedPointPreRender);
//   - overrides the Execute* operations, DrawPass and WantsRenderPass as it
//     needs, and GetNodeInputs / GetEnvelopes listing its own first / last
//     around the base's;
//   - in DrawPass for its main pass calls BeginMainPass, which answers
//     whether there is anything to draw and binds the shared parameters.

#include "core/system/Ref.h"
#include "fwd/familybase/GPUParticleRenderElement.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class ParticleGPURenderNode;
class RenderContext;
class RenderManager;

// One of a renderer's three jobs; Execute calls the renderer's operation of
// the job's phase with the same arguments. Renderers derive a class per
// phase named after themselves.
class ParticleGPURenderJob : public RenderJob {
public:
    enum Phase : int32_t { kPreRender = 0, kPostLighting = 1, kPostRender = 2 };
    static constexpr int32_t kPostLightingPriority = 102;
    static constexpr int32_t kPostRenderPriority = 5000000;

    ParticleGPURenderJob(ParticleGPURenderNode* renderer, Phase phase) : m_renderer(renderer), m_phase(phase) {}

    // Pre-render: the renderer's pre-render priority field; post-lighting
    // 102; post-render 5,000,000.
    int32_t GetPriority() override;
    void Execute(RenderContext* context, RenderManager* manager) override;
    Phase GetPhase() const { return m_phase; }

    ParticleGPURenderNode* m_renderer; // not owned; the renderer owns the job
private:
    Phase m_phase;
};

class ParticleGPURenderNode : public Scenegraph::WithParameters<ParticleGPURenderNode, Scenegraph::Node>,
                              public GPUParticleRenderNode {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kRender;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr int32_t kDefaultPreRenderPriority = 102;
    static constexpr int32_t kSystemPreRenderPriority = 109;
    static constexpr int32_t kMainPass = 1;
    static constexpr int32_t kLightingPass = -5;
    static constexpr int32_t kShadowMapPass = -7;
    static constexpr int32_t kMaxRenderedEmitters = 1000;
    static constexpr uint64_t kAllEmitters = ~uint64_t(0);

    ParticleGPURenderNode();
    ~ParticleGPURenderNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // ---- the family's operations
    // 1: the main colour pass.
    virtual int32_t GetMainRenderPass();
    // The pass is GetMainRenderPass().
    bool WantsRenderPass(int32_t passType) override;
    // Store the set (valid until the next Render).
    virtual void SetParticleBuffers(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual void SetParticleBuffersLate(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual void OnParticlePostRender(RenderContext* context);
    virtual void ExecutePreRender(RenderContext* context, RenderManager* manager);
    virtual void ExecutePostLighting(RenderContext* context, RenderManager* manager);
    virtual void ExecutePostRender(RenderContext* context, RenderManager* manager);
    // Called by the render element in every pass WantsRenderPass took.
    void DrawPass(RenderContext* context, int32_t passType) override;
    virtual void DrawShadowMap(RenderContext* context);
    // The active effect when set, else the class's own.
    virtual BaseShader* GetActiveShader();
    // World bounds (minimum, then maximum corner) that widen the frame's
    // lighting record in pass -5; false: no box (the base).
    bool GetLightingBounds(float bounds[6]) override;
    // "Sort Key Value", the element's sort priority.
    float GetSortPriority() override { return m_sortKey.GetValue(); }

    // ---- queries
    uint64_t GetRenderedEmitterMask() const;
    // The one emitter the renderer is restricted to, or null (none or
    // several candidates among the links and the parent emitter).
    ParticleGPUEmitterNode* GetSingleRenderedEmitter() const;
    // An upper bound of the particles drawn: the sum of the candidates'
    // "Max Particle Count" (each at most the capacity), the capacity when
    // the sum is 0 or there are none; at most the capacity.
    uint32_t EstimateRenderedParticleCount(const ParticleGPUBufferSet* buffers) const;

    // ---- scene graph
    // Disabled: nothing. Without jobs: one record, nothing. Otherwise the
    // active effect (own when none), PrepareRender's defaults, the buffer
    // pointer cleared, the jobs queued once per frame and one element.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The family's shared children walk: a light below the renderer is only
    // evaluated (its animation runs, it lights nothing), every other child
    // is rendered. Renderers that keep the scene graph's walk override this
    // with Scenegraph::Node::RenderChildren.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // "Rendered Emitters", then the node's inputs. Derived renderers push
    // their own inputs first and then call this.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- state
    ParticleGPUBufferSet* GetParticleBuffers() const { return m_particleBuffers; }
    ParticleGPUEmitterNode* GetParentEmitter() const { return m_parentEmitter; }
    // Written by the particle system when it gathers its renderers.
    void SetParentEmitter(ParticleGPUEmitterNode* emitter) { m_parentEmitter = emitter; }
    ParticleGPURenderJob* GetPreRenderJob() const { return m_preRender; }
    ParticleGPURenderJob* GetPostLightingJob() const { return m_postLighting; }
    ParticleGPURenderJob* GetPostRenderJob() const { return m_postRender; }

    Scenegraph::Envelope m_luminanceRandomness;
    Scenegraph::Envelope m_sortKey;
    Scenegraph::NodeInput m_renderedEmitters{"Rendered Emitters", kMaxRenderedEmitters};
    // Written by node types from their "Shader" resource; null: own effect.
    BaseShader* m_activeShader = nullptr; // not owned
    int32_t m_preRenderPriority = kDefaultPreRenderPriority;

protected:
    // The class-wide effect (made on first use), or null.
    virtual BaseShader* GetOwnShader() = 0;
    // The renderer's class name, the source of its records.
    virtual const char* GetLogSource() const = 0;
    // Render's step for class defaults (a missing texture becomes the
    // class's default texture); nothing by default.
    virtual void PrepareRenderDefaults() {}
    // Render's last step, after the element was added (extra elements).
    virtual void AfterRender(RenderContext* context, RenderManager* manager);
    // Queues the jobs that exist as the family's table says. The mesh
    // renderer queues its own way.
    virtual void QueueJobs(RenderContext* context, RenderManager* manager);
    // Takes the jobs (any may be null); called by the constructor.
    void SetJobs(ParticleGPURenderJob* preRender, ParticleGPURenderJob* postLighting,
                 ParticleGPURenderJob* postRender);

    // The main pass's shared start: false without buffer set, effect or
    // positions; else the context's world matrix from the set, the emitter
    // mask and particle buffers bound to the effect, and CurrentBlendState
    // from entry min(blend mode + 1, 10) of the shared table.
    bool BeginMainPass(RenderContext* context, BaseShader* effect, int32_t blendMode);
    // RENDEREDEMITTERMASK0/1 and RENDEREDEMITTERMASK from GetRenderedEmitterMask.
    void BindEmitterMask(BaseShader* effect) const;
    // Every per-particle buffer of the set by its semantic, the material
    // table by its name, and LUMINANCERANDOMNESS; absent variables skipped.
    void BindParticleBuffers(BaseShader* effect, const ParticleGPUBufferSet* buffers) const;
    // CurrentBlendState from the shared table: index min(blendMode + 1, 10)
    // (unsigned, so a negative mode takes 10).
    static void BindBlendState(RenderContext* context, BaseShader* effect, int32_t blendMode);

    ParticleGPUBufferSet* m_particleBuffers = nullptr; // not owned
    ParticleGPUEmitterNode* m_parentEmitter = nullptr; // not owned

private:
    Core::Ref<ParticleGPURenderJob> m_preRender;
    Core::Ref<ParticleGPURenderJob> m_postLighting;
    Core::Ref<ParticleGPURenderJob> m_postRender;
};

using ParticleGPURenderNodeParameter = Scenegraph::Parameter<ParticleGPURenderNode>;
inline constexpr ParticleGPURenderNodeParameter kParticleGPURenderNodeParameters[] = {
        ParticleGPURenderNodeParameter{&ParticleGPURenderNode::m_luminanceRandomness, "Luminance Randomness"},
        ParticleGPURenderNodeParameter{&ParticleGPURenderNode::m_sortKey, "Sort Key Value"},
};
constexpr const auto& ParametersOf(const ParticleGPURenderNode*) { return kParticleGPURenderNodeParameters; }

// The same table as a renderer's node-type rows see it.
template <class R>
inline constexpr auto kParticleGPURenderNodeParametersOf = Scenegraph::ViewOf<R>(kParticleGPURenderNodeParameters);

} // namespace Tessarine::Fwd
