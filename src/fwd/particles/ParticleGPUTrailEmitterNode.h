#pragma once
// A GPU particle emitter that leaves trails behind the live particles of
// another emitter of the same system, or of a whole particle system: each
// birth takes one living source particle (round-robin over the sources),
// starts somewhere along the source's last step, takes the source's colour
// faded by its age and moves along the source's motion. While the source
// lives its trail particles can be drawn towards it ("Parent Transform
// Weight"); once it dies they are let go for good. The linked emitter may
// belong to another system: its particles are then read from that
// system's buffers. A "Mask Node" image lets births happen only behind
// sources whose position shows red in it.

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class ParticleGPUTrailEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUTrailEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleTrailEmitterShader.fx";
    ParticleGPUTrailEmitterNode();
    ~ParticleGPUTrailEmitterNode() override;
    ParticleGPUTrailEmitterNode(const ParticleGPUTrailEmitterNode&) = delete;
    ParticleGPUTrailEmitterNode& operator=(const ParticleGPUTrailEmitterNode&) = delete;

    // "Source Particle Node", "Mask Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" as the emitter life.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // The custom effect when one is set, else the shared one.
    BaseShader* GetActiveShader();

    Scenegraph::NodeInput m_sourceParticleNode{"Source Particle Node", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_parentTransformRandomness;
    Scenegraph::Envelope m_maxParticlesPerSourceParticle;
    Scenegraph::Envelope m_initialVelocityAmount;
    Scenegraph::Envelope m_initialVelocityTangentAmount;

    float m_parentTransformLifeCoeffs[4] = {1, 1, 1, 1};
    uint32_t m_useParentParticleCount = 0; // kept for the document; nothing reads it
    BaseShader* m_shader = nullptr;        // custom effect, not owned

private:
    // Where the source particles are read from this step: the emitting
    // system's own buffers (an emitter of it, or the system itself), or
    // another system's. Null without a usable source.
    ParticleGPUBufferSet* ResolveSource(ParticleGPUBufferSet* buffers, ParticleGPUEmitterNode*& sourceEmitter);
    // The source buffers and the constants every pass reads.
    void BindSource(BaseShader* shader, ParticleGPUBufferSet* buffers, ParticleGPUBufferSet* source,
                    ParticleGPUEmitterNode* sourceEmitter);
    void SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* shader);
    // "MASKTEXTURE" and "MASKTEXTURETRANSFORM" of the "Mask Node" link
    // (a render-to-texture node or an image plane), else white and the
    // identity.
    void BindMask(BaseShader* shader);

    std::unique_ptr<NoiseTextures> m_noiseTextures; // made on a device, bound for custom effects

    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
};

using ParticleGPUTrailEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUTrailEmitterNode>;
inline constexpr ParticleGPUTrailEmitterNodeParameter kParticleGPUTrailEmitterNodeParameters[] = {
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_parentTransformRandomness,
                                             "Parent Transform Randomess"}
                .Feeds("PARENTTRANSFORMRANDOMNESS"),
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_maxParticlesPerSourceParticle,
                                             "Max Particles Per Source Particle"},
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_initialVelocityAmount,
                                             "Initial Velocity Amount"}
                .Feeds("INITIALVELOCITYAMOUNT"),
        ParticleGPUTrailEmitterNodeParameter{&ParticleGPUTrailEmitterNode::m_initialVelocityTangentAmount,
                                             "Initial Velocity Tangent Amount"}
                .Feeds("INITIALVELOCITYTANGENTAMOUNT"),
        Scenegraph::Inherited<ParticleGPUTrailEmitterNode>(&ParticleGPUTrailEmitterNode::m_parentTransformWeight,
                                                           "PARENTTRANSFORMWEIGHT"),
};
constexpr const auto& ParametersOf(const ParticleGPUTrailEmitterNode*)
{
    return kParticleGPUTrailEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
