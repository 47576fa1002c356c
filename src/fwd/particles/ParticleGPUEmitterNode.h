#pragma once
// The base of every GPU particle emitter. An emitter lies anywhere below a
// particle system (ParticleGPUNode), which gathers it, gives it a record of
// its material table and, each frame, asks it to emit: take dead slots from
// the system's respawn list and write new particles into them on the GPU.
// The base holds the emitter's material envelopes, its emission counting
// against "Max Particle Count" and the operations through which the system
// drives it; each derived emitter supplies Emit and its own compute effect.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUNode;
class RenderContext;

class ParticleGPUEmitterNode : public Scenegraph::WithParameters<ParticleGPUEmitterNode, Scenegraph::Node>,
                               public ParticleEmitterSource {
public:
    static constexpr uint32_t kPrime = ParticleGPUKind::kEmitter;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    ParticleGPUEmitterNode();
    ~ParticleGPUEmitterNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Returns the emission counter; zeroes the fraction and the high-water mark.
    void ReleaseFrameResources() override;
    // The base's reset, then the system, parent emitter and event node
    // forgotten until the next gathering.
    void ResetInstanceCounts(Scenegraph::BaseNode* parent) override;

    // ---- the operations through which the system drives the emitter
    // Writes this frame's new particles (dead slots of the respawn list).
    virtual void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) = 0;
    // Emission from the particles of the parent emitter (sourceList: the
    // parent's particles to emit from; arguments: its dispatch words).
    virtual void EmitFromParticles(RenderContext* context, ParticleGPUBufferSet* buffers,
                                   D3D11::StructuredBuffer* sourceList, D3D11::DrawIndirectArgumentBuffer* arguments);
    virtual bool CanEmitFromParticles();
    virtual void EmitterHook();
    // Asked once per frame of every enabled emitter before registration;
    // the system ignores both answers.
    virtual bool BeginFrameQuery(RenderContext* context);
    virtual bool EndFrameQuery(RenderContext* context);
    // Takes the next record of the material table (the material index) and
    // fills it through AddMaterial.
    virtual void RegisterMaterial(ParticleGPUBufferSet* buffers);
    // The emitter's work in the affector passes it takes (TakesAffectorPass).
    virtual void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual bool IsReady(RenderContext* context);
    // Sort key = "Emitter Sort Key" x 10,000.
    virtual void UpdateSortKey(RenderContext* context, ParticleGPUBufferSet* buffers);
    virtual float GetEmitterLife();
    // Pass type 1 by default.
    virtual bool TakesAffectorPass(int32_t passType);
    // False when the emitter's ApplyAffector would do nothing in the pass
    // this frame; by default whenever it takes the pass.
    virtual bool ActsInAffectorPass(int32_t passType) { return TakesAffectorPass(passType); }
    // The emitter's budget within the system's particle count.
    virtual uint32_t GetParticleCount(ParticleGPUBufferSet* buffers);
    virtual float GetQueryValue0();
    virtual float GetQueryValue1();
    // Appends the emitter's material record; false when the table is full.
    virtual bool AddMaterial(ParticleGPUBufferSet* buffers);

    // ---- kept by the system between frames
    // Borrows the emission counter (4 uint) and clears it when missing;
    // the fractional emission starts at 0 then.
    bool EnsureEmissionCounter();
    // Returns the emission counter to the cache and zeroes the fractional
    // emission.
    void ReleaseEmissionCounter();
    // Set by the system's gathering walk, cleared by the instance reset.
    void SetCollected(ParticleGPUNode* system, ParticleGPUEmitterNode* parentEmitter, Scenegraph::BaseNode* eventNode);
    ParticleGPUEmitterNode* GetParentEmitter() const { return m_parentEmitter; }
    Scenegraph::BaseNode* GetEventNode() const { return m_eventNode; }
    ParticleGPUNode* GetSystem() const { return m_system; }
    uint32_t GetMaterialIndex() const { return m_materialIndex; }
    // GetSystem, and GetMaterialIndex when asked.
    ParticleSystemSource* GetEmittingSystem(uint32_t* materialIndex) const override;
    D3D11::StructuredBuffer* GetEmissionCounter() const { return m_emissionCounter; }
    bool WantsEmitterCounts() const { return m_wantsEmitterCounts != 0; }

    // ---- services for derived emitters
    // This step's emission: counts what the rate owes (m_emissionCount, at
    // most the budget), binds the counting inputs and runs the effect's
    // "IncrementEmissionCounter", which decides on the GPU how many dead
    // slots the emitter takes and where in the respawn list they start.
    // Returns the borrowed buffer of those two numbers, bound as
    // "COUNTERBUFFER"; the caller gives it back to the cache after its
    // emission dispatch. Null, with nothing owed, without the emission
    // counter, a material record of this step or a device.
    D3D11::StructuredBuffer* PrepareEmission(RenderContext* context, ParticleGPUBufferSet* buffers,
                                             BaseShader* shader, float rate);
    // The colour new particles take, from the first colour control node
    // that gives one: "EMISSIONCOLOUR", "EMISSIONCOLOURMODE",
    // "EMISSIONCOLOURPARAMETER" and "EMISSIONCOLOURTEXTURE".
    void SetEmissionColour(RenderContext* context, BaseShader* shader);
    // truncate("Max Particle Count" + 0.001), 0 below 1.
    uint32_t GetBudget() const;
    // Dispatches the selected technique over count particles (folded as
    // the update passes are), with "DISPATCHGROUPCOUNT" set to the x group
    // count.
    static void DispatchOverParticles(RenderContext* context, BaseShader* shader, uint32_t count);
    // Runs an emission technique over this step's births: through the
    // argument words PrepareEmission had written on the GPU, else over
    // m_emissionCount threads. Nothing when the effect lacks the technique.
    void DispatchEmission(RenderContext* context, BaseShader* shader, const char* technique);
    // Binds what every emission technique writes or reads: the particle
    // buffers a birth fills ("RWPOSITIONLIFEBUFFER", "RWEMISSIONPOSITIONBUFFER",
    // "RWVELOCITYTIMEBUFFER", "RWPROPERTYBUFFER", "RWCOLOURBUFFER",
    // "RWPARTICLENORMALBUFFER"), "RESPAWNLISTBUFFER" and this emitter's
    // "RWEMISSIONCOUNTERBUFFER".
    void BindEmissionBuffers(BaseShader* shader, ParticleGPUBufferSet* buffers);
    static void UnbindUnorderedViews();
    // Sets the context's world matrix (and its derived matrices) to world;
    // returns the one it replaced.
    static Core::Matrix44 SwapContextWorld(RenderContext* context, const Core::Matrix44& world);
    // When the previous emitter transform catches up with the current one
    // as the transforms move on: at a context time below 0.01 s (a
    // restart), or after a context time step below 0.01 s.
    enum class TransformCatchUp : uint8_t { AtStart, AfterShortStep };
    // Previous transform := current, current := the world matrix; with
    // catchUp the previous one is the current one too.
    void MoveTransformsOn(bool catchUp);
    // The same, catching up as `when` says, and always without a context.
    void MoveTransformsOn(RenderContext* context, TransformCatchUp when = TransformCatchUp::AtStart);
    // The end of an emission step: the context's world matrix put back to
    // savedWorld, then the transforms moved on.
    void EndEmissionStep(RenderContext* context, const Core::Matrix44& savedWorld,
                         TransformCatchUp when = TransformCatchUp::AtStart);
    // The shared 1 x 1 white texture (BGRA, every channel 255).
    D3D11::Texture* GetWhiteTexture();

    Scenegraph::NodeInput m_colourControlNodes;

    Scenegraph::Envelope m_emitterActive;
    Scenegraph::Envelope m_colourSelectionParameter;
    Scenegraph::Envelope m_maxParticleCount;
    Scenegraph::Envelope m_parentTransformWeight;
    Scenegraph::Envelope m_emitterSortKey;
    Scenegraph::Envelope m_fadeInTime;
    Scenegraph::Envelope m_fadeOutTime;
    Scenegraph::Envelope m_fadeFalloffCoefficient;
    Scenegraph::Envelope m_materialRed;
    Scenegraph::Envelope m_materialGreen;
    Scenegraph::Envelope m_materialBlue;
    Scenegraph::Envelope m_materialAlpha;
    Scenegraph::Envelope m_materialDiffuse;
    Scenegraph::Envelope m_materialEmissiveness;
    Scenegraph::Envelope m_lifeColourAffectorWeight;
    Scenegraph::Envelope m_particleScale;
    Scenegraph::Envelope m_dofAmount;
    Scenegraph::Envelope m_density;
    Scenegraph::Envelope m_temperature;
    Scenegraph::Envelope m_coolingRate;
    Scenegraph::Envelope m_densityDecay;
    Scenegraph::Envelope m_sparkleAmount;
    Scenegraph::Envelope m_numParticlesActive;

    uint32_t m_randomSeedBase = 0;
    uint32_t m_respawn = 1; // 1: dead slots of the budget are refilled; 0: the budget is emitted once
    uint32_t m_colourSelectionMode = 0;
    Core::Matrix44 m_previousTransform;
    Core::Matrix44 m_currentTransform;
    uint32_t m_materialIndex = 0;
    float m_sortKey = 0.0f;
    uint32_t m_highWaterMark = 0;
    float m_fractionalEmission = 0.0f;
    uint32_t m_emissionCount = 0;

