#pragma once
// "Mesh Renderer": the document side of the particle mesh renderer. Object
// nodes below it (or linked to its "Object Node" input) are drawn once per
// live particle. Its "Attributes" set the size and its randomisation, the
// rotation ("Rotation Mode": none, motion direction, normal) and whether
// each copy takes its particle's colour; the two coefficient curves reach
// the renderer every frame.

#include "fwd/particles/ParticleGPUMeshRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

#include <algorithm>

namespace Tessarine::FwdFX {

struct MeshRendererValues : ParticleRendererValues {
    float m_particleScaleCoeffs[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_sizeRandomisationCoeffs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A class of its own: the resources it keeps, its own update and apply steps.
class FwdParticleGPUMeshRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUMeshRenderNode, Fwd::ParticleGPUMeshRenderNode, MeshRendererValues> {
public:
    using R = Fwd::ParticleGPUMeshRenderNode;
    using V = MeshRendererValues;
    static constexpr const char* kClassId = "5C3C2764-33FA-43ae-BC05-0715D1BD7266";
    static constexpr const char* kSizeRandomisationCoeffs = "Size Randomisation Coeffs";
    static constexpr FXBase::PropertyChoice kRotationModes[] = {{0, "None"}, {1, "Motion Direction"}, {2, "Normal"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPUMeshRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&V::m_particleScaleCoeffs),
            Row{kAttributes, kSizeRandomisationCoeffs, "0,0,0,0"}.Keeps(&V::m_sizeRandomisationCoeffs),
            Row::Of(kAttributes, kOwn, &R::m_rotationRandomness),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_sizeRandomness),
            Row::Of(kAttributes, kOwn, &R::m_animationSpeed).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_animationSpeedRandomness),
            Row::Of(kAttributes, kOwn, &R::m_velocityRotationSpeed).Default("0.0"),
            YesNo(Row{kAttributes, "Use Colours", "0"}.Copies(&R::m_useColours)),
            Row{kAttributes, "Rotation Mode", "0"}.Copies(&R::m_rotationMode).NumberedChoices(kRotationModes),
    };

    FwdParticleGPUMeshRenderNode()
    {
        MarkCoefficientCurve(kParticleScaleCoeffs);
        MarkCoefficientCurve(kSizeRandomisationCoeffs);
    }

    // The two coefficient curves into the own renderer every frame.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdParticleGPURenderNodeBase::Update(context);
        std::copy(m_particleScaleCoeffs, m_particleScaleCoeffs + 4, m_node.m_particleScaleCoeffs);
        std::copy(m_sizeRandomisationCoeffs, m_sizeRandomisationCoeffs + 4, m_node.m_sizeRandomisationCoeffs);
    }
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        ApplyRendererBase(RendererTarget<R>(target, m_node));
    }
    R& GetMeshRenderer() { return m_node; }
};

} // namespace Tessarine::FwdFX
