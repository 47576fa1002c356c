#pragma once
// The base of every GPU particle affector: a node anywhere below a particle
// system that changes the system's particles on the GPU once per update.
// The system gathers it, asks in which stages of the update it runs
// (0 after emission, 1 before integration, 2 after it, 3 collisions),
// orders a stage's affectors by GetAffectorOrder and calls them; the
// affector binds the system's buffers to its own compute effect.
//
// What the affectors share lives here: the emitters whose particles they
// change ("Affected Emitters", plus the emitter the affector sits under;
// none means all), the life curve over a particle's age, the mask image
// (a render-to-texture, image-plane or 2D-image node; white without one),
// the procedural falloff input (without a procedural distance-field system
// in this build a link leaves the weights invalid: no falloff), modulator
// binding (an unlinked or imageless modulator is disabled), and the
// dispatch over every particle slot. Affector kernels add a displacement
// for the update to the affector velocity buffer; see
// ParticleAffectorCommon.fxh.

#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/fields/FieldVelocityAffector.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class RenderContext;
}

namespace Tessarine::Fwd {

class BaseShader;
class EditorObjectRenderer;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class ParticleGPUNode;
class RenderContext;

// What the system's integration binds into an affector's effect for the
// pass that runs the affector and the integration together.
class ParticleUpdateBinding {
public:
    virtual void BindIntegration(BaseShader& effect) const = 0;
    // Takes the integration's buffers out of the effect again.
    virtual void UnbindIntegration(BaseShader& effect) const = 0;

protected:
    ~ParticleUpdateBinding() = default;
};

class ParticleGPUAffectorNode : public Scenegraph::Node, public FieldVelocityAffector {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kAffector;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr int32_t kDefaultOrder = 1000;
    // Kinds the inputs accept.
    static constexpr uint32_t kProceduralRootPrime = 601;
    static constexpr uint32_t kRenderToTexturePrime = Fwd::kRenderToTexturePrime;
    static constexpr uint32_t kImagePlanePrime = Fwd::kImagePlanePrime;
    static constexpr uint32_t kImage2DPrime = Fwd::kImage2DPrime;
    static constexpr uint32_t kModulatorPrime = 2243;
    // Threads per group and the most groups of one dispatch row.
    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kMaxGroupsPerRow = 65535;

    ParticleGPUAffectorNode();
    ~ParticleGPUAffectorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Affected Emitters", "Procedural Falloff", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- the operations through which the system drives the affector
    // Stages 1 and 2.
    virtual void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) = 0;
    // Stage 1, after every ApplyAffector, when some affector of the stage
    // answers NeedsPostPass.
    virtual void ApplyAffectorPostPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Stage 3, in place of ApplyAffector.
    virtual void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Stage 0, after the emitters have emitted.
    virtual void ApplyToEmittedParticles(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Smallest first within a stage.
    virtual int32_t GetAffectorOrder();
    virtual bool RunsInStage(int32_t stage);
    virtual bool NeedsPostPass();
    virtual void BeginAffectorPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual void EndAffectorPass(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual bool IsAffectorActive(RenderContext* context);
    // True when the affector can run as the step's only stage-1 work
    // together with the integration ("UpdateParticlesWithAffector").
    virtual bool CanApplyWithUpdate();
    // That pass: the affector's settings as ApplyAffector would set them,
    // the binding's integration buffers, one dispatch over every slot.
    // False, with nothing run, when the affector cannot.
    virtual bool ApplyAffectorWithUpdate(RenderContext* context, ParticleGPUBufferSet* buffers,
                                         const ParticleUpdateBinding& binding);
    // Hosts outside the system: trail renderers and velocity fields.
    virtual void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                               D3D11::StructuredBuffer* trails);
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;
    void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity) override;

    // Set by the system's gathering walk: the nearest emitter above the
    // affector (or null) and the system.
    void SetCollected(ParticleGPUNode* system, ParticleGPUEmitterNode* ownerEmitter)
    {
        m_system = system;
        m_ownerEmitter = ownerEmitter;
    }
    ParticleGPUEmitterNode* GetOwnerEmitter() const { return m_ownerEmitter; }
    ParticleGPUNode* GetSystem() const { return m_system; }

