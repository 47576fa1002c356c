#pragma once
// The stored form of a generated meshing effect: what a root node type
// keeps in its document so that a loaded project renders without compiling.
// A plain byte block, little-endian, with no header, magic or padding:
//
//   u32 text size    the source text's length + 1 (its NUL counted)
//   u32 effect size  the compiled effect's length in bytes
//   text             the full text the generator compiled, then one NUL
//   effect           our own compiled effect bytes
//
// The text is the key: a root keeps an installed effect for as long as its
// tree generates the same text (compared without regard to case).
// Blocks are read without trusting their sizes; a block written by another
// build of the engine carries Direct3D bytecode, which is refused so that
// the text is compiled instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

class ProceduralShaderGenerator;

struct BakedShaderBlock {
    static constexpr uint32_t kHeaderSize = 8;

    // Views into the block read last (valid while its bytes are).
    const char* m_text = nullptr; // NUL-terminated
    size_t m_textLength = 0;
    const uint8_t* m_effect = nullptr;
    uint32_t m_effectSize = 0;

    // The block of a text and its compiled effect (8 + text + 1 + effect
    // bytes).
    static std::vector<uint8_t> Write(const std::string& text, const uint8_t* effect, uint32_t effectSize);

    // Points the views into the block. False, with a record and the views
    // cleared, for a block under 8 bytes, one whose text field holds no NUL,
    // or one whose 8 + text + effect sizes exceed the data.
    bool Read(const uint8_t* data, uint64_t size);

    // True when the effect bytes are Direct3D bytecode (a container or an
    // effect of the fx_4/fx_5 models).
    bool HasDirect3DEffect() const;

    // Reads the block and hands text and effect to the generator. False,
    // the generator untouched (so that it compiles its tree as usual), for
    // a malformed block or Direct3D effect bytes, each logged once.
    static bool Install(const uint8_t* data, uint64_t size, ProceduralShaderGenerator& generator);
};

} // namespace Tessarine::Fwd
