#pragma once
// Pushes the bodies of a rigid-body solver: along the affector's z axis
// (directional), away from its centre (repel) or towards it (attract), with
// the full amount everywhere (infinite falloff) or fading linearly from
// "Inner Radius" to "Outer Radius" (spherical falloff). It does nothing by
// itself: a solver's step calls ApplyForces once per substep for the
// affectors linked to it, with the effect "RigidBodyForceAffectorShader"
// (or the document's).

#include "core/system/Ref.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class EditorObjectRenderer;
class RenderContext;
class RigidBodySolverShader;

class RigidBodyForceAffectorNode : public Scenegraph::WithParameters<RigidBodyForceAffectorNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2297;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "RigidBodyForceAffectorShader.fx";
    enum ForceMode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2 };
    enum FalloffMode : int32_t { kInfinite = 0, kSpherical = 1 };
    // The least distance between the radii the spherical falloff divides by.
    static constexpr float kMinimumFalloffWidth = 0.001f;

    RigidBodyForceAffectorNode();
    ~RigidBodyForceAffectorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // Adds the force to every body slot of the buffer (the substep's new
    // one); nothing without a buffer, effect or "ApplyForces" technique.
    void ApplyForces(RenderContext* context, RigidBodySolverShader* solver, D3D11::StructuredBuffer* bodies);

    // The effect in use: the document's, else the built-in one.
    BaseShader* Effect();

    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_outerRadius;
    Scenegraph::Envelope m_randomness;
    int32_t m_forceMode = kDirectional;
    int32_t m_falloffMode = kInfinite;
    BaseShader* m_currentEffect = nullptr; // the document's (not owned), else the built-in one once used

private:
    BaseShader* m_builtInEffect = nullptr; // one reference on the shared one
    Core::Ref<EditorObjectRenderer> m_gizmoRenderer;
};

using RigidBodyForceAffectorParameter = Scenegraph::Parameter<RigidBodyForceAffectorNode>;
inline constexpr RigidBodyForceAffectorParameter kRigidBodyForceAffectorParameters[] = {
        {&RigidBodyForceAffectorNode::m_amount, "Amount", "1.0"},
        {&RigidBodyForceAffectorNode::m_innerRadius, "Inner Radius", "0.0"},
        {&RigidBodyForceAffectorNode::m_outerRadius, "Outer Radius", "10.0"},
        {&RigidBodyForceAffectorNode::m_randomness, "Randomness", "0.0"},
};
constexpr const auto& ParametersOf(const RigidBodyForceAffectorNode*) { return kRigidBodyForceAffectorParameters; }

} // namespace Tessarine::Fwd
