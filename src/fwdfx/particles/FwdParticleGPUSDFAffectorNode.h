#pragma once
// "Object Distance Field Affector": the document side of the object
// distance field affector: "Mode" (attractor, repel, collision, follow
// contours), eight float "Attributes" as envelopes, the life curve (copied
// every frame), the shader that replaces the class's, the "Use Colours",
// "Invert Space" and "Allow Animation" checkboxes and the volume's "SDF
// Width", "SDF Height" and "SDF Depth" (16 to 256; else 64 with a record).

#include "fwd/particles/ParticleGPUSDFAffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct SDFAffectorValues : FwdParticleAffectorSettings {
    int32_t m_sdfWidth = 64, m_sdfHeight = 64, m_sdfDepth = 64;
};

// A class of its own: the volume size it keeps and sets in its own apply step.
class FwdParticleGPUSDFAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUSDFAffectorNode, Fwd::ParticleGPUSDFAffectorNode, SDFAffectorValues> {
public:
    using N = Fwd::ParticleGPUSDFAffectorNode;
    using V = SDFAffectorValues;
    static constexpr const char* kClassId = "ACC8B497-A1F4-4718-BD69-B91426A432D8";
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr FXBase::PropertyChoice kSDFModes[] = {
            {0, "Attractor"}, {1, "Repel"}, {2, "Collision"}, {4, "Follow Contours"}};
    static constexpr FXBase::PropertyChoice kSDFSizes[] = {
            {16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Mode", "1"}.Copies(&N::m_mode).NumberedChoices(kSDFModes),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_radius),
            LifeEffectRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_colourWeight),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_collisionVelocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_isInsideThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_surfaceDistanceTarget),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_onSurfaceVelocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFAffectorNodeParameters, &N::m_collisionEventLikeliness),
            ShaderRow<Row>(),
            Row{kAttributes, "Use Colours", "1"}
                    .Copies(&N::m_useColours)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Invert Space", "0"}.Copies(&N::m_invert).Widget(kCheckBox).NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Allow Animation", "0"}
                    .Copies(&N::m_allowAnimation)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "SDF Width", "64"}.Keeps(&V::m_sdfWidth).NumberedChoices(kSDFSizes),
            Row{kAttributes, "SDF Height", "64"}.Keeps(&V::m_sdfHeight).NumberedChoices(kSDFSizes),
            Row{kAttributes, "SDF Depth", "64"}.Keeps(&V::m_sdfDepth).NumberedChoices(kSDFSizes),
    };

    // The volume's size after the shared values.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        ApplyAffector(target).SetVolumeSize(m_sdfWidth, m_sdfHeight, m_sdfDepth);
    }
};

} // namespace Tessarine::FwdFX
