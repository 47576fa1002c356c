#pragma once
// "SPH Affector": the document side of the SPH affector: ten float
// properties drive its envelopes; "Mode", "Dimension" and "Grid
// Resolution" (rounded to a listed power of two) are values; the shared
// life curve and shader.

#include "fwd/particles/ParticleGPUSPHAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct SPHAffectorValues : FwdParticleAffectorSettings {
    int32_t m_gridResolution = 64;
};

// A class of its own: the grid resolution it keeps and pushes in its own update and apply steps.
class FwdParticleGPUSPHAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUSPHAffectorNode, Fwd::ParticleGPUSPHAffectorNode, SPHAffectorValues> {
public:
    using N = Fwd::ParticleGPUSPHAffectorNode;
    using V = SPHAffectorValues;
    static constexpr const char* kClassId = "504CC288-4FFB-442d-A58E-40DBDF66FD13";
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr const char* kGridResolution = "Grid Resolution";
    static constexpr FXBase::PropertyChoice kSPHModes[] = {
            {0, "SPH"}, {2, "Position-Based"}, {3, "Inter-Particle Force"}};
    static constexpr FXBase::PropertyChoice kDimensions[] = {{0, "3D"}, {1, "2D"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_weight),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_cellSize),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_viscosity),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_gravity),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_pressureScale),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_restDensity),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_surfaceTension),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_maxForce),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_dampening),
            Row::Of(kAttributes, Fwd::kParticleGPUSPHAffectorNodeParameters, &N::m_areaScale),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kSPHModes),
            Row{kAttributes, "Dimension", "0"}.Copies(&N::m_2D).NumberedChoices(kDimensions),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
            Row{kAttributes, kGridResolution, "64"}
                    .Keeps(&V::m_gridResolution)
                    .NumberedChoices(kAffectorGridResolutions),
    };

    // The grid follows the kept resolution every frame.
    void Update(FXBase::UpdateContext& context) override;
    // The grid resolution (rounded to a listed size, with a record) after
    // the shared values.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
