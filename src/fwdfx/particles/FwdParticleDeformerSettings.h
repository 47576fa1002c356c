#pragma once
// What the particle mesh and bone deformer node types share: the five
// simulation properties of their "Attributes" group (registered in the
// order of both tables, bound to the embedded particle system's envelopes
// and fixed-update flag), and the way the document's events drive the
// simulation's time.

#include <cstdint>

namespace Tessarine::FXBase {
class Effect;
class Event;
class PropertyManager;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class ParticleGPUNode;
}

namespace Tessarine::FwdFX {

class FwdParticleDeformerSettings {
public:
    static constexpr int32_t kConstructorColour = 0xA0B2C8;

    // "Physics Velocity Dampening", "Fixed Update Rate Enabled", "Fixed
    // Update Framerate", "Terminal Velocity", "Motion Smoothing".
    void AddSimulationProperties(FXBase::PropertyManager& properties);
    // The four floats bound to the system's envelopes, the flag copied
    // (true when non-zero).
    void PushSimulation(FXBase::Effect& node, Fwd::ParticleGPUNode& system) const;

    // A time event restarts the system at the start of the time line, then
    // restarts it when the time jumped far from its simulation; leaving the
    // range clears it (without a fresh start); a state reset restarts it.
    static void DriveTime(Fwd::ParticleGPUNode& system, const FXBase::Event& event);

private:
    float m_velocityDampening = 0.0f;
    int32_t m_fixedUpdateEnabled = 0;
    float m_fixedUpdateFramerate = 10.0f;
    float m_terminalVelocity = 1000000.0f;
    float m_motionSmoothing = 0.4f;
};

} // namespace Tessarine::FwdFX
