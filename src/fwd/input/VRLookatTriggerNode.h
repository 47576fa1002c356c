#pragma once
// An invisible trigger volume: the node's unit cube (-1 to 1 on each local
// axis). While the viewer looks at it, points a headset controller at it or
// holds the controller inside it, "Current Value" rises from 0 to 1 over
// "Required Hit Duration" and falls back as fast when the gaze leaves;
// "Current Value With Button" does the same at the "Lookat Speed
// Multiplier" rate, or, with a headset, only while a button is held. Both
// live in their envelopes' defaults, so unanimated envelopes yield them.
//
// A frame counts only when the node took part in rendering the frame
// before: Render sets the rendered flag, the update evaluates and clears
// it. Optional quads ("VRLookAtShader") mark where the rays hit the cube.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseHMD;
}

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class VRLookatTriggerNode : public Scenegraph::WithParameters<VRLookatTriggerNode, Scenegraph::Node> {
public:
    // Slot 0 the gaze, slots 1 and 2 the controllers 0 and 1; a position in
    // the node's local space and a weight of 0 or 1.
    struct HitPoint {
        float m_position[3] = {0, 0, 0};
        float m_weight = 0.0f;
    };
    static constexpr int32_t kHitPointCount = 3;
    // What a queued hit-point quad draws with ("QUADSIZE",
    // "TOUCHPOINTCOLOUR", "TOUCHPOINTPOS", "TOUCHTEXTURE"), read when its
    // element draws.
    struct QuadDraw {
        float m_size[3];
        float m_colour[4];
        float m_position[3];
        D3D11::Texture* m_texture;
    };

    VRLookatTriggerNode();
    ~VRLookatTriggerNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base update, then the trigger step; clears the rendered flag.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // Scene-level nodes: the trigger step with the rendered flag set.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The world matrix into the context, the rendered flag, and the hit
    // point quads when shown.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // Linked into an envelope of a name it has none of, the trigger hands
    // over "Current Value".
    bool GetValueOutput(float& value) const override;

    // One trigger step over the context's elapsed time with the headset (or
    // none). A world matrix without an inverse gives no hit at all.
    void EvaluateTrigger(const Scenegraph::RenderContext* context, const Core::BaseHMD* headset);
    // Both trigger values and their evaluated copies to 0.
    void ResetValues();

    float GetCurrentValue() const { return m_currentValue.GetDefaultValue(); }
    float GetCurrentValueWithButton() const { return m_currentValueWithButton.GetDefaultValue(); }
    const HitPoint& GetHitPoint(int32_t slot) const { return m_hitPoints[slot]; }
    bool WasRendered() const { return m_renderedFlag != 0; }
    void SetRendered(bool rendered) { m_renderedFlag = rendered ? 1 : 0; }
    // The texture used without a linked "Hit Point Image" (one reference).
    void SetDefaultTexture(D3D11::Texture* texture);
    // The shared quad and effect; null until a device exists.
    BaseShader* GetShader() const { return m_shader; }
    // Hit-point quads queued by the last Render.
    int32_t GetQueuedHitPointCount() const { return m_queuedHitPoints; }
    const QuadDraw& GetQueuedQuad(int32_t index) const { return m_quadDraws[index]; }

    ImageNodeInput m_hitPointImage{"Hit Point Image", 1};
    Scenegraph::Envelope m_requiredHitDuration, m_requiredHitDurationWithButton, m_lookatSpeedMultiplier;
    Scenegraph::Envelope m_currentValue, m_currentValueWithButton, m_hitPointSize, m_hitPointAlpha;
    float m_hitPointColour[4] = {1, 1, 1, 1};
    int32_t m_checkControllers = 1;
    int32_t m_showHitPoints = 0;

private:
    // The shared quad and effect, taken when missing; false without a device.
    bool TakeSharedResources();

    D3D11::Texture* m_defaultTexture = nullptr; // one reference
    uint8_t m_renderedFlag = 0;
    HitPoint m_hitPoints[kHitPointCount];
    BoundingBoxDrawer m_boxDrawer;
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the shared one
    BaseShader* m_shader = nullptr;         // one reference on the shared one
    int32_t m_queuedHitPoints = 0;
    QuadDraw m_quadDraws[kHitPointCount] = {};
};

// Listed after the node's own, the current values first.
using VRLookatTriggerParameter = Scenegraph::Parameter<VRLookatTriggerNode>;
inline constexpr VRLookatTriggerParameter kVRLookatTriggerNodeParameters[] = {
        {&VRLookatTriggerNode::m_currentValue, "Current Value"},
        {&VRLookatTriggerNode::m_currentValueWithButton, "Current Value With Button"},
        {&VRLookatTriggerNode::m_requiredHitDuration, "Required Hit Duration", "1"},
        {&VRLookatTriggerNode::m_requiredHitDurationWithButton, "Required Hit Duration With Button", "1"},
        {&VRLookatTriggerNode::m_lookatSpeedMultiplier, "Lookat Speed Multiplier", "0.1"},
        {&VRLookatTriggerNode::m_hitPointSize, "Hit Point Size"},
        {&VRLookatTriggerNode::m_hitPointAlpha, "Hit Point Alpha"},
};
constexpr const auto& ParametersOf(const VRLookatTriggerNode*) { return kVRLookatTriggerNodeParameters; }

} // namespace Tessarine::Fwd
