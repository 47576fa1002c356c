#pragma once
// Kill box affector: after the integration step, kills the particles
// inside (or outside) the cube [-1, 1]^3 placed by the affector's transform
// or by a linked "Box Node": at once, or by making their remaining life
// decay quickly. "Particle Kill Amount" limits it to a fixed share of the
// particle slots. Its effect is compiled from the text the program
// carries; with a procedural root linked to "Procedural Node", the text is
// compiled again behind the distance function generated for the root's
// tree, and the shape's inside (distance below 0) replaces the box.

#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class ProceduralShaderGenerator;

class ParticleGPUKillBoxAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUKillBoxAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleKillBoxShader.fx";
    enum KillMode : uint32_t { kInside = 0, kOutside = 1 };
    enum KillOperation : uint32_t { kKill = 0, kDecay = 1 };

    ParticleGPUKillBoxAffectorNode();
    ~ParticleGPUKillBoxAffectorNode() override;

    // "Box Node", "Procedural Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Stage 2 only: it sees this update's positions.
    bool RunsInStage(int32_t stage) override { return stage == 2; }

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect() { return m_effect.Get(m_activeShader); }
    // The last enabled procedural root in its time range among the links
    // of "Procedural Node", or null.
    Scenegraph::BaseNode* FindShapeRoot(float sceneTime) const;
    // The box's space in the system's space (systemWorld may be null).
    Core::Matrix44 GetBoxMatrix(const Core::Matrix44* systemWorld) const;

    Scenegraph::NodeInput m_proceduralNode{"Procedural Node", 1};
    Scenegraph::NodeInput m_boxNode{"Box Node", 1};
    uint32_t m_killMode = kInside;
    uint32_t m_killOperation = kKill;
    Scenegraph::Envelope m_particleKillAmount;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_activeShader = nullptr;

private:
    ParticleAffectorSharedEffect m_effect;
    // Holds the effect generated for the linked shape between updates.
    std::unique_ptr<ProceduralShaderGenerator> m_shapeGenerator;
};

using ParticleGPUKillBoxAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUKillBoxAffectorNode>;
inline constexpr ParticleGPUKillBoxAffectorNodeParameter kParticleGPUKillBoxAffectorNodeParameters[] = {
        ParticleGPUKillBoxAffectorNodeParameter{&ParticleGPUKillBoxAffectorNode::m_particleKillAmount,
                                                "Particle Kill Amount", "1"}
                .Feeds("PARTICLEUSEAMOUNT"),
};
constexpr const auto& ParametersOf(const ParticleGPUKillBoxAffectorNode*)
{
    return kParticleGPUKillBoxAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
