#pragma once
// The rigid body effector: hands the clones to a GPU rigid-body solver,
// which lets them fall onto the ground and collide with each other, with
// the colliders linked to "Rigid Bodies" and the force affectors linked to
// "Rigid Body Affectors", and writes the simulated positions and
// orientations back into the clones. The first frame (or a change of the
// clone capacity) makes one body per clone at rest; later frames keep each
// clone's body by clone index. Giving the frame resources back ends the
// simulation.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class BaseShader;

class RigidBodyMoEffectorNode
    : public Scenegraph::WithParameters<RigidBodyMoEffectorNode, Scenegraph::BaseMoEffectorNode> {
public:
    RigidBodyMoEffectorNode();
    // The least mass the solver is given.
    static constexpr float kMinimumMass = 0.00001f;

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // "Rigid Bodies", "Rigid Body Affectors", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Makes or updates the bodies from the clones, steps them and writes
    // them back into the clones.
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    // Gives the bodies back: the next frame starts from the clones again.
    void ReleaseFrameResources() override;
    // The bodies are kept by clone index.
    bool KeepsCloneState() const override { return true; }
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The mass the solver is given: "Mass", at least kMinimumMass.
    float GetSolverMass() const;
    Fwd::RigidBodySolverShader& GetSolver() { return m_solver; }

    void SetShaderOverride(BaseShader* shader) { m_shaderOverride = shader; }
    BaseShader* GetShaderOverride() const { return m_shaderOverride; }

    Scenegraph::NodeInput m_rigidBodyAffectors{"Rigid Body Affectors", 1000};
    Scenegraph::NodeInput m_rigidBodies{"Rigid Bodies", 1000};
    Scenegraph::Envelope m_gravity;
    Scenegraph::Envelope m_mass;
    // Non-zero: new bodies follow their clones until their first contact.
    int32_t m_initialState = 0;

private:
    BaseShader* m_shaderOverride = nullptr; // the "Shader" resource's, not owned
    Fwd::RigidBodySolverShader m_solver;
};

inline constexpr Scenegraph::Parameter<RigidBodyMoEffectorNode> kRigidBodyMoEffectorNodeParameters[] = {
        {&RigidBodyMoEffectorNode::m_mass, "Mass", "1"},
        {&RigidBodyMoEffectorNode::m_gravity, "Gravity", "9.8"},
};
constexpr const auto& ParametersOf(const RigidBodyMoEffectorNode*) { return kRigidBodyMoEffectorNodeParameters; }

} // namespace Tessarine::Fwd
