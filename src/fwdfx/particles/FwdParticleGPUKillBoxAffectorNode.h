#pragma once
// "Kill Box Affector": the document side of the kill box: "Kill Mode"
// (inside, outside), "Kill Operation" (kill, decay) as values, "Particle
// Kill Amount" as an envelope, and the shader that replaces the class's.
// It has no life curve.

#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The run-time modes are unsigned: the type keeps them and copies them.
struct KillBoxAffectorValues : FwdParticleAffectorSettings {
    int32_t m_killMode = 0;
    int32_t m_killOperation = 0;
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdParticleGPUKillBoxAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUKillBoxAffectorNode, Fwd::ParticleGPUKillBoxAffectorNode,
                                    KillBoxAffectorValues> {
public:
    using N = Fwd::ParticleGPUKillBoxAffectorNode;
    using V = KillBoxAffectorValues;
    static constexpr const char* kClassId = "DADC5CB8-5557-4F79-B8A6-BC159322F0DA";
    static constexpr const char* kTypeName = "Kill Box Affector";
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr FXBase::PropertyChoice kKillModes[] = {{0, "Inside"}, {1, "Outside"}};
    static constexpr FXBase::PropertyChoice kKillOperations[] = {{0, "Kill"}, {1, "Decay"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Kill Mode", "0"}.Keeps(&V::m_killMode).NumberedChoices(kKillModes),
            Row{kAttributes, "Kill Operation", "0"}.Keeps(&V::m_killOperation).NumberedChoices(kKillOperations),
            Row::Of(kAttributes, Fwd::kParticleGPUKillBoxAffectorNodeParameters, &N::m_particleKillAmount),
            ShaderRow<Row>(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        N& node = ApplyAffector(target);
        node.m_killMode = uint32_t(m_killMode);
        node.m_killOperation = uint32_t(m_killOperation);
    }
};

} // namespace Tessarine::FwdFX
