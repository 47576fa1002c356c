// Fuzz target: font file bytes through a Font: the face at a small size
// (its preloaded glyphs tessellated into meshes, both kerning tables), a
// few more glyphs and kerning look-ups.

#include "core/system/Font.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    auto* bytes = new uint8_t[size ? size : 1];
    if (size) std::memcpy(bytes, data, size);
    Tessarine::Core::Font font;
    font.SetData(bytes, uint32_t(size));
    Tessarine::Core::FontFace* face = font.GetFace(8, 0, 1.0f);
    if (face && face->IsLoaded()) {
        face->GetGlyph(char16_t(0x20AC), true);
        face->GetGlyph(char16_t(0xFFFF), true);
        face->GetKerning(u'A', u'V');
        face->GetOpticalKerning(u'T', u'o');
    }
    return 0;
}
