#pragma once
// "Clone To Particles" at run time: clone slots that each follow one living
// GPU particle from frame to frame until it dies or turns invisible, then
// take a new particle of the right age. Clones take the particle's position
// and colour; their rotation turns towards the particle's motion or spins,
// and their scale follows the particle's size and alpha with smoothing.
//
// The slot buffer, the mask of followed particles and the per-particle
// rotation buffer persist while the node is active; the tracking update
// runs once a frame, for the first generation of the frame.

#include "fwd/cloners/SourceClonerDeclaration.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;

class CloneToParticlesNode : public Scenegraph::WithParameters<CloneToParticlesNode, SourceClonerNode> {
public:
    // A factor of its own, so that node types write only into this class.
    static constexpr uint32_t kPrime = 2251;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "CloneToParticlesShader.fx";
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    enum RotationMode : int32_t { kFaceMotionDirection = 0, kSpin = 1 };

    CloneToParticlesNode();
    ~CloneToParticlesNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The clone helpers' frame release, then the tracking buffers.
    void ReleaseFrameResources() override;

    // N: the integer part of "Num Clones", at most kMaxClones.
    int64_t GetCloneCount() const;
    // The slot count for N clones: the multiple of 256 above N, at most
    // kMaxClones.
    static uint32_t GetSlotCount(int64_t clones);

    // The particle system of the link (and the emitter, when an emitter is
    // linked), or null.
    ParticleGPUBufferSet* FindParticleData(uint32_t* emitterIndex) const;

    D3D11::StructuredBuffer* GetSlotBuffer() const { return m_slots; }
    D3D11::StructuredBuffer* GetRotationBuffer() const { return m_rotations; }

    Scenegraph::NodeInput m_particleNode;
    Scenegraph::Envelope m_numClones;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_rotationRate;
    Scenegraph::Envelope m_rotationRateRandomness;
    Scenegraph::Envelope m_luminanceRandomness;
    Scenegraph::Envelope m_rotationStiffness;
    Scenegraph::Envelope m_scaleStiffness;
    Scenegraph::Envelope m_minParticleAge;
    Scenegraph::Envelope m_maxParticleAge;

    int32_t m_rotationAffectsClones = 1;
    int32_t m_scaleAffectsClones = 1;
    int32_t m_rotationMode = kFaceMotionDirection;

protected:
    int32_t GetSourceInputs(Scenegraph::NodeInputList& out) override;
    bool HasActiveSource(RenderContext& context) override;
    int64_t GetRequestedClones() const override { return GetCloneCount(); }
    uint32_t GetInstanceCapacity(int64_t requested) const override { return GetSlotCount(requested); }
    D3D11::StructuredBuffer* GenerateRecords(RenderContext& context, RenderManager& manager, uint32_t firstRecord,
                                             int64_t& requested) override;
    bool SetsUVDeltasInJob() const override { return false; }
    bool HoldsCloneBuffer() const override { return false; }
    int32_t GetLogLine() const override { return 0; }

private:
    // Keeps the slots on living particles and hands free slots new ones.
    void UpdateTracking(BaseShader* effect, RenderContext& context, ParticleGPUBufferSet& data, uint32_t particles,
                        uint32_t clones, uint32_t slots, bool hasEmitter, uint32_t emitter);
    void ReleaseTracking();

    D3D11::StructuredBuffer* m_slots = nullptr;     // particle of each slot
    D3D11::StructuredBuffer* m_usedMask = nullptr;  // one bit per followed particle
    D3D11::StructuredBuffer* m_rotations = nullptr; // rotation and smoothed scale per particle
    uint32_t m_keptCounts[3] = {0, 0, 0};          // the counts the three were borrowed for
};

inline constexpr Scenegraph::Parameter<CloneToParticlesNode> kCloneToParticlesNodeParameters[] = {
        {&CloneToParticlesNode::m_numClones, "Num Clones", "5"},
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_cloneScale, "Clone Scale", "1"}.Feeds(
                "CLONESCALE"),
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_sizeRandomness, "Size Randomness"}.Feeds(
                "CLONESIZERANDOMNESS"),
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_luminanceRandomness,
                                                    "Luminance Randomness"}
                .Feeds("CLONELUMINANCERANDOMNESS"),
        {&CloneToParticlesNode::m_rotationStiffness, "Rotation Stiffness", "0.1"},
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_rotationRate, "Rotation Rate", "1.0"}
                .Feeds("ROTATIONRATE"),
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_rotationRateRandomness,
                                                    "Rotation Rate Randomness", "0.3"}
                .Feeds("ROTATIONRATERANDOMNESS"),
        {&CloneToParticlesNode::m_scaleStiffness, "Scale Stiffness", "0.1"},
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_minParticleAge, "Min Particle Age"}.Feeds(
                "PARTICLEMINAGE"),
        Scenegraph::Parameter<CloneToParticlesNode>{&CloneToParticlesNode::m_maxParticleAge, "Max Particle Age", "1"}
                .Feeds("PARTICLEMAXAGE"),
};
constexpr const auto& ParametersOf(const CloneToParticlesNode*) { return kCloneToParticlesNodeParameters; }

// Only a clone-to-particles node takes its values (its kind has a factor of
// its own).
struct CloneToParticlesNodeType : Scenegraph::NodeTypeDeclaration<CloneToParticlesNode> {
    using N = CloneToParticlesNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C5917DAB-C3F6-4FFB-A442-A3A853FB888D",
                                                            "Clone To Particles",
                                                            "Clone To Particles",
                                                            "Cloning",
                                                            0x7DAA78,
                                                            "FwdCloneToParticles"};
    static constexpr const char* kAttributes = kSourceClonerAttributes;
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Scenegraph::PropertyChoice kRotationModes[] = {{0, "Face Motion Direction"}, {1, "Spin"}};
    static constexpr Row kClonerRows[] = {
            SourceClonerSpawnModeRow<N>("1"),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_numClones),
            Row{kAttributes, "Rotation Affects Clones", "1"}.Copies(&N::m_rotationAffectsClones).Widget(kCheckBox),
            Row{kAttributes, "Scale Affects Clones", "1"}.Copies(&N::m_scaleAffectsClones).Widget(kCheckBox),
            SourceClonerColourClonesRow<N>("0"),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_cloneScale),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_sizeRandomness),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_luminanceRandomness),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_rotationStiffness),
            Row{kAttributes, "Rotation Mode", "0"}.Copies(&N::m_rotationMode).NumberedChoices(kRotationModes),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_rotationRate),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_rotationRateRandomness),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_scaleStiffness),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_minParticleAge).Named("Particle Min Age"),
            Row::Of(kAttributes, kCloneToParticlesNodeParameters, &N::m_maxParticleAge).Named("Particle Max Age"),
            SourceClonerShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
