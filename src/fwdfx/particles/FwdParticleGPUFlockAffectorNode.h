#pragma once
// "Flock Affector": the document side of the flock affector: eighteen
// float properties and "Weight" drive its envelopes; "Grid Resolution"
// (rounded to a listed power of two), "Limit to 2D" and "Particle Goal
// Allocation Mode" are values; the shared life curve and shader.

#include "fwd/particles/ParticleGPUFlockAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct FlockAffectorValues : FwdParticleAffectorSettings {
    int32_t m_gridResolution = 64;
    int32_t m_goalAllocationMode = 0;
};

// A class of its own: values it keeps and pushes in its own update and apply steps.
class FwdParticleGPUFlockAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUFlockAffectorNode, Fwd::ParticleGPUFlockAffectorNode,
                                    FlockAffectorValues> {
public:
    using N = Fwd::ParticleGPUFlockAffectorNode;
    using V = FlockAffectorValues;
    static constexpr const char* kClassId = "90F03D36-A5AD-4e31-9804-0B22524BE12B";
    static constexpr const char* kTypeName = "Flock Affector";
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr const char* kGridResolution = "Grid Resolution";
    static constexpr FXBase::PropertyChoice kGoalAllocationModes[] = {{0, "Random"}, {1, "Per Emitter"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cellSize).Default("0.2"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_weight),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_goalSeeking).Default("5.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_minGoalSeek),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_maxGoalSeek).Default("20.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_avoidance).Default("4.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cohesion),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_alignment).Default("2.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_cohesionRadius),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_avoidanceRadius).Default("0.1"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_visibilityAngle).Default("180.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_rotationLimit).Default("500.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_maxSpeed).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_minSpeed).Default("0.1"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_slowdownDistance).Default("0.2"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_goalMovementWeight).Default("0.4"),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_kinectMotionThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_meshGoalSeeking),
            Row::Of(kAttributes, Fwd::kParticleGPUFlockAffectorNodeParameters, &N::m_nullGoalSeeking),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
            Row{kAttributes, kGridResolution, "64"}
                    .Keeps(&V::m_gridResolution)
                    .NumberedChoices(kAffectorGridResolutions),
            Row{kAttributes, "Limit to 2D", "0"}.Copies(&N::m_2D).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kAttributes, "Particle Goal Allocation Mode", "0"}
                    .Keeps(&V::m_goalAllocationMode)
                    .NumberedChoices(kGoalAllocationModes),
    };

    // The grid follows the kept resolution every frame.
    void Update(FXBase::UpdateContext& context) override;
    // The goal allocation mode and the grid resolution (rounded to a listed
    // size, with a record) after the shared values.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