protected:
    D3D11::StructuredBuffer* m_emissionCounter = nullptr; // borrowed: element 0 counts every particle emitted
    ParticleGPUEmitterNode* m_parentEmitter = nullptr;
    Scenegraph::BaseNode* m_eventNode = nullptr;
    ParticleGPUNode* m_system = nullptr;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
    uint8_t m_wantsEmitterCounts = 0;
    D3D11::Texture* m_whiteTexture = nullptr; // one reference on the shared one
};
static_assert(ParticleGPUEmitterNode::kTypeId == kParticleEmitterTypeId);

// Every emitter's envelopes, named here and listed ahead of each kind's own.
using ParticleGPUEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUEmitterNode>;
inline constexpr ParticleGPUEmitterNodeParameter kParticleGPUEmitterNodeParameters[] = {
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_emitterActive, "Emitter Active", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_colourSelectionParameter,
                                        "Colour Selection Parameter"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_maxParticleCount, "Max Particle Count", "1000000"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_parentTransformWeight, "Parent Transform Weight"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_emitterSortKey, "Emitter Sort Key"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_fadeInTime, "Fade In Time", "0.1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_fadeOutTime, "Fade Out Time", "0.9"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_fadeFalloffCoefficient, "Fade Falloff Coefficient",
                                        "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialRed, "Material Red", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialGreen, "Material Green", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialBlue, "Material Blue", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialAlpha, "Material Alpha", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialDiffuse, "Material Diffuse", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_materialEmissiveness, "Material Emissiveness"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_lifeColourAffectorWeight,
                                        "Life Colour Affector Weight", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_particleScale, "Particle Scale", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_dofAmount, "Dof Amount", "1"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_density, "Density", "20"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_temperature, "Temperature", "1700"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_coolingRate, "Cooling Rate", "2000"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_densityDecay, "Density Decay", "0.2"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_sparkleAmount, "Sparkle Amount"},
        ParticleGPUEmitterNodeParameter{&ParticleGPUEmitterNode::m_numParticlesActive, "Num Particles Active"},
};
constexpr const auto& ParametersOf(const ParticleGPUEmitterNode*) { return kParticleGPUEmitterNodeParameters; }

// The same table as an emitter kind's node-type rows see it.
template <class E>
inline constexpr auto kParticleGPUEmitterNodeParametersOf = Scenegraph::ViewOf<E>(kParticleGPUEmitterNodeParameters);

} // namespace Tessarine::Fwd
