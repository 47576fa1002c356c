#pragma once
// "Light Scattering Beam": the glow of a point light at the node's origin
// scattered in a thin medium, either all around it (sphere) or inside a cone
// along the node's z axis. Each covered pixel adds the light scattered
// towards the eye along its view ray, integrated in closed form; the ray
// ends at the far plane or, with the depth test, at the scene's depth. The
// beam draws through one additive effect render element per frame, over the
// whole view or through a bounding sphere or cone mesh. Every instance shares
// the effect "LightScatteringBeamShader" and the three meshes.

#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;

class LightScatteringBeamNode : public Scenegraph::WithParameters<LightScatteringBeamNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2753;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "LightScatteringBeamShader.fx";
    static constexpr int32_t kModeSphere = 0;
    static constexpr int32_t kModeCone = 1;

    LightScatteringBeamNode();
    ~LightScatteringBeamNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Queues the beam's draw for the frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Colour Ramp", then the node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The technique the current settings draw with.
    const char* TechniqueName() const;
    // The bounding mesh's transform in the node's space.
    Core::Matrix44 GeometryTransform() const;

    // What the render element's callback does: binds the draw's parameters
    // and draws the beam into the bound target, once per view of a
    // multi-view layer and one instance per clone among clone instances.
    void DrawBeam(BaseShader* effect, RenderContext* context, RenderManager* manager);

    BaseShader* GetShader() const { return m_shader; }
    // The effect to draw with (not owned); null: the class's own effect.
    void SetShader(BaseShader* shader) { m_shader = shader; }

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::Envelope m_coneAngle, m_brightness, m_maxBrightness, m_sortBias;
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_coneMode = 0;
    int32_t m_depthTest = 0;
    int32_t m_geometricBounds = 0;
    int32_t m_dither = 0;

private:
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                             int32_t passType, BaseShader* effect);
    void BindDrawParameters(BaseShader* effect, RenderContext* context, RenderManager* manager);
    // The eye, inverse view-projection and viewport of the view being drawn.
    static void BindViewParameters(BaseShader* effect, RenderContext* context);
    BaseShader* AcquireOwnEffect();

    BaseShader* m_shader = nullptr;    // not owned
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;    // one reference each on the shared meshes
    BaseGeometry* m_sphere = nullptr;
    BaseGeometry* m_cone = nullptr;
};

using LightScatteringBeamNodeParameter = Scenegraph::Parameter<LightScatteringBeamNode>;
inline constexpr LightScatteringBeamNodeParameter kLightScatteringBeamNodeParameters[] = {
        {&LightScatteringBeamNode::m_coneAngle, "Cone Angle", "60"},
        LightScatteringBeamNodeParameter{&LightScatteringBeamNode::m_brightness, "Brightness", "1"}.Feeds(
                "SCATTERBRIGHTNESS"),
        LightScatteringBeamNodeParameter{&LightScatteringBeamNode::m_maxBrightness, "Max Brightness", "10"}.Feeds(
                "SCATTERMAXBRIGHTNESS"),
        {&LightScatteringBeamNode::m_sortBias, "Sort Bias"},
};
constexpr const auto& ParametersOf(const LightScatteringBeamNode*) { return kLightScatteringBeamNodeParameters; }

} // namespace Tessarine::Fwd
