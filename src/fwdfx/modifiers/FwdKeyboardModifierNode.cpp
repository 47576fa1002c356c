/*
 * Matches keyboard events against the first character of the "Key" text and passes a match to the
 * run-time node as a key press, which its rows for scale, attack, decay and behaviour then shape.
 */
#include "fwdfx/modifiers/FwdKeyboardModifierNode.h"

#include "fxbase/application/BaseInputEvent.h"
#include "platform/window/KeyboardLayout.h"
#include "platform/window/WindowEvent.h"

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyChoice kKeyboardBehaviours[] = {{0, "Hold"}, {1, "Toggle"}};

using Keyboard = Scenegraph::KeyboardModifierNode;

} // namespace

FwdKeyboardModifierNode::FwdKeyboardModifierNode()
    : FwdModifierNode("Keyboard Modifier",
                      {
                          Text("Key", "b"),
                          Animated("Scale", "1", &Keyboard::m_scale),
                          Animated("Attack", "1", &Keyboard::m_attack),
                          Animated("Decay", "0.1", &Keyboard::m_decay),
                          Operation(),
                          DropDown("Behaviour", "0", &Keyboard::m_mode, kKeyboardBehaviours, 2, true),
                      },
                      false, false)
{
}

bool FwdKeyboardModifierNode::TypesCharacter(char character, int32_t keyCode, int32_t modifiers)
{
    const int16_t translation = Platform::CharacterToVirtualKey(character);
    // A negative translation means the layout has no key for the character, so nothing can match.
    if (translation < 0) return false;
    const uint32_t shift = Platform::kModifierShift;
    // Control and Alt are masked out: for "B", Shift+B matches and so does Control+Shift+B, but B
    // alone does not.
    return int32_t(Platform::KeyOfTranslation(translation)) == keyCode &&
           (Platform::ModifiersOfTranslation(translation) & shift) == (uint32_t(modifiers) & shift);
}

void FwdKeyboardModifierNode::OnEvent(FXBase::Event& event)
{
    Effect::OnEvent(event);
    const std::string& key = TextOf("Key");
    // This test must precede the cast and key[0]: it establishes the event's type and that a first
    // character exists.
    if (event.GetType() != FXBase::EVENT_KEYBOARD || key.empty()) return;
    const auto& keyboard = static_cast<const FXBase::KeyboardEvent&>(event);
    if (TypesCharacter(key[0], keyboard.m_keyCode, keyboard.m_modifiers)) m_runtime.OnKeyPress();
}

} // namespace Tessarine::FwdFX
