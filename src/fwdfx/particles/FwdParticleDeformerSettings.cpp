#include "fwdfx/particles/FwdParticleDeformerSettings.h"

#include "fwd/particles/ParticleGPUNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/PropertyManager.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
}

void FwdParticleDeformerSettings::AddSimulationProperties(FXBase::PropertyManager& properties)
{
    properties.AddFloatProperty(kAttributes, "Physics Velocity Dampening", "0", &m_velocityDampening);
    properties.AddIntProperty(kAttributes, "Fixed Update Rate Enabled", "0", &m_fixedUpdateEnabled);
    properties.AddFloatProperty(kAttributes, "Fixed Update Framerate", "10", &m_fixedUpdateFramerate);
    properties.AddFloatProperty(kAttributes, "Terminal Velocity", "1000000", &m_terminalVelocity);
    properties.AddFloatProperty(kAttributes, "Motion Smoothing", "0.4", &m_motionSmoothing);
}

void FwdParticleDeformerSettings::PushSimulation(FXBase::Effect& node, Fwd::ParticleGPUNode& system) const
{
    node.BindEnvelope(kAttributes, "Physics Velocity Dampening", 0, &system.m_physicsVelocityDampening);
    node.BindEnvelope(kAttributes, "Fixed Update Framerate", 0, &system.m_fixedUpdateRate);
    node.BindEnvelope(kAttributes, "Terminal Velocity", 0, &system.m_terminalVelocity);
    node.BindEnvelope(kAttributes, "Motion Smoothing", 0, &system.m_motionSmoothing);
    system.m_fixedUpdateEnabled = m_fixedUpdateEnabled != 0 ? 1 : 0;
}

void FwdParticleDeformerSettings::DriveTime(Fwd::ParticleGPUNode& system, const FXBase::Event& event)
{
    switch (event.GetType()) {
    case FXBase::EVENT_TIME: {
        const double t = event.GetTime();
        if (t < 0.001) system.ResetSimulation();
        system.ResetIfTimeJumped((t - 0.01 * double(system.m_startTime)) * 0.01);
        break;
    }
    case FXBase::EVENT_OUTOFRANGE: system.ReleaseSimulationBuffers(); break;
    case FXBase::EVENT_RESETSTATE: system.ResetSimulation(); break;
    default: break;
    }
}

} // namespace Tessarine::FwdFX
