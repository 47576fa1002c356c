#pragma once
// The keyboard layout's character-to-key translation: which key, with
// which modifier keys held, types a character on a US keyboard. The answer
// packs the Windows virtual-key code into the low byte and the modifier
// keys into the high byte (1 Shift, 2 Control, 4 Alt: the bits of the
// window events' modifiers), so "b" gives 'B' (66) and "B" gives 0x142;
// -1 for a character no key types. Tab, Return and Backspace's control
// characters come from their keys.

#include <cstdint>

namespace Tessarine::Platform {

int16_t CharacterToVirtualKey(char character);

// The virtual-key code (low byte) of a translation.
inline uint32_t KeyOfTranslation(int16_t translation) { return uint32_t(translation) & 0xFFu; }
// The modifier keys (high byte) of a translation.
inline uint32_t ModifiersOfTranslation(int16_t translation) { return (uint32_t(translation) >> 8) & 0x7u; }

} // namespace Tessarine::Platform
