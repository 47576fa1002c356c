#pragma once
// A collider that the bodies of a rigid-body solver bounce off: a sphere of
// "Radius", a box of half extents ("Size X", "Size Y", "Size Z") or the
// plane y = 0 of its own frame, placed by its world transform. A static
// collider only pushes bodies out; a kinematic or dynamic one also gives
// them its own motion (from its previous world transform). It does nothing
// by itself: a solver's step calls ApplyCollision once per substep for the
// colliders linked to it, with the effect "RigidBodyShader" (or the
// document's).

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

class RigidBodyNode : public Scenegraph::WithParameters<RigidBodyNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2309;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "RigidBodyShader.fx";
    enum Mode : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };
    enum Shape : int32_t { kSphere = 0, kPlane = 1, kBox = 2 };

    RigidBodyNode();
    ~RigidBodyNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // Pushes every body slot of the buffer (the substep's new one) out of
    // the shape; nothing without a buffer, effect or the shape's technique
    // ("ApplySphere", "ApplyPlane", "ApplyBox"), or for another shape value.
    void ApplyCollision(RenderContext* context, RigidBodySolverShader* solver, D3D11::StructuredBuffer* bodies);

    // The cull radius of the shape under the world transform.
    float CullRadius() const;
    // The technique of the shape, or null for a shape value that has none.
    const char* ShapeTechnique() const;

    // The effect in use: the document's, else the built-in one.
    BaseShader* Effect();

    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_mass;
    Scenegraph::Envelope m_sizeX;
    Scenegraph::Envelope m_sizeY;
    Scenegraph::Envelope m_sizeZ;
    int32_t m_mode = kStatic;
    int32_t m_shape = kSphere;
    BaseShader* m_currentEffect = nullptr; // the document's (not owned), else the built-in one once used

private:
    BaseShader* m_builtInEffect = nullptr; // one reference on the shared one
    Core::Ref<EditorObjectRenderer> m_gizmoRenderer;
};

using RigidBodyParameter = Scenegraph::Parameter<RigidBodyNode>;
inline constexpr RigidBodyParameter kRigidBodyParameters[] = {
        {&RigidBodyNode::m_radius, "Radius", "1.0"}, {&RigidBodyNode::m_sizeX, "Size X", "1.0"},
        {&RigidBodyNode::m_sizeY, "Size Y", "1.0"},  {&RigidBodyNode::m_sizeZ, "Size Z", "1.0"},
        {&RigidBodyNode::m_mass, "Mass", "1.0"},
};
constexpr const auto& ParametersOf(const RigidBodyNode*) { return kRigidBodyParameters; }

} // namespace Tessarine::Fwd
