#pragma once
// Test helper: 3DS chunk bytes built by hand (little-endian), and a toolkit file over them or written to disk.

#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace TessTest {

inline std::string Le16(uint16_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Le32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline std::string LeFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Le32(bits);
}

// A chunk whose length field is exact.
inline std::string Chunk3ds(uint16_t tag, const std::string& payload)
{
    return Le16(tag) + Le32(static_cast<uint32_t>(6 + payload.size())) + payload;
}

// A chunk whose length field says whatever the test wants.
inline std::string ChunkWithLength3ds(uint16_t tag, uint32_t length, const std::string& payload)
{
    return Le16(tag) + Le32(length) + payload;
}

inline std::string Text3ds(const std::string& text) { return text + std::string(1, '\0'); }

// Runs the writer against a fresh toolkit file and answers the bytes that reached the disk.
inline std::string WrittenBytes3ds(const std::function<void(Tessarine::fbx::Toolkit3ds&)>& write)
{
    using namespace Tessarine::fbx;
    TempFolder folder;
    Toolkit3ds tk;
    Ftk3dsFile* file = Ftk3dsOpenFile(tk, folder.Disk("out.bin").c_str(), "wb");
    if (!file) return "<not opened>";
    Ftk3dsSelectFile(tk, file);
    write(tk);
    file->saved = true;
    Ftk3dsCloseAllFiles(tk);
    return folder.Read("out.bin");
}

} // namespace TessTest
