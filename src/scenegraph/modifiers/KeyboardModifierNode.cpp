/*
 * Turns key events into a level between 0 and 1. OnKeyPress only records the event; Step, reached
 * from both Update and ProcessFrame, moves m_level and consumes the press. ApplyToEnvelope reads
 * the level without advancing it.
 */
#include "scenegraph/modifiers/KeyboardModifierNode.h"

#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_keyboardModifierNodeListed =
        ListParameterTable("KeyboardModifierNode", kKeyboardModifierNodeParameters);

} // namespace

KeyboardModifierNode::KeyboardModifierNode() { NameParameters(*this, kKeyboardModifierNodeParameters); }

void KeyboardModifierNode::OnKeyPress()
{
    // Without this return, a second event before the next Step would flip the toggle back.
    if (m_pressed)
        return;
    m_pressed = 1;
    m_toggle = m_toggle ? 0 : 1;
}

void KeyboardModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context->m_deltaTime);
}

void KeyboardModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context->m_deltaTime); }

void KeyboardModifierNode::Step(float frameDelta)
{
    const bool on = m_mode == kToggle ? m_toggle != 0 : m_pressed != 0;
    // Attack 0.25 over a frame of 1/30 second adds 0.25 * 1/30 * 60 = 0.5, so two such frames fill
    // the level.
    const float change = (on ? m_attack.GetValue() : -m_decay.GetValue()) * frameDelta * 60.0f;
    m_level = std::clamp(m_level + change, 0.0f, 1.0f);
    // Clearing this re-arms OnKeyPress; in hold mode the level falls unless another event arrives
    // before the next Step.
    m_pressed = 0;
}

void KeyboardModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                           float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_scale.GetValue() * m_level);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
