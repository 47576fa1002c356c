#pragma once
// "Keyboard Modifier": a value that rises while the first character of
// "Key" is typed (held, or after it was toggled on) and falls otherwise.
// The character is typed by a key together with the modifier keys the
// keyboard layout needs for it: "b" is the B key alone, "B" is Shift+B.

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/KeyboardModifierNode.h"

namespace Tessarine::FwdFX {

// A document-side class for events of its own (the key it listens for).
class FwdKeyboardModifierNode : public FwdModifierNode<Scenegraph::KeyboardModifierNode> {
public:
    FwdKeyboardModifierNode();

    // A keyboard event whose key and Shift state type the first character
    // of "Key" presses the run-time node; an empty "Key" fires on nothing.
    void OnEvent(FXBase::Event& event) override;

    // Whether a key with the modifier keys held (1 Shift, 2 Control,
    // 4 Alt) types the character; only the Shift state is compared.
    static bool TypesCharacter(char character, int32_t keyCode, int32_t modifiers);
};

} // namespace Tessarine::FwdFX
