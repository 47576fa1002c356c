#pragma once
// What the text tests share: DejaVu Sans (Debian's fonts-dejavu-core) read
// into a font.
#include "core/system/Font.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace TessTest {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font's bytes into the font (which owns them from then on); false
// when the file cannot be read.
inline bool LoadDejaVuSans(Tessarine::Core::Font& font)
{
    std::ifstream in(kDejaVuSans, std::ios::binary);
    if (!in.good()) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* block = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    font.SetData(block, uint32_t(bytes.size()));
    return true;
}

} // namespace TessTest
