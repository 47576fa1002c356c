/*
 * Holds one table of simulation rows for particle deformers and turns document events into resets
 * of their particle system. Both functions work on the system passed in and keep no state between
 * calls, so separate nodes don't affect each other here.
 */
#include "fwdfx/particles/FwdParticleDeformerSettings.h"

#include "fwd/particles/ParticleGPUNode.h"
#include "fxbase/application/Event.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using S = Fwd::ParticleGPUNode;
using SimulationRow = FXBase::PropertyRow<S>;

const SimulationRow kSimulationRows[] = {
        SimulationRow::Of("Attributes", Fwd::kParticleGPUNodeParameters, &S::m_physicsVelocityDampening),
        SimulationRow{"Attributes", "Fixed Update Rate Enabled", "0"}
                .Copies(&S::m_fixedUpdateEnabled)
                .NumberedChoices(kNoYesChoices),
        SimulationRow::Of("Attributes", Fwd::kParticleGPUNodeParameters, &S::m_fixedUpdateRate)
                .Named("Fixed Update Framerate"),
        SimulationRow::Of("Attributes", Fwd::kParticleGPUNodeParameters, &S::m_terminalVelocity).Default("1000000"),
        SimulationRow::Of("Attributes", Fwd::kParticleGPUNodeParameters, &S::m_motionSmoothing),
};

} // namespace

void FwdParticleDeformerSettings::AddSimulationRows(FXBase::Effect& type, Fwd::ParticleGPUNode& system, uint32_t typeId)
{
    FXBase::AddPropertyRows(type, kSimulationRows, system, typeId);
}

void FwdParticleDeformerSettings::DriveTime(Fwd::ParticleGPUNode& system, const FXBase::Event& event)
{
    switch (event.GetType()) {
    case FXBase::EVENT_TIME: {
        const double t = event.GetTime();
        // Times below 0.001, negative ones included, count as the start; the jump check still runs
        // after this reset.
        if (t < 0.001) system.ResetSimulation();
        // With t = 250 and m_startTime = 5000 the start offset is 50, so the system is given (250
        // - 50) * 0.01 = 2.
        system.ResetIfTimeJumped((t - 0.01 * double(system.m_startTime)) * 0.01);
        break;
    }
    case FXBase::EVENT_OUTOFRANGE:
        system.ReleaseSimulationBuffers();
        break;
    case FXBase::EVENT_RESETSTATE:
        system.ResetSimulation();
        break;
    default:
        break;
    }
}

} // namespace Tessarine::FwdFX
