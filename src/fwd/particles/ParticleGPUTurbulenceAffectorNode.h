/*
 * Declares the turbulence node, its parameter table and its node type, tied together by member
 * pointers. The table gives each envelope its attribute name and default, the type's rows look the
 * same entries up again, and both the constructor and the kernel feed walk that table. A new
 * envelope therefore needs a member, a table entry and a row, plus a Feeds name if the effect is
 * to read it straight from the table. Mode and falloff shape are plain integers outside the table
 * and are described by their rows alone.
 */
#pragma once
// Turbulence affector: the velocity affector's range (inner and outer
// radius about a point, line or plane) and modes (directional, repel,
// attract), its strength gated by an animated fractal value noise of the
// particle's position ("Noise Scale", "Noise Threshold"), and a fourth
// mode, turbulent, whose direction itself comes from the noise. A linked
// "Velocity Node" places the range. The same acts on trail points and on
// 2D and 3D velocity fields.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUTurbulenceAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUTurbulenceAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleTurbulenceAffectorShader.fx";
    // These values travel as a plain integer to SetVelocityRangeParameters and are repeated as
    // numbers in kTurbulenceModes, so a change here has to be made there too.
    enum Mode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2, kTurbulent = 3 };

    ParticleGPUTurbulenceAffectorNode();
    ~ParticleGPUTurbulenceAffectorNode() override;

    // "Velocity Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // m_currentShader may be null, in which case the effect shared by the class is used.
    BaseShader* GetEffect() override { return m_effect.Get(m_currentShader); }
    // A negative inner radius acts as 0; the outer one stays at least
    // 0.001 beyond it.
    void GetRadii(float& inner, float& outer) const;

    // The kernel setup reads link 0; with no link the affector's own local matrix places the
    // range.
    Scenegraph::NodeInput m_velocityNode{"Velocity Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_noiseThreshold;
    // Starts as directional, while the Mode row below has the default 3, which is kTurbulent. A
    // node whose rows have not yet been copied in therefore acts in a different mode from one set
    // up through its type.
    int32_t m_velocityMode = kDirectional;
    int32_t m_falloffShape = 0;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUTurbulenceAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUTurbulenceAffectorNode>;
// Has to come after the class, because the entries take pointers to its members. Inner Radius,
// Randomness and Noise Threshold give no default text. The strings in Feeds must match the
// variable names in the effect.
inline constexpr ParticleGPUTurbulenceAffectorNodeParameter kParticleGPUTurbulenceAffectorNodeParameters[] = {
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_velocityAmount,
                                                   "Velocity Amount", "1.0"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_spreadAngle, "Spread Angle",
                                                   "0"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_randomness, "Randomness"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_noiseScale, "Noise Scale", "1"}
                .Feeds("NOISESCALE"),
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_noiseThreshold,
                                                   "Noise Threshold"}
                .Feeds("NOISETHRESHOLD"),
};
// Chosen by the pointer's type alone; the argument is never read, so a null pointer will do.
// Returning a reference to the array keeps its length in the type, which lets callers loop over it
// directly.
constexpr const auto& ParametersOf(const ParticleGPUTurbulenceAffectorNode*)
{
    return kParticleGPUTurbulenceAffectorNodeParameters;
}

struct ParticleGPUTurbulenceAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUTurbulenceAffectorNode> {
    using N = ParticleGPUTurbulenceAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7B8C7189-897A-41D0-96A8-280B7CF1207A",
                                                            "Turbulence",
                                                            "Particle GPU Turbulence Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUTurbulenceAffectorNode"};
    static constexpr const char* kTypeName = "Turbulence Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    // The numbers must equal the Mode enum values, since the chosen number is what is copied into
    // m_velocityMode.
    static constexpr Scenegraph::PropertyChoice kTurbulenceModes[] = {
            {0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}, {3, "Turbulent"}};
    // Row::Of finds its entry by member pointer, so names and defaults are changed in the table
    // and not here. The two integer settings have no table entry and spell out their name and
    // default in the row.
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_velocityAmount),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_spreadAngle),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseScale),
            Row::Of(kAffectorAttributes, kParticleGPUTurbulenceAffectorNodeParameters, &N::m_noiseThreshold),
            Row{kAffectorAttributes, "Mode", "3"}.Copies(&N::m_velocityMode).NumberedChoices(kTurbulenceModes),
            Row{kAffectorAttributes, "Falloff Shape", "0"}
                    .Copies(&N::m_falloffShape)
                    .NumberedChoices(kAffectorFalloffShapes),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
    // Pairs the attribute name used in the table with a second name for it; renaming Velocity
    // Amount means changing this entry as well.
    static constexpr AffectorOldName kOldName{kAffectorAttributes, "Velocity Amount", "Velocity Scale"};
};

} // namespace Tessarine::Fwd
