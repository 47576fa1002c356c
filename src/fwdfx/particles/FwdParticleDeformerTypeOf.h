#pragma once
// A particle deformer node type (a particle simulation that moves the
// object it hangs below) declared by its catalogue row and rows (see
// NodeTypeOf), its values kept in Owned. The family gives the deformers'
// colour, declares the type's kDeformerRows and the shared simulation rows
// (before the type's when it sets kSimulationFirst, else after), pushes
// the values into the embedded node before the base's activation and
// drives the simulation's time from the document's events.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/particles/FwdParticleDeformerSettings.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class Owned>
class ParticleDeformerTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr const char* kDeformer = "Deformer";

    ParticleDeformerTypeOf()
    {
        this->SetColour(FwdParticleDeformerSettings::kConstructorColour);
        if constexpr (SimulationFirst()) AddSimulationRows();
        this->DeclareRows(Self::kDeformerRows);
        if constexpr (!SimulationFirst()) AddSimulationRows();
    }

    // The values into the embedded node first, then the base's activation.
    bool Activate() override
    {
        this->ApplyProperties(this->GetSceneNode());
        return FwdBaseModifier::Activate();
    }
    void OnEvent(FXBase::Event& event) override
    {
        this->EvaluateProperties(0.0f, 0.0f);
        FwdParticleDeformerSettings::DriveTime(this->m_node, event);
        FwdBaseModifier::OnEvent(event);
    }

    Runtime& GetDeformerNode() { return this->m_node; }

private:
    static constexpr bool SimulationFirst()
    {
        if constexpr (requires { Self::kSimulationFirst; }) return Self::kSimulationFirst;
        else return false;
    }
    void AddSimulationRows() { FwdParticleDeformerSettings::AddSimulationRows(*this, this->m_node, Runtime::kTypeId); }
};

} // namespace Tessarine::FwdFX
