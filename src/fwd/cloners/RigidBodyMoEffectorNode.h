#pragma once
// The rigid body effector: hands the clones to a GPU rigid-body solver,
// which lets them fall and collide with linked rigid bodies and force
// affectors, and blends the simulated positions and orientations back by
// "Blend Amount". This build has no GPU rigid-body solver: the effector
// keeps its settings and links, leaves the clones as they are and says so
// once.

#include "fwd/cloners/BaseMoEffectorNode.h"

namespace Tessarine::Fwd {

class BaseShader;

class RigidBodyMoEffectorNode : public Scenegraph::BaseMoEffectorNode {
public:
    // The least mass the solver is given.
    static constexpr float kMinimumMass = 0.00001f;

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // "Rigid Bodies", "Rigid Body Affectors", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base's, then "Mass", "Gravity".
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Leaves the clones as they are; the first call logs that the solver is
    // not available.
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    // The mass the solver would be given: "Mass", at least kMinimumMass.
    float GetSolverMass() const;

    void SetShaderOverride(BaseShader* shader) { m_shaderOverride = shader; }
    BaseShader* GetShaderOverride() const { return m_shaderOverride; }
    bool HasReportedUnavailable() const { return m_reportedUnavailable; }

    Scenegraph::NodeInput m_rigidBodyAffectors{"Rigid Body Affectors", 1000};
    Scenegraph::NodeInput m_rigidBodies{"Rigid Bodies", 1000};
    Scenegraph::Envelope m_gravity{"Gravity", 9.8f};
    Scenegraph::Envelope m_mass{"Mass", 1.0f};

private:
    BaseShader* m_shaderOverride = nullptr; // the "Shader" resource's, not owned
    bool m_reportedUnavailable = false;
};

} // namespace Tessarine::Fwd
