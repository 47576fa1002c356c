#pragma once
// Field affector: carries particles along the velocity texture of a linked
// field: a 2D or 3D velocity field of a field root or flow field, or the
// flow output of an optical-flow node. The first enabled link in its time
// range that has a texture acts; each particle is traced through it for
// one step and the traced offset is added as a displacement ("Velocities")
// or to the particle's velocity ("Forces"). With no usable link nothing is
// dispatched. Trail points and 2D fields are traced through the 2D field.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUFieldAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUFieldAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleFieldAffectorShader.fx";
    enum ApplyMode : int32_t { kVelocities = 0, kForces = 1 };
    enum SourceKind : int32_t { kNone = 0, kTexture2D = 2, kVolume = 3 };

    ParticleGPUFieldAffectorNode();
    ~ParticleGPUFieldAffectorNode() override;

    // "Field Node", "Mask Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                       D3D11::StructuredBuffer* trails) override;
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;

    BaseShader* GetEffect() { return m_effect.Get(m_currentShader); }
    // The first usable link's texture (2D) or volume, or neither.
    SourceKind FindSource(float sceneTime, D3D11::Texture*& texture, D3D11::VolumeTexture*& volume,
                          Scenegraph::BaseNode*& node);

    Scenegraph::NodeInput m_fieldNode{"Field Node", 1000};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_randomness;
    int32_t m_edgeBehaviour = 0;
    int32_t m_applyMode = kVelocities;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    // Places the field's box and sets the parameters; the source's kind.
    SourceKind SetParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44& entryWorld);

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUFieldAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUFieldAffectorNode>;
inline constexpr ParticleGPUFieldAffectorNodeParameter kParticleGPUFieldAffectorNodeParameters[] = {
        ParticleGPUFieldAffectorNodeParameter{&ParticleGPUFieldAffectorNode::m_velocityAmount, "Velocity Amount", "1.0"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUFieldAffectorNodeParameter{&ParticleGPUFieldAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUFieldAffectorNode*)
{
    return kParticleGPUFieldAffectorNodeParameters;
}

struct ParticleGPUFieldAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUFieldAffectorNode> {
    using N = ParticleGPUFieldAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"1BA6AC71-70D3-4369-8AB3-45CE16CB9799",
                                                            "Field Affector",
                                                            "Particle GPU Field Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUFieldAffectorNode"};
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Scenegraph::PropertyChoice kApplyModes[] = {{0, "Velocities"}, {1, "Forces"}};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUFieldAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAffectorAttributes, kParticleGPUFieldAffectorNodeParameters, &N::m_randomness),
            AffectorLifeEffectRow<N>(),
            Row{kAffectorAttributes, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            AffectorShaderRow<N>(),
    };
};

// The field type over the same affector: the field-oriented set of its
// properties (no life curve).
struct FieldFieldAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUFieldAffectorNode> {
    using N = ParticleGPUFieldAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"EE499574-0CB5-41A2-BFB0-D23DC88CF036",
                                                            "Field Affector",
                                                            "Field Field Affector Node",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldFieldAffectorNode"};
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Velocity Scale", "1.0"}.Drives(&N::m_velocityAmount),
            Row{kAffectorAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
