/*
 * Packs a shader's source text and compiled effect into one byte block and takes such blocks apart
 * again. Write lays out two size words, the text with its NUL, then the effect. Read checks the
 * sizes against the data and sets pointers into it without copying, so the caller's bytes must
 * outlive the views. Install joins Read with the bytecode test and passes the views to a
 * generator.
 */
#include "fwd/meshing/BakedShaderBlock.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderCache.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kBakedShaderSource = "Meshing\\BakedShaderBlock";

void BakedShaderPutWord(uint8_t* at, uint32_t value)
{
    // Going byte by byte fixes the order whatever the host's own: 0x12345678 is stored as 78 56 34
    // 12. It also lets the address be unaligned.
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t BakedShaderGetWord(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

std::vector<uint8_t> BakedShaderBlock::Write(const std::string& text, const uint8_t* effect, uint32_t effectSize)
{
    // The text ends at its first NUL, as the reader will take it.
    const size_t length = std::strlen(text.c_str());
    if (!effect) effectSize = 0;
    // The zero fill supplies the NUL after the text. Text "abc" with a 5-byte effect takes 8 + 3 +
    // 1 + 5 = 17 bytes, with size words 4 and 5.
    std::vector<uint8_t> block(kHeaderSize + length + 1 + size_t(effectSize), 0);
    BakedShaderPutWord(block.data(), uint32_t(length + 1));
    BakedShaderPutWord(block.data() + 4, effectSize);
    std::memcpy(block.data() + kHeaderSize, text.c_str(), length);
    if (effectSize) std::memcpy(block.data() + kHeaderSize + length + 1, effect, effectSize);
    return block;
}

bool BakedShaderBlock::Read(const uint8_t* data, uint64_t size)
{
    *this = BakedShaderBlock();
    TESS_GUARD_FALSE(data && size >= kHeaderSize, Warning, kBakedShaderSource, "size >= 8",
                     "baked shader block of " << size << " bytes is too short: the shader is compiled instead");
    // Held in 64 bits so that the sum below cannot wrap; in 32 bits two huge sizes could add up to
    // a small number and pass.
    const uint64_t textSize = BakedShaderGetWord(data), effectSize = BakedShaderGetWord(data + 4);
    TESS_GUARD_FALSE(kHeaderSize + textSize + effectSize <= size, Warning, kBakedShaderSource,
                     "8 + text + effect <= size",
                     "baked shader block sizes (text " << textSize << ", effect " << effectSize << ") exceed its "
                                                       << size << " bytes: the shader is compiled instead");
    // Even an empty text needs its NUL, so a text size of 0 is refused.
    const void* nul = textSize ? std::memchr(data + kHeaderSize, 0, size_t(textSize)) : nullptr;
    TESS_GUARD_FALSE(nul, Warning, kBakedShaderSource, "NUL in text",
                     "baked shader text is not terminated: the shader is compiled instead");
    m_text = reinterpret_cast<const char*>(data + kHeaderSize);
    m_textLength = size_t(static_cast<const uint8_t*>(nul) - (data + kHeaderSize));
    // The effect starts after the whole text field, not after the first NUL. A 5-byte field
    // holding "ab" and a NUL gives length 2, yet the effect begins at byte 13.
    m_effect = data + kHeaderSize + textSize;
    m_effectSize = uint32_t(effectSize);
    return true;
}

bool BakedShaderBlock::HasDirect3DEffect() const
{
    return D3D11::ShaderCache::IsDirect3DBytecode(m_effect, m_effectSize);
}

bool BakedShaderBlock::Install(const uint8_t* data, uint64_t size, ProceduralShaderGenerator& generator)
{
    BakedShaderBlock block;
    if (!block.Read(data, size)) return false;
    TESS_GUARD_FALSE(!block.HasDirect3DEffect(), Warning, kBakedShaderSource, "not Direct3D bytecode",
                     "baked shader holds Direct3D bytecode: the shader is compiled from its text instead");
    generator.SetPrecompiledShader(block.m_text, block.m_effect, block.m_effectSize);
    return true;
}

} // namespace Tessarine::Fwd
