// The stored form of a generated meshing effect: its layout, the reader's
// refusal of blocks whose sizes cannot be trusted, and of Direct3D effect
// bytes, which leave the generator to compile its tree.
#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using TessTest::LogCapture;

namespace {

// Puts the word together from its bytes, lowest first, so the test pins the stored byte order
// whatever the host's own is. Each byte is widened before its shift, as a plain promoted int could
// run into the sign bit at 24. The caller must leave four readable bytes from the offset on.
uint32_t BakedBlockWord(const std::vector<uint8_t>& block, size_t at)
{
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16
           | uint32_t(block[at + 3]) << 24;
}

// Writes a block, checks its raw bytes, then reads it back. Two 32-bit sizes come first, then the
// text with its NUL, then the effect; the text size counts the NUL. For 1000 characters and 20000
// effect bytes the first word is 1001, the NUL sits at 8 + 1000 = 1008, the effect starts at 1009
// and the block is 21009 bytes long.
TEST(BakedShaderBlockTest, LayoutOfTextAndEffect)
{
    const struct {
        size_t textLength;
        uint32_t effectSize;
        size_t nulAt;
        size_t effectAt;
    } cases[] = {
            {1000, 20000, 1008, 1009},
            {0, 3, 8, 9}, // an empty text: size 1, the effect at offset 9
            {5, 0, 13, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textLength);
        const std::string text(c.textLength, 'a');
        std::vector<uint8_t> effect(c.effectSize);
        // Neighbouring bytes differ and the first is 1, neither the NUL nor the text's 'a', so an
        // effect stored one byte off shows up.
        for (size_t i = 0; i < effect.size(); ++i) effect[i] = uint8_t(i * 7 + 1);
        const std::vector<uint8_t> block = Fwd::BakedShaderBlock::Write(text, effect.data(), c.effectSize);
        ASSERT_EQ(block.size(), 8 + c.textLength + 1 + c.effectSize);
        EXPECT_EQ(BakedBlockWord(block, 0), c.textLength + 1);
        EXPECT_EQ(BakedBlockWord(block, 4), c.effectSize);
        EXPECT_EQ(block[c.nulAt], 0);
        // With no effect, effectAt is the block's size (8 + 5 + 1 = 14), one past the last byte,
        // so it must not be indexed.
        if (c.effectSize) {
            EXPECT_EQ(block[c.effectAt], effect[0]);
        }

        Fwd::BakedShaderBlock read;
        ASSERT_TRUE(read.Read(block.data(), block.size()));
        EXPECT_EQ(std::string(read.m_text), text);
        EXPECT_EQ(read.m_textLength, c.textLength);
        ASSERT_EQ(read.m_effectSize, c.effectSize);
        // The reader points into the block instead of copying the effect, so the block has to
        // outlive it.
        EXPECT_EQ(read.m_effect, block.data() + c.effectAt);
        if (c.effectSize > 0) {
            EXPECT_EQ(std::memcmp(read.m_effect, effect.data(), c.effectSize), 0);
        }
    }
}

TEST(BakedShaderBlockTest, MalformedBlocksAreRefusedWithARecord)
{
    const uint8_t effect[4] = {9, 8, 7, 6};
    const std::vector<uint8_t> good = Fwd::BakedShaderBlock::Write("abc", effect, 4); // 8 + 4 + 4 bytes
    // Each call starts from a fresh copy of the 16-byte good block, so a case breaks only the
    // bytes it names.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> block = good;
        for (size_t i = 0; i < bytes.size(); ++i) block[at + i] = bytes[i];
        return block;
    };
    // The size offered is separate from the vector, so a good block can be cut short. Byte 8 + 3 =
    // 11 is the NUL of "abc". In 32 bits the two wrapping cases would total 6 and 8 + 4 +
    // 0xFFFFFFF8 = 4, both under 16, and so pass a naive bounds check.
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        size_t size; // bytes offered
    } cases[] = {
            {"empty", {}, 0},
            {"under 8 bytes", good, 7},
            {"only the sizes", good, 8},
            {"text size 0", patched(0, {0, 0, 0, 0}), good.size()},
            {"no NUL in the text field", patched(8 + 3, {'d'}), good.size()},
            {"effect past the end", good, good.size() - 1},
            {"text size past the end", patched(0, {200, 0, 0, 0}), good.size()},
            // 8 + 0xFFFFFFFF + 0xFFFFFFFF wraps in 32 bits.
            {"sizes that wrap in 32 bits", patched(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), good.size()},
            {"effect size that wraps in 32 bits", patched(4, {0xF8, 0xFF, 0xFF, 0xFF}), good.size()},
    };
    for (const auto& c : cases) {
        LogCapture log;
        Fwd::BakedShaderBlock read;
        // A leftover value shows that a failed read clears the fields rather than leaving them
        // alone.
        read.m_text = "stale";
        EXPECT_FALSE(read.Read(c.block.empty() ? nullptr : c.block.data(), c.size)) << c.what;
        EXPECT_EQ(read.m_text, nullptr) << c.what;
        EXPECT_EQ(read.m_effectSize, 0u) << c.what;
        // Counted before Install below, which is handed the same bad block.
        EXPECT_EQ(log.Records().size(), 1u) << c.what;

        // Handed to a generator, nothing is installed: it compiles as usual.
        Fwd::ProceduralShaderGenerator generator;
        EXPECT_FALSE(Fwd::BakedShaderBlock::Install(c.block.empty() ? nullptr : c.block.data(), c.size, generator))
                << c.what;
        EXPECT_EQ(generator.GetShaderText(), "") << c.what;
        EXPECT_EQ(generator.GetShader(), nullptr) << c.what;
    }
}

// The sizes in these blocks are sound, so Read accepts every row; it is Install that turns
// Direct3D bytes away.
TEST(BakedShaderBlockTest, Direct3DEffectBytesAreRefused)
{
    const struct {
        const char* what;
        std::vector<uint8_t> effect;
        bool direct3D;
    } cases[] = {
            {"DXBC container", {'D', 'X', 'B', 'C', 1, 2, 3, 4}, true},
            {"fx_5_0 effect", {0x01, 0x20, 0xFF, 0xFE, 0, 0, 0, 0}, true},
            {"fx_4_0 effect", {0x01, 0x10, 0xFF, 0xFE, 0, 0, 0, 0}, true},
            {"our own effect", {'T', 'F', 'X', 'B', 1, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const std::vector<uint8_t> block =
                Fwd::BakedShaderBlock::Write("stored text", c.effect.data(), uint32_t(c.effect.size()));
        Fwd::BakedShaderBlock read;
        ASSERT_TRUE(read.Read(block.data(), block.size())) << c.what;
        EXPECT_EQ(read.HasDirect3DEffect(), c.direct3D) << c.what;

        Fwd::ProceduralShaderGenerator generator;
        EXPECT_EQ(Fwd::BakedShaderBlock::Install(block.data(), block.size(), generator), !c.direct3D) << c.what;
        // Refused bytes leave the generator as it was, with one record.
        if (c.direct3D) {
            EXPECT_EQ(generator.GetShaderText(), "") << c.what;
            EXPECT_TRUE(log.Contains("Direct3D")) << c.what;
            EXPECT_EQ(log.Records().size(), 1u) << c.what;
        } else {
            // An accepted block hands its stored text to the generator.
            EXPECT_EQ(generator.GetShaderText(), "stored text") << c.what;
        }
    }
}

} // namespace
