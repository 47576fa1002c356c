/*
 * Looks a character up by trying letters, digits, shifted digits, the punctuation table and then
 * the control characters, and returns at the first match. Every match goes through Pack, and what
 * falls through all of them gives -1.
 */
#include "platform/window/KeyboardLayout.h"

#include "platform/window/WindowEvent.h"

namespace Tessarine::Platform {

namespace {

// The punctuation keys: the character typed alone and with Shift.
struct PunctuationKey {
    char m_plain;
    char m_shifted;
    uint32_t m_key;
};

constexpr PunctuationKey kPunctuation[] = {
    {';', ':', VirtualKey::Semicolon}, {'=', '+', VirtualKey::Plus},       {',', '<', VirtualKey::Comma},
    {'-', '_', VirtualKey::Minus},     {'.', '>', VirtualKey::Period},     {'/', '?', VirtualKey::Slash},
    {'`', '~', VirtualKey::Grave},     {'[', '{', VirtualKey::LeftBracket}, {'\\', '|', VirtualKey::Backslash},
    {']', '}', VirtualKey::RightBracket}, {'\'', '"', VirtualKey::Quote},
};

// Shift with the digits 0-9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The key must fit in the low byte or it would spill into the modifiers. Slash (191) with Shift
// (1) gives 256 + 191 = 447. With modifier bits up to 7 the result stays positive, so it cannot be
// mistaken for -1.
int16_t Pack(uint32_t key, uint32_t modifiers) { return int16_t((modifiers << 8) | key); }

} // namespace

int16_t CharacterToVirtualKey(char character)
{
    const unsigned char c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z') return Pack(c - 'a' + 'A', 0);
    if (c >= 'A' && c <= 'Z') return Pack(c, kModifierShift);
    if (c >= '0' && c <= '9') return Pack(c, 0);
    // The position in the string is the digit: '@' stands at 2, so it gives '2' with Shift.
    // Stopping at 10 leaves out the terminator, so a zero character ends as -1.
    for (int32_t digit = 0; digit < 10; ++digit)
        if (c == static_cast<unsigned char>(kShiftedDigits[digit])) return Pack('0' + digit, kModifierShift);
    for (const PunctuationKey& key : kPunctuation) {
        if (c == static_cast<unsigned char>(key.m_plain)) return Pack(key.m_key, 0);
        if (c == static_cast<unsigned char>(key.m_shifted)) return Pack(key.m_key, kModifierShift);
    }
    switch (c) {
    case ' ': return Pack(VirtualKey::Space, 0);
    case '\t': return Pack(VirtualKey::Tab, 0);
    case '\r':
    case '\n': return Pack(VirtualKey::Return, 0);
    case '\b': return Pack(VirtualKey::Back, 0);
    case 27: return Pack(VirtualKey::Escape, 0);
    default: return -1;
    }
}

} // namespace Tessarine::Platform