    // Bit n for emitter (material record) n of the linked emitters that
    // were evaluated this frame and of the owner emitter; indices of 64 and
    // more set none; all ones when no bit is set.
    uint64_t GetEmitterMask() const;
    // The same mask for any node that selects emitters this way.
    static uint64_t EmitterMaskOf(const Scenegraph::NodeInput& affected, const ParticleGPUEmitterNode* owner);
    // Groups per row and rows that cover capacity slots: rows double (and
    // the groups halve, rounded up) while a row would exceed 65535 groups.
    static void GetDispatchSize(uint32_t capacity, uint32_t& groups, uint32_t& rows);

    // The emitter mask, the particle buffers, the step and the capacity
    // into whichever of their parameters the effect declares.
    void BindParticleBuffers(ParticleGPUBufferSet* buffers, BaseShader* effect);
    // Binds the buffers and dispatches the effect's selected technique over
    // every particle slot (after the procedural weights, when they can be
    // made). Nothing without buffers or effect.
    void DispatchAffector(ParticleGPUBufferSet* buffers, RenderContext* context, BaseShader* effect);
    // "MASKTEXTURE" and "MASKTEXTURETRANSFORM" from the input's first link,
    // or the white texture and identity.
    void BindMaskTexture(BaseShader* effect, Scenegraph::NodeInput& mask);
    // The modulator of the input's first link writes its record and image
    // into the effect; the enabled parameter is 1 when it found an image,
    // else 0 (no link, or no image: the kernels leave the parameter as is).
    void BindModulator(Scenegraph::NodeInput& modulator, RenderContext* context, BaseShader* effect,
                       const char* recordName, const char* textureName, const char* enabledName);
    // The editor's range circles in the affector's colour.
    void DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer);
    // The trail pass: "MAXNUMPARTICLES", "RWTRAILBUFFER" and
    // "RWTRAILPOSITIONBUFFER", then "GenerateTrailAffectorVelocities" over
    // every trail point.
    void DispatchTrails(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* trailPositions,
                        D3D11::StructuredBuffer* trails);
    // The 2D field pass: "GenerateField2DVelocities" drawn over the whole
    // target, blended additively.
    void DrawField2D(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* velocity);
    // The selected technique over count slots in one row of ceil(count /
    // 64) groups (for kernels that take every slot, without the folded
    // rows); the compute views are unbound after.
    void DispatchOverSlots(RenderContext* context, BaseShader* effect, uint32_t count);
    // The 3D field pass: "INVGRIDSIZE" from the volume's size, then
    // "GenerateField3DVelocities" drawn once per slice.
    void DrawField3D(RenderContext* context, BaseShader* effect, D3D11::VolumeTexture* velocity);

    Scenegraph::NodeInput m_proceduralFalloff{"Procedural Falloff", 1};
    Scenegraph::NodeInput m_affectedEmitters{"Affected Emitters", 1000};
    // The life curve's four control values (birth to death).
    float m_lifeEffectCoeffs[4] = {1, 1, 1, 1};
    // True while the system's weight buffer holds this affector's
    // procedural weights for the current dispatch.
    bool m_falloffWeightsValid = false;

protected:
    // The context's world matrix, time and step, restored when it goes.
    class SavedTime {
    public:
        explicit SavedTime(RenderContext& context);
        ~SavedTime();
        SavedTime(const SavedTime&) = delete;
        SavedTime& operator=(const SavedTime&) = delete;

    private:
        RenderContext& m_context;
        Core::Matrix44 m_world;
        float m_time;
        float m_deltaTime;
    };

    // Scales the "TIMEDELTA" that BindParticleBuffers writes (an affector
    // with a time scale of its own sets it around its dispatch).
    float m_timeDeltaScale = 1.0f;
    ParticleGPUEmitterNode* m_ownerEmitter = nullptr;
    ParticleGPUNode* m_system = nullptr;

private:
    D3D11::Texture* m_defaultMaskTexture = nullptr; // one reference on the shared white texture
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

} // namespace Tessarine::Fwd
