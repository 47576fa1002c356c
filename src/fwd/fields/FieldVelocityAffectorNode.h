#pragma once
// Velocity affector of fields and flow fields: adds velocity inside a
// falloff region around the affector (or around the node linked to
// "Velocity Node", whose transform then replaces its own): along its z axis
// within a random spread (directional), away from its centre (repel) or
// towards it (attract). The amount fades linearly from "Inner Radius" to
// "Radius", measured from a point, the local x axis (line) or the local xy
// plane (plane), and is scaled by the time step and a per-cell random
// factor. A level-set root gets a variant that acts only near the surface.

#include "fwd/fields/FieldAffectorNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;

class FieldVelocityAffectorNode : public Scenegraph::WithParameters<FieldVelocityAffectorNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldVelocityAffectorShader.fx";
    enum Mode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2 };
    enum FalloffShape : int32_t { kPoint = 0, kLine = 1, kPlane = 2 };

    FieldVelocityAffectorNode();
    ~FieldVelocityAffectorNode() override;

    // "Velocity Node", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** density, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;

    // The radii the pass uses: a negative inner radius counts as 0 and the
    // outer one stays at least 0.001 beyond it.
    void GetRadii(float& inner, float& outer) const;
    // The context's world matrix becomes the affector's (or the linked
    // node's) and the effect's variables are set.
    void SetShaderParameters(RenderContext* context, BaseShader* effect);

    Scenegraph::NodeInput m_velocityNode{"Velocity Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    int32_t m_velocityMode = kDirectional;
    int32_t m_falloffShape = kPoint;
    // The document's "Shader" or null; the class effect is taken when null.
    BaseShader* m_shaderInUse = nullptr;

private:
    BaseShader* TakeEffect();

    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    std::unique_ptr<BoundingBoxDrawer> m_markerDrawer; // made on first use
};

// The passes take the spread in radians.
inline float FieldVelocitySpreadRadians(float degrees) { return degrees * 0.017453292519943295f; }

using FieldVelocityAffectorParameter = Scenegraph::Parameter<FieldVelocityAffectorNode>;
inline constexpr FieldVelocityAffectorParameter kFieldVelocityAffectorParameters[] = {
        FieldVelocityAffectorParameter{&FieldVelocityAffectorNode::m_velocityAmount, "Velocity Amount", "1.0"}.Feeds(
                "VELOCITYSCALE"),
        FieldVelocityAffectorParameter{&FieldVelocityAffectorNode::m_spreadAngle, "Spread Angle", "1"}
                .Feeds("VELOCITYSPREAD")
                .Shaped(&FieldVelocitySpreadRadians),
        {&FieldVelocityAffectorNode::m_radius, "Radius", "1000.0"},
        {&FieldVelocityAffectorNode::m_innerRadius, "Inner Radius"},
        FieldVelocityAffectorParameter{&FieldVelocityAffectorNode::m_randomness, "Randomness"}.Feeds("RANDOMNESS"),
};
constexpr const auto& ParametersOf(const FieldVelocityAffectorNode*) { return kFieldVelocityAffectorParameters; }

} // namespace Tessarine::Fwd
