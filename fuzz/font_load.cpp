// Fuzz target: font files, read from untrusted projects. The Font loads a
// face (preloaded glyphs, both kerning tables) and looks up a few glyphs
// and kerning pairs that the preload list does not cover.

#include "core/system/Font.h"
#include "core/system/LogMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
bool Quiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        return true;
    }();
    (void)once;
    if (size == 0 || size > (1u << 22))
        return 0;
    Tessarine::Core::Font font;
    auto* bytes = new uint8_t[size];
    std::memcpy(bytes, data, size);
    font.SetData(bytes, uint32_t(size));
    Tessarine::Core::FontFace* face = font.GetFace(8, 0, 1.0f);
    for (const char16_t c : {char16_t(0x00E9), char16_t(0x4E00), char16_t(0xFFFF)})
        face->GetGlyph(c, true);
    face->GetKerning(u'A', char16_t(0x00E9));
    face->GetOpticalKerning(char16_t(0x00E9), u'V');
    return 0;
}
