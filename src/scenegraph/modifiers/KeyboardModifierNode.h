#pragma once
// A level that rises while a key is held (or while a toggle is on) and
// falls otherwise, at "Attack" and "Decay" per 60th of a second.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class KeyboardModifierNode : public WithParameters<KeyboardModifierNode, BaseModifierNode> {
public:
    enum Mode : int32_t { kHold = 0, kToggle = 1 };

    KeyboardModifierNode();
    ~KeyboardModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // A key event of the node's key; several in one frame count once.
    void OnKeyPress();
    void Step(float frameDelta);

    Envelope m_attack;
    Envelope m_decay;
    Envelope m_scale;
    float m_level = 0.0f;
    uint8_t m_pressed = 0;
    uint8_t m_toggle = 0;
    int32_t m_mode = kHold;
};

using KeyboardModifierNodeParameter = Parameter<KeyboardModifierNode>;
inline constexpr KeyboardModifierNodeParameter kKeyboardModifierNodeParameters[] = {
        KeyboardModifierNodeParameter{&KeyboardModifierNode::m_attack, "Attack", "1"},
        KeyboardModifierNodeParameter{&KeyboardModifierNode::m_decay, "Decay", "1"},
        KeyboardModifierNodeParameter{&KeyboardModifierNode::m_scale, "Scale", "1"},
};
constexpr const auto& ParametersOf(const KeyboardModifierNode*) { return kKeyboardModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
