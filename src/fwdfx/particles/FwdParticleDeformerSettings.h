#pragma once
// What the particle mesh and bone deformer node types share: the five
// simulation properties of their "Attributes" group (a table of rows each
// type keeps, bound to the embedded particle system's envelopes and
// fixed-update flag), and the way the document's events drive the
// simulation's time.

#include <cstdint>

namespace Tessarine::FXBase {
class Effect;
class Event;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class ParticleGPUNode;
}

namespace Tessarine::FwdFX {

class FwdParticleDeformerSettings {
public:
    static constexpr int32_t kConstructorColour = 0xA0B2C8;

    // Declares the simulation rows on the type, after the properties it
    // declared before: applied to the run-time node given when it is of
    // the typeId kind, else to the type's own system.
    static void AddSimulationRows(FXBase::Effect& type, Fwd::ParticleGPUNode& system, uint32_t typeId);

    // A time event restarts the system at the start of the time line, then
    // restarts it when the time jumped far from its simulation; leaving the
    // range clears it (without a fresh start); a state reset restarts it.
    static void DriveTime(Fwd::ParticleGPUNode& system, const FXBase::Event& event);
};

} // namespace Tessarine::FwdFX
